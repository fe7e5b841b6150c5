/*
 * Builds page 0 of the notebook: a top line with the link state, the fieldbus address and the
 * relay clock, then three columns of group boxes holding read-only value boxes and the alarm and
 * trip LED grid. The anonymous-namespace helpers make the sized value boxes, the compact grids,
 * the "caption, value, unit" rows and the two-digit clock displays. The create methods fill the
 * public control pointers. The constructor then hooks its own event filter onto the value boxes it
 * finds by object name, so those boxes must exist before that step. showLinkState and
 * showAlarmSeconds are the two update calls this file provides.
 */
#include "ui/page_actual.h"

#include "ui/led.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace zkfront {

namespace {

// A read-only value box wide enough for `chars` digits.
QLineEdit* valueBox(QWidget* parent, const QString& name, int chars = 7)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QFontMetrics fm(edit->font());
    // The width is the advance of `chars` zeros plus 12 pixels of padding. With the default of 7
    // it is the width of "0000000" plus 12, and the address boxes with 3 get the width of "000"
    // plus 12.
    edit->setFixedWidth(fm.horizontalAdvance(QString(chars, QLatin1Char('0'))) + 12);
    return edit;
}

// The box has no parent here. It takes one when the caller adds it to a layout.
QGroupBox* group(const QString& title)
{
    auto* box = new QGroupBox(title);
    return box;
}

// The grid is set as the box's own layout, with tighter margins and spacing than the defaults.
QGridLayout* compactGrid(QWidget* box)
{
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    return grid;
}

// One "caption  [value]  unit" row; returns the value box. A named unit label is made by
// the caller and passed in; otherwise a fixed unit text.
QLineEdit* valueRow(QGridLayout* grid, const QString& caption, const QString& name,
                    const QString& unit, QLabel* unitLabel = nullptr, int chars = 7)
{
    QWidget* parent = grid->parentWidget();
    // Each call appends a row below those already used, so rows appear in the order the rows are
    // requested.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(caption, parent), row, 0);
    QLineEdit* edit = valueBox(parent, name, chars);
    grid->addWidget(edit, row, 1);
    // A passed unitLabel always wins over the unit text, which is why callers pass {} with one. An
    // empty unit still gets a blank label, which keeps column 2 filled.
    grid->addWidget(unitLabel ? unitLabel : new QLabel(unit, parent), row, 2);
    return edit;
}

QLCDNumber* clockDigits(QWidget* parent, const QString& name)
{
    // Two digits, shown as "00" until the display refresh writes a value.
    auto* lcd = new QLCDNumber(2, parent);
    lcd->setObjectName(name);
    lcd->setSegmentStyle(QLCDNumber::Flat);
    lcd->setFixedSize(40, 30);
    lcd->display(QStringLiteral("00"));
    return lcd;
}

} // namespace

PageActualWidget::PageActualWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageActual"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);

    auto* top = new QHBoxLayout;
    // The starting text lacks the "!" that showLinkState writes. The first showLinkState call,
    // even with false, therefore always differs from this text and sets the label.
    lComStatus = makeLabel(this, QStringLiteral("lComStatus"), QStringLiteral("Not Connected"));
    QFont f = lComStatus->font();
    f.setBold(true);
    lComStatus->setFont(f);
    lComStatus->setStyleSheet(QStringLiteral("color: #ff0000;"));
    // The minimum width comes from "Not Connected!", the longer of the two state texts, so
    // switching to "Connected!" does not make the line reflow.
    lComStatus->setMinimumWidth(
        QFontMetrics(f).horizontalAdvance(QStringLiteral("Not Connected!")) + 4);
    top->addWidget(lComStatus);
    lComms = makeLabel(this, QStringLiteral("lComms"));
    // Created and kept in the layout, but hidden from the start.
    lComms->hide();
    top->addWidget(lComms);
    top->addStretch();
    // After the stretch, so the address and the clock sit at the right end of the top line.
    top->addWidget(createAddress());
    top->addWidget(createClock());
    layout->addLayout(top);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(6);
    columns->addWidget(createValues(), 0, Qt::AlignTop);
    auto* middle = new QVBoxLayout;
    middle->addWidget(createSettings());
    middle->addWidget(createThermal());
    middle->addStretch();
    columns->addLayout(middle);
    columns->addWidget(createConditions(), 0, Qt::AlignTop);
    columns->addStretch();
    layout->addLayout(columns);
    layout->addStretch();

    // This runs after every create method, because findChildren only sees boxes that already
    // exist. The anchors stop partial names from matching. A new value box whose object name falls
    // outside this pattern gets no click beep.
    static const QRegularExpression valueBoxes(
        QStringLiteral("^Actual(RS[1-6]|TRP[1-5]|RP([1-9]|1[0-3])|DPA[12])$"));
    // The event filter is installed on each matching box individually rather than on the page.
    for (QLineEdit* box : findChildren<QLineEdit*>(valueBoxes))
        box->installEventFilter(this);
}

bool PageActualWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button press beeps; other presses and other buttons pass straight through.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        ActualRS1Click();
    // The base filter does not consume the event, so the box still receives the press after the
    // beep.
    return QWidget::eventFilter(watched, event);
}

void PageActualWidget::ActualRS1Click()
{
    QApplication::beep();
}

QWidget* PageActualWidget::createValues()
{
    QGroupBox* box = group(QStringLiteral("Actual Values"));
    QGridLayout* g = compactGrid(box);
    // The three current rows use named unit labels, created first with "%", so their unit text can
    // be changed later through lbIred, lbIwhite and lbIblue.
    lbIred = makeLabel(box, QStringLiteral("lbIred"), QStringLiteral("%"));
    lbIwhite = makeLabel(box, QStringLiteral("lbIwhite"), QStringLiteral("%"));
    lbIblue = makeLabel(box, QStringLiteral("lbIblue"), QStringLiteral("%"));
    ActualRP1 = valueRow(g, QStringLiteral("I-Red"), QStringLiteral("ActualRP1"), {}, lbIred);
    ActualRP2 = valueRow(g, QStringLiteral("I-White"), QStringLiteral("ActualRP2"), {}, lbIwhite);
    ActualRP3 = valueRow(g, QStringLiteral("I-Blue"), QStringLiteral("ActualRP3"), {}, lbIblue);
    ActualRP4 = valueRow(g, QStringLiteral("Phase Voltage"), QStringLiteral("ActualRP4"),
                         QStringLiteral("V"));
    ActualRP5 = valueRow(g, QStringLiteral("Line Voltage"), QStringLiteral("ActualRP5"),
                         QStringLiteral("V"));
    ActualRP6 = valueRow(g, QStringLiteral("Earth Leakage"), QStringLiteral("ActualRP6"),
                         QStringLiteral("mA"));
    ActualRP7 =
        valueRow(g, QStringLiteral("Unbalance"), QStringLiteral("ActualRP7"), QStringLiteral("%"));
    ActualRP8 = valueRow(g, QStringLiteral("PTC 1 Level"), QStringLiteral("ActualRP8"),
                         QStringLiteral("Ohm"));
    ActualRP9 = valueRow(g, QStringLiteral("PTC 2 Level"), QStringLiteral("ActualRP9"),
                         QStringLiteral("Ohm"));
    ActualRP10 = valueRow(g, QStringLiteral("PTC 3 Level"), QStringLiteral("ActualRP10"),
                          QStringLiteral("Ohm"));
    ActualRP11 =
        valueRow(g, QStringLiteral("Digital Inputs 5..1"), QStringLiteral("ActualRP11"), {});
    ActualRP12 = valueRow(g, QStringLiteral("Running Hours"), QStringLiteral("ActualRP12"),
                          QStringLiteral("h"));
    // The serial number box is sized for 9 digits instead of 7 and has no unit, so an empty label
    // fills its third column.
    ActualRP13 =
        valueRow(g, QStringLiteral("Serial Number"), QStringLiteral("ActualRP13"), {}, nullptr, 9);
    return box;
}

QWidget* PageActualWidget::createSettings()
{
    QGroupBox* box = group(QStringLiteral("Settings"));
    QGridLayout* g = compactGrid(box);
    ActualRS1 = valueRow(g, QStringLiteral("Max Load"), QStringLiteral("ActualRS1"),
                         QStringLiteral("% of CT"));
    ActualRS2 = valueRow(g, QStringLiteral("Thermal Curve Class"), QStringLiteral("ActualRS2"), {});
    ActualRS3 =
        valueRow(g, QStringLiteral("Min Load"), QStringLiteral("ActualRS3"), QStringLiteral("%"));
    // The unit follows the delay: sec, min, hour(s), or blank for a manual reset.
    lMLRDelay = makeLabel(box, QStringLiteral("lMLRDelay"));
    // The width is measured on "% of CT", the Max Load unit in the same column. Delay units such
    // as "hours" or a blank then change without shifting the column.
    lMLRDelay->setMinimumWidth(
        QFontMetrics(lMLRDelay->font()).horizontalAdvance(QStringLiteral("% of CT")));
    ActualRS4 =
        valueRow(g, QStringLiteral("Min Load Reset"), QStringLiteral("ActualRS4"), {}, lMLRDelay);
    ActualRS5 = valueRow(g, QStringLiteral("Voltage Selection"), QStringLiteral("ActualRS5"),
                         QStringLiteral("Vac"));
    ActualRS6 = valueRow(g, QStringLiteral("Relay Model"), QStringLiteral("ActualRS6"), {});
    return box;
}

QWidget* PageActualWidget::createThermal()
{
    QGroupBox* box = group(QStringLiteral("Thermal"));
    QGridLayout* g = compactGrid(box);
    ActualTRP1 = valueRow(g, QStringLiteral("Capacity Remaining"), QStringLiteral("ActualTRP1"),
                          QStringLiteral("%"));
    ActualTRP2 = valueRow(g, QStringLiteral("Load Current Level"), QStringLiteral("ActualTRP2"),
                          QStringLiteral("%"));
    ActualTRP3 = valueRow(g, QStringLiteral("Calculated Trip Time"), QStringLiteral("ActualTRP3"),
                          QStringLiteral("s"));
    ActualTRP4 = valueRow(g, QStringLiteral("Alarm to Trip"), QStringLiteral("ActualTRP4"),
                          QStringLiteral("s"));
    ActualTRP5 = valueRow(g, QStringLiteral("Cooling Time"), QStringLiteral("ActualTRP5"),
                          QStringLiteral("s"));
    return box;
}

QWidget* PageActualWidget::createConditions()
{
    QGroupBox* box = group(QStringLiteral("Alarms and Trips"));
    // This grid is built by hand, not with compactGrid, so it can use 8 pixels of horizontal
    // spacing for the LED columns.
    auto* g = new QGridLayout(box);
    g->setContentsMargins(6, 4, 6, 4);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(2);
    // Row 0 holds only the column headings; the LEDs take columns 1 (alarm) and 2 (trip).
    g->addWidget(new QLabel(QStringLiteral("Alarm"), box), 0, 1, Qt::AlignHCenter);
    g->addWidget(new QLabel(QStringLiteral("Trip"), box), 0, 2, Qt::AlignHCenter);
    const auto lamp = [box](const char* name, QColor colour) {
        auto* led = new Led(box, colour);
        led->setObjectName(QLatin1StringView(name));
        return led;
    };
    struct Row {
        const char* caption;
        Led** alarm;
        const char* alarmName;
        Led** trip;
        const char* tripName;
    };
    // Each entry stores the address of the member pointer to fill, plus the object name for its
    // LED. A null pair leaves that cell empty: "In Service" has no trip LED and "Phase Rotation"
    // has no alarm LED.
    const Row rows[] = {
        {"In Service", &ledAlarmIS, "ledAlarmIS", nullptr, nullptr},
        {"Over Current", &ledAlarmOC, "ledAlarmOC", &LedTripOC, "LedTripOC"},
        {"Run Stall", &ledAlarmRS, "ledAlarmRS", &LedTripRS, "LedTripRS"},
        {"Unbalance", &ledAlarmUb, "ledAlarmUb", &LedTripUb, "LedTripUb"},
        {"Single Phase", &ledAlarmSP, "ledAlarmSP", &LedTripSP, "LedTripSP"},
        {"Under Current", &ledAlarmUC, "ledAlarmUC", &LedTripUC, "LedTripUC"},
        {"Earth Leakage", &ledAlarmEL, "ledAlarmEL", &LedTripEL, "LedTripEL"},
        {"Under Voltage", &ledAlarmUV, "ledAlarmUV", &LedTripUV, "LedTripUV"},
        {"Over Voltage", &ledAlarmOV, "ledAlarmOV", &LedTripOV, "LedTripOV"},
        {"PTC 1", &ledAlarmRTD1, "ledAlarmRTD1", &LedTripRTD1, "LedTripRTD1"},
        {"PTC 2", &ledAlarmRTD2, "ledAlarmRTD2", &LedTripRTD2, "LedTripRTD2"},
        {"PTC 3", &ledAlarmRTD3, "ledAlarmRTD3", &LedTripRTD3, "LedTripRTD3"},
        {"Frozen Contact", &ledAlarmFC, "ledAlarmFC", &LedTripFC, "LedTripFC"},
        {"Earth Fault", &ledAlarmEF, "ledAlarmEF", &LedTripEF, "LedTripEF"},
        {"Short Circuit", &ledAlarmSC, "ledAlarmSC", &LedTripSC, "LedTripSC"},
        {"Phase Rotation", nullptr, nullptr, &LedTripPR, "LedTripPR"},
    };
    // Counting starts at 1, below the headings. The 16 rows take rows 1 to 16, and Reset lands in
    // row 17 spanning all three columns.
    int r = 1;
    for (const Row& row : rows) {
        g->addWidget(new QLabel(QLatin1StringView(row.caption), box), r, 0);
        if (row.alarm) {
            *row.alarm = lamp(row.alarmName, LedYellow);
            g->addWidget(*row.alarm, r, 1, Qt::AlignCenter);
        }
        if (row.trip) {
            *row.trip = lamp(row.tripName, LedRed);
            g->addWidget(*row.trip, r, 2, Qt::AlignCenter);
        }
        ++r;
    }
    Button1 = new QPushButton(QStringLiteral("Reset"), box);
    Button1->setObjectName(QStringLiteral("Button1"));
    g->addWidget(Button1, r, 0, 1, 3, Qt::AlignHCenter);
    return box;
}

QWidget* PageActualWidget::createClock()
{
    auto* box = new QWidget;
    // The Maximum policy keeps the clock no wider than its size hint, so the stretch in the top
    // line takes the spare width.
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(new QLabel(QStringLiteral("Relay Clock"), box));
    row->addSpacing(4);
    // Adds a literal separator label at the current end of the row. Calling it between the digit
    // widgets is what places "/" and ":".
    const auto sep = [box, row](const char* text) {
        row->addWidget(new QLabel(QLatin1StringView(text), box));
    };
    RTClockYY = clockDigits(box, QStringLiteral("RTClockYY"));
    RTClockMM = clockDigits(box, QStringLiteral("RTClockMM"));
    RTClockDD = clockDigits(box, QStringLiteral("RTClockDD"));
    RTClockHH = clockDigits(box, QStringLiteral("RTClockHH"));
    RTClockNN = clockDigits(box, QStringLiteral("RTClockNN"));
    // The widgets are added in year, month, day, hour, minute order, read as YY/MM/DD HH:NN. The
    // creation order above does not affect placement.
    row->addWidget(RTClockYY);
    sep("/");
    row->addWidget(RTClockMM);
    sep("/");
    row->addWidget(RTClockDD);
    row->addSpacing(8);
    row->addWidget(RTClockHH);
    sep(":");
    row->addWidget(RTClockNN);
    return box;
}

QWidget* PageActualWidget::createAddress()
{
    auto* box = new QWidget;
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(box);
    // The 16-pixel right margin separates the address from the relay clock that follows it.
    row->setContentsMargins(0, 0, 16, 0);
    row->setSpacing(4);
    row->addWidget(new QLabel(QStringLiteral("DP Address"), box));
    // ActualDPA2 is added first, so it shows left of ActualDPA1. It keeps valueBox's right
    // alignment, while ActualDPA1 is centred.
    ActualDPA2 = valueBox(box, QStringLiteral("ActualDPA2"), 3);
    ActualDPA1 = valueBox(box, QStringLiteral("ActualDPA1"), 3);
    ActualDPA1->setAlignment(Qt::AlignCenter);
    row->addWidget(ActualDPA2);
    row->addWidget(ActualDPA1);
    return box;
}

void PageActualWidget::showLinkState(bool connected)
{
    // Called for every actual-data reply: restyle only on a change of state.
    const QString text =
        connected ? QStringLiteral("Connected!") : QStringLiteral("Not Connected!");
    // Example: when "Connected!" is already showing, a repeated true returns here without touching
    // the style sheet.
    if (lComStatus->text() == text)
        return;
    lComStatus->setText(text);
    // The colour is set together with the text, so it changes only when the state text changes.
    lComStatus->setStyleSheet(connected ? QStringLiteral("color: #008000;")
                                        : QStringLiteral("color: #ff0000;"));
}

void PageActualWidget::showAlarmSeconds(const QString& alarmToTrip, const QString& cooling)
{
    // Both texts are written exactly as given, with no formatting or check.
    ActualTRP4->setText(alarmToTrip);
    ActualTRP5->setText(cooling);
}

} // namespace zkfront
