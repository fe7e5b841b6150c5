#include "export_run.h"

#include "export_encoding.h"
#include "export_writers.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace records {

namespace {

QString noFileName()
{
    return QStringLiteral("No file name was given.");
}

void writeStream(const ExportSource& source, const ExportSettings& settings,
                 void (*writer)(const ExportSource&, const ExportSettings&, QIODevice&))
{
    QSaveFile file(settings.fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError(
            QStringLiteral("%1 cannot be written: %2")
                .arg(QDir::toNativeSeparators(settings.fileName), file.errorString()));
    try {
        writer(source, settings, file);
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit())
        throw ExportError(
            QStringLiteral("%1 cannot be written: %2")
                .arg(QDir::toNativeSeparators(settings.fileName), file.errorString()));
}

// For the writers whose libraries open the file by name: a free name beside the target with
// the format's extension (the dBase writer insists on it), renamed over the target at the end.
void writeNamed(const ExportSource& source, const ExportSettings& settings,
                void (*writer)(const ExportSource&, const ExportSettings&, const QString&))
{
    const QFileInfo target(settings.fileName);
    const QString ext = QString::fromLatin1(formatInfo(settings.format).extension);
    QString temp;
    {
        QTemporaryFile probe(target.absoluteDir().filePath(
            QStringLiteral(".%1.XXXXXX%2").arg(target.completeBaseName(), ext)));
        if (!probe.open())
            throw ExportError(
                QStringLiteral("%1 cannot be written: %2")
                    .arg(QDir::toNativeSeparators(settings.fileName), probe.errorString()));
        temp = probe.fileName();
        probe.setAutoRemove(false);
    }
    const QStringList companions = {QStringLiteral(".cpg")}; // the dBase character set note
    auto companion = [](const QString& path, const QString& suffix) {
        const QFileInfo f(path);
        return f.dir().filePath(f.completeBaseName() + suffix);
    };
    auto removeTemp = [&] {
        QFile::remove(temp);
        for (const QString& c : companions)
            QFile::remove(companion(temp, c));
    };
    try {
        writer(source, settings, temp);
    } catch (...) {
        removeTemp();
        throw;
    }
    // A temporary file is private; the export is as readable as any file the user writes.
    QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // rename() replaces the target in one step; QFile::rename would refuse an existing file.
    if (std::rename(QFile::encodeName(temp).constData(),
                    QFile::encodeName(settings.fileName).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        removeTemp();
        throw ExportError(QStringLiteral("%1 cannot be written: %2")
                              .arg(QDir::toNativeSeparators(settings.fileName), reason));
    }
    for (const QString& c : companions) {
        const QString from = companion(temp, c);
        const QString to = companion(settings.fileName, c);
        if (QFile::exists(from)) {
            QFile::remove(to);
            QFile::rename(from, to);
        } else if (settings.format == ExportFormat::DBase) {
            QFile::remove(to); // an old note would name the wrong character set
        }
    }
}

} // namespace

void runExport(const ExportSource& source, const ExportSettings& settings)
{
    if (settings.format == ExportFormat::Clipboard) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            throw ExportError(QStringLiteral("The clipboard is not available."));
        clipboard->setText(clipboardText(source, settings));
        return;
    }
    if (settings.fileName.isEmpty())
        throw ExportError(noFileName());
    switch (settings.format) {
    case ExportFormat::Text:
        return writeStream(source, settings, writeDelimited);
    case ExportFormat::Html:
        return writeStream(source, settings, writeHtml);
    case ExportFormat::Xml:
        return writeStream(source, settings, writeXml);
    case ExportFormat::Sql:
        return writeStream(source, settings, writeSql);
    case ExportFormat::Rtf:
        return writeStream(source, settings, writeRtf);
    case ExportFormat::Sylk:
        return writeStream(source, settings, writeSylk);
    case ExportFormat::Dif:
        return writeStream(source, settings, writeDif);
    case ExportFormat::Ldif:
        return writeStream(source, settings, writeLdif);
    case ExportFormat::Pdf:
        return writeStream(source, settings, writePdf);
    case ExportFormat::Spss:
        return writeStream(source, settings, writeSpss);
    case ExportFormat::Excel:
        return writeNamed(source, settings, writeXlsx);
    case ExportFormat::DBase:
        return writeNamed(source, settings, writeDbf);
    case ExportFormat::Paradox:
        return writeNamed(source, settings, writeParadox);
    case ExportFormat::Clipboard:
        break;
    }
}

std::optional<CharsetProblem> firstCharsetProblem(const ExportSource& source,
                                                  const ExportSettings& settings)
{
    if (!charsetMatters(settings.format) ||
        (settings.charset == Charset::Utf8 && !ansiOnly(settings.format)))
        return std::nullopt;
    std::optional<CharsetProblem> found;
    int row = 0;
    source.forEachRow([&](const QStringList& values) {
        for (const QString& v : values) {
            if (!ansiHolds(v)) {
                found = CharsetProblem{row, values};
                return false;
            }
        }
        ++row;
        return true;
    });
    return found;
}

} // namespace records
