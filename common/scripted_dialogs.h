// A Dialogs for tests: answers from a script, records every text, never blocks.
#pragma once

#include "dialogs.h"

#include <QDialog>
#include <QStringList>

#include <deque>
#include <functional>

namespace suite {

class ScriptedDialogs final : public Dialogs {
public:
    ScriptedDialogs() { install(this); }
    ~ScriptedDialogs() override { install(nullptr); }

    // Texts of every message box, in order, and the button Enter would have pressed in each.
    QStringList messages;
    QList<Button> enterAnswers;
    // Answers for the next message boxes; when empty, the first button of the box.
    std::deque<Button> answers;
    // Handlers for the next modal dialogs: each may fill the dialog's fields and returns its
    // result. When empty, a dialog is rejected.
    std::deque<std::function<int(QDialog&)>> dialogs;
    QStringList dialogNames; // objectName or class name of every dialog shown

    Button message(const QString& text, Icon, const QList<Button>& buttons, const QString& = {},
                   std::optional<Button> defaultButton = std::nullopt) override
    {
        messages << text;
        enterAnswers << (defaultButton && buttons.contains(*defaultButton)
                             ? *defaultButton
                             : buttons.value(0, Button::Ok));
        if (answers.empty())
            return buttons.value(0, Button::Ok);
        const Button b = answers.front();
        answers.pop_front();
        return b;
    }
    int exec(QDialog& dialog) override
    {
        dialogNames << (dialog.objectName().isEmpty()
                            ? QString::fromLatin1(dialog.metaObject()->className())
                            : dialog.objectName());
        if (dialogs.empty())
            return QDialog::Rejected;
        auto f = std::move(dialogs.front());
        dialogs.pop_front();
        return f(dialog);
    }
};

} // namespace suite
