/*
 * Builds the step-by-step export wizard from five pages and runs one export from it. The wizard
 * keeps its own ExportSettings: run loads them into the pages and restarts at the format page. On
 * Finish, run reads the pages back through pageSettings and hands them to ExportMonitor::execute.
 * refresh runs on every page change and brings the page being entered up to date with the format
 * picked so far. The file and options pages refuse to move on through CheckedPage until their
 * input is valid.
 */
#include "export_wizard.h"

#include "dialogs.h"
#include "export_monitor.h"
#include "export_setup_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWizardPage>

namespace records {

namespace {

// A page whose Next is refused while `complete` says no.
class CheckedPage : public QWizardPage {
public:
    // Left empty, the page always counts as complete.
    std::function<bool()> complete;
    // QWizard calls this on Next or Finish; false keeps the wizard on the page.
    bool validatePage() override { return !complete || complete(); }
};

CheckedPage* makePage(const QString& title, const QString& subTitle, QWidget* body)
{
    // The page has no parent here; setPage later hands it to the wizard.
    auto* p = new CheckedPage;
    p->setTitle(title);
    p->setSubTitle(subTitle);
    auto* layout = new QVBoxLayout(p);
    layout->addWidget(body);
    return p;
}

} // namespace

ExportWizard::ExportWizard(QWidget* parent) : QWizard(parent)
{
    setObjectName(QStringLiteral("ExportWizard"));
    setWindowTitle(QStringLiteral("Step By Step Export"));
    setWizardStyle(QWizard::ClassicStyle);
    // Unlike the monitor's settings, the wizard starts with no field-name line; the rest are the
    // defaults.
    settings.fieldNames = false;
    settings.fileName = ExportMonitor::defaultFile();

    lwFormats = new QListWidget;
    lwFormats->setObjectName(QStringLiteral("lwFormats"));
    for (const ExportFormatInfo& info : exportFormats()) {
        auto* item = new QListWidgetItem(QString::fromLatin1(info.name), lwFormats);
        // The format enum is stored as item data so format() works by value.
        item->setData(Qt::UserRole, int(info.format));
    }
    auto* formatPage =
        makePage(QStringLiteral("Format"),
                 QStringLiteral("Choose the format to export the record list in."), lwFormats);

    auto* fileBox = new QWidget;
    edFileName = new QLineEdit(fileBox);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    btBrowse = new QToolButton(fileBox);
    btBrowse->setObjectName(QStringLiteral("btBrowse"));
    btBrowse->setText(QStringLiteral("..."));
    auto* fileRow = new QHBoxLayout(fileBox);
    fileRow->setContentsMargins(0, 0, 0, 0);
    fileRow->addWidget(edFileName, 1);
    fileRow->addWidget(btBrowse);
    auto* filePage =
        makePage(QStringLiteral("File"),
                 QStringLiteral("Choose the file to write (the clipboard needs none)."), fileBox);
    // The clipboard needs no file; a name of only spaces counts as missing.
    filePage->complete = [this] {
        if (format() == ExportFormat::Clipboard || !edFileName->text().trimmed().isEmpty())
            return true;
        suite::Dialogs::warn(QStringLiteral("Please give the file to export to."));
        return false;
    };

    options = new ExportOptionsBox;
    auto* optionsPage =
        makePage(QStringLiteral("Options"), QStringLiteral("How the values are written."), options);
    // Next is refused while the separator is not one usable character, because store would
    // silently keep the old one.
    optionsPage->complete = [this] {
        if (options->separator())
            return true;
        suite::Dialogs::warn(QStringLiteral("The field separator must be one character."));
        return false;
    };

    lwFields = new QListWidget;
    lwFields->setObjectName(QStringLiteral("lwFields"));
    // The list only shows the fields; nothing can be picked or left out.
    lwFields->setSelectionMode(QAbstractItemView::NoSelection);
    auto* fieldsPage = makePage(
        QStringLiteral("Fields"),
        QStringLiteral("Every field of the record list goes out, in this order."), lwFields);

    lSummary = new QLabel;
    lSummary->setObjectName(QStringLiteral("lSummary"));
    lSummary->setWordWrap(true);
    // Plain text, so a file name with markup-like characters shows as typed.
    lSummary->setTextFormat(Qt::PlainText);
    auto* summaryPage =
        makePage(QStringLiteral("Summary"), QStringLiteral("Finish starts the export."), lSummary);

    // Page ids follow the Page enum, which refresh compares against.
    setPage(FormatPage, formatPage);
    setPage(FilePage, filePage);
    setPage(OptionsPage, optionsPage);
    setPage(FieldsPage, fieldsPage);
    setPage(SummaryPage, summaryPage);

    // refresh runs as each page is entered, on Back as well as Next.
    connect(this, &QWizard::currentIdChanged, this, &ExportWizard::refresh);
    connect(btBrowse, &QToolButton::clicked, this,
            [this] { chooseExportFile(this, format(), edFileName); });
    connect(options->cbFixedWidth, &QCheckBox::toggled, this,
            [this] { options->adaptTo(format()); });
}

ExportFormat ExportWizard::format() const
{
    const QListWidgetItem* item = lwFormats->currentItem();
    // With no format row chosen, the kept settings' format stands.
    return item ? ExportFormat(item->data(Qt::UserRole).toInt()) : settings.format;
}

ExportSettings ExportWizard::pageSettings() const
{
    // Starts from the kept settings, so fields that no page shows are carried over unchanged.
    ExportSettings s = settings;
    s.format = format();
    s.fileName = edFileName->text().trimmed();
    options->store(s);
    return s;
}

void ExportWizard::refresh(int pageId)
{
    const ExportFormat f = format();
    if (pageId == FilePage) {
        // Entering the file page fixes the extension for the format chosen on the page before.
        edFileName->setText(withFormatExtension(edFileName->text().trimmed(), f));
        edFileName->setEnabled(f != ExportFormat::Clipboard);
        btBrowse->setEnabled(f != ExportFormat::Clipboard);
    } else if (pageId == OptionsPage) {
        options->adaptTo(f);
    } else if (pageId == SummaryPage) {
        // For example, text with ';' and UTF-8 gives Format, File, "Field separator: ;", the
        // field-name line, "Character set: UTF-8" and the field count. A tab separator is shown as
        // "Tab", and fixed width replaces the separator line.
        const ExportSettings s = pageSettings();
        QStringList lines;
        lines << QStringLiteral("Format: %1").arg(QString::fromLatin1(formatInfo(f).name));
        if (f != ExportFormat::Clipboard)
            lines << QStringLiteral("File: %1").arg(QDir::toNativeSeparators(s.fileName));
        if (f == ExportFormat::Text)
            lines << (s.fixedWidth ? QStringLiteral("Fixed-width columns")
                                   : QStringLiteral("Field separator: %1")
                                         .arg(s.separator == u'\t' ? QStringLiteral("Tab")
                                                                   : QString(s.separator)));
        lines << QStringLiteral("Field names on the first line: %1")
                     .arg(s.fieldNames ? QStringLiteral("yes") : QStringLiteral("no"));
        if (charsetMatters(f))
            lines << QStringLiteral("Character set: %1")
                         .arg(s.charset == Charset::Utf8 && !ansiOnly(f)
                                  ? QStringLiteral("UTF-8")
                                  : QStringLiteral("ANSI (Windows)"));
        // Counts the list filled by loadPages, one entry per column of the source.
        lines << QStringLiteral("Fields: %1").arg(lwFields->count());
        lSummary->setText(lines.join(u'\n'));
    }
}

void ExportWizard::loadPages(const ExportSource& source)
{
    // Selects the row whose data matches the kept format; with no match, the current row is left
    // as it is.
    for (int i = 0; i < lwFormats->count(); ++i)
        if (lwFormats->item(i)->data(Qt::UserRole).toInt() == int(settings.format))
            lwFormats->setCurrentRow(i);
    edFileName->setText(settings.fileName);
    options->load(settings);
    options->adaptTo(settings.format);
    // Cleared first, so a later run lists only this source's columns.
    lwFields->clear();
    for (const ExportColumn& c : source.columns())
        lwFields->addItem(c.name);
}

bool ExportWizard::run(const ExportSource& source)
{
    loadPages(source);
    // restart returns to the first page, so each run begins at the format page.
    restart();
    if (suite::Dialogs::get().exec(*this) != QDialog::Accepted)
        return false;
    // Only Finish stores the pages into the kept settings; execute may then set the charset in
    // them to UTF-8.
    settings = pageSettings();
    return ExportMonitor::execute(source, settings);
}

} // namespace records
