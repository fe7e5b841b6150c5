// The multi-poll window against pymodbus: the turn over the checked slaves, the grid, the log
// line of a failure, the check marks, and the configuration file's open and save.
#include "clock.h"
#include "common/pipe_release.h"
#include "common/size_limit.h"
#include "logic/poll_config.h"
#include "pollsim_harness.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace pollsim;

namespace {

class PollSimMultiPoll : public ::testing::Test {
protected:
    void SetUp() override { POLLSIM_NEED_SLAVE(); }
    void connect(const QStringList& units)
    {
        QStringList args;
        for (const QString& u : units)
            args << QStringLiteral("--unit") << u;
        ASSERT_TRUE(h.connect(args));
        f2().show();
    }
    TForm2& f2() { return *h.form2; }
    // Selects slave `address`, shows (function, start, count) and checks it, as a user does.
    void plan(int address, int function, int start, int count)
    {
        // List rows start at 0 and addresses at 1, so address 3 is row 2; the row is made current
        // before the fields are set, so the check below takes the settings shown for that row.
        f2().CheckListBox1->setCurrentRow(address - 1);
        f2().ComboBox1->setCurrentIndex(function);
        f2().seStart->setValue(start);
        f2().seCount->setValue(count);
        // Checking the item last is the step that plans the slave: the tests expect
        // PollPlan[address - 1] to hold the shown settings afterwards, or to stay empty when the
        // count is refused.
        f2().CheckListBox1->item(address - 1)->setCheckState(Qt::Checked);
    }
    void enable()
    {
        // Unticking first forces a real change, so the enable handler runs even when the box was
        // already ticked.
        f2().cbPollIntMulti->setChecked(false);
        f2().cbPollIntMulti->setChecked(true);
        // Stopping the timer right after enabling keeps timed polls out of the way of the test's
        // own Timer1Timer calls.
        f2().Timer1.stop(); // the test ticks by hand
    }
    // Reads the first `rows` cells of grid column `c`: row 0 holds the slave address and the rows
    // below hold its values.
    QStringList column(int c, int rows)
    {
        QStringList out;
        for (int r = 0; r < rows; ++r)
            out << f2().StringGrid4->cell(c, r);
        return out;
    }
    // The QFile closes when `f` goes out of scope, so the bytes are on disk before the caller
    // opens the returned path.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = h.slave.dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    PollSimHarness h;
};

TEST_F(PollSimMultiPoll, CheckedSlavesFillTheirColumnsInTurnAndWrap)
{
    connect({"3", "7"});
    plan(3, 2, 0, 4);
    plan(7, 3, 1, 2);
    enable();
    // Five rows comes from the larger count, 4 for slave 3 against 2 for slave 7, plus one for the
    // address row.
    EXPECT_EQ(f2().StringGrid4->rowCount(), 5) << "the largest count plus the address row";
    // Column 0 numbers the value rows 1 to 4 and leaves the address row blank.
    EXPECT_EQ(column(0, 5), (QStringList{"", "1", "2", "3", "4"}));

    // The first tick polls the first checked slave, 3, into column 1: its address in row 0 and its
    // four values below.
    f2().Timer1Timer();
    EXPECT_EQ(column(1, 5), (QStringList{"3", "300", "301", "302", "303"}));
    EXPECT_EQ(f2().StatusBar1->panelText(2), QStringLiteral("No error : 3"));
    f2().Timer1Timer();
    // Slave 7 goes into column 2 and fills only rows 0 to 2, since its count is 2.
    EXPECT_EQ(column(2, 3), (QStringList{"7", "708", "709"}));
    EXPECT_EQ(f2().StatusBar1->panelText(2), QStringLiteral("No error : 7"));

    // The turn wraps after slave 7: slave 3 again, into column 1.
    f2().StringGrid4->setCell(1, 0, QString());
    // Cell (1, 0) was blanked just before, so "3" can only come back from a fresh poll of slave 3
    // after the wrap.
    f2().Timer1Timer();
    EXPECT_EQ(f2().StringGrid4->cell(1, 0), QStringLiteral("3"));
    EXPECT_EQ(f2().poll().PollPosition, 3);
    EXPECT_TRUE(h.dialogs.messages.isEmpty());

    // Clearing empties both data columns and the status panel, but leaves the row headers in
    // column 0.
    f2().sbClearGridClick();
    EXPECT_EQ(column(1, 5), QStringList(5, QString()));
    EXPECT_EQ(column(2, 3), QStringList(3, QString()));
    EXPECT_EQ(f2().StatusBar1->panelText(2), QString());
}

TEST_F(PollSimMultiPoll, AFailingSlaveIsLoggedAndLosesItsTurn)
{
    // Only unit 3 is started, so the poll planned for slave 7 has to fail; the fixed clock makes
    // the log line's time stamp checkable.
    connect({"3"});
    const QDateTime at(QDate(2026, 3, 14), QTime(13, 45, 7));
    suite::Clock::set(at);
    plan(3, 2, 0, 1);
    plan(7, 2, 0, 2);
    enable();
    f2().Timer1Timer();
    f2().Timer1Timer();
    // The clock is reset before any assertion, so a failing ASSERT below cannot leave the fixed
    // time in place for later tests.
    suite::Clock::set(std::nullopt);
    EXPECT_EQ(f2().StatusBar1->panelText(3), QStringLiteral("Receive Timeout : 7"));
    EXPECT_EQ(f2().StringGrid4->cell(2, 0), QString()) << "the failing slave's column stays";
    const QStringList log = h.form4->lines();
    ASSERT_EQ(log.size(), 1);
    // The expected date is built with the same system-locale short format rather than hard-coded,
    // so the check holds under any locale.
    const QString date = QLocale::system().toString(at.date(), QLocale::ShortFormat);
    EXPECT_TRUE(log[0].startsWith(date + QLatin1Char(' '))) << log[0].toStdString();
    // Only minutes and seconds are matched, since they read the same in 12- and 24-hour forms.
    EXPECT_TRUE(log[0].contains(QStringLiteral("45:07"))) << log[0].toStdString();
    // The line ends with the error number and then the same text that status panel 3 shows.
    EXPECT_TRUE(log[0].endsWith(QStringLiteral("    Err.Num.:9   Desc.:Receive Timeout : 7")))
        << log[0].toStdString();
    h.form4->sbClearLogClick();
    EXPECT_TRUE(h.form4->lines().isEmpty());
}

TEST_F(PollSimMultiPoll, UncheckingKeepsTheSettingsAndStopsTheWrapAtTheLastChecked)
{
    connect({"3", "7"});
    plan(3, 2, 0, 1);
    plan(7, 2, 5, 2);
    enable();
    f2().CheckListBox1->setCurrentRow(6);
    // Unchecking row 6 keeps its entry but sets its address to 0, as the two assertions below
    // show.
    f2().CheckListBox1->item(6)->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(f2().poll().PollPlan[6].has_value());
    EXPECT_EQ(f2().poll().PollPlan[6]->address, 0);

    // Slave 7 was the last checked one: after slave 3 the turn runs off the plan and stays.
    const qint64 before = h.requests();
    // Three ticks but only one request: slave 3 is polled, and then the turn runs past the plan
    // and sends nothing more.
    for (int i = 0; i < 3; ++i)
        f2().Timer1Timer();
    EXPECT_EQ(h.requests(), before + 1);

    // Checked again (with other settings shown), it polls with its own settings.
    f2().seStart->setValue(0);
    f2().seCount->setValue(9);
    f2().CheckListBox1->item(6)->setCheckState(Qt::Checked);
    // Enabling again is needed because the turn stopped after running off the plan.
    enable();
    f2().Timer1Timer();
    f2().Timer1Timer();
    EXPECT_EQ(column(2, 4), (QStringList{"7", "705", "706", ""}));
    // Selecting the item shows its settings.
    f2().CheckListBox1->setCurrentRow(2);
    f2().CheckListBox1->setCurrentRow(6);
    EXPECT_EQ(f2().seStart->value(), 5);
    EXPECT_EQ(f2().seCount->value(), 2);
}

TEST_F(PollSimMultiPoll, CountsOutside1To92AreRefused)
{
    connect({"3"});
    const qint64 before = h.requests();
    // 93 and 0 sit just outside each end of 1 to 92; each refused check leaves PollPlan[2] empty
    // and the item unchecked, and adds one message.
    for (int count : {93, 0}) {
        plan(3, 2, 0, count);
        EXPECT_FALSE(f2().poll().PollPlan[2].has_value()) << count;
        EXPECT_EQ(f2().CheckListBox1->item(2)->checkState(), Qt::Unchecked) << count;
    }
    enable();
    f2().Timer1Timer();
    EXPECT_EQ(h.requests(), before) << "nothing planned, nothing sent";
    f2().seCount->setValue(92);
    // Apply with 92 is accepted and raises MaxPollCount; Apply with 100 is refused and leaves the
    // stored count at 92.
    f2().bApplyClick();
    EXPECT_EQ(f2().poll().MaxPollCount, 92);
    f2().seCount->setValue(100);
    f2().bApplyClick();
    EXPECT_EQ(f2().poll().PollPlan[2]->count, 92);
    const QString refusal = QStringLiteral(
        "Count %1 is outside 1 to 92: the answer must fit in the 92 values of the receive "
        "buffer.");
    EXPECT_EQ(h.dialogs.messages, (QStringList{refusal.arg(93), refusal.arg(0), refusal.arg(100)}));
    // Lowering counts never shrinks the grid.
    f2().seCount->setValue(1);
    // MaxPollCount stays 92 after a count of 1, so the grid is never shrunk by a lower count.
    f2().bApplyClick();
    EXPECT_EQ(f2().poll().MaxPollCount, 92);
}

TEST_F(PollSimMultiPoll, OpenPlansTheFileAndSaveAsWritesTheKeptText)
{
    connect({"3", "7"});
    // Save As before any Open: only the header line.
    const QString empty = h.slave.dir.filePath(QStringLiteral("empty"));
    h.answerFile(empty);
    // Save As with nothing opened writes only the header line, to the path exactly as given.
    f2().SaveAs1Click();
    QFile saved(empty);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << "written under the name as typed";
    EXPECT_EQ(configLines(saved.readAll()), QStringList{ConfigHeader});

    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList messages;
    };
    // The ten lines are the header, then address, function, start and count for slave 3, a blank
    // separator, and the same four for slave 7.
    const QByteArray ten = "Modbus Master Config file\n3\n2\n0\n4\n\n7\n3\n1\n2\n";
    const Case cases[] = {
        {"ten plain lines", ten, {}},
        {"ten lines of Rich Text", configToRtf(configLines(ten)), {}},
        {"eleven lines", ten + "\n", {"'' is not a valid integer value"}},
    };
    for (const Case& c : cases) {
        // Closing discards the plan (see ClosingDiscardsThePlanButKeepsTheMarks), so each Open
        // starts from an empty plan.
        f2().close();
        f2().show();
        h.dialogs.messages.clear();
        h.answerFile(writeFile(QStringLiteral("plan.cfg"), c.bytes));
        f2().Open1Click();
        EXPECT_EQ(h.dialogs.messages, c.messages) << c.what;
        const auto& p = f2().poll().PollPlan;
        ASSERT_TRUE(p[2] && p[6]) << c.what;
        EXPECT_EQ((std::vector<int>{p[2]->address, p[2]->function, p[2]->start, p[2]->count}),
                  (std::vector<int>{3, 2, 0, 4}))
            << c.what;
        EXPECT_EQ((std::vector<int>{p[6]->address, p[6]->function, p[6]->start, p[6]->count}),
                  (std::vector<int>{7, 3, 1, 2}))
            << c.what;
        EXPECT_EQ(f2().CheckListBox1->item(6)->checkState(), Qt::Checked) << c.what;
    }

    // The loaded plan polls; Save As writes the loaded text, which reads back the same.
    enable();
    // Two ticks poll slave 3 and then slave 7, whose values land in column 2.
    f2().Timer1Timer();
    f2().Timer1Timer();
    EXPECT_EQ(column(2, 3), (QStringList{"7", "708", "709"}));
    const QString again = h.slave.dir.filePath(QStringLiteral("again.cfg"));
    h.answerFile(again);
    f2().SaveAs1Click();
    QFile back(again);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    const QByteArray rtf = back.readAll();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    // The last file opened was the eleven-line one, and its lines come back unchanged inside the
    // Rich Text that Save As wrote.
    EXPECT_EQ(configLines(rtf), configLines(ten + "\n"));
}

TEST_F(PollSimMultiPoll, ClosingDiscardsThePlanButKeepsTheMarks)
{
    connect({"3"});
    plan(3, 2, 0, 4);
    // Ticking the box directly leaves Timer1 running, so the close can be seen to stop it.
    f2().cbPollIntMulti->setChecked(true);
    ASSERT_TRUE(f2().Timer1.isActive());
    // Closing stops the timer and drops the plan, yet the check mark and MaxPollCount stay.
    f2().close();
    EXPECT_FALSE(f2().Timer1.isActive());
    EXPECT_FALSE(f2().poll().PollPlan[2].has_value());
    EXPECT_EQ(f2().CheckListBox1->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(f2().poll().MaxPollCount, 4);
    // The main window's menu shows it again.
    h.form1->Multipoll1Click();
    EXPECT_TRUE(f2().isVisible());
}

} // namespace

// Opening needs no slave: the dialog offers "*.cfg", and a file with a 10 MB line is refused at
// once with a short message.
TEST(PollSimMultiPollOpen, ATenMegabyteLineIsRefusedWithAShortMessage)
{
    // No slave is started: the test exercises only reading the file.
    PollSimHarness h;
    h.form2->show();
    const QString path = h.slave.dir.filePath(QStringLiteral("huge.cfg"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Modbus Master Config file\r\n" + QByteArray(10 * 1024 * 1024, 'A') +
            "\r\n2\r\n0\r\n4\r\n");
    f.close();
    QStringList filters;
    // The scripted handler records the dialog's filters, picks the file through the non-native
    // dialog and accepts it, as a click on Open would.
    h.dialogs.dialogs.push_back([&](QDialog& d) {
        auto& fd = static_cast<QFileDialog&>(d);
        filters = fd.nameFilters();
        fd.setOption(QFileDialog::DontUseNativeDialog);
        fd.selectFile(path);
        return int(QDialog::Accepted);
    });
    QElapsedTimer t;
    t.start();
    h.form2->Open1Click();
    EXPECT_LT(t.elapsed(), 20000) << "a generous bound: the figure comes from the benchmark";
    EXPECT_EQ(filters.value(0), QStringLiteral("Config File (*.cfg)"));
    EXPECT_EQ(h.dialogs.messages, QStringList{notAConfigFile(QStringLiteral(
                                      "line 2 holds 10485760 characters where a number belongs"))});
    // PollPlan[0] staying empty shows the refused file planned nothing.
    EXPECT_FALSE(h.form2->poll().PollPlan[0].has_value());
}

// A named pipe would hold the open until another program writes to it: refused at once, with
// the reason, and the plan stays empty.
TEST(PollSimMultiPollOpen, ANamedPipeIsRefusedAtOnce)
{
    PollSimHarness h;
    h.form2->show();
    const QString path = h.slave.dir.filePath(QStringLiteral("pipe.cfg"));
    ASSERT_TRUE(suite::test::makePipe(path));
    suite::test::PipeRelease release(path, 3);
    h.dialogs.dialogs.push_back([&](QDialog& d) {
        auto& fd = static_cast<QFileDialog&>(d);
        fd.setOption(QFileDialog::DontUseNativeDialog);
        fd.selectFile(path);
        return int(QDialog::Accepted);
    });
    h.form2->Open1Click();
    // The release not having fired shows that Open1Click returned without waiting for a writer.
    EXPECT_FALSE(release.released()) << "the open waited for a writer";
    EXPECT_EQ(h.dialogs.messages.join(u'\n').toStdString(),
              QStringLiteral("Cannot open file \"%1\". It is a named pipe, not a file that can be "
                             "read.")
                  .arg(path)
                  .toStdString());
    EXPECT_FALSE(h.form2->poll().PollPlan[0].has_value());
    // The refusal leaves the pipe itself in place.
    EXPECT_TRUE(suite::test::isPipe(path));
}

// Save As on a full disk (a file-size limit here): the box names the file and the system's
// reason, and the earlier file of that name is kept byte for byte. The kept text is a plan of
// every address, larger than the limit, which leaves room for the test's own messages.
TEST(PollSimMultiPollSave, AFailedSaveAsSaysWhyAndKeepsTheEarlierFile)
{
    // The threadsafe style runs the death test in a fresh copy of the test binary, so the child
    // builds its windows and limit on its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    const QString plan = dir.filePath(QStringLiteral("every.cfg"));
    {
        QByteArray text = "Modbus Master Config file\n";
        // Writes 247 blocks of address, 3, 0, 4, with a blank line between blocks; the plain text
        // is about 2.6 kB, well over the 1000-character check below.
        for (int address = 1; address <= 247; ++address)
            text += (address > 1 ? "\n" : "") + QByteArray::number(address) + "\n3\n0\n4\n";
        QFile f(plan);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(text), text.size());
    }
    // The earlier file is a one-slave Rich Text plan, and it must survive the failed save byte for
    // byte.
    const QByteArray earlier = configToRtf({ConfigHeader, "3", "2", "0", "4"});
    // The helper gets the file name, a 4096-byte limit, the callback and the earlier bytes; the
    // callback returns nullopt when the save raised no message, or else the text to report.
    EXPECT_EXIT(suite::test::reportedWriteUnderSizeLimit(
                    QStringLiteral("plan.cfg"), 4096,
                    [&plan](const QString& path) -> std::optional<QString> {
                        PollSimHarness h;
                        h.form2->show();
                        h.answerFile(plan);
                        h.form2->Open1Click();
                        // Any message, or kept text under 1000 characters, means the Open failed,
                        // and the callback reports that instead of saving.
                        if (!h.dialogs.messages.isEmpty() || h.form2->keptText().size() < 1000)
                            return QStringLiteral("the plan was not loaded: ") +
                                   h.dialogs.messages.join(u'|');
                        h.answerFile(path);
                        h.form2->SaveAs1Click();
                        if (h.dialogs.messages.isEmpty())
                            return std::nullopt;
                        return h.dialogs.messages.join(u'|');
                    },
                    earlier),
                ::testing::ExitedWithCode(0),
                "reason: Cannot create file \"[^\"]*/plan\\.cfg\"\\.\nFile too large\n");
}

// A click on the selected item shows its settings again, after its fields were edited.
TEST(PollSimMultiPollList, AClickOnTheSelectedItemReloadsItsFields)
{
    PollSimHarness h;
    TForm2& f2 = *h.form2;
    f2.show();
    // Stores function index 3, start 12 and count 6 for row 4, the values the clicks must show
    // later.
    f2.poll().apply(4, 3, 12, 6);
    QListWidget* list = f2.CheckListBox1;
    // Clicks 4 pixels in from the right end of the item, at its vertical centre.
    const auto click = [list](int row) {
        const QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(r.right() - 4, r.center().y()));
    };
    click(4);
    EXPECT_EQ(list->currentRow(), 4);
    EXPECT_EQ(f2.seCount->value(), 6);
    f2.ComboBox1->setCurrentIndex(0);
    f2.seStart->setValue(99);
    f2.seCount->setValue(1);
    // A second click on the already current row changes no selection, yet it still restores the
    // stored index 3, start 12 and count 6 over the edits.
    click(4);
    EXPECT_EQ(f2.ComboBox1->currentIndex(), 3);
    EXPECT_EQ(f2.seStart->value(), 12);
    EXPECT_EQ(f2.seCount->value(), 6);
    EXPECT_TRUE(h.dialogs.messages.isEmpty());
}
