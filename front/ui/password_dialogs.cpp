/*
 * Builds the access-code windows: the page prompt TPasswordDlg, the code-change dialog TForm2 and
 * the fixed-code unlock dialogs. TPasswordDlg checks entries through its CodePrompt against the
 * main window's current page and leaves the outcome in two flags the caller reads after the prompt
 * closes. TForm2 changes a code in the shared MainState, then has the prompt save the password
 * file. The unlock dialogs compare the entry with one code copied at construction and report
 * success to the subclass through unlocked().
 */
#include "ui/password_dialogs.h"

#include "dialogs.h"
#include "link/main_state.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zkfront {

namespace {

// Sets the object name and hands the widget back, so creating, naming and storing a control fit in
// one expression.
template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// An entry that masks its text, used for every code field in these dialogs.
QLineEdit* passwordEdit(QWidget* parent, const char* name)
{
    auto* edit = named(new QLineEdit(parent), name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

// ---- TPasswordDlg --------------------------------------------------------------------------

TPasswordDlg::TPasswordDlg(MainState& state, const FixedCodes& codes,
                           std::function<int()> currentPage, std::function<void()> showActualPage,
                           QWidget* parent)
    : QDialog(parent), state_(state), codes_(codes), currentPage_(std::move(currentPage)),
      showActualPage_(std::move(showActualPage))
{
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("ZK Password "));
    // A bare title bar: the prompt is left only through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);

    auto* label = new QLabel(QStringLiteral("Enter password:"), this);
    Password = passwordEdit(this, "Password");
    label->setBuddy(Password);
    OKBtn = named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    // OK is the default button, so Return in the entry confirms; Cancel is kept from becoming the
    // default when it takes the focus.
    OKBtn->setDefault(true);
    CancelBtn = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn");
    CancelBtn->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(Password);
    layout->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &TPasswordDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TPasswordDlg::CancelBtnClick);

    // The prompt is made once at start-up, after the data objects: from then on the faults
    // object holds the configured fault-record code.
    codes_.applyTo(state_);
}

void TPasswordDlg::prepare()
{
    // Restarts the prompt before each showing, the same reset done() makes when a showing ends.
    prompt_.begin();
    Password->clear();
    Password->setFocus();
}

bool TPasswordDlg::LoadPasswords()
{
    // Loading is left wholly to PasswordFile; unlike saving, a failure shows nothing here.
    return PasswordFile::load(state_);
}

bool TPasswordDlg::SavePasswords()
{
    // Receives the save's failure text, shown under the file path.
    QString reason;
    if (PasswordFile::save(state_, &reason))
        return true;
    // The change holds until the program ends; the user must know it will not hold longer.
    suite::Dialogs::error(QStringLiteral("Cannot write the file \"%1\".\n%2\nThe new code holds "
                                         "until ZkFront ends.")
                              .arg(QDir::toNativeSeparators(PasswordFile::path()), reason));
    return false;
}

void TPasswordDlg::OKBtnClick()
{
    // Both flags are cleared first, so a wrong entry, retried or cancelled, never leaves an
    // earlier OK standing.
    CancelPressed = false;
    OKAccepted = false;
    // Without a page callback the entry is checked as if the main window were on PageActual.
    const int page = currentPage_ ? currentPage_() : PageActual;
    // Only an Accepted result closes the prompt with accept; any other result counts as wrong and
    // asks whether to retry.
    if (prompt_.check(Password->text(), page, state_, codes_) == CodeCheck::Accepted) {
        OKAccepted = true;
        accept();
        return;
    }
    const suite::Button answer = suite::Dialogs::get().message(
        QStringLiteral("Wrong Password, Try Again?"), suite::Icon::Error,
        {suite::Button::Retry, suite::Button::Cancel});
    // Retry keeps the prompt open with an empty, focused entry and both flags false.
    if (answer == suite::Button::Retry) {
        Password->clear();
        Password->setFocus();
        return;
    }
    // Cancel on the error box first sends the main window back to its actual page, then closes the
    // prompt as a cancel.
    if (showActualPage_)
        showActualPage_();
    CancelPressed = true;
    QDialog::reject();
}

void TPasswordDlg::CancelBtnClick()
{
    CancelPressed = true;
    OKAccepted = false;
    QDialog::reject();
}

void TPasswordDlg::reject()
{
    // Escape comes through here, so it sets the same flags as the Cancel button.
    CancelBtnClick();
}

void TPasswordDlg::done(int result)
{
    // Whatever ended this opening, the next one chooses page 3's code afresh.
    prompt_.begin();
    // accept and reject both end in done, so the prompt reset above runs on every close.
    QDialog::done(result);
}

// ---- TForm2 --------------------------------------------------------------------------------

TForm2::TForm2(MainState& state, TPasswordDlg& passwordDlg, QWidget* parent)
    : QDialog(parent), state_(state), passwordDlg_(passwordDlg)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Change Password"));

    tbOldPsw = passwordEdit(this, "tbOldPsw");
    tbNewPsw = passwordEdit(this, "tbNewPsw");
    tbConfirmPsw = passwordEdit(this, "tbConfirmPsw");
    auto* edits = new QGridLayout;
    // Label text and entry pairs, laid out one per grid row with the label in column 0 and its
    // entry in column 1.
    const std::pair<const char*, QLineEdit*> rows[] = {{"Old Password :", tbOldPsw},
                                                       {"New Password :", tbNewPsw},
                                                       {"Confirm Password :", tbConfirmPsw}};
    int row = 0;
    for (const auto& [text, edit] : rows) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setBuddy(edit);
        edits->addWidget(label, row, 0);
        edits->addWidget(edit, row, 1);
        ++row;
    }

    auto* options = new QGroupBox(QStringLiteral("Change Password Option"), this);
    PWSel1 = named(new QRadioButton(QStringLiteral("Calibration Password"), options), "PWSel1");
    PWSel2 = named(new QRadioButton(QStringLiteral("DP Addr Password"), options), "PWSel2");
    PWSel3 = named(new QRadioButton(QStringLiteral("Faults Password"), options), "PWSel3");
    PWSel4 = named(new QRadioButton(QStringLiteral("RTC Password"), options), "PWSel4");
    auto* optionLayout = new QVBoxLayout(options);
    // The four buttons share one group box, so checking one clears the others; none is checked at
    // first.
    for (QRadioButton* sel : {PWSel1, PWSel2, PWSel3, PWSel4})
        optionLayout->addWidget(sel);

    auto* warning = new QLabel(QStringLiteral("Warning :"), this);
    QPalette red = warning->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    warning->setPalette(red);
    auto* warningRow = new QHBoxLayout;
    warningRow->addWidget(warning);
    warningRow->addWidget(new QLabel(QStringLiteral("Passwords are case sensetive"), this));
    warningRow->addStretch();

    auto* steps = new QVBoxLayout;
    for (const char* text : {"Steps:", "1.  Select Password", "2.  Enter Old Password",
                             "3.  Enter New Password", "4.  Confirm New Password", "5.  Press OK"})
        steps->addWidget(new QLabel(QString::fromLatin1(text), this));

    OKBtn = named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    CnclBtn = named(new QPushButton(QStringLiteral("Close"), this), "CnclBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CnclBtn);

    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(options);
    left->addLayout(edits);
    top->addLayout(left);
    top->addLayout(steps);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(warningRow);
    layout->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &TForm2::OKBtnClick);
    // Close only rejects; the typed codes stay in the entries for the next showing.
    connect(CnclBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm2::OKBtnClick()
{
    // Maps each radio button to the code slot it changes; the first checked one is used, and as
    // the buttons are exclusive at most one is.
    const std::pair<QRadioButton*, CodeSlot> choices[] = {{PWSel1, CodeSlot::Calibration},
                                                          {PWSel2, CodeSlot::DPAddress},
                                                          {PWSel3, CodeSlot::Faults},
                                                          {PWSel4, CodeSlot::RTC}};
    for (const auto& [sel, slot] : choices) {
        if (!sel->isChecked())
            continue;
        // changeCode compares the entries and stores the new code in state_; each outcome gets its
        // own message and the dialog stays open in every case.
        switch (
            changeCode(slot, tbOldPsw->text(), tbNewPsw->text(), tbConfirmPsw->text(), state_)) {
        case CodeChange::OldDiffers:
            suite::Dialogs::error(QStringLiteral("Old Password is not the same!"));
            break;
        case CodeChange::ConfirmDiffers:
            suite::Dialogs::error(QStringLiteral("New and Confirmed Password not the same!"));
            break;
        case CodeChange::Changed:
            suite::Dialogs::inform(QStringLiteral("Password Changed!"));
            // The file is written only after a successful change; if writing fails, SavePasswords
            // shows why and the code stays changed in memory.
            passwordDlg_.SavePasswords();
            break;
        }
        // One handled selection ends the press, so the not-selected message below appears only
        // when no button is checked.
        return;
    }
    suite::Dialogs::error(QStringLiteral("Password to change not selected!"));
}

// ---- TCalPassword, TProfiPassword ----------------------------------------------------------

TUnlockDialog::TUnlockDialog(const QString& caption, const QString& code, QWidget* parent)
    : QDialog(parent), code_(code)
{
    setWindowTitle(caption);
    EdEntPsw = passwordEdit(this, "EdEntPsw");
    Button1 = named(new QPushButton(QStringLiteral("Ok"), this), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("Cancel"), this), "Button2");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(EdEntPsw);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TUnlockDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TUnlockDialog::Button2Click);
}

void TUnlockDialog::showEvent(QShowEvent* event)
{
    // The entry is emptied and focused on every showing, so an earlier attempt never shows again.
    EdEntPsw->clear();
    EdEntPsw->setFocus();
    QDialog::showEvent(event);
}

void TUnlockDialog::Button1Click()
{
    // An empty entry never unlocks, even if code_ is empty; a wrong entry returns with the dialog
    // open and its text left in place.
    if (EdEntPsw->text().isEmpty() || EdEntPsw->text() != code_)
        return;
    // unlocked() runs before accept, so the subclass's signal is emitted while the dialog is still
    // open.
    unlocked();
    accept();
}

void TUnlockDialog::Button2Click()
{
    reject();
}

TCalPassword::TCalPassword(const FixedCodes& codes, QWidget* parent)
    : TUnlockDialog(QStringLiteral("Callib Password"), codes.CalibUnlockCode, parent)
{
    setObjectName(QStringLiteral("CalPassword"));
}

TProfiPassword::TProfiPassword(const FixedCodes& codes, QWidget* parent)
    : TUnlockDialog(QStringLiteral("Profibus Module Password"), codes.ProfiUnlockCode, parent)
{
    setObjectName(QStringLiteral("ProfiPassword"));
}

} // namespace zkfront
