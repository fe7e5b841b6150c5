/*
 * Builds the two company dialogs and the helpers they share. Each form lays its controls out on a
 * navy panel, reads its record file into a fixed-size buffer when shown and writes it back on
 * Save. A font is chosen per edit, followed by its colour. Colours travel as 32-bit values whose
 * low three bytes are red, green and blue and whose top bit marks a system colour. The profile
 * also keeps its address in a separate line file, of which only a first part may be loaded, and in
 * that case saving asks before the file is replaced.
 */
#include "ui/company_dialogs.h"

#include "checked_file.h"
#include "clock.h"
#include "dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>

#include <functional>

namespace zkfront {

namespace {

// clWindowText of the window system: the colour the edits are designed with.
constexpr quint32 WindowTextColor = 0x80000008u;
// The top bit of a stored colour: when set, the value means a system colour rather than an RGB
// value.
constexpr quint32 SystemColorFlag = 0x80000000u;

// Sets the object name and hands back the same widget, so a new widget can be named where it is
// made.
template <class W> W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// The text colour goes through a style sheet and defaults to white, to read on the navy panels.
QLabel* label(QWidget* parent, const QString& text, const char* color = "white")
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(color)));
    return l;
}

// An empty family or a size of 0 or less keeps that part of the edit's current font, so a blank
// record leaves the designed font. The colour is always taken, and a system colour shows as the
// palette's text colour.
void applyFont(QLineEdit* edit, const StoredFont& stored, quint32& color)
{
    QFont f = edit->font();
    if (!stored.name.isEmpty())
        f.setFamily(stored.name);
    if (stored.size > 0)
        f.setPointSize(stored.size);
    edit->setFont(f);
    color = stored.color;
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, colorFromStored(color));
    edit->setPalette(p);
}

// The colour comes from the caller's stored value, not from the edit's palette, so a system colour
// stays marked as one.
StoredFont storedFont(const QLineEdit* edit, quint32 color)
{
    return StoredFont{edit->font().family(), edit->font().pointSize(), color};
}

// The font dialog takes the edit's font; a confirmed choice (name, size and style) goes back.
// Its colour is chosen next, in the colour dialog, which starts from the colour in use;
// cancelling that keeps the colour.
void chooseFont(QFontDialog* fontDialog, QColorDialog* colorDialog, QLineEdit* edit, quint32& color)
{
    fontDialog->setCurrentFont(edit->font());
    // Cancelling the font leaves both font and colour as they were and skips the colour dialog.
    if (suite::Dialogs::get().exec(*fontDialog) != QDialog::Accepted)
        return;
    edit->setFont(fontDialog->selectedFont());
    colorDialog->setCurrentColor(colorFromStored(color));
    if (suite::Dialogs::get().exec(*colorDialog) != QDialog::Accepted)
        return;
    // The value is rebuilt from the chosen RGB, so from then on it never carries the system flag.
    color = storedFromColor(colorDialog->currentColor());
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, colorFromStored(color));
    edit->setPalette(p);
}

QString cannotWrite(const QString& name, const QString& reason)
{
    // The path is shown with the platform's separators.
    return QStringLiteral("Cannot write the file \"%1\".\n%2")
        .arg(QDir::toNativeSeparators(companyfiles::path(name)), reason);
}

// Runs one write of a data file; a failure is told with the file's path and the system's
// reason, and false returned.
bool written(const QString& name, const std::function<void()>& write)
{
    // Only suite::WriteError is caught; any other exception passes on to the caller.
    try {
        write();
        return true;
    } catch (const suite::WriteError& e) {
        suite::Dialogs::error(cannotWrite(name, e.reason()));
        return false;
    }
}

void setNavy(QWidget* w)
{
    // Without autofill, a plain widget would not paint the navy Window colour.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(0, 0, 128));
    w->setPalette(p);
}

} // namespace

QColor colorFromStored(quint32 value)
{
    // Any value with the top bit set, whatever its low bits hold, gives the application's text
    // colour.
    if (value & SystemColorFlag)
        return QApplication::palette().color(QPalette::Text);
    // The low byte is red, then green, then blue: 0x0080FF gives red 255, green 128 and blue 0.
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

quint32 storedFromColor(const QColor& color)
{
    // Alpha is dropped and the top bit is never set; red 255 with green 128 gives 0x80FF.
    return quint32(color.red()) | quint32(color.green()) << 8 | quint32(color.blue()) << 16;
}

// ---- TForm5: company profile -------------------------------------------------------------

TForm5::TForm5(QWidget* parent)
    : QDialog(parent), record_(ProfileRecord::Size, '\0'), nameColor_(WindowTextColor)
{
    // record_ starts as Size zero bytes, so decode and encode always see a full record before any
    // file is read. The name colour starts as the system text colour.
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Copany Profile"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollBox1"));
    scroll->setWidgetResizable(true);
    // Made without a parent; setWidget below hands it to the scroll area, which then owns it.
    auto* panel = new QWidget;
    setNavy(panel);
    scroll->setWidget(panel);
    outer->addWidget(scroll);

    auto* grid = new QGridLayout(panel);
    auto* heading = label(panel, QStringLiteral("Company Profile"));
    QFont hf = heading->font();
    hf.setPointSize(hf.pointSize() + 6);
    hf.setBold(true);
    heading->setFont(hf);
    grid->addWidget(heading, 0, 0, 1, 3, Qt::AlignHCenter);

    CompName = named(new QLineEdit(panel), "CompName");
    QFont nf = CompName->font();
    nf.setPointSize(nf.pointSize() + 4);
    CompName->setFont(nf);
    bFontName = named(new QPushButton(QStringLiteral("Font"), panel), "bFontName");
    grid->addWidget(label(panel, QStringLiteral("Company Name:")), 1, 0);
    grid->addWidget(CompName, 1, 1);
    grid->addWidget(bFontName, 1, 2);
    Memo1 = named(new QPlainTextEdit(panel), "Memo1");
    grid->addWidget(label(panel, QStringLiteral("Address:")), 2, 0, Qt::AlignTop);
    grid->addWidget(Memo1, 2, 1);
    // Puts a caption in column 0 and a new edit in column 1 of row r, and returns the edit.
    const auto row = [&](int r, const QString& caption, const char* name) {
        auto* edit = named(new QLineEdit(panel), name);
        grid->addWidget(label(panel, caption), r, 0);
        grid->addWidget(edit, r, 1);
        return edit;
    };
    CompTel = row(3, QStringLiteral("Tel:"), "CompTel");
    CompFax = row(4, QStringLiteral("Fax:"), "CompFax");
    CompEmail = row(5, QStringLiteral("E-Mail:"), "CompEmail");
    CompContact = row(6, QStringLiteral("Contact Person:"), "CompContact");
    Button1 = named(new QPushButton(QStringLiteral("Save"), panel), "Button1");
    grid->addWidget(Button1, 7, 1, Qt::AlignLeft);
    // The three notice lines take rows 8 to 10, each spanning all three columns in yellow.
    int r = 8;
    for (const QString& line : {QStringLiteral("Information will be kept confidential "),
                                QStringLiteral("and is for Brantis reference only!"),
                                QStringLiteral("._._._._._._._._._._._._._._._._._._._.")})
        grid->addWidget(label(panel, line, "yellow"), r++, 0, 1, 3, Qt::AlignHCenter);
    // Added to the outer layout rather than the scrolled panel, so it stays in view while the
    // fields scroll.
    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    outer->addWidget(StatusBar1);
    // Both dialogs belong to the form and are reused on every font click.
    FontDialog1 = named(new QFontDialog(this), "FontDialog1");
    ColorDialog1 = named(new QColorDialog(this), "ColorDialog1");

    connect(bFontName, &QPushButton::clicked, this, &TForm5::bFontNameClick);
    connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
    resize(480, 460);
}

void TForm5::showEvent(QShowEvent* event)
{
    // Every opening shows what is stored; unsaved edits are dropped.
    LoadProfile();
    // Loading runs before the base handler, so the fields are filled before the window appears.
    // Its result is not used; failures have already shown their own box.
    QDialog::showEvent(event);
}

void TForm5::bFontNameClick()
{
    chooseFont(FontDialog1, ColorDialog1, CompName, nameColor_);
}

bool TForm5::SaveProfile()
{
    const QString addressFile = ProfileRecord::addressFileName();
    // Asked only when the last load cut the address short. Answering No returns false with nothing
    // written.
    if (addressCut_ &&
        !suite::Dialogs::confirm(QStringLiteral("\"%1\" holds more than the address shown. "
                                                "Saving replaces it with the address shown, and "
                                                "the rest of the file is lost. Save?")
                                     .arg(addressFile),
                                 suite::Button::No))
        return false;
    const CompanyProfile profile{CompName->text(),  storedFont(CompName, nameColor_),
                                 CompTel->text(),   CompFax->text(),
                                 CompEmail->text(), CompContact->text()};
    ProfileRecord::encode(profile, record_);
    const QString address = Memo1->toPlainText();
    // An empty memo gives no lines rather than the one empty line split would give; "a\nb" gives
    // two lines.
    const QStringList lines = address.isEmpty() ? QStringList() : address.split(QLatin1Char('\n'));
    try {
        // Writes the record and the address lines together. A failure carries the file that
        // failed, its reason and the files already stored.
        companyfiles::writeProfile(record_, lines);
    } catch (const companyfiles::ProfileWriteError& e) {
        QString text = cannotWrite(e.file(), e.reason());
        // With stored "x" and failing file "y", this adds: "x" is saved; "y" keeps what it held.
        if (!e.stored().isEmpty())
            text += QStringLiteral("\n\"%1\" is saved; \"%2\" keeps what it held.")
                        .arg(e.stored().join(QStringLiteral("\", \"")), e.file());
        suite::Dialogs::error(text);
        return false;
    }
    // The address file now matches the memo, so the next save asks nothing and the cut notice is
    // cleared.
    addressCut_ = false;
    StatusBar1->clearMessage();
    suite::Dialogs::inform(QStringLiteral("Profile is saved!"));
    return true;
}

bool TForm5::LoadProfile()
{
    const companyfiles::RecordRead read =
        companyfiles::readRecord(ProfileRecord::fileName(), record_);
    // With no record file the result is true, and neither the fields nor the address are touched.
    if (read == companyfiles::RecordRead::Missing)
        return true;
    // If the record cannot be opened, its fields keep their text, but the address is still read.
    if (read != companyfiles::RecordRead::OpenFailed) {
        const CompanyProfile p = ProfileRecord::decode(record_);
        CompName->setText(p.name);
        applyFont(CompName, p.font, nameColor_);
        CompTel->setText(p.tel);
        CompFax->setText(p.fax);
        CompEmail->setText(p.email);
        CompContact->setText(p.contact);
    }
    const QString addressFile = ProfileRecord::addressFileName();
    QString error;
    // On success this gives the lines read and whether the file held more; on failure it fills
    // error.
    const auto address = companyfiles::readLines(addressFile, &error);
    if (!address) {
        // The fields read above stay; the address keeps what it showed.
        suite::Dialogs::error(error);
        return false;
    }
    // The lines are joined with newlines, the reverse of the split done on save.
    Memo1->setPlainText(address->lines.join(QLatin1Char('\n')));
    addressCut_ = address->cut;
    if (addressCut_)
        StatusBar1->showMessage(QStringLiteral("Only the first %1 lines of \"%2\" were read.")
                                    .arg(address->lines.size())
                                    .arg(addressFile));
    else
        StatusBar1->clearMessage();
    // True only for a full read. An open failure, or any other result once the address has loaded,
    // gives false.
    return read == companyfiles::RecordRead::Read;
}

// ---- TForm6: company footer --------------------------------------------------------------

TForm6::TForm6(QWidget* parent)
    : QDialog(parent), record_(FooterRecord::Size, '\0'), commentColor_(WindowTextColor)
{
    // Same buffer rule as the profile: Size zero bytes, with the comment colour starting as the
    // system text colour.
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Company Footer"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = named(new QWidget(this), "Panel1");
    setNavy(panel);
    outer->addWidget(panel);
    auto* layout = new QVBoxLayout(panel);

    auto* heading = label(panel, QStringLiteral("Company Footer"));
    QFont hf = heading->font();
    hf.setPointSize(hf.pointSize() + 6);
    hf.setBold(true);
    heading->setFont(hf);
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    layout->addWidget(label(panel, QStringLiteral("Enter Footer Comments here :")));
    tbCompCom = named(new QLineEdit(panel), "tbCompCom");
    layout->addWidget(tbCompCom);

    const QString white = QStringLiteral("color: white;");
    // Builds one column: a check box above three radio buttons joined in a new button group owned
    // by the form, which by default lets only one button be checked. The new pointers are written
    // back through the reference parameters.
    const auto column = [&](QCheckBox*& box, const QString& caption, const char* boxName,
                            QRadioButton*& left, const char* leftName, QRadioButton*& center,
                            const char* centerName, QRadioButton*& right, const char* rightName,
                            QButtonGroup*& group) {
        auto* col = new QVBoxLayout;
        box = named(new QCheckBox(caption, panel), boxName);
        box->setStyleSheet(white);
        col->addWidget(box);
        group = new QButtonGroup(this);
        left = named(new QRadioButton(QStringLiteral("Left Justified"), panel), leftName);
        center = named(new QRadioButton(QStringLiteral("Center Justified"), panel), centerName);
        right = named(new QRadioButton(QStringLiteral("Right Justified"), panel), rightName);
        for (QRadioButton* b : {left, center, right}) {
            b->setStyleSheet(white);
            group->addButton(b);
            col->addWidget(b);
        }
        return col;
    };
    auto* columns = new QHBoxLayout;
    columns->addLayout(column(cbComments, QStringLiteral("Comments"), "cbComments", ComleftJust,
                              "ComleftJust", ComCenterJust, "ComCenterJust", ComRightJust,
                              "ComRightJust", commentGroup_));
    columns->addLayout(column(cbTimeDate, QStringLiteral("Time and Date"), "cbTimeDate", TDLeftJust,
                              "TDLeftJust", TDCenterJust, "TDCenterJust", TDRightJust,
                              "TDRightJust", timeDateGroup_));
    auto* preview = new QGridLayout;
    preview->addWidget(label(panel, QStringLiteral("Date")), 0, 0);
    lCompDate = named(label(panel, QStringLiteral("20001/00/00")), "lCompDate");
    preview->addWidget(lCompDate, 1, 0);
    preview->addWidget(label(panel, QStringLiteral("Time")), 0, 1);
    lCompTime = named(label(panel, QStringLiteral("00:00")), "lCompTime");
    preview->addWidget(lCompTime, 1, 1);
    columns->addLayout(preview);
    layout->addLayout(columns);
    // These starting states remain when no footer file exists, because LoadFooter then returns
    // before touching the controls.
    cbComments->setChecked(false);
    ComleftJust->setChecked(true);
    cbTimeDate->setChecked(true);
    TDRightJust->setChecked(true);

    auto* buttons = new QHBoxLayout;
    bFont = named(new QPushButton(QStringLiteral("Font"), panel), "bFont");
    bSave = named(new QPushButton(QStringLiteral("Save"), panel), "bSave");
    buttons->addStretch();
    buttons->addWidget(bFont);
    buttons->addWidget(bSave);
    layout->addLayout(buttons);
    FontDialog1 = named(new QFontDialog(this), "FontDialog1");
    ColorDialog1 = named(new QColorDialog(this), "ColorDialog1");

    connect(bFont, &QPushButton::clicked, this, &TForm6::bFontClick);
    connect(bSave, &QPushButton::clicked, this, &TForm6::bSaveClick);
}

void TForm6::showEvent(QShowEvent* event)
{
    // The preview is refreshed on every opening, after the record has loaded.
    LoadFooter();
    showPreview();
    QDialog::showEvent(event);
}

void TForm6::showPreview()
{
    // The locale's short date, with the year shown once and in full.
    const QDateTime now = suite::Clock::now();
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    lCompDate->setText(QLocale().toString(now.date(), format));
    // The time uses the locale's short format unchanged.
    lCompTime->setText(QLocale().toString(now.time(), QLocale::ShortFormat));
}

void TForm6::bFontClick()
{
    chooseFont(FontDialog1, ColorDialog1, tbCompCom, commentColor_);
}

CompanyFooter TForm6::fromControls() const
{
    // Each radio button is stored on its own, so the record holds three flags per column.
    CompanyFooter f;
    f.comment = tbCompCom->text();
    f.font = storedFont(tbCompCom, commentColor_);
    f.comments = cbComments->isChecked();
    f.commentLeft = ComleftJust->isChecked();
    f.commentCenter = ComCenterJust->isChecked();
    f.commentRight = ComRightJust->isChecked();
    f.timeDate = cbTimeDate->isChecked();
    f.timeDateLeft = TDLeftJust->isChecked();
    f.timeDateCenter = TDCenterJust->isChecked();
    f.timeDateRight = TDRightJust->isChecked();
    return f;
}

void TForm6::toControls(const CompanyFooter& f)
{
    tbCompCom->setText(f.comment);
    applyFont(tbCompCom, f.font, commentColor_);
    cbComments->setChecked(f.comments);
    cbTimeDate->setChecked(f.timeDate);
    // The record may hold any combination, none checked included.
    for (QButtonGroup* g : {commentGroup_, timeDateGroup_})
        g->setExclusive(false);
    ComleftJust->setChecked(f.commentLeft);
    ComCenterJust->setChecked(f.commentCenter);
    ComRightJust->setChecked(f.commentRight);
    TDLeftJust->setChecked(f.timeDateLeft);
    TDCenterJust->setChecked(f.timeDateCenter);
    TDRightJust->setChecked(f.timeDateRight);
    // Exclusivity is turned back on for the user's later clicks.
    for (QButtonGroup* g : {commentGroup_, timeDateGroup_})
        g->setExclusive(true);
}

bool TForm6::SaveFooter()
{
    // Encodes into the same buffer the last load filled, then writes the whole buffer. A failure
    // shows the error box and skips the saved notice.
    FooterRecord::encode(fromControls(), record_);
    if (!written(FooterRecord::fileName(),
                 [&] { companyfiles::writeRecord(FooterRecord::fileName(), record_); }))
        return false;
    suite::Dialogs::inform(QStringLiteral("Company Footer is saved!"));
    return true;
}

bool TForm6::LoadFooter()
{
    const companyfiles::RecordRead read =
        companyfiles::readRecord(FooterRecord::fileName(), record_);
    // With no footer file the result is true, and the constructor's defaults stay.
    if (read == companyfiles::RecordRead::Missing)
        return true;
    // Unlike the profile, an open failure returns at once and leaves every control unchanged.
    if (read == companyfiles::RecordRead::OpenFailed)
        return false;
    toControls(FooterRecord::decode(record_));
    // Any read other than a full one is still decoded and shown, but gives false.
    return read == companyfiles::RecordRead::Read;
}

} // namespace zkfront
