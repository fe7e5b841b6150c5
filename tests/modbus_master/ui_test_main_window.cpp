// The main window offscreen against pymodbus serving units 3 and 7: reads, writes, the count
// fields, polling and the refusals that keep every value inside its block.
#include "pollsim_harness.h"
#include "ui/comm_setup_dialog.h"
#include "ui/control_status.h"

#include <QTest>

using namespace pollsim;

namespace {

// Collects the cell in column col for every row, in row order; note that cell takes the column
// first.
QStringList column(const StringGrid* grid, int col)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->cell(col, r);
    return out;
}

// Every test in this fixture begins connected to a slave that serves units 3 and 7, with status
// panel 3 reading "No error".
class PollSimMainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        POLLSIM_NEED_SLAVE();
        ASSERT_TRUE(h.connect({"--unit", "3", "--unit", "7"}));
        EXPECT_EQ(h.panel(3), QStringLiteral("No error"));
    }
    PollSimHarness h;
};

// Checks the start state: nine tabs in this order with index 7, the F05 tab, current; TX and RX
// error counters at zero; an 8 by 2 coil grid; an empty F04 start; and all four poll timers
// stopped.
TEST_F(PollSimMainWindow, StartsAsLaidOut)
{
    TForm1& f = *h.form1;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Modbus Master Simulator - Brantis"));
    QStringList tabs;
    for (int i = 0; i < f.PageControl1->count(); ++i)
        tabs << f.PageControl1->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Preset Multi Holding Reg.(F16)",
                                 "Preset Single Holding Reg.(F06)", "Report Slave ID(F17)",
                                 "Read Coil Status (F01)", "Read Input Status (F02)",
                                 "Read Multi Holding Reg.(F03)", "Read Input Reg. (F04)",
                                 "Force Single Coil (F05)", "Communication  Status"}));
    EXPECT_EQ(f.PageControl1->currentIndex(), 7);
    EXPECT_EQ(h.panel(1), QStringLiteral("TXerr: 0"));
    EXPECT_EQ(h.panel(2), QStringLiteral("RXerr: 0"));
    EXPECT_EQ(f.StringGrid2->rowCount(), 8);
    EXPECT_EQ(f.StringGrid2->columnCount(), 2);
    EXPECT_TRUE(f.edStartRegF04->text().isEmpty());
    EXPECT_TRUE(f.rbOffF05->isChecked());
    EXPECT_FALSE(f.Timer1.isActive() || f.Timer2.isActive() || f.Timer3.isActive() ||
                 f.Timer4.isActive());
    // The F08 slave spin box is looked up by object name, so its name is part of what is checked.
    EXPECT_NE(f.findChild<QSpinBox*>(QStringLiteral("edSlaveAddrF08")), nullptr);
}

// Typing a count resizes and labels the grid at once, with zeros, before any request. Unit 3
// returns 1, 0, 0 for coils 0 to 2, matching the rule noted at the F05 test that an address
// divisible by 3 starts on.
TEST_F(PollSimMainWindow, CountThreeOnF01LabelsAndReadsThreeCoils)
{
    TForm1& f = *h.form1;
    f.edSlaveAddrF01->setValue(3);
    f.edNumCoilF01->setText(QStringLiteral("3"));
    EXPECT_EQ(column(f.StringGrid2, 0), (QStringList{"Coil 0", "Coil 1", "Coil 2"}));
    EXPECT_EQ(column(f.StringGrid2, 1), (QStringList{"0", "0", "0"}));
    QTest::mouseClick(f.btReadF01, Qt::LeftButton);
    EXPECT_EQ(column(f.StringGrid2, 1), (QStringList{"1", "0", "0"}));
    EXPECT_EQ(h.panel(3), QStringLiteral("No error"));
    EXPECT_TRUE(h.dialogs.messages.isEmpty());

    // An empty or lettered count leaves one row and says nothing.
    for (const char* text : {"", "abc"}) {
        f.edNumCoilF01->setText(QLatin1String(text));
        EXPECT_EQ(f.StringGrid2->rowCount(), 1) << text;
    }
    EXPECT_TRUE(h.dialogs.messages.isEmpty());
}

TEST_F(PollSimMainWindow, ReadsOfEveryTabFillTheirGrids)
{
    TForm1& f = *h.form1;
    struct Case {
        QSpinBox* slave;
        QLineEdit* start;
        QLineEdit* count;
        QPushButton* button;
        StringGrid* grid;
        QStringList values;
    };
    // F04's start field is empty at startup and would be refused (see the next test), so it is set
    // before the loop.
    f.edStartRegF04->setText(QStringLiteral("1"));
    const Case cases[] = {
        {f.edSlaveAddrF02,
         f.edStartInputF02,
         f.edNumInputF02,
         f.btReadF02,
         f.StringGrid3,
         {"0", "1", "0"}},
        {f.edSlaveAddrF03,
         f.edStartRegF03,
         f.edNumRegF03,
         f.btReadF03,
         f.StringGrid4,
         {"700", "701", "702"}},
        {f.edSlaveAddrF04,
         f.edStartRegF04,
         f.edNumRegF04,
         f.btReadF04,
         f.StringGrid5,
         {"708", "709", "710"}},
    };
    for (const Case& c : cases) {
        c.slave->setValue(7);
        c.count->setText(QStringLiteral("3"));
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(column(c.grid, 1), c.values) << c.button->objectName().toStdString();
    }
    EXPECT_EQ(column(f.StringGrid4, 0), (QStringList{"Byte 0", "Byte 1", "Byte 2"}));
}

// The F04 fields start empty, so clicking Read gives the conversion message for '' and the request
// count does not change.
TEST_F(PollSimMainWindow, EmptyF04FieldsRefuseWithTheConversionMessageAndSendNothing)
{
    const qint64 before = h.requests();
    QTest::mouseClick(h.form1->btReadF04, Qt::LeftButton);
    EXPECT_EQ(h.dialogs.messages, QStringList{"'' is not a valid integer value"});
    EXPECT_EQ(h.requests(), before);
}

// The tab holds positions 0 to 20. Count 22 from start 0 ends at 21, so it is refused twice, when
// typed and when Read is clicked. F16 start 19 with count 3 ends at 19 + 3 - 1 = 21.
TEST_F(PollSimMainWindow, CountsAndPrefillsOutsideTheBlockAreRefused)
{
    TForm1& f = *h.form1;
    const qint64 before = h.requests();
    f.edNumCoilF01->setText(QStringLiteral("22"));
    EXPECT_EQ(f.StringGrid2->rowCount(), 8) << "a refused count leaves the grid alone";
    QTest::mouseClick(f.btReadF01, Qt::LeftButton);
    f.edStartRegF16->setText(QStringLiteral("19"));
    f.edNumRegF16->setText(QStringLiteral("3"));
    EXPECT_EQ(
        h.dialogs.messages,
        (QStringList{"Positions 0 to 21 are outside the 21 values this tab holds (0 to 20).",
                     "Positions 0 to 21 are outside the 21 values this tab holds (0 to 20).",
                     "Positions 19 to 21 are outside the 21 values this tab holds (0 to 20)."}));
    EXPECT_EQ(h.requests(), before);

    // A refused prefill leaves the grid as it was: the F16 grid keeps its two prefilled rows,
    // and the F17 tab, whose start is empty, keeps its eight empty rows.
    h.dialogs.messages.clear();
    // Start 19 with count 4 ends at 22 and is refused, so the grid keeps the labels it had for
    // count 2. F08's count is refused because its start is empty, and its eight rows stay blank.
    f.edStartRegF16->setText(QStringLiteral("0"));
    f.edNumRegF16->setText(QStringLiteral("2"));
    const QStringList f16 = column(f.StringGrid1, 0);
    EXPECT_EQ(f16, (QStringList{"Byte 0", "Byte 1"}));
    f.edStartRegF16->setText(QStringLiteral("19"));
    f.edNumRegF16->setText(QStringLiteral("4"));
    EXPECT_EQ(column(f.StringGrid1, 0), f16);
    f.edNumRegF08->setText(QStringLiteral("2"));
    EXPECT_EQ(f.StringGrid6->rowCount(), 8);
    EXPECT_EQ(f.StringGrid6->cell(0, 0), QString());
    EXPECT_EQ(h.dialogs.messages,
              (QStringList{"Positions 19 to 22 are outside the 21 values this tab holds (0 to 20).",
                           "'' is not a valid integer value"}));
}

// Count 0 is refused for the F03 read and the F16 send with the same message, two messages in all,
// and no request is sent.
TEST_F(PollSimMainWindow, CountZeroIsRefusedAndSendsNothing)
{
    TForm1& f = *h.form1;
    const qint64 before = h.requests();
    f.edNumRegF03->setText(QStringLiteral("0"));
    QTest::mouseClick(f.btReadF03, Qt::LeftButton);
    f.edNumRegF16->setText(QStringLiteral("0"));
    f.StringGrid1->setCell(1, 0, QStringLiteral("5"));
    QTest::mouseClick(f.btSendF16, Qt::LeftButton);
    const QString refusal =
        QStringLiteral("Count 0 is below 1: a Modbus request carries at least one value.");
    EXPECT_EQ(h.dialogs.messages, (QStringList{refusal, refusal}));
    EXPECT_EQ(h.requests(), before);
}

// Reading six registers from unit 3 fills the F03 block with 300 to 305. F16 with start 2 and
// count 3 prefills positions 2 to 4 from it, and the values sent to unit 7 are read back through
// the control.
TEST_F(PollSimMainWindow, F16PrefillSendsTheF03BlockValues)
{
    TForm1& f = *h.form1;
    f.edSlaveAddrF03->setValue(3);
    f.edNumRegF03->setText(QStringLiteral("6"));
    QTest::mouseClick(f.btReadF03, Qt::LeftButton);
    f.edSlaveAddrF16->setValue(7);
    f.edStartRegF16->setText(QStringLiteral("2"));
    f.edNumRegF16->setText(QStringLiteral("3"));
    EXPECT_EQ(column(f.StringGrid1, 1), (QStringList{"302", "303", "304"}));
    QTest::mouseClick(f.btSendF16, Qt::LeftButton);
    EXPECT_EQ(h.panel(3), QStringLiteral("No error"));
    std::array<qint16, 3> back{};
    f.REZI1.MbReadHoldingRegs(7, 2, 3, back);
    EXPECT_EQ((std::vector<int>{back[0], back[1], back[2]}), (std::vector<int>{302, 303, 304}));
}

// Coil 51 on unit 3 is switched off and then on, and each state is read back; F06 then writes -2,
// which reads back as a signed register.
TEST_F(PollSimMainWindow, SingleWritesReachTheSlave)
{
    TForm1& f = *h.form1;
    std::array<qint16, 1> v{};
    f.edSlaveAddrF05->setValue(3);
    f.edStartRegF05->setValue(51); // 51 % 3 == 0: on at start
    for (const bool on : {false, true}) {
        (on ? f.rbOnF05 : f.rbOffF05)->setChecked(true);
        QTest::mouseClick(f.btSendF05, Qt::LeftButton);
        EXPECT_EQ(h.panel(3), QStringLiteral("No error"));
        f.REZI1.MbReadCoilStatus(3, 51, 1, v);
        EXPECT_EQ(v[0], on ? 1 : 0);
    }
    f.edSlaveAddrF06->setValue(7);
    f.edStartRegF06->setText(QStringLiteral("120"));
    f.edValueF06->setText(QStringLiteral("-2"));
    QTest::mouseClick(f.btSendF06, Qt::LeftButton);
    f.REZI1.MbReadHoldingRegs(7, 120, 1, v);
    EXPECT_EQ(v[0], -2);

    // A value wider than a register is refused rather than cut.
    const qint64 before = h.requests();
    // 70000 is above the 65535 upper bound, so it is refused with a message and nothing is sent.
    f.edValueF06->setText(QStringLiteral("70000"));
    QTest::mouseClick(f.btSendF06, Qt::LeftButton);
    EXPECT_EQ(h.dialogs.messages, QStringList{"70000 does not fit in 16 bits (-32768 to 65535)"});
    EXPECT_EQ(h.requests(), before);
}

// Unit 5 is not served, so each Timer3Timer call times out and adds one RX error; the handler is
// called directly rather than waiting for the timer. Unchecking stops the timer, and checking
// again resets RXerr to 0.
TEST_F(PollSimMainWindow, F03PollingCountsFailuresAndRestartsAtZero)
{
    TForm1& f = *h.form1;
    f.edSlaveAddrF03->setValue(5); // nobody answers
    f.edPollIntF03->setText(QStringLiteral("100"));
    f.cbPollIntF03->setChecked(true);
    EXPECT_TRUE(f.Timer3.isActive());
    EXPECT_EQ(f.Timer3.interval(), 100);
    f.Timer3Timer();
    EXPECT_EQ(h.panel(2), QStringLiteral("RXerr: 1"));
    EXPECT_EQ(h.panel(3), QStringLiteral("Receive Timeout"));
    f.Timer3Timer();
    EXPECT_EQ(h.panel(2), QStringLiteral("RXerr: 2"));
    f.edSlaveAddrF03->setValue(3);
    f.Timer3Timer();
    EXPECT_EQ(h.panel(2), QStringLiteral("RXerr: 2")) << "a good read counts nothing";
    f.cbPollIntF03->setChecked(false);
    EXPECT_FALSE(f.Timer3.isActive());
    f.cbPollIntF03->setChecked(true);
    EXPECT_EQ(h.panel(2), QStringLiteral("RXerr: 0"));

    // An interval of 0 starts no polling; one that is no number neither, with its message.
    f.edPollIntF01->setText(QStringLiteral("0"));
    f.cbPollIntF01->setChecked(true);
    EXPECT_FALSE(f.Timer1.isActive());
    f.edPollIntF02->setText(QStringLiteral("fast"));
    f.cbPollIntF02->setChecked(true);
    EXPECT_FALSE(f.Timer2.isActive());
    EXPECT_EQ(h.dialogs.messages, QStringList{"'fast' is not a valid integer value"});
}

// A box that is still open when a polling tick fails again: the second box is not stacked.
class ReentrantDialogs final : public suite::Dialogs {
public:
    std::function<void()> whileOpen;
    QStringList messages;
    suite::Button message(const QString& text, suite::Icon, const QList<suite::Button>&,
                          const QString&, std::optional<suite::Button>) override
    {
        messages << text;
        if (whileOpen)
            std::exchange(whileOpen, nullptr)();
        return suite::Button::Ok;
    }
    int exec(QDialog&) override { return 0; }
};

// The start "x" makes every tick fail. The second tick runs while the first box is open and must
// show nothing, and the third runs after it closed and shows again, so two messages are expected.
// The harness dialogs are put back before boxes, a local, goes out of scope.
TEST_F(PollSimMainWindow, AFailingTimerDoesNotStackErrorBoxes)
{
    TForm1& f = *h.form1;
    ReentrantDialogs boxes;
    suite::Dialogs::install(&boxes);
    f.edStartRegF03->setText(QStringLiteral("x"));
    boxes.whileOpen = [&f] { f.Timer3Timer(); };
    f.Timer3Timer();
    f.Timer3Timer(); // the box was closed: the next failure shows again
    suite::Dialogs::install(&h.dialogs);
    EXPECT_EQ(boxes.messages, (QStringList{"'x' is not a valid integer value",
                                           "'x' is not a valid integer value"}));
}

// The queued handler runs when CommSetup1Click opens the dialog. Stop bits 3 are refused.
// 19200,N,8,1 with a 250 ms timeout is applied, and a test read of two registers from unit 3 gives
// 300 and 301. Afterwards the control keeps these settings and shows Open.
TEST_F(PollSimMainWindow, CommSetupReopensThePortWithNewSettings)
{
    TForm1& f = *h.form1;
    const QString line = h.slave.line;
    h.dialogs.dialogs.push_back([line](QDialog& d) {
        auto& setup = static_cast<CommSetupDialog&>(d);
        EXPECT_EQ(setup.pages->tabText(0), QStringLiteral("Comm Port"));
        EXPECT_EQ(setup.pages->tabText(1), QStringLiteral("Test"));
        EXPECT_EQ(setup.cbPort->currentText(), line);
        setup.edSettings->setText(QStringLiteral("9600,N,8,3"));
        EXPECT_FALSE(setup.applyPort());
        EXPECT_EQ(setup.lbResult->text(), QStringLiteral("Illegal Number of Stop Bits"));
        setup.edSettings->setText(QStringLiteral("19200,N,8,1"));
        setup.seRcvTimeout->setValue(250);
        EXPECT_TRUE(setup.applyPort());
        setup.seTestSlave->setValue(3);
        setup.seTestCount->setValue(2);
        setup.btTestClick();
        EXPECT_EQ(setup.lbTestResult->text(), QStringLiteral("No error: 300, 301"));
        return int(QDialog::Accepted);
    });
    f.CommSetup1Click();
    EXPECT_EQ(h.dialogs.dialogNames, QStringList{"CommSetupDialog"});
    EXPECT_TRUE(f.REZI1.PortOpen());
    EXPECT_EQ(f.REZI1.Settings(), QStringLiteral("19200,N,8,1"));
    EXPECT_EQ(f.REZI1.RcvTimeout(), 250);
    EXPECT_EQ(f.REZI1Status->lbState->text(), QStringLiteral("Open"));

    // "Exit" closes the port, then the window.
    f.Exit1Click();
    EXPECT_FALSE(f.REZI1.PortOpen());
    EXPECT_FALSE(f.isVisible());
}

// Without a connected slave the port stays closed, and status panel 3 keeps "Illegal Comm Port
// Number" through an F05 send. Selecting tab 8, Communication Status, shows exactly one box, the
// control's about text.
TEST(PollSimMainWindowNoPort, ShowingWithoutAPortReportsIt)
{
    PollSimHarness h;
    h.form1->show();
    EXPECT_FALSE(h.form1->REZI1.PortOpen());
    EXPECT_EQ(h.panel(3), QStringLiteral("Illegal Comm Port Number"));
    h.form1->btSendF05Click();
    EXPECT_EQ(h.panel(3), QStringLiteral("Illegal Comm Port Number"));
    // Showing the status tab shows the control's about box.
    h.form1->PageControl1->setCurrentIndex(8);
    ASSERT_EQ(h.dialogs.messages.size(), 1);
    EXPECT_TRUE(h.dialogs.messages[0].startsWith(QStringLiteral("Modbus RTU Master control")));
}

} // namespace
