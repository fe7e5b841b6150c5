// The company profile dialog TForm5 and the company footer dialog TForm6. Each keeps its
// record (see logic/company_files.h) as the buffer of both save and load, so a short file
// leaves the rest of the record as it was. A file that cannot be written is named in an error
// box with the system's reason and keeps what it held; "...is saved!" follows only success.
// The profile's two files change together; should the second fail to take its name after the
// first did, the box says which one is saved.
#pragma once

#include "logic/company_files.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QColorDialog;
class QFontDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace zkfront {

// The window system's 32-bit colour value of a colour, and back. A system colour (top bit
// set) is shown as the palette's text colour.
QColor colorFromStored(quint32 value);
quint32 storedFromColor(const QColor& color);

class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);

    // True when no file error was left; callers may ignore it. The address shows no more than
    // the start of a large address file, and the status bar says so; saving over such a file
    // asks first, as the lines not shown would be lost.
    bool SaveProfile();
    bool LoadProfile();

    void bFontNameClick();
    void Button1Click() { SaveProfile(); }

    QLineEdit* CompName;
    QPushButton* bFontName;
    QPlainTextEdit* Memo1;
    QLineEdit* CompTel;
    QLineEdit* CompFax;
    QLineEdit* CompEmail;
    QLineEdit* CompContact;
    QPushButton* Button1;
    QStatusBar* StatusBar1;
    QFontDialog* FontDialog1;
    QColorDialog* ColorDialog1; // the font's colour, asked right after the font

protected:
    void showEvent(QShowEvent* event) override;

private:
    QByteArray record_;
    quint32 nameColor_;
    bool addressCut_ = false; // the address file holds more than the memo was given
};

class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);

    bool SaveFooter();
    bool LoadFooter();

    void bFontClick();
    void bSaveClick() { SaveFooter(); }
    // The date and time preview of now.
    void showPreview();

    QLineEdit* tbCompCom;
    QCheckBox* cbComments;
    QRadioButton* ComleftJust;
    QRadioButton* ComCenterJust;
    QRadioButton* ComRightJust;
    QCheckBox* cbTimeDate;
    QRadioButton* TDLeftJust;
    QRadioButton* TDCenterJust;
    QRadioButton* TDRightJust;
    QLabel* lCompDate;
    QLabel* lCompTime;
    QPushButton* bFont;
    QPushButton* bSave;
    QFontDialog* FontDialog1;
    QColorDialog* ColorDialog1; // the font's colour, asked right after the font

protected:
    void showEvent(QShowEvent* event) override;

private:
    CompanyFooter fromControls() const;
    void toControls(const CompanyFooter& footer);

    QButtonGroup* commentGroup_;
    QButtonGroup* timeDateGroup_;
    QByteArray record_;
    quint32 commentColor_;
};

} // namespace zkfront
