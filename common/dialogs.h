// Every message box, question and modal dialog goes through this interface. The program uses
// the Qt dialogs; tests install a scripted answerer that records the texts and never blocks.
#pragma once

#include <QList>
#include <QString>

#include <optional>

class QDialog;

namespace suite {

enum class Icon { Information, Warning, Error, Confirmation };
enum class Button { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message box with the given icon and buttons; returns the button chosen
    // (Cancel, or No where there is no Cancel, when the box is closed otherwise). Enter presses
    // `defaultButton` when it is one of `buttons`, else the box's first button.
    virtual Button message(const QString& text, Icon icon, const QList<Button>& buttons,
                           const QString& caption = {},
                           std::optional<Button> defaultButton = std::nullopt) = 0;
    // Shows a dialog modally; returns its QDialog result.
    virtual int exec(QDialog& dialog) = 0;

    // The installed instance: the Qt dialogs in the programs, a script in tests.
    static Dialogs& get();
    // Installs `d` (not owned); nullptr uninstalls. Posted boxes not yet shown are dropped.
    static void install(Dialogs* d);

    // Shorthands for the common boxes.
    static void inform(const QString& text)
    {
        get().message(text, Icon::Information, {Button::Ok});
    }
    static void warn(const QString& text) { get().message(text, Icon::Warning, {Button::Ok}); }
    static void error(const QString& text) { get().message(text, Icon::Error, {Button::Ok}); }
    // A Yes/No question; Enter answers `defaultButton`.
    static bool confirm(const QString& text, Button defaultButton = Button::Yes)
    {
        return get().message(text, Icon::Confirmation, {Button::Yes, Button::No}, {},
                             defaultButton) == Button::Yes;
    }

    // A box with an OK button, shown from the event loop once the code now running has
    // returned. For code that runs inside a delivery of received bytes or a tick of a link
    // timer: a modal box there would run the event loop in the middle of that code, and the
    // link would deliver or tick into it. Boxes come one at a time, in the order posted; a
    // text that is waiting or shown already is not posted again.
    static void post(const QString& text, Icon icon);

    // While one of these lives, posted boxes wait: code that must not leave a box standing
    // (a write transaction, which would hold the database's write lock for as long as the box
    // is open) may still run the event loop. The boxes come once the last hold ends.
    class HoldPosted {
    public:
        HoldPosted();
        ~HoldPosted();
        HoldPosted(const HoldPosted&) = delete;
        HoldPosted& operator=(const HoldPosted&) = delete;
    };
};

} // namespace suite
