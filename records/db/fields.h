// The fields of a relay record (table "Relay10"): names, kinds and order. Fields 1 to 96 have a
// fixed order (the save, the CSV import and RecMigrate write a record by position); 97 to 102
// are typed in by the user in the database window.
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace records {

enum class Kind { DateTime, Text, Number, Boolean };

struct Field {
    const char* name;
    Kind kind;
};

inline constexpr int FieldCount = 102;
// Fields written by position (save, CSV import, RecMigrate).
inline constexpr int PositionalFieldCount = 96;

// The 102 fields in table order (index 0 is field 1).
const std::array<Field, FieldCount>& fields();

// 0-based index of a field; names are compared without regard to letter case
// ("C_SoftWareRev" and "C_SoftwareRev" are one field).
std::optional<int> fieldIndex(const QString& name);
// As fieldIndex, for names known to exist; throws std::out_of_range for an unknown name.
int indexOf(const QString& name);

inline QString fieldName(int index) { return QString::fromLatin1(fields()[index].name); }
inline Kind fieldKind(int index) { return fields()[index].kind; }

} // namespace records
