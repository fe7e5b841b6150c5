// The multi-write window against pymodbus: the grid and its prefill, and the ticks that write
// value set 1, 2, then 1 again to every checked slave (read back from the slaves).
#include "scripted_dialogs.h"
#include "slave_process.h"
#include "ui/form5.h"
#include "ui/main_window.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace pollsim;

TEST(MultiWriteWindow, AnIntervalBelow1StartsNoTimer)
{
    suite::ScriptedDialogs dialogs;
    TForm1 form1;
    TForm5 form5(form1);
    for (const char* interval : {"0", "-5"}) {
        form5.edPollInt->setText(QString::fromLatin1(interval));
        QSignalSpy ticks(&form5.Timer1, &QTimer::timeout);
        form5.btStartClick();
        QTest::qWait(300);
        EXPECT_EQ(ticks.count(), 0) << interval;
        EXPECT_FALSE(form5.Timer1.isActive()) << interval;
        EXPECT_EQ(form5.btStart->text(), QStringLiteral("Start")) << interval;
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST(MultiWriteWindow, FewerValueSetsWhileWritingWrapToTheFirstSet)
{
    suite::ScriptedDialogs dialogs;
    TForm1 form1; // no port: the writes fail, but each tick takes its set from the grid
    TForm5 form5(form1);
    form5.edNumReg->setText(QStringLiteral("2"));
    form5.edNumVal->setText(QStringLiteral("3"));
    StringGrid* grid = form5.StringGrid1;
    const auto fill = [grid](int sets, int plus) {
        for (int set = 1; set <= sets; ++set)
            for (int row = 1; row <= 2; ++row)
                grid->setCell(set, row, QString::number(set * 10 + row + plus));
    };
    fill(3, 0);
    form5.CheckListBox1->item(2)->setCheckState(Qt::Checked);
    form5.edPollInt->setText(QStringLiteral("100000"));
    form5.btStartClick();
    const auto written = [&] {
        form5.Timer1Timer();
        return std::vector<int>{form5.writer().WriteValues[0], form5.writer().WriteValues[1]};
    };
    EXPECT_EQ(written(), (std::vector<int>{11, 12}));
    EXPECT_EQ(written(), (std::vector<int>{21, 22}));
    form5.edNumVal->setText(QStringLiteral("2")); // prefills the sets again: new values
    fill(2, 5);
    EXPECT_EQ(written(), (std::vector<int>{16, 17}));
    EXPECT_EQ(written(), (std::vector<int>{26, 27}));
    EXPECT_EQ(written(), (std::vector<int>{16, 17}));
    EXPECT_EQ(form5.writer().ValueSetColumn, 2);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
    form5.btStartClick();
}

TEST(MultiWriteWindow, WritesTheValueSetsInTurnToEveryCheckedSlave)
{
    if (!SlaveProcess::missing().isEmpty())
        GTEST_SKIP() << SlaveProcess::missing().toStdString();
    SlaveProcess slave;
    ASSERT_TRUE(slave.start({"--unit", "3", "--unit", "5", "--unit", "7"}));
    suite::ScriptedDialogs dialogs;
    TForm1 form1;
    MasterControl& control = form1.REZI1;
    control.setDevicePath(slave.line);
    control.setRcvTimeout(500);
    TForm5 form5(form1);
    form5.show();
    EXPECT_EQ(form5.StringGrid1->rowCount(), 17);
    EXPECT_EQ(form5.StringGrid1->columnCount(), 2);

    // The F03 block as last read by the main window prefills the grid.
    for (int i = 0; i < 21; ++i)
        form1.RegisterImage.set(RegisterImage::F03, i, qint16(1000 + i));
    form5.edStartReg->setText(QStringLiteral("10"));
    form5.edNumReg->setText(QStringLiteral("3"));
    form5.edNumVal->setText(QStringLiteral("2"));
    StringGrid* grid = form5.StringGrid1;
    EXPECT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(grid->cell(0, 1), QStringLiteral("Byte 1"));
    EXPECT_EQ(grid->cell(2, 0), QStringLiteral("Val 2"));
    EXPECT_EQ(grid->cell(2, 3), QStringLiteral("1012"));
    for (int r = 1; r <= 3; ++r) {
        grid->setCell(1, r, QString::number(10 + r));
        grid->setCell(2, r, QString::number(20 + r));
    }
    form5.CheckListBox1->item(2)->setCheckState(Qt::Checked);
    form5.CheckListBox1->item(6)->setCheckState(Qt::Checked);
    EXPECT_EQ(form5.writer().WriteSlaveCount, 2);

    form5.btStartClick();
    EXPECT_EQ(form5.btStart->text(), QStringLiteral("Stop"));
    EXPECT_EQ(form5.Timer1.interval(), 100);
    form5.Timer1.stop(); // the test ticks by hand

    auto registers = [&](int unit) {
        std::array<qint16, 3> v{};
        control.MbReadHoldingRegs(unit, 10, 3, v);
        EXPECT_EQ(control.LastErrorNumber(), 0);
        return std::vector<int>(v.begin(), v.end());
    };
    const std::vector<int> set1{11, 12, 13};
    const std::vector<int> set2{21, 22, 23};
    for (const auto* expected : {&set1, &set2, &set1}) {
        form5.Timer1Timer();
        EXPECT_TRUE(control.PortOpen()) << "the tick opens the port";
        EXPECT_EQ(form5.StatusBar1->panelText(3), QStringLiteral("No error"));
        EXPECT_EQ(registers(3), *expected);
        EXPECT_EQ(registers(7), *expected);
        EXPECT_EQ(registers(5), (std::vector<int>{510, 511, 512})) << "slave 5 is not checked";
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // A fourth register: its row is prefilled for set 1 only, so writing set 2 is refused and
    // nothing goes out.
    form5.edNumReg->setText(QStringLiteral("4"));
    EXPECT_EQ(grid->cell(1, 4), QStringLiteral("1013"));
    EXPECT_EQ(grid->cell(2, 4), QString());
    const qint64 before = control.requestCount();
    form5.Timer1Timer();
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("'' is not a valid integer value")});
    EXPECT_EQ(control.requestCount(), before);

    // Too many registers for one write: refused as it is typed.
    form5.edNumReg->setText(QStringLiteral("79"));
    EXPECT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(grid->rowCount(), 5);

    // Started again (the test stopped its timer), then closed: the window only hides and the
    // write goes on until "Stop".
    form5.btStartClick();
    EXPECT_TRUE(form5.Timer1.isActive());
    form5.close();
    EXPECT_TRUE(form5.isHidden());
    EXPECT_TRUE(form5.Timer1.isActive());
    form5.btStartClick();
    EXPECT_FALSE(form5.Timer1.isActive());
    EXPECT_EQ(form5.btStart->text(), QStringLiteral("Start"));
}
