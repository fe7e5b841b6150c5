// The programs' settings files: Windows-profile-style INI files ("[Section]" lines followed by
// "key=value" lines). Names compare case-insensitively, values are read up to 2047 characters,
// and a rewrite keeps the file's order, comments and unknown lines. The file is read on every
// access, so a change made by hand or by another instance is seen at once, and every write
// goes to the file at once.
#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace suite {

// A write to the settings file failed; the text is "Unable to write to <full path>".
class IniWriteError : public std::runtime_error {
public:
    explicit IniWriteError(const QString& path);
};

class IniFile {
public:
    // Longest value a read returns; longer values are cut to this length.
    static constexpr int MaxValueLength = 2047;

    // Opens, does not read, the file; it need not exist. The first write creates it.
    explicit IniFile(QString path);

    const QString& path() const { return path_; }

    // A section exists when its "[Section]" line does, with or without keys.
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;

    // The value of `key` without surrounding blanks, or `defaultValue` when the key is absent.
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = {}) const;
    // Decimal, or hexadecimal after "0x"/"0X"; a value that is not a number gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue = 0) const;
    // Any non-zero integer is true; a value that is not a number gives the default.
    bool readBool(const QString& section, const QString& key, bool defaultValue = false) const;

    // Each write rewrites the whole file atomically and throws IniWriteError on failure.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    // The integer rule of readInteger for a text already read; nullopt when it is not a number.
    static std::optional<int> parseInteger(const QString& text);

private:
    QString path_;
};

} // namespace suite
