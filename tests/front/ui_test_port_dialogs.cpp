// The port set-up dialog through the main window's menu, and the download options dialog.
#include "fake_serial_link.h"
#include "ini_file.h"
#include "scripted_dialogs.h"
#include "ui/port_dialogs.h"
#include "window_harness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace zkfront;

namespace {

// Fixture: the main window on a fake serial link, with a TFComP set-up dialog as the window's port
// dialog. The port is opened last, so each test starts from one open and no close.
struct PortSetup : ::testing::Test, WindowHarness {
    suite::FakeSerialLink port;
    std::unique_ptr<TFComP> setup;

    PortSetup()
    {
        createForm(port);
        setup = std::make_unique<TFComP>(port);
        // The "&Com Port settings" menu handler shows the dialog registered here.
        form->Windows.FComP = setup.get();
        port.open();
    }
    ~PortSetup() override
    {
        // The dialog goes first, while the window that points to it through Windows.FComP still
        // exists.
        setup.reset();
        closeWindow();
    }

    // Opens "&Com Port settings"; the dialog shows, `name` is typed in (unless null) and
    // "OK" is pressed (unless `ok` is false: closed with the close box).
    void choose(const char* name, bool ok = true)
    {
        // The script runs when the menu handler runs the dialog, and its return value stands for
        // the dialog's result. FormShow puts the port's current name into the combo box first, so
        // a typed name replaces it.
        dialogs.dialogs.push_back([name, ok](QDialog& d) {
            auto& dlg = static_cast<TFComP&>(d);
            dlg.FormShow();
            if (name)
                dlg.ComComboBox1->setEditText(QString::fromLatin1(name));
            if (!ok)
                return int(QDialog::Rejected);
            QTest::mouseClick(dlg.OKButton, Qt::LeftButton);
            return dlg.result();
        });
        form->ComPortsetings1Click();
    }
    QString storedPort() const { return form->iniFile().readString("ComPort", "Port", "<none>"); }
};

} // namespace

TEST_F(PortSetup, AnotherPortIsOpenedAtOnceAndStored)
{
    choose("/dev/ttyUSB7");
    EXPECT_EQ(dialogs.dialogNames, QStringList{"FComP"});
    EXPECT_EQ(port.settings().Port, "/dev/ttyUSB7");
    // One open comes from the fixture and one from the reopen under the new name, with a single
    // close between them.
    EXPECT_EQ(port.closes, 1);
    EXPECT_EQ(port.opens, 2);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(dialogs.messages, QStringList{"Close and restart program to apply settings."});
    EXPECT_EQ(setup->result(), QDialog::Accepted);
    EXPECT_EQ(storedPort(), "/dev/ttyUSB7");
}

TEST_F(PortSetup, UnopenablePortIsToldAndStillStored)
{
    // The reopen fails, so the failure is reported with its error text, the port stays closed, and
    // the name is stored anyway.
    port.failOpen = true;
    choose("ttyS9");
    EXPECT_EQ(dialogs.messages,
              QStringList{"Unable to open com port (error code: 2)\nDevice or resource busy"});
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(setup->result(), QDialog::Accepted);
    EXPECT_EQ(storedPort(), "ttyS9");
}

TEST_F(PortSetup, SameNameOrCloseBoxChangesNothingButTheStoredSection)
{
    // With nothing typed, OK is pressed on the unchanged name: the port is not reopened, but the
    // ComPort section is still written, baud rate included.
    choose(nullptr); // the current name stands in the field
    EXPECT_EQ(setup->ComComboBox1->currentText(), "COM1");
    // The close box then discards the typed name, so neither the port nor the stored section
    // changes.
    choose("/dev/ttyACM0", false);
    EXPECT_EQ(port.settings().Port, "COM1");
    EXPECT_EQ(port.opens, 1);
    EXPECT_EQ(port.closes, 0);
    EXPECT_EQ(storedPort(), "COM1");
    EXPECT_EQ(form->iniFile().readString("ComPort", "BaudRate"), "19200");
}

TEST_F(PortSetup, ListedPortIsSelected)
{
    setup->ComComboBox1->addItem("ttyFAKE3");
    suite::PortSettings s = port.settings();
    s.Port = "ttyFAKE3";
    port.setSettings(s);
    // FormShow selects the entry whose text matches the port's current name.
    setup->FormShow();
    EXPECT_EQ(setup->ComComboBox1->currentIndex(), setup->ComComboBox1->findText("ttyFAKE3"));
}

TEST(DownloadOptions, BoxesFollowSectionDLOptions)
{
    QTemporaryDir dir;
    suite::ScriptedDialogs dialogs;
    suite::IniFile ini(dir.filePath("ZkFront.ini"));
    TfDLOptions dlg(ini);
    const char* boxes[] = {"cbSetDL", "cbLFCDL", "cbIOmDL", "cbSerDL", "cbCalDL"};
    const char* captions[] = {"Settings", "Last Fault Counters", "I/O Map", "ZK Serial Number",
                              "Calabration"};
    for (int i = 0; i < 5; ++i) {
        auto* box = dlg.findChild<QCheckBox*>(boxes[i]);
        ASSERT_NE(box, nullptr) << boxes[i];
        EXPECT_EQ(box->text(), captions[i]);
        // Only indices 3 and 4, the serial number and calibration boxes, are hidden.
        EXPECT_EQ(box->isHidden(), i >= 3) << boxes[i];
    }
    EXPECT_EQ(dlg.windowTitle(), "Download Options");

    // No section: all unchecked, and a hidden box keeps the state loaded into it.
    dlg.cbSetDL->setChecked(true);
    // With no DLOptions section, FormShow clears every box, including cbSetDL checked just above.
    dlg.FormShow();
    for (const char* name : boxes)
        EXPECT_FALSE(dlg.findChild<QCheckBox*>(name)->isChecked()) << name;

    // rLFC and rSer stay absent and so load as unchecked. rCal loads into cbCalDL even though that
    // box is hidden.
    ini.writeString("DLOptions", "rSet", "1");
    ini.writeString("DLOptions", "rCal", "1");
    ini.writeString("DLOptions", "rIOm", "0");
    dlg.FormShow();
    EXPECT_TRUE(dlg.cbSetDL->isChecked());
    EXPECT_TRUE(dlg.cbCalDL->isChecked());
    EXPECT_FALSE(dlg.cbIOmDL->isChecked());

    dlg.cbLFCDL->setChecked(true);
    dlg.cbSetDL->setChecked(false);
    dlg.reject(); // any close stores the boxes
    const struct {
        const char* key;
        const char* value;
    } stored[] = {{"rSet", "0"}, {"rLFC", "1"}, {"rIOm", "0"}, {"rSer", "0"}, {"rCal", "1"}};
    for (const auto& s : stored)
        EXPECT_EQ(ini.readString("DLOptions", s.key), s.value) << s.key;
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST(DownloadOptions, FailedWriteIsTold)
{
    suite::ScriptedDialogs dialogs;
    // The folder does not exist, so the file cannot be created when accept stores the boxes.
    suite::IniFile ini("/nonexistent-folder/ZkFront.ini");
    TfDLOptions dlg(ini);
    dlg.FormShow();
    dlg.accept();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0], "Unable to write to /nonexistent-folder/ZkFront.ini\n"
                                   "A new file cannot be made in the folder "
                                   "\"/nonexistent-folder\": No such file or directory");
}
