// The database window's record pane: the controls that show the current record, and which of
// them take typed changes.
#include "db_form.h"

#include "ui/port_dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QVBoxLayout>

namespace records {

namespace {

// Group boxes with a bold title; Qt passes a widget's font down to children that have none of
// their own, so every control placed in one goes through normalFont.
QGroupBox* heading(QWidget* parent, const char* text, const char* name)
{
    auto* box = new QGroupBox(QLatin1String(text), parent);
    box->setObjectName(QLatin1String(name));
    QFont f = box->font();
    f.setBold(true);
    box->setFont(f);
    return box;
}

// Children of a bold heading keep the normal font.
void normalFont(QWidget* w)
{
    // A font set explicitly is no longer inherited, so the heading's bold font does not reach this
    // widget.
    QFont f = w->font();
    f.setBold(false);
    w->setFont(f);
}

// A list that shows one row only: its height is one row plus the frame, it takes neither focus nor
// mouse input, and showCurrent scrolls the matched item to the top, so the single visible row is
// the record's value.
QListWidget* oneLineList(QWidget* parent, const char* name, const QStringList& items)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->addItems(items);
    list->setFixedHeight(list->sizeHintForRow(0) + 2 * list->frameWidth());
    list->setFixedWidth(72);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setFocusPolicy(Qt::NoFocus);
    list->setAttribute(Qt::WA_TransparentForMouseEvents);
    normalFont(list);
    return list;
}

// Caption endings for the sixteen boxes of each I/O map, taken in index order: box k is captioned
// "R2_" or "R3_" followed by entry k.
constexpr const char* MapEndings[16] = {"0000", "0001", "0010", "0011", "0100", "0101",
                                        "0110", "0111", "1000", "1001", "1010", "1011",
                                        "1100", "1101", "1110", "1111"};

} // namespace

// Puts the caption in `column` and the edit in `column + 1` of `row`, binds the edit to its field
// for showCurrent, and lists it among the typed-in edits only when `editable`.
QLineEdit* TdbForm2::createEdit(QGridLayout* grid, int row, int column, const char* caption,
                                const char* name, const char* field, bool editable,
                                const char* labelName)
{
    QWidget* parent = grid->parentWidget();
    auto* label = new QLabel(QLatin1String(caption), parent);
    if (labelName)
        label->setObjectName(QLatin1String(labelName));
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(!editable);
    // Wide enough for ten digits at least.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    label->setBuddy(edit);
    normalFont(label);
    normalFont(edit);
    grid->addWidget(label, row, column);
    grid->addWidget(edit, row, column + 1);
    // The field name is turned into its position once, here; showCurrent reads the record's values
    // by that position.
    bindings_.push_back({edit, indexOf(QLatin1String(field))});
    if (editable)
        userEdits_.push_back(edit);
    // textEdited fires on typing, not on setText, so showCurrent refilling the edits does not
    // start an edit.
    connect(edit, &QLineEdit::textEdited, this, &TdbForm2::beginEdit);
    return edit;
}

QCheckBox* TdbForm2::createCheck(QWidget* parent, const QString& caption, const QString& name,
                                 int field)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    // Shows the record; never changes it.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    normalFont(box);
    // Check boxes are bound for display only: they are neither in userEdits_ nor connected to
    // beginEdit, so they never start an edit.
    bindings_.push_back({box, field});
    return box;
}

// Builds six boxes in a three-column grid and returns the pane wrapped in ScrollBox1; bindings_,
// userEdits_, calibrationEdits_ and calibrationLabels_ fill as the controls are made, so this runs
// before showCurrent, which reads bindings_.
QWidget* TdbForm2::createRecordPane()
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("RecordPane"));

    // The relay and the numbers the user types in: framed like the groups, but without a
    // heading, as the pane's headings are those of the relay's values alone.
    auto* relay = new QGroupBox(pane);
    relay->setObjectName(QStringLiteral("gbRelay"));
    auto* relayGrid = new QGridLayout(relay);
    createEdit(relayGrid, 0, 0, "Relay_SerNo", "EditR_SerNo", "R_SerNo");
    createEdit(relayGrid, 1, 0, "Relay_Type", "EditR_Type", "R_Type");
    createEdit(relayGrid, 2, 0, "Relay Desc.", "DBEdit14", "R_Desc", true);
    createEdit(relayGrid, 3, 0, "Module Serial Number", "DBEdit13", "R_ModuleSerialNr", true);
    createEdit(relayGrid, 4, 0, "Req/YZT Number", "DBEdit15", "R_Req_YZTNr", true);
    createEdit(relayGrid, 5, 0, "KPX Sub Number", "DBEdit16", "R_KPXSubNr", true);
    createEdit(relayGrid, 6, 0, "WXLN Sub Number", "DBEdit17", "R_WXLNSubNr", true);
    createEdit(relayGrid, 7, 0, "WXDF Sub Number", "DBEdit18", "R_WXDFSubNr", true);
    createEdit(relayGrid, 8, 0, "Additional Sub Number", "DBEdit19", "R_AdditionalSubNr", true);

    // Protection settings.
    auto* settings = heading(pane, "Settings Values", "gbSettings");
    auto* sGrid = new QGridLayout(settings);
    createEdit(sGrid, 0, 0, "Max Load % CT", "DBEdit1", "S_MaxLoadSetting");
    createEdit(sGrid, 1, 0, "Min Load % Is", "DBEdit2", "S_MinLoadSetting");
    createEdit(sGrid, 2, 0, "ThermalCurveCls", "DBEdit3", "S_ThermalCurveClass");
    createEdit(sGrid, 3, 0, "EL_TripLevel", "DBEdit4", "S_EL_TripLevel");
    createEdit(sGrid, 4, 0, "EL_TripDelay", "DBEdit5", "S_EL_TripDelay");
    createEdit(sGrid, 5, 0, "LineVoltageSet", "DBEdit6", "S_LineVoltage");
    DBlbLineVoltSet = oneLineList(settings, "DBlbLineVoltSet", {"0", "110", "380", "525"});
    sGrid->addWidget(DBlbLineVoltSet, 5, 2);
    // The list shares S_LineVoltage with DBEdit6: showCurrent selects the item whose text equals
    // the field's text, so "380" selects the third item.
    bindings_.push_back({DBlbLineVoltSet, indexOf(QStringLiteral("S_LineVoltage"))});
    createEdit(sGrid, 6, 0, "PTC_TripLevel", "DBEdit7", "S_PTC_TripLevel");
    createEdit(sGrid, 7, 0, "PTC_TripDelay", "DBEdit8", "S_PTC_TripDelay");
    createEdit(sGrid, 8, 0, "UnbalTripLevel", "DBEdit9", "S_UnbalTripLevel");
    createEdit(sGrid, 9, 0, "UnbalTripDelay", "DBEdit10", "S_UnbalTripDelay");
    createEdit(sGrid, 10, 0, "MinLoadTripDly", "DBEdit11", "S_MinLoadTripDelay");
    createEdit(sGrid, 11, 0, "MinLdRstDelay", "DBEdit12", "S_MinLoadResetDelay");
    DBlbMinLdRstDly = oneLineList(
        settings, "DBlbMinLdRstDly",
        {"Manual", "10sec", "5min", "10min", "20min", "30min", "45min", "1hr", "3hr", "6hr"});
    sGrid->addWidget(DBlbMinLdRstDly, 11, 2);
    // Bound to the same field as DBEdit12, and matched by text the same way as the line-voltage
    // list.
    bindings_.push_back({DBlbMinLdRstDly, indexOf(QStringLiteral("S_MinLoadResetDelay"))});
    static constexpr const char* OptionCaptions[16] = {"Thermal Reset Automatic",
                                                       "Min Load Disable",
                                                       "Min Load Auto Reset Disable",
                                                       "Under Voltage Trip Disable",
                                                       "FailSafe on Relay 1 Disable",
                                                       "Unbalance Disable",
                                                       "Phase Rotation Disable",
                                                       "Running Stall Disable",
                                                       "Earth Leakage Trip Disable",
                                                       "PTC 1   Disable",
                                                       "PTC 2   Disable",
                                                       "PTC 3   Disable",
                                                       "Over Voltage Trip Disable",
                                                       "Single Phase Disable",
                                                       "Earth Fault Disable",
                                                       "Short Circuit Disable"};
    // The sixteen option boxes take field positions firstOption to firstOption + 15, so those
    // fields must stand in the record in the order of OptionCaptions, starting at
    // S_AutoManualSwitch.
    const int firstOption = indexOf(QStringLiteral("S_AutoManualSwitch"));
    // Box names run from DBCheckBox33 to DBCheckBox48, after the 32 boxes of the two I/O maps;
    // rows 12 to 27 lie below the twelve edits, each box spanning all three columns.
    for (int i = 0; i < 16; ++i)
        sGrid->addWidget(createCheck(settings, QLatin1String(OptionCaptions[i]),
                                     QStringLiteral("DBCheckBox%1").arg(33 + i), firstOption + i),
                         12 + i, 0, 1, 3);

    // Calibration: the seven values a calibration unlock makes editable.
    auto* calib = heading(pane, "Callabration Values", "gbCalibration");
    calibrationGroup_ = calib;
    // Watches the calibration heading so that eventFilter sees the double-click that opens the
    // calibration prompt.
    calib->installEventFilter(this);
    auto* cGrid = new QGridLayout(calib);
    struct CalEdit {
        const char* caption;
        const char* name;
        const char* field;
        const char* label;
    };
    static constexpr CalEdit CalEdits[] = {
        {"RelayModel", "DBEdRelMod", "C_RelayModel", "LabelCal1"},
        {"SoftwareRev", "DBEdSoftRev", "C_SoftwareRev", "LabelCal2"},
        {"I_RedFactor", "DBEdI_red", "C_I_RedFactor", "LabelCal3"},
        {"I_WhiteFactor", "DBEdI_White", "C_I_WhiteFactor", "LabelCal4"},
        {"I_BlueFactor", "DBEdI_Blue", "C_I_BlueFactor", "LabelCal5"},
        {"EL_Gradient", "DBEdEL_grad", "C_EL_Gradient", "LabelCal6"},
        {"V_Factor", "DBEdV_Fact", "C_V_Factor", "LabelCal7"},
        {"PTC_Ref", "DBEdRTD_Ref", "C_PTC_Ref", "LabelCal8"}};
    int row = 0;
    // All eight calibration edits are bound and start read-only; seven go into calibrationEdits_
    // with their labels, and DBEdSoftRev is skipped, so an unlock leaves it read-only.
    for (const CalEdit& c : CalEdits) {
        QLineEdit* edit = createEdit(cGrid, row++, 0, c.caption, c.name, c.field, false, c.label);
        if (edit->objectName() == QLatin1String("DBEdSoftRev"))
            continue; // the software revision is never typed in
        calibrationEdits_.push_back(edit);
        // The label is found by the name createEdit just gave it, since createEdit made it a child
        // of calib, the grid's parent widget.
        calibrationLabels_.push_back(calib->findChild<QLabel*>(QLatin1String(c.label)));
    }

    // Counters and the last four faults.
    auto* faults = heading(pane, "Last Fault Values", "gbLastFaults");
    auto* fGrid = new QGridLayout(faults);
    createEdit(fGrid, 0, 0, "RunHourCntr", "DBEdit22", "L_RunHourCntr");
    createEdit(fGrid, 1, 0, "TripFaultCnt", "DBEdit23", "L_TripFaultCntr");
    createEdit(fGrid, 2, 0, "StartUpCntr", "DBEdit24", "L_StartUpCntr");
    for (int n = 1; n <= 4; ++n) {
        // Each fault n gets three edits, DBEdit base to base + 2, on rows 3 + 3(n - 1) onward: for
        // n = 2, base is 28, giving DBEdit28 to DBEdit30 on rows 6 to 8 for L_LastFault2,
        // L_LF2Date and L_LF2Time.
        const int base = 25 + 3 * (n - 1);
        const auto make = [&](int offset, const QString& caption, const QString& field) {
            // These Latin-1 copies outlive the createEdit call that reads their data.
            const QByteArray c = caption.toLatin1();
            const QByteArray name = QStringLiteral("DBEdit%1").arg(base + offset).toLatin1();
            const QByteArray f = field.toLatin1();
            return createEdit(fGrid, 3 + 3 * (n - 1) + offset, 0, c.constData(), name.constData(),
                              f.constData());
        };
        QLineEdit* text =
            make(0, QStringLiteral("LastFault%1").arg(n), QStringLiteral("L_LastFault%1").arg(n));
        // The fault text edit is widened to fit a long fault name plus a margin.
        text->setMinimumWidth(
            text->fontMetrics().horizontalAdvance(QStringLiteral("Frozen Contact Trip")) + 12);
        make(1, QStringLiteral("LF%1Date").arg(n), QStringLiteral("L_LF%1Date").arg(n));
        make(2, QStringLiteral("LF%1Time").arg(n), QStringLiteral("L_LF%1Time").arg(n));
    }

    // The I/O maps of relays 2 and 3.
    const auto ioMap = [&](int relay, const char* title, const char* name, const char* timerName,
                           int firstBox) {
        // One I/O map box: the timer edit on row 0, then sixteen boxes in two columns of eight at
        // row 1 + k % 8, column k / 8, so k = 9 lands on row 2, column 1; names start at firstBox,
        // giving DBCheckBox1 to 16 for R2 and 17 to 32 for R3.
        auto* box = heading(pane, title, name);
        auto* grid = new QGridLayout(box);
        const QByteArray caption = QStringLiteral("R%1_Timer").arg(relay).toLatin1();
        const QByteArray field = QStringLiteral("IO_Relay%1Timer").arg(relay).toLatin1();
        createEdit(grid, 0, 0, caption.constData(), timerName, field.constData());
        // As with the option boxes, the sixteen map fields must follow IO_R2_0000 or IO_R3_0000
        // consecutively in field order.
        const int first = indexOf(QStringLiteral("IO_R%1_0000").arg(relay));
        for (int k = 0; k < 16; ++k)
            grid->addWidget(
                createCheck(box,
                            QStringLiteral("R%1_%2").arg(relay).arg(QLatin1String(MapEndings[k])),
                            QStringLiteral("DBCheckBox%1").arg(firstBox + k), first + k),
                1 + k % 8, k / 8);
        // The grid is returned as well, so that rows can be added to R3's box below its map.
        return std::pair{box, grid};
    };
    auto [r2, r2Grid] = ioMap(2, "I/O Map for R2", "gbIOMapR2", "DBEdit37", 1);
    auto [r3, r3Grid] = ioMap(3, "I/O Map for R3", "gbIOMapR3", "DBEdit38", 17);
    (void)r2Grid;
    // Rows 9 to 11 of R3's box, below the map's rows 1 to 8, hold three read-only edits widened
    // for their longer texts.
    for (QLineEdit* option :
         {createEdit(r3Grid, 9, 0, "Relay 3 Energize on InSevice", "Cntrl_D", "IO_Control_D"),
          createEdit(r3Grid, 10, 0, "Exended Option on Relay 2", "ExtR2", "IO_ExtRelay2"),
          createEdit(r3Grid, 11, 0, "Exended Option on Relay 3", "ExtR3", "IO_ExtRelay3")})
        option->setMinimumWidth(
            option->fontMetrics().horizontalAdvance(QStringLiteral("Relay 2 & 3 and InService")) +
            12);
    static constexpr const char* AlarmCaptions[4] = {"R3 on PTC Alarm", "R3 on Unbalanced Alarm",
                                                     "R3 on Minimum Load Alarm",
                                                     "R3 on Overload Alarm"};
    // The four alarm boxes take four consecutive field positions from IO_R3_PTC and sit on rows 12
    // to 15, spanning both columns.
    const int firstAlarm = indexOf(QStringLiteral("IO_R3_PTC"));
    for (int i = 0; i < 4; ++i)
        r3Grid->addWidget(createCheck(r3, QLatin1String(AlarmCaptions[i]),
                                      QStringLiteral("R3_A%1").arg(i + 1), firstAlarm + i),
                          12 + i, 0, 1, 2);

    // Each group keeps its rows together at its top.
    for (QGroupBox* group : pane->findChildren<QGroupBox*>())
        if (auto* grid = qobject_cast<QGridLayout*>(group->layout()))
            grid->setRowStretch(grid->rowCount(), 1);

    // Relay, calibration and R2's map share row 0; settings and faults span rows 1 and 2, while R3
    // takes row 1 of column 2, and the stretching row 2 takes any spare height.
    auto* layout = new QGridLayout(pane);
    layout->addWidget(relay, 0, 0);
    layout->addWidget(settings, 1, 0, 2, 1);
    layout->addWidget(calib, 0, 1);
    layout->addWidget(faults, 1, 1, 2, 1);
    layout->addWidget(r2, 0, 2);
    layout->addWidget(r3, 1, 2);
    layout->setRowStretch(2, 1);

    ScrollBox1 = new QScrollArea;
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidget(pane);
    // The pane follows the viewport's size, and scroll bars appear only when the viewport is
    // smaller than the pane's minimum size.
    ScrollBox1->setWidgetResizable(true);
    return ScrollBox1;
}

// Fills every bound control from Query1's current record, or clears them all when the list has no
// current row, and keeps a copy in shown_ so that a post or delete acts on the record as it was
// read.
void TdbForm2::showCurrent()
{
    const bool any = Query1->currentRow() >= 0;
    shown_ = any ? Query1->current() : RelayRecord{};
    const RelayRecord& record = shown_;
    // syncing_ is true only while the controls are refilled here.
    syncing_ = true;
    for (const Binding& b : bindings_) {
        const QString text = any ? record.text(b.field) : QString();
        if (auto* edit = qobject_cast<QLineEdit*>(b.control)) {
            // Only changed text is set, so an edit keeps its cursor and undo history when the
            // value is the same; a new value starts at position 0 so the start of a long text
            // shows.
            if (edit->text() != text) {
                edit->setText(text);
                edit->setCursorPosition(0);
            }
        } else if (auto* box = qobject_cast<QCheckBox*>(b.control)) {
            // A box is ticked when the field's value converts to a nonzero integer; no current
            // record, or a value that is not a number, leaves it unticked.
            box->setChecked(any && record.values[b.field].toInt() != 0);
        } else if (auto* list = qobject_cast<QListWidget*>(b.control)) {
            // An exact text match: a value absent from the list, such as "220" for the line
            // voltage, clears the selection and scrolls back to the first item.
            const auto found = list->findItems(text, Qt::MatchExactly);
            if (any && !found.isEmpty()) {
                list->setCurrentItem(found.first());
                list->scrollToItem(found.first(), QAbstractItemView::PositionAtTop);
            } else {
                list->setCurrentRow(-1);
                list->clearSelection();
                list->scrollToTop();
            }
        }
    }
    syncing_ = false;
    // Showing a record drops the editing state, so typed changes not posted before this call are
    // lost from the pane.
    editing_ = false;
    updateNavigator();
}

// Only the seven edits in calibrationEdits_ become writable, and the red labels mark which ones
// they are.
void TdbForm2::unlockCalibration()
{
    calibrationUnlocked_ = true;
    for (QLineEdit* edit : calibrationEdits_)
        edit->setReadOnly(false);
    for (QLabel* label : calibrationLabels_)
        label->setStyleSheet(QStringLiteral("color: red"));
    // Skipped when no download options dialog was given; the record download counts cbCalDL only
    // while it is visible to that dialog, so the box is both shown and ticked.
    if (dlOptions_) {
        dlOptions_->cbCalDL->setVisible(true);
        dlOptions_->cbCalDL->setChecked(true);
    }
}

} // namespace records
