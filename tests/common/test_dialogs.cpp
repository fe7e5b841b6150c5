// Boxes posted from code that must not run an event loop: shown later, one at a time.
#include "dialogs.h"
#include "qt_dialogs.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace suite;

namespace {

// Boxes that run the event loop while they are open, as modal boxes do; `whileOpen` runs
// inside the first one.
struct ModalDialogs final : Dialogs {
    ModalDialogs() { install(this); }
    ~ModalDialogs() override { install(nullptr); }

    QStringList shown;
    QList<Icon> icons;
    int depth = 0;
    int deepest = 0;
    std::function<void()> whileOpen;

    Button message(const QString& text, Icon icon, const QList<Button>& buttons, const QString&,
                   std::optional<Button>) override
    {
        shown << text;
        icons << icon;
        deepest = qMax(deepest, ++depth);
        if (auto f = std::exchange(whileOpen, nullptr))
            f();
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
        --depth;
        return buttons.value(0);
    }
    int exec(QDialog&) override { return 0; }
};

TEST(PostedBoxes, AreShownAfterThePostingCodeReturnedInOrderAndOnce)
{
    ScriptedDialogs dialogs;
    Dialogs::post("first", Icon::Error);
    Dialogs::post("second", Icon::Information);
    Dialogs::post("first", Icon::Error); // waiting already
    EXPECT_TRUE(dialogs.messages.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.messages, (QStringList{"first", "second"}));

    // Once closed, the same text is told again.
    Dialogs::post("first", Icon::Error);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.messages, (QStringList{"first", "second", "first"}));
}

TEST(PostedBoxes, OneIsOpenAtATime)
{
    ModalDialogs dialogs;
    dialogs.whileOpen = [] {
        // Posted while the first box runs the event loop: the same text is dropped, another
        // waits until the first is closed.
        Dialogs::post("stuck", Icon::Error);
        Dialogs::post("done", Icon::Information);
        QCoreApplication::processEvents();
    };
    Dialogs::post("stuck", Icon::Error);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.shown, (QStringList{"stuck", "done"}));
    EXPECT_EQ(dialogs.icons, (QList<Icon>{Icon::Error, Icon::Information}));
    EXPECT_EQ(dialogs.deepest, 1);
}

TEST(PostedBoxes, ANewDialogsDropsWhatWasPostedToTheOldOne)
{
    {
        ScriptedDialogs old;
        Dialogs::post("for the old one", Icon::Error);
    }
    ScriptedDialogs dialogs;
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    Dialogs::post("new", Icon::Error);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.messages, QStringList{"new"});
}

TEST(PostedBoxes, WaitWhileAHoldLivesAndComeWhenTheLastEnds)
{
    ScriptedDialogs dialogs;
    {
        Dialogs::HoldPosted outer;
        Dialogs::post("held", Icon::Error);
        {
            Dialogs::HoldPosted inner;
        }
        QCoreApplication::processEvents(); // the event loop runs inside the held code
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.messages, QStringList{"held"});
}

// The real box: Enter presses the button asked for, else the box's own choice.
TEST(QtMessageBox, EnterPressesTheDefaultButton)
{
    struct Case {
        std::optional<Button> defaultButton;
        Button enter;
    };
    for (const Case& c : {Case{Button::No, Button::No}, Case{std::nullopt, Button::Yes}}) {
        QTimer::singleShot(0, [] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(qtDialogs().message("Write?", Icon::Confirmation, {Button::Yes, Button::No}, {},
                                      c.defaultButton),
                  c.enter);
    }
}

} // namespace
