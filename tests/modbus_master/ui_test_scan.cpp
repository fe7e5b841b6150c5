// The scan window against pymodbus serving a few unit addresses on one line: a full scan finds
// exactly those, shows each in its cell of tens and last digits, and "Sellect &All" marks only
// the found addresses of 1 to 45 in the multi-poll list.
#include "scripted_dialogs.h"
#include "slave_process.h"
#include "ui/form3.h"
#include "ui/main_window.h"
#include "ui/multi_poll_window.h"

#include <gtest/gtest.h>

#include <set>

using namespace pollsim;

TEST(ScanWindow, FullScanFindsExactlyTheServedAddresses)
{
    if (!SlaveProcess::missing().isEmpty())
        GTEST_SKIP() << SlaveProcess::missing().toStdString();
    SlaveProcess slave;
    ASSERT_TRUE(slave.start({"--unit", "3", "--unit", "27", "--unit", "60"}));
    suite::ScriptedDialogs dialogs;
    MasterControl control;
    control.setDevicePath(slave.line);
    control.setRcvTimeout(60);
    control.setPortOpen(true);
    ASSERT_TRUE(control.PortOpen());
    TForm2 form2(control);
    TForm3 form3(control);
    form3.Windows.Form2 = &form2;

    // Marks the user left: some in 1 to 45, some beyond.
    for (int address : {1, 2, 10, 100})
        form2.setChecked(address - 1, true);

    form3.show();
    EXPECT_EQ(form3.StringGrid1->cell(8, 0), QStringLiteral("7"));
    EXPECT_EQ(form3.StringGrid1->cell(0, 3), QStringLiteral("20"));
    EXPECT_EQ(form3.StringGrid1->cell(0, 25), QStringLiteral("240"));
    form3.Start1Click();
    EXPECT_EQ(form3.Start1->text(), QStringLiteral("Sto&p"));
    EXPECT_TRUE(form3.ScanTimer1.isActive());
    EXPECT_EQ(form3.ScanTimer1.interval(), 50);
    form3.ScanTimer1.stop(); // the test ticks by hand
    int ticks = 0;
    while (form3.Start1->text() == QStringLiteral("Sto&p") && ticks < 300) {
        form3.ScanTimer1Timer();
        ++ticks;
    }
    EXPECT_EQ(ticks, 247);
    EXPECT_EQ(form3.Start1->text(), QStringLiteral("&Start"));
    EXPECT_EQ(form3.iLedBar1->position(), 247);
    EXPECT_EQ(form3.lAddress->text(), QStringLiteral("247"));

    std::set<QString> shown;
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 10; ++c)
            if (!form3.StringGrid1->cell(c, r).isEmpty())
                shown.insert(
                    QStringLiteral("%1@%2,%3").arg(form3.StringGrid1->cell(c, r)).arg(c).arg(r));
    // 3: row headed 0, column headed 3; 27: row headed 20, column headed 7.
    EXPECT_EQ(shown, (std::set<QString>{"3@4,1", "27@8,3", "60@1,7"}));
    EXPECT_EQ(form3.scan().SlaveIdTable[27][1], 27) << "the slave id's first byte";
    EXPECT_EQ(form3.scan().SlaveIdTable[28][0], 0);

    form3.SelectAll1Click();
    auto checked = [&](int address) {
        return form2.CheckListBox1->item(address - 1)->checkState() == Qt::Checked;
    };
    for (int a = 1; a <= 45; ++a)
        EXPECT_EQ(checked(a), a == 3 || a == 27) << "item " << a;
    EXPECT_FALSE(checked(60)) << "beyond 45 the marks stay as they were";
    EXPECT_TRUE(checked(100));
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Showing the window again starts from a clean grid and table.
    form3.hide();
    form3.show();
    EXPECT_EQ(form3.StringGrid1->cell(8, 3), QString());
    EXPECT_EQ(form3.scan().SlaveIdTable[27][0], 0);
}

TEST(ScanWindow, StopHaltsTheScanWhereItIs)
{
    MasterControl control; // no port: every address is absent
    TForm3 form3(control);
    form3.show();
    form3.Start1Click();
    form3.ScanTimer1.stop();
    for (int i = 0; i < 5; ++i)
        form3.ScanTimer1Timer();
    form3.ScanTimer1.start();
    form3.Start1Click();
    EXPECT_FALSE(form3.ScanTimer1.isActive());
    EXPECT_EQ(form3.Start1->text(), QStringLiteral("&Start"));
    EXPECT_EQ(form3.lAddress->text(), QStringLiteral("6"));
    EXPECT_EQ(form3.iLedBar1->position(), 5);
}
