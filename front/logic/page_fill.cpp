/*
 * Computes what the settings and calibration pages show when they are entered, and starts or stops
 * the poll timers on a page switch. Each FillItem names a control and carries either a text or a
 * list index. Numeric texts go through toInteger, which throws ConversionError; the page builders
 * catch it and put the message in fill.error, keeping the items added before the failure.
 * RevisionName turns the software revision code into the calibration page's text. settingsPageFill
 * also writes into Settings, so it takes the state by non-const reference.
 */
#include "logic/page_fill.h"

#include "link/comps.h"
#include "link/main_state.h"
#include "relay/conversions.h"

#include <QStringList>

namespace zkfront {

QString RevisionName(int code)
{
    // letter(1) is 'a'.
    const auto letter = [](int n) { return QChar(u'a' + n - 1); };
    // Codes 8..10 give "Rev 8" to "Rev 10".
    if (code >= 8 && code <= 10)
        return QStringLiteral("Rev %1").arg(code);
    // 0x93 gives "Rev 9c"; in the next range, 0xAF gives "Rev 10o".
    if (code >= 0x91 && code <= 0x99)
        return QStringLiteral("Rev 9") + letter(code - 0x90);
    if (code >= 0xA1 && code <= 0xAF)
        return QStringLiteral("Rev 10") + letter(code - 0xA0);
    // The high nibble is printed in decimal: 0xB2 gives "Rev 11c", 0xB5 "Rev 11f" and 0xB7 "Rev
    // 11g".
    if (code >= 0xB0 && code <= 0xFF) {
        const int high = code >> 4;
        const int low = code & 0x0F;
        // Low digit 6 has no letter: 0..5 are "a".."f" and 7..15 "g".."o".
        if (low == 6)
            return QStringLiteral("N/A");
        const int n = low < 6 ? low + 1 : low;
        return QStringLiteral("Rev %1").arg(high) + letter(n);
    }
    // Every code outside these ranges, for example 0x9A, 0xA0 or a negative value, gives "N/A".
    return QStringLiteral("N/A");
}

ConversionError::ConversionError(const QString& text) : std::runtime_error(text.toStdString()) {}

int toInteger(const QString& text)
{
    int value = 0;
    // Thrown rather than returned so a page builder can stop at the first bad field with one
    // catch.
    if (!ParseInt(text, value))
        throw ConversionError(NotAnIntegerMessage(text));
    return value;
}

const FillItem* PageFill::find(const QString& control) const
{
    // Returns the first item for the control, or null when there is none.
    for (const FillItem& item : items)
        if (item.control == control)
            return &item;
    return nullptr;
}

// The list order gives the list index for ebSetting2.
QStringList lineVoltageItems()
{
    return {QStringLiteral("0"), QStringLiteral("110"), QStringLiteral("380"),
            QStringLiteral("525")};
}

QStringList minLoadResetDelayItems()
{
    return {QStringLiteral("Manual"), QStringLiteral("10sec"), QStringLiteral("5min"),
            QStringLiteral("10min"),  QStringLiteral("20min"), QStringLiteral("30min"),
            QStringLiteral("45min"),  QStringLiteral("1hr"),   QStringLiteral("3hr"),
            QStringLiteral("6hr")};
}

namespace {

FillItem field(const QString& control, const QString& text)
{
    return FillItem{control, text, 0, false};
}

FillItem list(const QString& control, int item)
{
    return FillItem{control, {}, item, true};
}

// A set bit selects item 0, a clear bit item 1.
void addBits(PageFill& fill, const QString& bitsText, const QStringList& controls)
{
    // Bits "5" with eight controls select item 0 for controls 0 and 2 and item 1 for the rest.
    // Non-numeric text throws and ends the fill here.
    const int bits = toInteger(bitsText);
    for (int bit = 0; bit < controls.size(); ++bit)
        fill.items.push_back(list(controls[bit], (bits >> bit) & 1 ? 0 : 1));
}

} // namespace

PageFill settingsPageFill(MainState& state)
{
    PageFill fill;
    TzkSettings& s = state.Settings;
    const auto name = [](int n) { return QStringLiteral("ebSetting%1").arg(n); };
    try {
        fill.items.push_back(field(name(1), s.MaxLoadSetting()));
        const int voltage = toInteger(s.LineVoltage());
        // Matched as a number, so "0380" finds "380" at index 2. A voltage not in the list adds no
        // item for ebSetting2.
        const int voltageItem = lineVoltageItems().indexOf(QString::number(voltage));
        if (voltageItem >= 0)
            fill.items.push_back(list(name(2), voltageItem));
        fill.items.push_back(field(name(3), s.ThermalCurveClass()));
        // The process's reported minimum load replaces the stored setting before it is shown, so
        // the page and Settings agree.
        s.SetMinLoadSetting(state.Prosess.MinLoadSetting());
        fill.items.push_back(field(name(4), s.MinLoadSetting()));
        fill.items.push_back(field(name(5), s.MinLoadTripDelay()));
        // A delay that is not in the list gives index -1.
        fill.items.push_back(
            list(name(6), minLoadResetDelayItems().indexOf(s.MinLoadResetDelay())));
        fill.items.push_back(field(name(7), s.UnbalTripLevel()));
        fill.items.push_back(field(name(8), s.UnbalTripDelay()));
        fill.items.push_back(field(name(9), s.ELTripLevel()));
        fill.items.push_back(field(name(10), s.ELTripDelay()));
        fill.items.push_back(field(name(11), s.PTCTripLevel()));
        fill.items.push_back(field(name(12), s.PTCTripDelay()));

        QStringList bits1, bits2;
        for (int bit = 0; bit < 8; ++bit) {
            bits1 << QStringLiteral("cbSettingBit%1").arg(bit);
            bits2 << QStringLiteral("cbSettingBit%1b").arg(bit);
        }
        addBits(fill, s.OptionBits1(), bits1);
        addBits(fill, s.OptionBits2(), bits2);
        addBits(fill, s.ExtOptionBits(),
                {QStringLiteral("cbSettingEBit0"), QStringLiteral("cbSettingEBit1")});
    } catch (const ConversionError& e) {
        // Items pushed before the failing conversion stay in fill; the later controls get no item.
        fill.error = QString::fromStdString(e.what());
    }
    return fill;
}

PageFill calibrationPageFill(const MainState& state)
{
    PageFill fill;
    const TzkCalib& c = state.Calib;
    const auto name = [](int n) { return QStringLiteral("tbCalib%1").arg(n); };
    // Values in the order of tbCalib1..9; the eighth is the relay model from the process data.
    const QString values[] = {
        c.IRedFactor(), c.IWhiteFactor(), c.IBlueFactor(),    c.VFactor(),
        c.PTCRef(),     c.ELGradient(),   c.InitThermalCap(), state.Prosess.RelayModel(),
        c.SerialNo()};
    for (int n = 1; n <= 9; ++n)
        fill.items.push_back(field(name(n), values[n - 1]));
    try {
        fill.items.push_back(field(name(10), RevisionName(toInteger(c.SoftwareRev()))));
    } catch (const ConversionError& e) {
        fill.error = QString::fromStdString(e.what());
        // On failure, revealFactoryRows keeps its default.
        return fill;
    }
    fill.revealFactoryRows = state.SiteToolMode;
    return fill;
}

void switchPageEntryTimers(int page, MainState& state, TComps& comps)
{
    switch (page) {
    // The settings and calibration pages stop Timer1 and Timer5; the Profibus page also stops
    // Timer2.
    case PageSettings:
    case PageCalib:
        comps.Timer1->stop();
        comps.Timer5->stop();
        break;
    case PageProfibus:
        comps.Timer1->stop();
        comps.Timer2->stop();
        comps.Timer5->stop();
        // Send mode is switched off on every entry to the Profibus page.
        state.ProfiSendEnabled = false;
        break;
    default:
        // QTimer::start() restarts a running timer; a running one is left alone so that entering
        // a page does not push the next poll tick back.
        for (QTimer* t : {comps.Timer1, comps.Timer2, comps.Timer5})
            if (!t->isActive())
                t->start();
        break;
    }
}

} // namespace zkfront
