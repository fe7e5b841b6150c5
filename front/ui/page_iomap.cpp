/*
 * Builds the I/O-map page: relay 2 and relay 3 check boxes for each input combination, two timer
 * sliders, three option lists with relay 3's alarm mask, and four relay status LEDs. editor and
 * showEditor convert between these widgets and an IOMapEditor value. A map reported by the link
 * engine goes into record_ through setIORecord and back onto the widgets through SetCeckBoxes.
 * Focusing or pressing an editor control stops comps_->Timer1; tbTxClick builds a frame from the
 * widgets, writes it when the port is open and restarts Timer1 so the relay's map is read back.
 * Picking an extended relay option asks for confirmation, clears that relay's map and disables it.
 */
#include "ui/page_iomap.h"

#include "link/comps.h"
#include "link/main_state.h"
#include "ui/led.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zkfront {

PageIOMapWidget::PageIOMapWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageIOMap"));
    auto* layout = new QVBoxLayout(this);
    CommsLED6 = addCommsLed(this, layout, QStringLiteral("CommsLED6"));
    layout->addWidget(createEditor());
    layout->addWidget(createRelayLeds());
    layout->addStretch();
}

QWidget* PageIOMapWidget::createRelayLeds()
{
    auto* box = new QGroupBox(QStringLiteral("Output Relays"), this);
    auto* row = new QHBoxLayout(box);
    // Pointers to the four members let one loop create and store each LED; m + 1 gives the
    // captions Relay 1 to 4.
    Led** leds[] = {&ledRelayStat1, &ledRelayStat2, &ledRelayStat3, &ledRelayStat4};
    for (int m = 0; m < 4; ++m) {
        *leds[m] = new Led(box, LedGreen);
        (*leds[m])->setObjectName(QStringLiteral("ledRelayStat%1").arg(m + 1));
        row->addWidget(new QLabel(QStringLiteral("Relay %1").arg(m + 1), box));
        row->addWidget(*leds[m]);
        row->addSpacing(12);
    }
    row->addStretch();
    return box;
}

// ---- The I/O-map editor ----

namespace {

QComboBox* optionList(QWidget* parent, const char* name, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1StringView(name));
    box->addItems(items);
    // Index -1 leaves the list blank until showEditor selects an entry, and the Change handlers
    // treat -1 as nothing chosen.
    box->setCurrentIndex(-1);
    return box;
}

QSlider* timerSlider(QWidget* parent, const char* name)
{
    auto* slider = new QSlider(Qt::Vertical, parent);
    slider->setObjectName(QLatin1StringView(name));
    // The range runs from 0 to IOMapMaxSeconds seconds; arrow keys step one second and page keys
    // ten.
    slider->setRange(0, IOMapMaxSeconds);
    slider->setSingleStep(1);
    slider->setPageStep(10);
    slider->setInvertedAppearance(false);
    slider->setMinimumHeight(160);
    return slider;
}

} // namespace

QWidget* PageIOMapWidget::createEditor()
{
    auto* box = new QGroupBox(QStringLiteral("I/O Map"), this);
    box->setObjectName(QStringLiteral("gbIOMapEditor"));
    auto* columns = new QHBoxLayout(box);

    // The map: one row per input combination, relay 2 and relay 3 boxes.
    auto* map = new QGridLayout;
    map->setVerticalSpacing(0);
    map->addWidget(new QLabel(QStringLiteral("Digatal Inputs :"), box), 0, 0, 1, 2);
    map->addWidget(new QLabel(QStringLiteral("Relay 2 & 3 select"), box), 0, 2, 1, 2);
    map->addWidget(new QLabel(QStringLiteral("D4 D3 D2 D1"), box), 1, 1);
    // Rows 0 and 1 hold headings, so combination k sits on grid row k + 2. Its bits are written D4
    // to D1 from the high bit: k = 5 shows "0 1 0 1" and k = 12 shows "1 1 0 0".
    for (int k = 0; k < IOMapCombinations; ++k) {
        const QString pattern = QStringLiteral("%1 %2 %3 %4")
                                    .arg((k >> 3) & 1)
                                    .arg((k >> 2) & 1)
                                    .arg((k >> 1) & 1)
                                    .arg(k & 1);
        map->addWidget(new QLabel(QString::number(k), box), k + 2, 0);
        map->addWidget(new QLabel(pattern, box), k + 2, 1);
        cbR2[k] = new QCheckBox(QStringLiteral("2"), box);
        cbR2[k]->setObjectName(QStringLiteral("cbR2_%1").arg(k));
        cbR3[k] = new QCheckBox(QStringLiteral("3"), box);
        cbR3[k]->setObjectName(QStringLiteral("cbR3_%1").arg(k));
        map->addWidget(cbR2[k], k + 2, 2);
        map->addWidget(cbR3[k], k + 2, 3);
    }
    columns->addLayout(map);

    // The two timers.
    const auto timer = [box, columns](const char* heading, QSlider*& slider, const char* name,
                                      QLabel*& label, const char* labelName) {
        auto* col = new QVBoxLayout;
        col->addWidget(new QLabel(QLatin1StringView(heading), box), 0, Qt::AlignHCenter);
        slider = timerSlider(box, name);
        col->addWidget(slider, 1, Qt::AlignHCenter);
        label = makeLabel(box, QLatin1StringView(labelName), QStringLiteral("0 Sec"));
        col->addWidget(label, 0, Qt::AlignHCenter);
        columns->addLayout(col);
    };
    // The slider and label are passed by reference, so each call fills the members iSlider1 and
    // lR2Tmr, or iSlider2 and lR3Tmr, directly.
    timer("R2 Timer", iSlider1, "iSlider1", lR2Tmr, "lR2Tmr");
    timer("R3 Timer", iSlider2, "iSlider2", lR3Tmr, "lR3Tmr");

    // The options and relay 3's alarm mask.
    auto* options = new QVBoxLayout;
    options->addWidget(new QLabel(QStringLiteral("In Service Option:"), box));
    Control_D = optionList(box, "Control_D",
                           {QStringLiteral("without InService"),
                            QStringLiteral("Relay_2 and InService"),
                            QStringLiteral("Relay_3 and InService"),
                            QStringLiteral("Relay 2 & 3 and InService")});
    options->addWidget(Control_D);
    options->addWidget(new QLabel(QStringLiteral("Extended Relay 2 Option:"), box));
    Control_D_R2 = optionList(box, "Control_D_R2",
                              {QStringLiteral("None"), QStringLiteral("Restart Timer  (Default)"),
                               QStringLiteral("Trip")});
    options->addWidget(Control_D_R2);
    options->addWidget(new QLabel(QStringLiteral("Extended Relay 3 Option:"), box));
    Control_D_R3 = optionList(box, "Control_D_R3",
                              {QStringLiteral("None"), QStringLiteral("Trip (Default)"),
                               QStringLiteral("Alarm")});
    options->addWidget(Control_D_R3);
    lControl_D_R3_AM = makeLabel(box, QStringLiteral("lControl_D_R3_AM"),
                                 QStringLiteral("Relay 3 Alarm Mask:"));
    // The mask caption and panel stay hidden until Control_D_R3Change sees index 2.
    lControl_D_R3_AM->hide();
    options->addWidget(lControl_D_R3_AM);
    pControl_D_Alrm = new QWidget(box);
    pControl_D_Alrm->setObjectName(QStringLiteral("pControl_D_Alrm"));
    auto* alarms = new QVBoxLayout(pControl_D_Alrm);
    alarms->setContentsMargins(0, 0, 0, 0);
    static constexpr const char* AlarmNames[4] = {"cbControl_D_ALF4", "cbControl_D_ALF3",
                                                  "cbControl_D_ALF2", "cbControl_D_ALF1"};
    static constexpr const char* AlarmTexts[4] = {"PTC Alarm", "Unbalanced Alarm",
                                                  "Minimum Load Alarm", "Overload Alarm"};
    // Shown from the top in the order overload, minimum load, unbalance, PTC.
    for (int i = 3; i >= 0; --i) {
        // The loop runs backwards, so index 3 is added first. alarmBoxes[i] still holds
        // AlarmTexts[i], and editor and showEditor use that index order, not the screen order.
        alarmBoxes[i] = new QCheckBox(QLatin1StringView(AlarmTexts[i]), pControl_D_Alrm);
        alarmBoxes[i]->setObjectName(QLatin1StringView(AlarmNames[i]));
        alarms->addWidget(alarmBoxes[i]);
    }
    pControl_D_Alrm->hide();
    options->addWidget(pControl_D_Alrm);
    options->addStretch();
    columns->addLayout(options);
    columns->addStretch();

    // Every editing control feeds eventFilter, which stops Timer1 when the user starts on one.
    for (QCheckBox* b : cbR2)
        b->installEventFilter(this);
    for (QCheckBox* b : cbR3)
        b->installEventFilter(this);
    for (QCheckBox* b : alarmBoxes)
        b->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(Control_D), static_cast<QWidget*>(Control_D_R2),
                       static_cast<QWidget*>(Control_D_R3), static_cast<QWidget*>(iSlider1),
                       static_cast<QWidget*>(iSlider2)})
        w->installEventFilter(this);

    // The labels follow the sliders whether the user or showEditor moves them.
    connect(iSlider1, &QSlider::valueChanged, this,
            [this](int s) { lR2Tmr->setText(timerLabel(s)); });
    connect(iSlider2, &QSlider::valueChanged, this,
            [this](int s) { lR3Tmr->setText(timerLabel(s)); });
    // A pick by the user (mouse or keys): the warning first, then the enabling; a selection
    // made by the program runs neither.
    connect(Control_D_R2, &QComboBox::activated, this, [this] {
        // If the warning is cancelled, Click resets the index to 0, so Change then re-enables
        // relay 2's boxes and slider.
        Control_D_R2Click();
        Control_D_R2Change();
    });
    connect(Control_D_R3, &QComboBox::activated, this, [this] {
        Control_D_R3Click();
        Control_D_R3Change();
    });
    return box;
}

void PageIOMapWidget::attachEditor(MainState& state, TComps& comps)
{
    state_ = &state;
    comps_ = &comps;
    // Each report is stored in record_ first and then decoded onto the widgets, replacing whatever
    // is on screen.
    connect(&comps, &TComps::ioMapReported, this, [this](const QByteArray& digits) {
        setIORecord(digits);
        SetCeckBoxes();
    });
}

bool PageIOMapWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Sliders count on a mouse press instead of on focus.
    const bool slider = watched == iSlider1 || watched == iSlider2;
    // Only a move of the focus into the control counts: the focus coming back to where it
    // was, when the window is activated again or a menu or pop-up closes, is no edit.
    const auto movedIn = [event] {
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
        case Qt::MenuBarFocusReason:
            return false;
        default:
            return true;
        }
    };
    // movedIn is called only after the FocusIn test, so the cast is applied only to focus events.
    // Every event then continues to QWidget, so the control still receives it.
    if ((event->type() == QEvent::FocusIn && !slider && movedIn()) ||
        (event->type() == QEvent::MouseButtonPress && slider))
        cbR2_0Enter();
    return QWidget::eventFilter(watched, event);
}

void PageIOMapWidget::cbR2_0Enter()
{
    // Before attachEditor there is no link engine, and nothing is stopped.
    if (comps_)
        comps_->Timer1->stop();
}

IOMapEditor PageIOMapWidget::editor() const
{
    // A snapshot of the widgets; an option list with no choice gives index -1.
    IOMapEditor e;
    for (int k = 0; k < IOMapCombinations; ++k) {
        e.r2[k] = cbR2[k]->isChecked();
        e.r3[k] = cbR3[k]->isChecked();
    }
    e.r2Seconds = iSlider1->value();
    e.r3Seconds = iSlider2->value();
    e.inService = Control_D->currentIndex();
    e.r2Option = Control_D_R2->currentIndex();
    e.r3Option = Control_D_R3->currentIndex();
    for (int i = 0; i < 4; ++i)
        e.alarms[i] = alarmBoxes[i]->isChecked();
    return e;
}

void PageIOMapWidget::showEditor(const IOMapEditor& e)
{
    for (int k = 0; k < IOMapCombinations; ++k) {
        cbR2[k]->setChecked(e.r2[k]);
        cbR3[k]->setChecked(e.r3[k]);
    }
    Control_D->setCurrentIndex(e.inService);
    Control_D_R2->setCurrentIndex(e.r2Option);
    Control_D_R3->setCurrentIndex(e.r3Option);
    for (int i = 0; i < 4; ++i)
        alarmBoxes[i]->setChecked(e.alarms[i]);
    // setCurrentIndex does not emit activated, so the enabling is applied here by calling the
    // Change handlers directly, without their warnings.
    Control_D_R2Change();
    Control_D_R3Change();
    // The sliders are set last, and valueChanged then updates the seconds labels.
    iSlider1->setValue(e.r2Seconds);
    iSlider2->setValue(e.r3Seconds);
}

void PageIOMapWidget::setIORecord(QByteArrayView digits)
{
    // Calls the free function of the same name; the qualification keeps it from being taken for
    // this member.
    zkfront::setIORecord(record_, digits);
}

void PageIOMapWidget::SetCeckBoxes()
{
    // Decodes the stored record into editor form and shows it.
    showEditor(editorFromRecord(record_));
}

void PageIOMapWidget::Control_D_R2Click()
{
    const int index = Control_D_R2->currentIndex();
    // Only options 1 ("Restart Timer") and 2 ("Trip") take relay 2 off the map; None or a blank
    // list asks nothing.
    if (index != 1 && index != 2)
        return;
    const suite::Button answer = suite::Dialogs::get().message(
        QString::fromLatin1(R2ClearWarning), suite::Icon::Warning,
        {suite::Button::Ok, suite::Button::Cancel});
    // OK clears relay 2's whole column and its timer, while Cancel puts the list back to None.
    if (answer == suite::Button::Ok) {
        for (QCheckBox* b : cbR2)
            b->setChecked(false);
        iSlider1->setValue(0);
    } else {
        Control_D_R2->setCurrentIndex(0);
    }
}

void PageIOMapWidget::Control_D_R3Click()
{
    const int index = Control_D_R3->currentIndex();
    // Works as for relay 2, with options 1 ("Trip") and 2 ("Alarm").
    if (index != 1 && index != 2)
        return;
    const suite::Button answer = suite::Dialogs::get().message(
        QString::fromLatin1(R3ClearWarning), suite::Icon::Warning,
        {suite::Button::Ok, suite::Button::Cancel});
    // OK clears relay 3's whole column and its timer, while Cancel puts the list back to None.
    if (answer == suite::Button::Ok) {
        for (QCheckBox* b : cbR3)
            b->setChecked(false);
        iSlider2->setValue(0);
    } else {
        Control_D_R3->setCurrentIndex(0);
    }
}

void PageIOMapWidget::Control_D_R2Change()
{
    const int index = Control_D_R2->currentIndex();
    if (index < 0)
        return;
    // Option 0 (None) enables relay 2's boxes and slider, and 1 or 2 disables them; their values
    // are kept either way.
    for (QCheckBox* b : cbR2)
        b->setEnabled(index == 0);
    iSlider1->setEnabled(index == 0);
}

void PageIOMapWidget::Control_D_R3Change()
{
    const int index = Control_D_R3->currentIndex();
    // The mask shows only for option 2 ("Alarm"). It is updated before the -1 test, so a blank
    // list hides it.
    lControl_D_R3_AM->setVisible(index == 2);
    pControl_D_Alrm->setVisible(index == 2);
    if (index < 0)
        return;
    for (QCheckBox* b : cbR3)
        b->setEnabled(index == 0);
    iSlider2->setEnabled(index == 0);
}

void PageIOMapWidget::tbTxClick()
{
    if (!state_)
        return;
    showErrors([this] {
        const WriteCommand frame = ioMapFrame(editor());
        // A refused frame shows its reason and changes nothing: no write, no IOMapSent and no
        // timer.
        if (frame.refused) {
            suite::Dialogs::error(frame.refusal);
            return;
        }
        // When the port is missing or closed, the frame is not written but the steps after it
        // still run.
        suite::SerialLink* port = comps_->port();
        const bool open = port && port->isOpen();
        if (open)
            port->write(frame.bytes);
        // IOMapSent is recorded even when nothing was written. Timer1 is started only when it is
        // not already running, which undoes the stop made by cbR2_0Enter.
        state_->IOMapSent = QString::fromLatin1(frame.bytes);
        // The poll reads the relay's map again; the check compares it with the frame.
        if (!comps_->Timer1->isActive())
            comps_->Timer1->start();
        // Timer7 runs only after a real write; with no open port, resendStopped reports
        // NotSentMessage instead.
        if (open)
            comps_->Timer7->start();
        else
            emit comps_->resendStopped(QString::fromLatin1(NotSentMessage));
    });
}

QString PageIOMapWidget::GetR2Timer() const
{
    // timerText formats the slider's seconds for the caller.
    return timerText(iSlider1->value());
}

QString PageIOMapWidget::GetR3Timer() const
{
    return timerText(iSlider2->value());
}

} // namespace zkfront
