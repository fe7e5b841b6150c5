/*
 * Builds a three-step CSV import dialog and runs the import into the database. ImportPage counts
 * the step: 0 shows the instructions, and 1 reads the chosen file with the chosen delimiter into
 * the preview model shown in the grid. Step 2 imports the previewed document with the heading and
 * overwrite options. Next and Back move ImportPage and switch which of the three stacked widgets
 * is visible. FormShow resets to step 0 with an empty preview, both at construction and at every
 * showing.
 */
#include "import_wizard.h"

#include "db/record_list.h"
#include "db/relay_database.h"
#include "dialogs.h"
#include "local_file.h"
#include "logic/import_preview_model.h"
#include "logic/import_run.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace records {

namespace {

// Sets the object name and returns the widget, so creating and naming fit in one expression.
template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// How often the record list and the counters follow a running import.
constexpr int FollowIntervalMs = 200;

} // namespace

TfImportCSV::TfImportCSV(RelayDatabase& db, RecordList* list, QWidget* parent)
    : QDialog(parent), db_(db), list_(list), model_(new ImportPreviewModel(this))
{
    setObjectName(QStringLiteral("fImportCSV"));
    setWindowTitle(QStringLiteral("Import CSV to Database"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(720, 460);

    // Top bar: the file.
    eFileName = named(new QLineEdit, "eFileName");
    SpeedButton1 = named(new QToolButton, "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("..."));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Selected file :")));
    top->addWidget(eFileName, 1);
    top->addWidget(SpeedButton1);

    // Left bar: how to read it.
    rgDelimeter = named(new QGroupBox(QStringLiteral("Delimeter")), "rgDelimeter");
    rbComma = named(new QRadioButton(QStringLiteral(", (Comma)")), "rbComma");
    rbSemicolon = named(new QRadioButton(QStringLiteral("; (Semicolon)")), "rbSemicolon");
    rbTab = named(new QRadioButton(QStringLiteral("  (Tab)")), "rbTab");
    // Comma is the starting choice, matching delimiter()'s fallback.
    rbComma->setChecked(true);
    auto* delimiters = new QVBoxLayout(rgDelimeter);
    delimiters->addWidget(rbComma);
    delimiters->addWidget(rbSemicolon);
    delimiters->addWidget(rbTab);
    cbHead1line = named(new QCheckBox(QStringLiteral("Heading 1'st line")), "cbHead1line");
    cbOverwrite = named(new QCheckBox(QStringLiteral("Overwrite")), "cbOverwrite");
    cbOverwrite->setToolTip(QStringLiteral("Overwrite existing Records"));
    auto* left = new QVBoxLayout;
    left->addWidget(rgDelimeter);
    left->addWidget(cbHead1line);
    left->addWidget(cbOverwrite);
    left->addStretch(1);

    // The three pages, one shown at a time in the same place.
    pDefault = named(new QWidget, "pDefault");
    auto* instructions = new QLabel(QStringLiteral("1. Select delimeter.\n"
                                                   "2. Enter file.\n"
                                                   "3. If the first line in the file\n"
                                                   "   is a heading, check box on left\n"
                                                   "   hand side.\n"
                                                   "4. Check 'Overwrite' box to overwrite\n"
                                                   "   existing records.\n"
                                                   "5. Click on NEXT."));
    QFont bold = instructions->font();
    bold.setBold(true);
    instructions->setFont(bold);
    instructions->setStyleSheet(QStringLiteral("color: teal;"));
    auto* defaultLayout = new QVBoxLayout(pDefault);
    defaultLayout->addWidget(instructions);
    defaultLayout->addStretch(1);

    StringAlignGrid1 = named(new QTableView, "StringAlignGrid1");
    StringAlignGrid1->setModel(model_);
    // Rows are one text line tall plus a small margin.
    StringAlignGrid1->verticalHeader()->setDefaultSectionSize(
        StringAlignGrid1->fontMetrics().height() + 4);
    // The grid is read-only; importRows takes the document loaded from the file, not the grid.
    StringAlignGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    pImportRec = named(new QWidget, "pImportRec");
    auto* importing = new QLabel(QStringLiteral("Importing Records."));
    QFont large = importing->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.6);
    importing->setFont(large);
    lRecImpNum = named(new QLabel(QStringLiteral("0")), "lRecImpNum");
    lRecImpTot = named(new QLabel(QStringLiteral("0")), "lRecImpTot");
    Gauge1 = named(new QProgressBar, "Gauge1");
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    auto* counters = new QGridLayout;
    counters->addWidget(new QLabel(QStringLiteral("Record Importing :")), 0, 0);
    counters->addWidget(lRecImpNum, 0, 1);
    counters->addWidget(new QLabel(QStringLiteral("Total Records :")), 1, 0);
    counters->addWidget(lRecImpTot, 1, 1);
    counters->setColumnStretch(2, 1);
    auto* importLayout = new QVBoxLayout(pImportRec);
    importLayout->addWidget(importing);
    importLayout->addLayout(counters);
    importLayout->addWidget(Gauge1);
    importLayout->addStretch(1);

    // All three pages sit in one layout and showPage keeps only one visible, so they share the
    // same space.
    auto* pages = new QVBoxLayout;
    pages->addWidget(pDefault);
    pages->addWidget(StringAlignGrid1);
    pages->addWidget(pImportRec);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addLayout(pages, 1);

    // Bottom bar.
    bBack = named(new QPushButton(QStringLiteral("< &Back")), "bBack");
    bNext = named(new QPushButton(QStringLiteral("&Next >")), "bNext");
    bCancel = named(new QPushButton(QStringLiteral("&Cancel")), "bCancel");
    // No button is an auto-default, so pressing Enter in the file field does not press Next or
    // Cancel.
    for (QPushButton* b : {bBack, bNext, bCancel})
        b->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(bBack);
    bottom->addWidget(bNext);
    bottom->addWidget(bCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    connect(SpeedButton1, &QToolButton::clicked, this, &TfImportCSV::SpeedButton1Click);
    connect(bNext, &QPushButton::clicked, this, &TfImportCSV::bNextClick);
    connect(bBack, &QPushButton::clicked, this, &TfImportCSV::bBackClick);
    // Esc rejects the dialog as Cancel does.
    connect(bCancel, &QPushButton::clicked, this, &TfImportCSV::bCancelClick);

    // Puts the dialog in its first state before it is ever shown.
    FormShow();
}

void TfImportCSV::showEvent(QShowEvent* event)
{
    // Each opening restarts at the instructions with an empty preview, while the file name,
    // delimiter and check boxes keep their values.
    FormShow();
    // Centres the dialog on the available area of its screen each time it is shown.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TfImportCSV::showPage(QWidget* page)
{
    // The cast gives the initializer list a single element type, QWidget*.
    for (QWidget* p : {pDefault, static_cast<QWidget*>(StringAlignGrid1), pImportRec})
        p->setVisible(p == page);
}

void TfImportCSV::FormShow()
{
    bBack->setEnabled(false);
    bNext->setEnabled(true);
    ImportPage = 0;
    model_->clear();
    showPage(pDefault);
}

void TfImportCSV::SpeedButton1Click()
{
    QFileDialog dialog(this, QStringLiteral("Open"));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The file dialog opens at the current file when one has been typed.
    if (!eFileName->text().isEmpty())
        dialog.selectFile(eFileName->text());
    if (suite::Dialogs::get().exec(dialog) != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    if (!files.isEmpty())
        eFileName->setText(files.first());
}

QChar TfImportCSV::delimiter() const
{
    if (rbSemicolon->isChecked())
        return u';';
    if (rbTab->isChecked())
        return u'\t';
    // Comma is returned when neither of the other buttons is checked.
    return u',';
}

void TfImportCSV::bNextClick()
{
    // At step 2, Next does nothing; importRows also disables it there.
    if (ImportPage >= 2)
        return;
    ++ImportPage;
    // Step 1 loads the preview; step 2 imports it.
    if (ImportPage == 1)
        loadPreview();
    else
        importRows();
}

void TfImportCSV::bBackClick()
{
    if (ImportPage <= 0)
        return;
    --ImportPage;
    // Going back to step 0 re-enables Next, which the import step turned off.
    if (ImportPage == 0) {
        showPage(pDefault);
        bBack->setEnabled(false);
        bNext->setEnabled(true);
    } else {
        // Back from the import page leaves "Next" off: importing the same preview a second
        // time needs a new load from the first page.
        showPage(StringAlignGrid1);
    }
}

void TfImportCSV::bCancelClick()
{
    reject();
}

void TfImportCSV::loadPreview()
{
    bBack->setEnabled(true);
    bNext->setEnabled(true);
    showPage(StringAlignGrid1);
    // Cleared before the file is opened, so a file that cannot be opened leaves an empty preview
    // rather than the previous one.
    model_->clear();

    QFile file(eFileName->text());
    // An empty string from openLocalFile means the file is open; otherwise it holds the reason
    // shown in the box.
    if (const QString why = suite::openLocalFile(file); !why.isEmpty()) {
        suite::Dialogs::error(
            QStringLiteral("Cannot open file \"%1\". %2").arg(eFileName->text(), why));
        return;
    }
    CsvDocument doc;
    // The raw bytes are decoded by decodeImportText before being parsed with the chosen delimiter.
    doc.load(decodeImportText(file.readAll()), delimiter());
    model_->setDocument(std::move(doc));
}

void TfImportCSV::importRows()
{
    // Next stays off after an import; to import again the user must go back to the first page and
    // load the file anew.
    bNext->setEnabled(false);
    bBack->setEnabled(true);
    showPage(pImportRec);
    lRecImpNum->setText(QStringLiteral("0"));
    lRecImpTot->setText(QStringLiteral("0"));
    Gauge1->setValue(0);

    const CsvDocument& doc = model_->document();
    ImportOptions options;
    options.headingLine = cbHead1line->isChecked();
    options.overwrite = cbOverwrite->isChecked();
    // The total is set before the import starts, so it shows while the counter runs.
    lRecImpTot->setText(QString::number(importTotal(doc, options.headingLine)));

    int record = 0;
    int percent = 0;
    // Shows the latest record number and percent stored by the callback.
    const auto show = [&] {
        lRecImpNum->setText(QString::number(record));
        Gauge1->setValue(percent);
    };
    // The first record is followed at once, then one every FollowIntervalMs. The events run
    // here run inside the import's write transaction, which holds posted boxes until it ends,
    // and no user input is taken: no box can open and keep the write lock.
    QElapsedTimer sinceFollow;
    bool followed = false;
    // The callback stores every progress report but shows one only if none has been shown yet or
    // FollowIntervalMs has passed since the last. For example, reports at 0, 50 and 210 ms show
    // the first and the last.
    const ImportOutcome outcome = importRecords(db_, doc, options, [&](int rec, int pct) {
        record = rec;
        percent = pct;
        if (sinceFollow.isValid() && sinceFollow.elapsed() < FollowIntervalMs)
            return;
        show();
        // The list, when there is one, is re-run to follow the import; `followed` records this so
        // a failure re-runs it once more.
        if (list_) {
            list_->reRun();
            followed = true;
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // The timer starts after the events are handled, so the interval counts from the end of
        // this follow.
        sinceFollow.start();
    });
    if (!outcome.ok) {
        // Nothing was stored: the counters and the list say so.
        record = 0;
        percent = 0;
        show();
        // The list is re-run only if it followed the import, so it drops what it showed during the
        // failed run.
        if (list_ && followed)
            list_->reRun();
        suite::Dialogs::error(outcome.error);
        return;
    }
    // Shows the final counts even when the last report fell inside the interval.
    show();
    // A committed import re-runs the list through the database's change notice.
}

} // namespace records
