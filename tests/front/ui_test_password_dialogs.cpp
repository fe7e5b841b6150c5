/*
 * Tests the password prompt, the change-password dialog and the two unlock dialogs against a
 * MainState with known codes, a temporary current folder and scripted message boxes that answer in
 * order. PromptTest gives the prompt two callbacks, one reporting the current page and one sending
 * the window to page 0, which it counts; ChangeTest adds a TForm2 built on the same state and
 * prompt. Key and mouse input reaches the widgets through the input namespace. Changed codes are
 * checked in memory, byte by byte in the written file, and again after reloading the file into a
 * fresh MainState as a restart would.
 */
#include "link/main_state.h"
#include "logic/access_codes.h"
#include "paths.h"
#include "scripted_dialogs.h"
#include "ui/password_dialogs.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#if __has_include(<QTest>)
#include <QTest>
#else
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#endif

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zkfront;

// gtest uses this to print QString values quoted in failure messages instead of as raw bytes.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// User input for the dialogs. Qt Test's events when the test links it; otherwise the same
// press/release pairs sent through the application, which is what Qt Test does offscreen.
namespace input {
#if __has_include(<QTest>)
void keyClicks(QWidget* w, const QString& text)
{
    QTest::keyClicks(w, text);
}
void keyClick(QWidget* w, Qt::Key key)
{
    QTest::keyClick(w, key);
}
// A default, null point makes Qt Test click the widget's centre.
void click(QWidget* w, QPoint at = {})
{
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
}
#else
// Each key is sent as a press and a release carrying the same key code and text, so widgets that
// act on either see both.
void sendKey(QWidget* w, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}
// The key code is the upper-case character, which matches Qt's key codes for letters, while the
// text keeps the typed case; 'k' becomes key 0x4B with text "k", so QLineEdit inserts a lower-case
// k.
void keyClicks(QWidget* w, const QString& text)
{
    for (QChar c : text)
        sendKey(w, c.toUpper().unicode(), QString(c));
}
// Return and Escape carry their control characters as text; other keys send no text.
void keyClick(QWidget* w, Qt::Key key)
{
    sendKey(w, key,
            key == Qt::Key_Return   ? QStringLiteral("\r")
            : key == Qt::Key_Escape ? QStringLiteral("\x1b")
                                    : QString());
}
void click(QWidget* w, QPoint pos = {})
{
    // A null position clicks the widget's centre, as the Qt Test branch does.
    const QPointF at = pos.isNull() ? QRectF(w->rect()).center() : QPointF(pos);
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // After a release no button is held, hence Qt::NoButton as the buttons state.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}
#endif
} // namespace input

QString q(const char* text)
{
    return QString::fromUtf8(text);
}

// Uses EXPECT rather than ASSERT, so a missing child is recorded with its name and null is still
// returned to the caller.
template <typename T> T* child(QWidget& parent, const char* name)
{
    T* widget = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Collects the texts of every label below parent; tests only check membership, so the order does
// not matter.
QStringList labelTexts(QWidget& parent)
{
    QStringList texts;
    for (QLabel* label : parent.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// The main window's side of the prompt: its page, and how often the prompt sent it to page 0.
class PromptTest : public ::testing::Test {
protected:
    // Paths is pointed at the temporary folder so that file checks such as PasswordFile::path()
    // look there. The faults and clock codes are set to values unlike the others so that each test
    // can tell which code the prompt accepted.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        suite::Paths::setCurrentDir(dir.path());
        state.Faults.SetFaultsPassword(q("cnt1"));
        state.RTC.SetRTCPassword(q("clk9"));
    }
    // Restores the current folder so the next test does not find this test's files.
    void TearDown() override { suite::Paths::setCurrentDir({}); }

    // Opens the prompt as a caller does, without blocking.
    void open()
    {
        dlg.prepare();
        dlg.show();
    }
    // The typed text is added to what the entry holds; after a Retry the prompt has emptied it, so
    // consecutive calls start from nothing.
    void enter(const char* text, QPushButton* button)
    {
        input::keyClicks(child<QLineEdit>(dlg, "Password"), q(text));
        input::click(button);
    }
    QPushButton* ok() { return child<QPushButton>(dlg, "OKBtn"); }

    // Members are built in declaration order, so state, codes and page exist before dlg is built
    // from them and its callbacks can run.
    QTemporaryDir dir;
    suite::ScriptedDialogs script;
    MainState state;
    FixedCodes codes;
    int page = 0;
    int sentToActual = 0;
    // The first callback tells the prompt which page it guards, and so which code it compares
    // against; the second sets page 0 and counts how often the prompt sent the window there.
    TPasswordDlg dlg{state, codes, [this] { return page; },
                     [this] {
                         ++sentToActual;
                         page = 0;
                     }};
};

TEST_F(PromptTest, ControlsAndTexts)
{
    EXPECT_EQ(dlg.objectName(), q("PasswordDlg"));
    EXPECT_EQ(dlg.windowTitle(), q("ZK Password "));
    EXPECT_TRUE(labelTexts(dlg).contains(q("Enter password:")));
    EXPECT_EQ(child<QLineEdit>(dlg, "Password")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(ok()->text(), q("OK"));
    EXPECT_TRUE(ok()->isDefault());
    EXPECT_EQ(child<QPushButton>(dlg, "CancelBtn")->text(), q("Cancel"));
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
}

// On the clock page the clock code set in SetUp, followed by Return, accepts: the prompt closes
// with OK reported, cancel not reported and no box shown.
TEST_F(PromptTest, RightCodeByEnterKeyCloses)
{
    page = PageRTC;
    child<QLineEdit>(dlg, "Password")->setText(q("left over"));
    open();
    EXPECT_TRUE(child<QLineEdit>(dlg, "Password")->text().isEmpty());
    input::keyClicks(child<QLineEdit>(dlg, "Password"), q("clk9"));
    input::keyClick(child<QLineEdit>(dlg, "Password"), Qt::Key_Return);

    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(dlg.OKBtnState());
    EXPECT_FALSE(dlg.CancelBtnState());
    EXPECT_TRUE(script.messages.isEmpty());
    dlg.ClearOKBtnState();
    EXPECT_FALSE(dlg.OKBtnState());
}

// Two Retry answers are queued for the two wrong codes. After each the prompt stays open with an
// empty entry that has focus; the right faults code then accepts, sets CounterChange to 0 and
// leaves the page alone.
TEST_F(PromptTest, RetryKeepsThePromptAndItsCounterChoice)
{
    page = PageFaults;
    state.CounterChange = 1;
    script.answers = {suite::Button::Retry, suite::Button::Retry};
    open();
    enter("nope", ok());
    EXPECT_EQ(script.messages, QStringList{q("Wrong Password, Try Again?")});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(child<QLineEdit>(dlg, "Password")->text().isEmpty());
    EXPECT_EQ(dlg.focusWidget(), child<QLineEdit>(dlg, "Password"));
    EXPECT_FALSE(dlg.OKBtnState());
    EXPECT_FALSE(dlg.CancelBtnState());

    // The fault-record code would be right for "Clear Fault Record", not for this prompt.
    enter("quorvak", ok());
    EXPECT_TRUE(dlg.isVisible());
    enter("cnt1", ok());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dlg.OKBtnState());
    EXPECT_EQ(state.CounterChange, 0);
    EXPECT_EQ(sentToActual, 0);
    EXPECT_EQ(page, PageFaults);
}

// Cancelling the wrong-code box rejects the prompt, reports cancel and calls the page-0 callback
// exactly once.
TEST_F(PromptTest, CancelInTheWrongCodeBoxReturnsToPageZero)
{
    page = PageRTC;
    script.answers = {suite::Button::Cancel};
    open();
    enter("572", ok()); // the default clock code, changed in this state
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(sentToActual, 1);
    EXPECT_EQ(page, PageActual);
    EXPECT_TRUE(dlg.CancelBtnState());
    EXPECT_FALSE(dlg.OKBtnState());
}

// Both the Cancel button and Escape close the prompt and report cancel without calling the page-0
// callback; cancel is cleared between the two, and an accepted code afterwards clears the old
// report.
TEST_F(PromptTest, CancelButtonAndEscapeReportCancel)
{
    page = PageCalibration;
    open();
    input::keyClicks(child<QLineEdit>(dlg, "Password"), q("dmiv"));
    input::click(child<QPushButton>(dlg, "CancelBtn"));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dlg.CancelBtnState());
    EXPECT_FALSE(dlg.OKBtnState());
    EXPECT_EQ(sentToActual, 0) << "the caller decides where to go";

    dlg.ClearCancelBtnState();
    open();
    input::keyClick(child<QLineEdit>(dlg, "Password"), Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dlg.CancelBtnState());

    // The next accepted code clears the old report.
    open();
    enter("kux", ok());
    EXPECT_TRUE(dlg.OKBtnState());
    EXPECT_FALSE(dlg.CancelBtnState());
}

TEST_F(PromptTest, ShownThroughTheDialogSeam)
{
    page = PageCalibration;
    // The scripted exec stands in for the modal loop: it fills the entry and clicks OK in code,
    // then hands back the dialog's result.
    script.dialogs.push_back([](QDialog& d) {
        auto& prompt = static_cast<TPasswordDlg&>(d);
        prompt.Password->setText(q("dmiv"));
        prompt.OKBtnClick();
        return d.result();
    });
    // prepare() runs before exec, as open() does before show().
    dlg.prepare();
    EXPECT_EQ(suite::Dialogs::get().exec(dlg), QDialog::Accepted);
    EXPECT_EQ(script.dialogNames, QStringList{q("PasswordDlg")});
    EXPECT_TRUE(dlg.OKBtnState());
}

// ---- Change Password --------------------------------------------------------------------------

class ChangeTest : public PromptTest {
protected:
    // A null selection leaves the radio buttons as they are; each field is cleared first because
    // the dialog keeps typed texts between attempts.
    void change(const char* selection, const char* oldCode, const char* newCode,
                const char* confirmed)
    {
        if (selection) {
            // On the indicator: a stretched radio button does not react beside its text.
            QRadioButton* radio = child<QRadioButton>(form, selection);
            input::click(radio, QPoint(6, radio->height() / 2));
        }
        for (auto [name, text] : {std::pair{"tbOldPsw", oldCode}, std::pair{"tbNewPsw", newCode},
                                  std::pair{"tbConfirmPsw", confirmed}}) {
            child<QLineEdit>(form, name)->clear();
            input::keyClicks(child<QLineEdit>(form, name), q(text));
        }
        input::click(child<QPushButton>(form, "OKBtn"));
    }

    // Shares the fixture's state and prompt, so a change is seen by the prompt at once.
    TForm2 form{state, dlg};
};

TEST_F(ChangeTest, TextsOfTheDialog)
{
    EXPECT_EQ(form.windowTitle(), q("Change Password"));
    const QStringList labels = labelTexts(form);
    for (const char* text :
         {"Old Password :", "New Password :", "Confirm Password :", "Warning :",
          "Passwords are case sensetive", "Steps:", "1.  Select Password", "2.  Enter Old Password",
          "3.  Enter New Password", "4.  Confirm New Password", "5.  Press OK"})
        EXPECT_TRUE(labels.contains(q(text))) << text;
    const char* selections[][2] = {{"PWSel1", "Calibration Password"},
                                   {"PWSel2", "DP Addr Password"},
                                   {"PWSel3", "Faults Password"},
                                   {"PWSel4", "RTC Password"}};
    for (auto [name, text] : selections) {
        EXPECT_EQ(child<QRadioButton>(form, name)->text(), q(text));
        EXPECT_FALSE(child<QRadioButton>(form, name)->isChecked());
    }
    EXPECT_EQ(child<QPushButton>(form, "CnclBtn")->text(), q("Close"));
    for (const char* name : {"tbOldPsw", "tbNewPsw", "tbConfirmPsw"})
        EXPECT_EQ(child<QLineEdit>(form, name)->echoMode(), QLineEdit::Password);
}

// Each refusal shows its own box and leaves the dialog open: no selection, a code that is not the
// selected one's, a case difference, then a confirmation that differs. The clock code stays
// unchanged and no file is written.
TEST_F(ChangeTest, RefusalsChangeNothingAndWriteNothing)
{
    form.show();
    change(nullptr, "clk9", "new", "new");
    change("PWSel4", "kux", "new", "new"); // the master code is no old code
    change("PWSel4", "CLK9", "new", "new");
    change("PWSel4", "clk9", "new", "New");
    EXPECT_EQ(script.messages,
              (QStringList{q("Password to change not selected!"),
                           q("Old Password is not the same!"), q("Old Password is not the same!"),
                           q("New and Confirmed Password not the same!")}));
    EXPECT_EQ(state.RTC.RTCPassword(), q("clk9"));
    EXPECT_FALSE(QFile::exists(PasswordFile::path()));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(child<QLineEdit>(form, "tbNewPsw")->text(), q("new")) << "typed texts are kept";
}

// A 25-character clock code is accepted and written. The file holds four 21-byte slots, each a
// length byte followed by up to 20 characters, in the order of the four selections, so 4 × 21 = 84
// bytes and the clock slot starts at byte 63 with length 20.
TEST_F(ChangeTest, ClockCodeChangeIsWrittenAndCutAfterRestart)
{
    form.show();
    change("PWSel4", "clk9", "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY");
    EXPECT_EQ(script.messages, QStringList{q("Password Changed!")});
    EXPECT_TRUE(form.isVisible());

    const QString path = PasswordFile::path();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 84);
    EXPECT_EQ(bytes.mid(0, 5), QByteArray("\x04"
                                          "dmiv"));
    EXPECT_EQ(bytes.mid(21, 4), QByteArray("\x03"
                                           "572"));
    EXPECT_EQ(bytes.mid(42, 5), QByteArray("\x04"
                                           "cnt1"));
    EXPECT_EQ(bytes.mid(63, 21), QByteArray("\x14"
                                            "ABCDEFGHIJKLMNOPQRST"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // 0600 means only the owner may read or write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Until the program ends the whole code works.
    page = PageRTC;
    open();
    enter("ABCDEFGHIJKLMNOPQRSTUVWXY", ok());
    EXPECT_TRUE(dlg.OKBtnState());

    // After a restart only its first 20 characters do.
    MainState restarted;
    TPasswordDlg again(
        restarted, codes, [] { return int(PageRTC); }, [] {});
    again.LoadPasswords();
    script.answers = {suite::Button::Retry};
    again.prepare();
    again.show();
    input::keyClicks(again.Password, q("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    input::click(again.OKBtn);
    EXPECT_FALSE(again.OKBtnState());
    input::keyClicks(again.Password, q("ABCDEFGHIJKLMNOPQRST"));
    input::click(again.OKBtn);
    EXPECT_TRUE(again.OKBtnState());
}

// An empty new code is accepted, held in memory and stored, and reloading the file also gives back
// the untouched clock code.
TEST_F(ChangeTest, EmptyNewCodeIsTaken)
{
    form.show();
    change("PWSel2", "572", "", "");
    EXPECT_EQ(script.messages, QStringList{q("Password Changed!")});
    EXPECT_EQ(state.DP.DPPassword(), QString());
    MainState loaded;
    PasswordFile::load(loaded);
    EXPECT_EQ(loaded.DP.DPPassword(), QString());
    EXPECT_EQ(loaded.RTC.RTCPassword(), q("clk9"));
}

// A code that could not be written is in force, and the user is told that it will not last.
TEST_F(ChangeTest, AFailedWriteIsToldAfterTheChange)
{
    // mkpath creates a folder at the file's path, so the write cannot replace it.
    ASSERT_TRUE(QDir().mkpath(PasswordFile::path())); // a folder where the file should be
    form.show();
    change("PWSel4", "clk9", "new", "new");
    ASSERT_EQ(script.messages.size(), 2);
    EXPECT_EQ(script.messages[0], q("Password Changed!"));
    EXPECT_EQ(
        script.messages[1],
        QStringLiteral("Cannot write the file \"%1\".\nIt is a folder, not a file that can be "
                       "written over.\nThe new code holds until ZkFront ends.")
            .arg(PasswordFile::path()));
    EXPECT_EQ(state.RTC.RTCPassword(), q("new"));
}

// Close hides the dialog with a rejected result.
TEST_F(ChangeTest, CloseButtonCloses)
{
    form.show();
    input::click(child<QPushButton>(form, "CnclBtn"));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

// ---- Unlock dialogs -----------------------------------------------------------------------

template <typename Dialog, typename Signal>
void checkUnlock(const char* caption, const char* objectName, const char* code, Signal signal,
                 const FixedCodes& codes)
{
    SCOPED_TRACE(caption);
    Dialog dialog(codes);
    int unlocks = 0;
    // Counts emissions of the given signal, so a second emission on one accept would show as 2.
    QObject::connect(&dialog, signal, [&] { ++unlocks; });
    EXPECT_EQ(dialog.windowTitle(), q(caption));
    EXPECT_EQ(dialog.objectName(), q(objectName));
    auto* entry = child<QLineEdit>(dialog, "EdEntPsw");
    EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QPushButton>(dialog, "Button1")->text(), q("Ok"));
    EXPECT_EQ(child<QPushButton>(dialog, "Button2")->text(), q("Cancel"));

    entry->setText(q("stale"));
    dialog.show();
    EXPECT_TRUE(entry->text().isEmpty()) << "showing empties the entry";
    for (const char* wrong : {"", "kux", "DMIV", "HYLOK"}) {
        entry->clear();
        input::keyClicks(entry, q(wrong));
        input::click(child<QPushButton>(dialog, "Button1"));
        EXPECT_TRUE(dialog.isVisible()) << wrong;
    }
    EXPECT_EQ(unlocks, 0);

    input::click(child<QPushButton>(dialog, "Button2"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(unlocks, 0);

    dialog.show();
    input::keyClicks(entry, q(code));
    input::click(child<QPushButton>(dialog, "Button1"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(unlocks, 1);
}

// Calibration unlocks with dmiv and the Profibus module with hylok, each built from the same
// codes.
TEST(UnlockDialogs, RightCodeUnlocksWrongCodeDoesNothing)
{
    const FixedCodes codes;
    checkUnlock<TCalPassword>("Callib Password", "CalPassword", "dmiv",
                              &TCalPassword::calibrationUnlocked, codes);
    checkUnlock<TProfiPassword>("Profibus Module Password", "ProfiPassword", "hylok",
                                &TProfiPassword::profiUnlocked, codes);
}

// After the calibration code is changed to newcal in the state, the calibration unlock dialog,
// built from codes alone, still refuses newcal and accepts only dmiv.
TEST_F(ChangeTest, CalibUnlockCodeDoesNotFollowTheCalibrationCode)
{
    change("PWSel1", "dmiv", "newcal", "newcal");
    ASSERT_EQ(state.Calib.CalibPassword(), q("newcal"));
    TCalPassword unlock(codes);
    int unlocks = 0;
    QObject::connect(&unlock, &TCalPassword::calibrationUnlocked, [&] { ++unlocks; });
    unlock.show();
    input::keyClicks(unlock.EdEntPsw, q("newcal"));
    // Calls the click handler directly; the result is the same as for a click on the button.
    unlock.Button1Click();
    EXPECT_EQ(unlocks, 0);
    unlock.EdEntPsw->setText(q("dmiv"));
    unlock.Button1Click();
    EXPECT_EQ(unlocks, 1);
}

} // namespace
