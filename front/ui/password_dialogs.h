// The access-code windows of ZkFront: the prompt that guards pages and commands of the main
// window, the "Change Password" dialog, and the two unlock dialogs with a fixed code each.
// All are created once at start-up and shown through suite::Dialogs::get().exec().
#pragma once

#include "logic/access_codes.h"

#include <QDialog>
// The controls are public, as callers fill and read them.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace zkfront {

struct MainState;

// The access-code prompt. What it expects depends on the main window's page, which it learns
// through `currentPage`; a cancelled wrong-code box sends the main window back to page 0
// through `showActualPage`.
class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    TPasswordDlg(MainState& state, const FixedCodes& codes, std::function<int()> currentPage,
                 std::function<void()> showActualPage, QWidget* parent = nullptr);

    QLineEdit* Password;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // What every caller does before showing the prompt: empty the entry and focus it.
    void prepare();

    // The result of the last prompt, read and cleared by the caller after it closed.
    bool OKBtnState() const { return OKAccepted; }
    bool CancelBtnState() const { return CancelPressed; }
    void ClearOKBtnState() { OKAccepted = false; }
    void ClearCancelBtnState() { CancelPressed = false; }

    // Read and write "ZKr9.psw"; false on a file error, which nobody is told about.
    bool LoadPasswords();
    bool SavePasswords();

public slots:
    void OKBtnClick();
    void CancelBtnClick();
    // Escape counts as the Cancel button.
    void reject() override;

protected:
    void done(int result) override;

private:
    MainState& state_;
    const FixedCodes& codes_;
    std::function<int()> currentPage_;
    std::function<void()> showActualPage_;
    CodePrompt prompt_;
    bool CancelPressed = false;
    bool OKAccepted = false;
};

// "Change Password": replaces one of the four changeable codes and writes the password file.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    TForm2(MainState& state, TPasswordDlg& passwordDlg, QWidget* parent = nullptr);

    QLineEdit* tbOldPsw;
    QLineEdit* tbNewPsw;
    QLineEdit* tbConfirmPsw;
    QRadioButton* PWSel1;
    QRadioButton* PWSel2;
    QRadioButton* PWSel3;
    QRadioButton* PWSel4;
    QPushButton* OKBtn;
    QPushButton* CnclBtn;

public slots:
    void OKBtnClick();

private:
    MainState& state_;
    TPasswordDlg& passwordDlg_;
};

// A dialog that asks once for a fixed code and unlocks something on the right one. A wrong
// entry does nothing and the dialog stays open.
class TUnlockDialog : public QDialog {
    Q_OBJECT
public:
    QLineEdit* EdEntPsw;
    QPushButton* Button1;
    QPushButton* Button2;

public slots:
    void Button1Click();
    void Button2Click();

protected:
    TUnlockDialog(const QString& caption, const QString& code, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    virtual void unlocked() = 0;

private:
    QString code_;
};

// "Callib Password": unlocks the calibration fields of the database window.
class TCalPassword : public TUnlockDialog {
    Q_OBJECT
public:
    explicit TCalPassword(const FixedCodes& codes, QWidget* parent = nullptr);

signals:
    void calibrationUnlocked();

protected:
    void unlocked() override { emit calibrationUnlocked(); }
};

// "Profibus Module Password": unlocks sending the fieldbus module's serial number.
class TProfiPassword : public TUnlockDialog {
    Q_OBJECT
public:
    explicit TProfiPassword(const FixedCodes& codes, QWidget* parent = nullptr);

signals:
    void profiUnlocked();

protected:
    void unlocked() override { emit profiUnlocked(); }
};

} // namespace zkfront
