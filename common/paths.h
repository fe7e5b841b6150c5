// The folders the programs read and write: the program's folder (settings files) and the
// current folder (data folders below it). Tests point both at a temporary folder.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace suite {

class Paths {
public:
    // Folder of the program file, without a trailing separator.
    static QString programDir()
    {
        return program().isEmpty() ? QCoreApplication::applicationDirPath() : program();
    }
    // Full path of the program file with its extension replaced by ".ini".
    static QString iniFile(const QString& programName)
    {
        return QDir(programDir()).filePath(programName + QStringLiteral(".ini"));
    }
    // The current folder, below which the data folders live.
    static QString currentDir()
    {
        return current().isEmpty() ? QDir::currentPath() : current();
    }

    static void setProgramDir(const QString& dir) { program() = dir; }
    static void setCurrentDir(const QString& dir) { current() = dir; }

private:
    static QString& program()
    {
        static QString p;
        return p;
    }
    static QString& current()
    {
        static QString c;
        return c;
    }
};

} // namespace suite
