// NodeConfig's window: its controls and texts, the port handling on the fake link, and the
// whole program path against the module simulator program on a pseudo-terminal.
#include "main_window.h"

#include "fake_serial_link.h"
#include "qt_dialogs.h"
#include "qt_serial_link.h"
#include "scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace nodeconfig;

namespace {

const QString ConnectFirst = QString::fromLatin1(ConnectFirstMessage);
const QString NoAnswer = QString::fromLatin1(NoAnswerMessage);
const QString Connect = QString::fromLatin1(ConnectCaption);
const QString Disconnect = QString::fromLatin1(DisconnectCaption);
const QByteArray Eot(1, EOT);

QString checkedPort(const TForm1& form)
{
    for (QRadioButton* b : form.portButtons)
        if (b->isChecked())
            return b->text();
    return {};
}

bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QTest::qWait(10);
    return done();
}

// The module simulator program on a pty; its standard error is its log ("rx ..." lines).
struct ModuleSimProcess {
    QProcess process;
    QString pty;

    ~ModuleSimProcess() { stop(); }
    // Ends the program, which takes its pty away.
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.write("quit\n");
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
    bool start(const QStringList& args)
    {
        process.start(QStringLiteral(MODULE_SIM_PATH), args);
        if (!process.waitForStarted(5000))
            return false;
        pty = QString::fromLocal8Bit(readLine());
        return pty.startsWith(QLatin1String("/dev/"));
    }
    QByteArray readLine()
    {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(5000))
                return {};
        return process.readLine().trimmed();
    }
    // Sends a command and returns its answer line.
    QByteArray command(const QByteArray& line)
    {
        process.write(line + '\n');
        return readLine();
    }
};

} // namespace

TEST(NodeConfigWindow, ControlsAndTexts)
{
    suite::ScriptedDialogs dialogs;
    suite::FakeSerialLink link;
    TForm1 form(link);
    form.cbBaudRate->setCurrentIndex(3);
    form.show();

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vantrel - Brantis Selvard (Pty)Ltd."));
    // Showing the window selects the first baud item.
    EXPECT_EQ(form.cbBaudRate->currentText(), QStringLiteral("1200bps"));
    QStringList items;
    for (int i = 0; i < form.cbBaudRate->count(); ++i)
        items << form.cbBaudRate->itemText(i);
    EXPECT_EQ(items,
              QStringList({"1200bps", "2400bps", "4800bps", "9600bps", "19200bps", "38400bps"}));
    EXPECT_FALSE(form.cbBaudRate->isEditable());
    EXPECT_EQ(form.seUnitAddress->minimum(), 0);
    EXPECT_EQ(form.seUnitAddress->maximum(), 255);
    EXPECT_EQ(form.seUnitAddress->value(), 0);
    form.seUnitAddress->setValue(999);
    EXPECT_EQ(form.seUnitAddress->value(), 255);
    EXPECT_EQ(form.btReadData->text(), QStringLiteral("Read"));
    EXPECT_EQ(form.btWriteData->text(), QStringLiteral("Write"));

    QStringList labels;
    for (QLabel* label : form.findChildren<QLabel*>()) {
        labels << label->text();
        EXPECT_TRUE(label->font().bold() && label->font().underline());
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::blue));
    }
    EXPECT_EQ(labels, QStringList({"Unit Address", "Bus Baud Rate"}));

    // The menu bar: "&File" with "&Port Setup", a separator and "E&xit"; then "&CONNECT".
    const QList<QAction*> bar = form.menuBar()->actions();
    ASSERT_EQ(bar.size(), 2);
    EXPECT_EQ(bar[0]->text(), QStringLiteral("&File"));
    EXPECT_EQ(bar[1], form.Connect1);
    EXPECT_EQ(form.Connect1->text(), QStringLiteral("&CONNECT"));
    const QList<QAction*> file = form.File1->actions();
    ASSERT_EQ(file.size(), 3);
    EXPECT_EQ(file[0]->text(), QStringLiteral("&Port Setup"));
    EXPECT_TRUE(file[1]->isSeparator());
    EXPECT_EQ(file[2]->text(), QStringLiteral("E&xit"));

    EXPECT_EQ(form.ComRadioGroup1->title(), QStringLiteral("Comm Port"));
    // "COM1" is /dev/ttyS0: listed under that name when the machine reports it, else as is.
    EXPECT_TRUE(checkedPort(form) == QLatin1String("ttyS0") ||
                checkedPort(form) == QLatin1String("COM1"))
        << checkedPort(form).toStdString();
    EXPECT_TRUE(form.statusBar()->currentMessage().isEmpty());

    form.PortSetup1->trigger();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    form.Exit1->trigger();
    EXPECT_FALSE(form.isVisible());
}

TEST(NodeConfigWindow, PortHandlingOnTheFakeLink)
{
    suite::ScriptedDialogs dialogs;
    suite::FakeSerialLink link;
    TForm1 form(link);
    form.show();
    form.seUnitAddress->setValue(5);
    form.cbBaudRate->setCurrentIndex(4);

    // Closed: both buttons complain and send nothing; the write command is built anyway.
    QTest::mouseClick(form.btReadData, Qt::LeftButton);
    QTest::mouseClick(form.btWriteData, Qt::LeftButton);
    EXPECT_EQ(dialogs.messages, QStringList({ConnectFirst, ConnectFirst}));
    EXPECT_TRUE(link.writes.isEmpty());
    EXPECT_EQ(form.protocol().WriteCmd(), QByteArray("@005}005^"));

    form.Connect1->trigger();
    ASSERT_TRUE(link.isOpen());
    EXPECT_EQ(form.Connect1->text(), QStringLiteral("&DISCONNECT"));
    QTest::mouseClick(form.btReadData, Qt::LeftButton);
    QTest::mouseClick(form.btWriteData, Qt::LeftButton);
    EXPECT_EQ(link.writes, (QList<QByteArray>{"^", "@005}005^"}));
    // Nothing was read yet, so the write asked first (and was answered Yes).
    ASSERT_EQ(dialogs.messages.size(), 3);

    // A reply reaches the controls.
    link.inject("@017}005" + Eot);
    EXPECT_EQ(form.seUnitAddress->value(), 17);
    EXPECT_FALSE(form.protocol().WritePending());
    link.inject("}007" + Eot);
    EXPECT_EQ(form.cbBaudRate->currentIndex(), -1);

    form.Connect1->trigger();
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(form.Connect1->text(), QStringLiteral("&CONNECT"));

    // A port that will not open: the message, and the window stays with the port closed.
    link.failOpen = true;
    form.Connect1->trigger();
    EXPECT_EQ(dialogs.messages.value(3), cannotOpenMessage(QStringLiteral("COM1")));
    EXPECT_EQ(dialogs.messages.value(3),
              QStringLiteral("Can not open com port!\nClose any application that use COM1\nor "
                             "change Com port."));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Connect1->text(), QStringLiteral("&CONNECT"));

    // Choosing a port applies it at once; an open port moves to it, or ends closed.
    link.failOpen = false;
    form.Connect1->trigger();
    link.failOpen = true;
    form.choosePort(QStringLiteral("ttyS9"));
    EXPECT_EQ(link.settings().Port, QStringLiteral("ttyS9"));
    EXPECT_EQ(checkedPort(form), QStringLiteral("ttyS9"));
    EXPECT_EQ(dialogs.messages.value(4), cannotOpenMessage(QStringLiteral("ttyS9")));
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(form.Connect1->text(), QStringLiteral("&CONNECT"));
}

TEST(NodeConfigWindow, AMissingPortShowsTheMessageAndTheProgramGoesOn)
{
    suite::ScriptedDialogs dialogs;
    suite::QtSerialLink port;
    suite::PortSettings settings;
    settings.Port = QStringLiteral("/dev/nodeconfig-no-such-port");
    port.setSettings(settings);
    TForm1 form(port);
    form.show();
    form.Connect1->trigger();
    EXPECT_EQ(dialogs.messages, QStringList{cannotOpenMessage(settings.Port)});
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Connect1->text(), QStringLiteral("&CONNECT"));
}

// The link closes a lost port and reopens it by itself; the caption says what a click will do.
TEST(NodeConfigWindow, TheCaptionFollowsALostAndReopenedPort)
{
    suite::ScriptedDialogs dialogs;
    suite::FakeSerialLink link;
    TForm1 form(link);
    form.show();
    form.Connect1->trigger();
    ASSERT_EQ(form.Connect1->text(), Disconnect);

    link.close(); // as the link does before it reports the loss
    emit link.lost();
    EXPECT_EQ(form.Connect1->text(), Connect);
    link.open();
    emit link.reopened();
    EXPECT_EQ(form.Connect1->text(), Disconnect);
    // The next click closes the reopened port, and the one after opens it again.
    form.Connect1->trigger();
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(form.Connect1->text(), Connect);
    form.Connect1->trigger();
    EXPECT_TRUE(link.isOpen());
    EXPECT_EQ(form.Connect1->text(), Disconnect);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The window starts with address 0 and "1200bps": written unread, they would take a module off
// its bus. Each opening of the port, by the user or by the link after a loss, forgets what was
// read.
TEST(NodeConfigWindow, AWriteBeforeAnyReadAsksFirst)
{
    suite::ScriptedDialogs dialogs;
    suite::FakeSerialLink link;
    TForm1 form(link);
    form.show();
    const QString question =
        QStringLiteral("No settings have been read from the module since the port was opened. "
                       "Write address 0 and 1200bps to it?");

    // Closed: the usual complaint, no question.
    QTest::mouseClick(form.btWriteData, Qt::LeftButton);
    EXPECT_EQ(dialogs.messages, QStringList{ConnectFirst});

    form.Connect1->trigger();
    dialogs.answers = {suite::Button::No};
    QTest::mouseClick(form.btWriteData, Qt::LeftButton);
    EXPECT_EQ(dialogs.messages.value(1), question);
    EXPECT_TRUE(link.writes.isEmpty());
    EXPECT_FALSE(form.protocol().WritePending());
    dialogs.answers = {suite::Button::Yes};
    QTest::mouseClick(form.btWriteData, Qt::LeftButton);
    EXPECT_EQ(dialogs.messages.value(2), question);
    EXPECT_EQ(link.writes, QList<QByteArray>{"@000}001^"});
    link.inject("@000}001" + Eot);

    // After a read the write goes out at once.
    dialogs.messages.clear();
    QTest::mouseClick(form.btReadData, Qt::LeftButton);
    link.inject("@017}004" + Eot);
    form.cbBaudRate->setCurrentIndex(5);
    QTest::mouseClick(form.btWriteData, Qt::LeftButton);
    EXPECT_EQ(link.writes.last(), QByteArray("@017}006^"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();

    // Opened again by the user, or by the link after a loss: the question names what would go
    // out, here no baud item at all.
    link.inject("@017}006" + Eot); // confirms the write
    link.inject("@042}007" + Eot);
    ASSERT_EQ(form.cbBaudRate->currentIndex(), -1);
    form.Connect1->trigger();
    form.Connect1->trigger();
    ASSERT_TRUE(link.isOpen());
    dialogs.answers = {suite::Button::No};
    QTest::mouseClick(form.btWriteData, Qt::LeftButton);
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("No settings have been read from the module since the "
                                         "port was opened. Write address 42 and baud code 0 to "
                                         "it?")});
    link.inject("@042}004" + Eot);
    link.close();
    emit link.lost();
    link.open();
    emit link.reopened();
    dialogs.answers = {suite::Button::No};
    QTest::mouseClick(form.btWriteData, Qt::LeftButton);
    EXPECT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(link.writes.last(), QByteArray("@017}006^"));
}

// A technician who presses Enter on the question out of habit must not take the module off its
// bus: with the real message box, Enter answers No and nothing is sent.
TEST(NodeConfigWindow, EnterOnTheUnreadWriteQuestionSendsNothing)
{
    struct QtBoxes {
        QtBoxes() { suite::Dialogs::install(&suite::qtDialogs()); }
        ~QtBoxes() { suite::Dialogs::install(nullptr); }
    } boxes;
    suite::FakeSerialLink link;
    TForm1 form(link);
    form.show();
    form.Connect1->trigger();
    ASSERT_TRUE(link.isOpen());

    QString asked;
    QTimer::singleShot(0, [&asked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        asked = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::mouseClick(form.btWriteData, Qt::LeftButton);
    EXPECT_TRUE(asked.startsWith(QLatin1String("No settings have been read")))
        << asked.toStdString();
    EXPECT_TRUE(link.writes.isEmpty()) << link.writes.value(0).toStdString();
    EXPECT_FALSE(form.protocol().WritePending());
}

// A request left unanswered for a second says so on the status bar; an answer, or the next
// request, takes the report away. The timer's job is run here by hand.
TEST(NodeConfigWindow, SilenceIsReportedOnTheStatusBar)
{
    suite::ScriptedDialogs dialogs;
    suite::FakeSerialLink link;
    TForm1 form(link);
    form.show();
    form.Connect1->trigger();

    QTest::mouseClick(form.btReadData, Qt::LeftButton);
    form.protocol().answerTimeout();
    EXPECT_EQ(form.statusBar()->currentMessage(), NoAnswer);
    EXPECT_EQ(NoAnswer, QStringLiteral("No answer from the module within a second."));
    link.inject("@017}004" + Eot); // late
    EXPECT_TRUE(form.statusBar()->currentMessage().isEmpty());

    QTest::mouseClick(form.btWriteData, Qt::LeftButton);
    form.protocol().answerTimeout();
    EXPECT_EQ(form.statusBar()->currentMessage(), NoAnswer);
    QTest::mouseClick(form.btReadData, Qt::LeftButton);
    EXPECT_TRUE(form.statusBar()->currentMessage().isEmpty());
    link.inject("@017}004" + Eot);
    form.protocol().answerTimeout();
    EXPECT_TRUE(form.statusBar()->currentMessage().isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

struct NodeConfigEndToEnd : ::testing::Test {
    suite::ScriptedDialogs dialogs;
    ModuleSimProcess sim;
    suite::QtSerialLink port;
    std::unique_ptr<TForm1> form;

    void startWith(const QStringList& simArgs)
    {
        ASSERT_TRUE(QFileInfo(QStringLiteral(MODULE_SIM_PATH)).isExecutable())
            << "module simulator not built: " << MODULE_SIM_PATH;
        ASSERT_TRUE(sim.start(simArgs)) << sim.pty.toStdString();
        suite::PortSettings settings;
        settings.Port = sim.pty;
        port.setSettings(settings);
        form = std::make_unique<TForm1>(port);
        form->show();
        EXPECT_EQ(checkedPort(*form), sim.pty);
        form->Connect1->trigger();
        ASSERT_TRUE(port.isOpen()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(form->Connect1->text(), QStringLiteral("&DISCONNECT"));
    }
    void TearDown() override
    {
        form.reset();
        port.close();
    }
    bool shows(int address, const QString& baud)
    {
        return waitFor([&] {
            return form->seUnitAddress->value() == address &&
                   form->cbBaudRate->currentText() == baud;
        });
    }
};

TEST_F(NodeConfigEndToEnd, ReadThenWriteChangesTheModule)
{
    ASSERT_NO_FATAL_FAILURE(startWith({"--address", "17", "--baud-code", "4"}));
    QTest::mouseClick(form->btReadData, Qt::LeftButton);
    ASSERT_TRUE(shows(17, QStringLiteral("9600bps")));

    form->seUnitAddress->setValue(42);
    form->cbBaudRate->setCurrentIndex(5);
    QTest::mouseClick(form->btWriteData, Qt::LeftButton);
    EXPECT_EQ(form->protocol().WriteCmd(), QByteArray("@042}006^"));
    // The module's answer confirms the write.
    ASSERT_TRUE(waitFor([&] { return !form->protocol().WritePending(); }));
    EXPECT_TRUE(shows(42, QStringLiteral("38400bps")));
    EXPECT_EQ(sim.command("state"), QByteArray("state address 42 baud-code 6"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();

    form->Connect1->trigger();
    EXPECT_FALSE(port.isOpen());
    QTest::mouseClick(form->btReadData, Qt::LeftButton);
    EXPECT_EQ(dialogs.messages, QStringList{ConnectFirst});
}

TEST_F(NodeConfigEndToEnd, SplitRepliesAndAnotherReportedCode)
{
    ASSERT_NO_FATAL_FAILURE(startWith({"--address", "7", "--baud-code", "2", "--split", "2"}));
    int arrivals = 0;
    qsizetype bytes = 0;
    QObject::connect(&port, &suite::SerialLink::received, [&](const QByteArray& chunk) {
        ++arrivals;
        bytes += chunk.size();
    });
    QTest::mouseClick(form->btReadData, Qt::LeftButton);
    ASSERT_TRUE(shows(7, QStringLiteral("2400bps")));
    EXPECT_GE(arrivals, 2) << "the reply came in one piece";
    EXPECT_TRUE(form->protocol().RxText().isEmpty());

    // The module keeps reporting code 2: the write stays pending and the selection stays.
    ASSERT_EQ(sim.command("report-code 2"), QByteArray("ok report-code 2"));
    form->cbBaudRate->setCurrentIndex(3);
    bytes = 0;
    QTest::mouseClick(form->btWriteData, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return bytes >= 9 && form->protocol().RxText().isEmpty(); }));
    EXPECT_TRUE(form->protocol().WritePending());
    EXPECT_EQ(form->cbBaudRate->currentText(), QStringLiteral("9600bps"));
    EXPECT_EQ(sim.command("state"), QByteArray("state address 7 baud-code 4"));

    // Once it reports the code written, the write is confirmed.
    ASSERT_EQ(sim.command("report-code off"), QByteArray("ok report-code off"));
    QTest::mouseClick(form->btReadData, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !form->protocol().WritePending(); }));
    EXPECT_EQ(form->cbBaudRate->currentText(), QStringLiteral("9600bps"));
}

TEST_F(NodeConfigEndToEnd, ModuleWithoutEotOrSilent)
{
    ASSERT_NO_FATAL_FAILURE(startWith({"--address", "17", "--baud-code", "4", "--no-eot"}));
    // Without EOT the code at the very end waits for a later arrival; the reply is kept.
    QTest::mouseClick(form->btReadData, Qt::LeftButton);
    ASSERT_TRUE(shows(17, QStringLiteral("1200bps")));
    EXPECT_EQ(form->protocol().RxText(), QByteArray("@017}004"));
    QTest::mouseClick(form->btReadData, Qt::LeftButton);
    ASSERT_TRUE(shows(17, QStringLiteral("9600bps")));
    EXPECT_EQ(form->protocol().RxText(), QByteArray("@017}004@017}004"));

    // A module that does not answer leaves the controls as they are, without a message.
    ASSERT_EQ(sim.command("silent on"), QByteArray("ok silent on"));
    ASSERT_EQ(sim.command("eot on"), QByteArray("ok eot on"));
    form->seUnitAddress->setValue(3);
    QTest::mouseClick(form->btReadData, Qt::LeftButton);
    // Said on the status bar once its second has passed.
    EXPECT_TRUE(waitFor([&] { return form->statusBar()->currentMessage() == NoAnswer; }));
    EXPECT_EQ(form->seUnitAddress->value(), 3);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The real link on a module whose device goes away and comes back under the same name, as a
// USB adapter does: the caption follows the link's closing and reopening. A port picked while
// the old one is lost waits for "&CONNECT" instead of being opened by the link's retries.
TEST(NodeConfigLineTrouble, ALostPortIsFollowedAndANewlyPickedOneWaitsForConnect)
{
    ASSERT_TRUE(QFileInfo(QStringLiteral(MODULE_SIM_PATH)).isExecutable());
    suite::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString adapter = dir.filePath(QStringLiteral("ttyUSB0"));
    // A module behind the adapter's name; unplugging removes the name and the device.
    auto plug = [&](ModuleSimProcess& sim, const QStringList& args) {
        return sim.start(args) && QFile::link(sim.pty, adapter);
    };
    auto unplug = [&](ModuleSimProcess& sim) {
        QFile::remove(adapter);
        sim.stop();
    };

    ModuleSimProcess first;
    ASSERT_TRUE(plug(first, {"--address", "17", "--baud-code", "4"}));
    suite::QtSerialLink port;
    suite::PortSettings settings;
    settings.Port = adapter;
    port.setSettings(settings);
    TForm1 form(port);
    form.show();
    form.Connect1->trigger();
    ASSERT_TRUE(port.isOpen());
    auto shows = [&](int address, const QString& baud) {
        QTest::mouseClick(form.btReadData, Qt::LeftButton);
        return waitFor([&] {
            return form.seUnitAddress->value() == address && form.cbBaudRate->currentText() == baud;
        });
    };
    ASSERT_TRUE(shows(17, QStringLiteral("9600bps")));

    unplug(first);
    ASSERT_TRUE(waitFor([&] { return port.isLost(); }));
    EXPECT_EQ(form.Connect1->text(), Connect);
    ModuleSimProcess second;
    ASSERT_TRUE(plug(second, {"--address", "18", "--baud-code", "5"}));
    ASSERT_TRUE(waitFor([&] { return port.isOpen(); }));
    EXPECT_EQ(form.Connect1->text(), Disconnect);
    EXPECT_FALSE(form.protocol().settingsRead()); // another module may be there now
    EXPECT_TRUE(shows(18, QStringLiteral("19200bps")));

    unplug(second);
    ASSERT_TRUE(waitFor([&] { return port.isLost(); }));
    ModuleSimProcess other;
    ASSERT_TRUE(other.start({"--address", "33", "--baud-code", "2"}));
    form.choosePort(other.pty);
    QTest::qWait(suite::QtSerialLink::ReopenIntervalMs * 3 / 2);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(form.Connect1->text(), Connect);
    form.Connect1->trigger();
    ASSERT_TRUE(port.isOpen());
    EXPECT_EQ(form.Connect1->text(), Disconnect);
    EXPECT_TRUE(shows(33, QStringLiteral("2400bps")));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
}
