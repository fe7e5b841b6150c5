#include "window_placement.h"

#include "checked_file.h"
#include "dialogs.h"
#include "local_file.h"
#include "ui/port_dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <optional>

namespace records {

std::unique_ptr<QSettings> userRegistry()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("ZkFront"), QStringLiteral("Registry"));
}

namespace {

// The integer under `name`, when present and a number.
std::optional<int> storedInt(const QSettings& s, const QString& name)
{
    if (!s.contains(name))
        return std::nullopt;
    bool ok = false;
    const int value = s.value(name).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The bytes of the file at `path` when it holds in full what `intended` wrote: QSettings reports
// success over a file it could not write to the end. `path` is another name than the one
// written, as QSettings keeps what it wrote and would not read it again.
std::optional<QByteArray> writtenInFull(const QSettings& intended, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) // cut in its last line
        return std::nullopt;
    const QSettings back(path, QSettings::IniFormat);
    const QStringList keys = intended.allKeys();
    if (back.allKeys() != keys)
        return std::nullopt;
    for (const QString& key : keys) {
        const QVariant set = intended.value(key), read = back.value(key);
        // A value set as a number reads back as its text.
        if (set != read &&
            !(read.typeId() == QMetaType::QString && set.toString() == read.toString()))
            return std::nullopt;
    }
    return bytes;
}

// Applies `change` to the settings store and writes the store through the checked writer, in the
// format QSettings gives it. QSettings writes a whole file of its own, so the change is made on a
// copy in a temporary folder whose bytes then replace the store. Throws WriteError.
void updateRegistry(const QString& store, const std::function<void(QSettings&)>& change)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw suite::WriteError(dir.errorString());
    const QString copy = dir.filePath(QStringLiteral("copy.ini"));
    const QString written = dir.filePath(QStringLiteral("written.ini"));
    QByteArray earlier;
    if (QFile old(store); suite::openLocalFile(old).isEmpty())
        earlier = old.readAll();
    suite::writeFile(copy, earlier);

    QSettings s(copy, QSettings::IniFormat);
    change(s);
    s.sync();
    const auto whole = QFile::rename(copy, written) ? writtenInFull(s, written) : std::nullopt;
    if (!whole) {
        // The system's reason when it refuses a file one byte longer than the copy holds (a full
        // disk, a size limit); otherwise the plain fact.
        suite::writeFile(dir.filePath(QStringLiteral("probe")),
                         QByteArray(QFileInfo(written).size() + 1, '\n'));
        throw suite::WriteError(QStringLiteral("The settings could not be written in full."));
    }
    QDir().mkpath(QFileInfo(store).absolutePath());
    suite::writeFile(store, *whole);
}

} // namespace

void restorePlacement(QWidget& window, const QString& key)
{
    const auto s = userRegistry();
    s->beginGroup(key);
    const auto top = storedInt(*s, QStringLiteral("Top"));
    const auto left = storedInt(*s, QStringLiteral("Left"));
    const auto width = storedInt(*s, QStringLiteral("Width"));
    const auto height = storedInt(*s, QStringLiteral("Height"));
    const auto state = storedInt(*s, QStringLiteral("WindowState"));
    s->endGroup();

    if (top || left || width || height) {
        // Bounds of the normal (not maximised) window: the frame's top left, the inner size.
        window.setWindowState(window.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        window.move(left.value_or(window.x()), top.value_or(window.y()));
        window.resize(width.value_or(window.width()), height.value_or(window.height()));
    }
    if (state) {
        Qt::WindowStates ws = window.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
        if (*state == 1)
            ws |= Qt::WindowMinimized;
        else if (*state == 2)
            ws |= Qt::WindowMaximized;
        window.setWindowState(ws);
    }
}

void storePlacement(const QWidget& window, const QString& key)
{
    const Qt::WindowStates ws = window.windowState();
    const int state = ws.testFlag(Qt::WindowMaximized)   ? 2
                      : ws.testFlag(Qt::WindowMinimized) ? 1
                                                         : 0;
    const QRect r = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    // The frame's top left, as move() takes it.
    const QPoint frame = r.topLeft() - (window.geometry().topLeft() - window.pos());
    const QString store = userRegistry()->fileName();
    try {
        updateRegistry(store, [&](QSettings& s) {
            s.beginGroup(key);
            s.setValue(QStringLiteral("WindowState"), state);
            if (state != 2) {
                s.setValue(QStringLiteral("Top"), frame.y());
                s.setValue(QStringLiteral("Left"), frame.x());
                s.setValue(QStringLiteral("Width"), r.width());
                s.setValue(QStringLiteral("Height"), r.height());
            }
            s.endGroup();
        });
    } catch (const suite::WriteError& e) {
        suite::Dialogs::post(
            QStringLiteral("Cannot write the file \"%1\".\n%2").arg(store, e.reason()),
            suite::Icon::Error);
    }
}

void applyDownloadPreselection(zkfront::TfDLOptions& options)
{
    const auto s = userRegistry();
    s->beginGroup(QLatin1String(DlOptionsKey));
    const std::pair<const char*, QCheckBox*> boxes[] = {{"rSet", options.cbSetDL},
                                                        {"rCal", options.cbCalDL},
                                                        {"rSer", options.cbSerDL},
                                                        {"rLFC", options.cbLFCDL},
                                                        {"rIOm", options.cbIOmDL}};
    for (const auto& [name, box] : boxes)
        if (const auto value = storedInt(*s, QLatin1String(name)))
            box->setChecked(*value != 0);
    s->endGroup();
}

} // namespace records
