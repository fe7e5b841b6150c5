/*
 * Implements the non-virtual parts of the serial seam: the error text, the bit rate a PortSettings
 * asks for, how a link takes new settings, how port names become device paths, and storing and
 * loading the "ComPort" section of an IniFile. setSettings chooses between reopening the port and
 * calling applySettings. loadPortSettings checks each text before taking it, so a section written
 * by storePortSettings loads back unchanged.
 */
#include "serial_link.h"

#include "ini_file.h"

#include <QRegularExpression>
#include <QStringList>

namespace suite {

namespace {

const QString Section = QStringLiteral("ComPort");

// `text` spelled as one of `valid` (compared case-insensitively), or empty.
QString oneOf(const QString& text, const QStringList& valid)
{
    // The text is trimmed before comparing and the spelling from `valid` is returned, so " odd"
    // gives "Odd"; an empty or blank text matches nothing and gives empty.
    for (const QString& v : valid)
        if (v.compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

QString validBaudRate(const QString& text)
{
    // "custom" in any case comes back as "Custom". A number is returned as QString::number gives
    // it, so " 9600" becomes "9600"; "0", "-5" or "fast" give empty, which makes load keep the
    // current rate.
    if (text.trimmed().compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Custom");
    bool ok = false;
    const int rate = text.trimmed().toInt(&ok);
    return ok && rate > 0 ? QString::number(rate) : QString();
}

} // namespace

// Only step and code make up what(); reason is kept apart for callers that want it.
SerialError::SerialError(const QString& step, int code, const QString& reason)
    : std::runtime_error(QStringLiteral("%1 (error code: %2)").arg(step).arg(code).toStdString()),
      code_(code), reason_(reason)
{
}

int PortSettings::bitRate() const
{
    // "Custom" with a CustomBaudRate of 0 or less gives 0, as does any BaudRate that is not a
    // positive number.
    if (BaudRate == QLatin1String("Custom"))
        return CustomBaudRate > 0 ? CustomBaudRate : 0;
    bool ok = false;
    const int rate = BaudRate.toInt(&ok);
    return ok && rate > 0 ? rate : 0;
}

void SerialLink::setSettings(const PortSettings& settings)
{
    // Equal settings leave an open port untouched, with no close or applySettings.
    if (settings == settings_)
        return;
    // The old port is closed before settings_ changes, then the new name is opened; if open
    // throws, the link stays closed with the new settings kept.
    const bool reopen = isOpen() && settings.Port != settings_.Port;
    if (reopen)
        close();
    settings_ = settings;
    if (reopen)
        open();
    else if (isOpen())
        applySettings();
}

QString devicePath(const QString& portName)
{
    static const QRegularExpression com(QStringLiteral("^COM([0-9]+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QString name = portName.trimmed();
    if (name.isEmpty())
        return {};
    if (const auto m = com.match(name); m.hasMatch()) {
        bool ok = false;
        const int n = m.captured(1).toInt(&ok);
        // "COM3" gives /dev/ttyS2; "COM0" fails n >= 1 and falls through to "/dev/COM0".
        if (ok && n >= 1)
            return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    }
    if (name.contains(QLatin1Char('/')))
        return name;
    return QStringLiteral("/dev/") + name;
}

void storePortSettings(IniFile& ini, const PortSettings& s)
{
    ini.writeString(Section, QStringLiteral("Port"), s.Port);
    ini.writeString(Section, QStringLiteral("BaudRate"), s.BaudRate);
    // CustomBaudRate is written only for "Custom"; loading reads it either way, falling back to
    // the current value.
    if (s.BaudRate == QLatin1String("Custom"))
        ini.writeInteger(Section, QStringLiteral("CustomBaudRate"), s.CustomBaudRate);
    ini.writeString(Section, QStringLiteral("StopBits"), s.StopBits);
    ini.writeString(Section, QStringLiteral("DataBits"), s.DataBits);
    ini.writeString(Section, QStringLiteral("Parity"), s.Parity);
    ini.writeString(Section, QStringLiteral("FlowControl"), s.FlowControl);
}

void loadPortSettings(const IniFile& ini, PortSettings& current)
{
    // A text that is not one the port knows keeps the current value, so a hand-edited typo
    // cannot leave the port half set up.
    auto load = [&](const char* key, QString& field, auto valid) {
        const QString v = valid(ini.readString(Section, QLatin1String(key), field));
        if (!v.isEmpty())
            field = v;
    };
    auto among = [](QStringList texts) {
        return [texts](const QString& t) { return oneOf(t, texts); };
    };
    // The port name is only trimmed, not checked against known ports; a blank value keeps the
    // current one.
    const QString port = ini.readString(Section, QStringLiteral("Port"), current.Port).trimmed();
    if (!port.isEmpty())
        current.Port = port;
    load("BaudRate", current.BaudRate, validBaudRate);
    current.CustomBaudRate =
        ini.readInteger(Section, QStringLiteral("CustomBaudRate"), current.CustomBaudRate);
    load("StopBits", current.StopBits, among({"1", "1.5", "2"}));
    load("DataBits", current.DataBits, among({"5", "6", "7", "8"}));
    load("Parity", current.Parity, among({"None", "Odd", "Even", "Mark", "Space"}));
    load("FlowControl", current.FlowControl, among({"None", "Hardware", "Software"}));
}

} // namespace suite
