/*
 * Implements the Dialogs seam with QMessageBox. Each message builds a modal box over the active
 * window, maps the requested buttons to Qt's standard buttons, runs it and maps the pressed button
 * back. qtDialogs hands out one shared instance.
 */
#include "qt_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace suite {

namespace {

QMessageBox::StandardButton toQt(Button b)
{
    switch (b) {
    case Button::Ok:
        return QMessageBox::Ok;
    case Button::Cancel:
        return QMessageBox::Cancel;
    case Button::Yes:
        return QMessageBox::Yes;
    case Button::No:
        return QMessageBox::No;
    case Button::Retry:
        return QMessageBox::Retry;
    case Button::Abort:
        return QMessageBox::Abort;
    case Button::Ignore:
        return QMessageBox::Ignore;
    }
    // Reached only for a value outside the enumerators listed above.
    return QMessageBox::Ok;
}

class QtDialogs final : public Dialogs {
public:
    Button message(const QString& text, Icon icon, const QList<Button>& buttons,
                   const QString& caption, std::optional<Button> defaultButton) override
    {
        QMessageBox box(QApplication::activeWindow());
        static const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning,
                                                  QMessageBox::Critical, QMessageBox::Question};
        // Indexed by the Icon value's number, so the table follows that enum's order.
        box.setIcon(icons[int(icon)]);
        // An empty caption falls back to the application's name.
        box.setWindowTitle(caption.isEmpty() ? QApplication::applicationName() : caption);
        box.setText(text);
        QMessageBox::StandardButtons set;
        for (Button b : buttons)
            set |= toQt(b);
        box.setStandardButtons(set);
        // A default that is not among the offered buttons is ignored.
        if (defaultButton && buttons.contains(*defaultButton))
            box.setDefaultButton(toQt(*defaultButton));
        const int r = box.exec();
        for (Button b : buttons)
            if (toQt(b) == r)
                return b;
        // When the result matches no offered button, Cancel is returned if it was offered or No
        // was not, else No: {Yes, No} gives No, {Ok} gives Cancel.
        return buttons.contains(Button::Cancel) || !buttons.contains(Button::No) ? Button::Cancel
                                                                                 : Button::No;
    }
    int exec(QDialog& dialog) override { return dialog.exec(); }
};

} // namespace

Dialogs& qtDialogs()
{
    static QtDialogs qt;
    return qt;
}

} // namespace suite
