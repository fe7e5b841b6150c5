// The programs' settings files: Windows-profile-style INI files ("[Section]" lines followed by
// "key=value" lines). Names compare case-insensitively and values are read up to 2047
// characters. The file is parsed once and parsed again only when it changed on disk (a change
// made by hand or by another instance is seen at the next read), and only its first MaxReadBytes
// are read: a settings file is a few kilobytes, and one that grew to megabytes must not hold up
// a program's start. A name that stands for no regular file (a named pipe would hold the read)
// reads as a missing file and is told once. Every write goes to the file at once, through the
// checked writer, and keeps the rest of the file byte for byte: order, comments, unknown lines,
// line ends and whatever lies past the part that is read.
#pragma once

#include "checked_file.h"

#include <QString>

#include <memory>
#include <optional>

namespace suite {

// A write to the settings file failed; the text is "Unable to write to <full path>", then the
// reason on a line of its own.
class IniWriteError : public WriteError {
public:
    IniWriteError(const QString& path, const QString& reason);
};

class IniFile {
public:
    // Longest value a read returns; longer values are cut to this length.
    static constexpr int MaxValueLength = 2047;
    // Reads see the lines within this many bytes from the start of the file. A longer file is
    // told once, in a box, the first time it is read.
    static constexpr qint64 MaxReadBytes = 1 << 20;

    // Opens, does not read, the file; it need not exist. The first write creates it.
    explicit IniFile(QString path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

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

    // Each write replaces the file in one step and throws IniWriteError on failure.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    // The integer rule of readInteger for a text already read; nullopt when it is not a number.
    static std::optional<int> parseInteger(const QString& text);

private:
    struct Parsed;
    // The file as last parsed, parsed again when it changed.
    const Parsed& parsed() const;
    std::optional<QString> lookUp(const QString& section, const QString& key) const;

    QString path_;
    mutable std::unique_ptr<Parsed> parsed_;
};

} // namespace suite
