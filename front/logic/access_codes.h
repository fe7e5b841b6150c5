// Access codes of ZkFront: the fixed codes kept as settings, the rule by which the access-code
// prompt accepts an entry, and the password file "ZKr9.psw" that keeps the four changeable
// codes between runs. No widgets here, so the rule and the file format are tested directly.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace suite {
class IniFile;
}

namespace zkfront {

struct MainState;

// Codes that no dialog changes and the password file never holds. They are read from the
// settings file (section "AccessCodes") so a site can change them; the program never writes
// them back, so an absent key keeps the built-in value.
struct FixedCodes {
    QString MasterCode = QStringLiteral("kux");
    QString MasterFaultsPassword = QStringLiteral("quorvak");
    QString CalibUnlockCode = QStringLiteral("dmiv");
    QString ProfiUnlockCode = QStringLiteral("hylok");

    static FixedCodes load(const suite::IniFile& ini);
    // The fault-record code lives in the faults object, where the prompt reads it.
    void applyTo(MainState& state) const;
};

// Notebook pages that have a code of their own.
enum NotebookPage { PageActual = 0, PageCalibration = 2, PageFaults = 3, PageRTC = 4 };

enum class CodeCheck { Accepted, Wrong };

// The code the prompt expects on `page` besides the master code. Page 3 expects the counter
// code when `counterChange` is 1 and the fault-record code otherwise; pages without a code of
// their own expect the empty text, which no entry matches.
QString expectedCode(int page, const MainState& state, quint8 counterChange);
// The same with page 3's choice taken from MainState::CounterChange.
QString expectedCode(int page, const MainState& state);

// One check of an entry: an empty entry is always wrong; the master code passes on every page.
CodeCheck checkCode(const QString& entered, int page, const MainState& state,
                    const FixedCodes& codes);

// The checks of one opening of the prompt. Page 3's choice between the counter code and the
// fault-record code is taken from MainState::CounterChange at the first check and then kept,
// so a second try after "Retry" is checked against the same code as the first. Taking the
// counter choice clears CounterChange, as callers set it before every prompt.
class CodePrompt {
public:
    // A new opening of the prompt: the next check takes the page-3 choice afresh.
    void begin() { counterChange_.reset(); }
    CodeCheck check(const QString& entered, int page, MainState& state, const FixedCodes& codes);

private:
    std::optional<quint8> counterChange_;
};

// The four changeable codes, in the order of the password file.
enum class CodeSlot { Calibration, DPAddress, Faults, RTC };
QString currentCode(CodeSlot slot, const MainState& state);
void setCode(CodeSlot slot, MainState& state, const QString& code);

enum class CodeChange { OldDiffers, ConfirmDiffers, Changed };
// The change dialog's rule: the old code must match the current one exactly (the master code
// does not stand in for it) and the new code its confirmation; any new text is taken, the
// empty one included.
CodeChange changeCode(CodeSlot slot, const QString& oldCode, const QString& newCode,
                      const QString& confirmed, MainState& state);

// The data folder "ZK9Files" below the current folder.
QString dataFolder();
// True when `name` (relative to the data folder) is not empty and can be opened for reading. A
// name that stands for no regular file (a named pipe would hold the open) counts as missing and
// is told once, in a posted box.
bool DataFileExists(const QString& name);

// "ZKr9.psw": one 84-byte record of four length-prefixed single-byte (Latin-1) texts of up to
// 20 characters, in the order calibration, fieldbus address, counter, clock.
class PasswordFile {
public:
    static constexpr int RecordSize = 84;
    static constexpr int SlotSize = 21; // length byte + 20 characters
    static constexpr int MaxCodeLength = 20;

    static QString fileName() { return QStringLiteral("ZKr9.psw"); }
    static QString path();

    // The record for the four current codes; bytes after a code are zero.
    static QByteArray encode(const MainState& state);
    // Hands the four texts of `record` to the data objects. Missing bytes count as zero, and
    // a length byte past 20 is taken as 20 so a damaged file cannot reach into the next slot.
    static void decode(const QByteArray& record, MainState& state);

    // Writes the record over the first 84 bytes (a longer file keeps its tail) and gives the
    // file mode 0600; creates the data folder when it is missing. False, with the system's
    // reason in `reason`, when it could not be written: the old file is then kept as it was.
    static bool save(const MainState& state, QString* reason = nullptr);
    // Without the file the codes keep their values. A file that exists but cannot be opened
    // for reading and writing empties all four codes; a short file fills what it covers.
    // False on any file error.
    static bool load(MainState& state);
};

} // namespace zkfront
