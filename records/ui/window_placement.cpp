#include "window_placement.h"

#include "ui/port_dialogs.h"

#include <QCheckBox>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QWidget>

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
    const auto s = userRegistry();
    s->beginGroup(key);
    const Qt::WindowStates ws = window.windowState();
    const int state = ws.testFlag(Qt::WindowMaximized)   ? 2
                      : ws.testFlag(Qt::WindowMinimized) ? 1
                                                         : 0;
    s->setValue(QStringLiteral("WindowState"), state);
    if (state != 2) {
        const QRect r =
            window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
        // The frame's top left, as move() takes it.
        const QPoint frame = r.topLeft() - (window.geometry().topLeft() - window.pos());
        s->setValue(QStringLiteral("Top"), frame.y());
        s->setValue(QStringLiteral("Left"), frame.x());
        s->setValue(QStringLiteral("Width"), r.width());
        s->setValue(QStringLiteral("Height"), r.height());
    }
    s->endGroup();
    s->sync();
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
