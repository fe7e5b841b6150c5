/*
 * Builds the advanced export's set-up dialog and the options box it shares with the step-by-step
 * wizard. setSettings fills the controls from ExportSettings with the format combo's signals
 * blocked, and settings() reads them back. The options box's load, store and adaptTo carry the
 * separator, field-name line, fixed width and charset. Changing the format fixes the file's
 * extension and enables only the controls that format uses. OK is refused until a file name (not
 * needed for the clipboard) and a one-character separator are given.
 */
#include "export_setup_dialog.h"

#include "dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace records {

namespace {

// The names shown in the separator combo, with the character each stands for. The list order is
// the combo's item order, so load's index lookup and separator()'s name lookup both rely on it.
const QList<QPair<QString, QChar>>& separators()
{
    static const QList<QPair<QString, QChar>> list = {
        {QStringLiteral(","), u','},     {QStringLiteral(";"), u';'},
        {QStringLiteral("Tab"), u'\t'},  {QStringLiteral("|"), u'|'},
        {QStringLiteral("Space"), u' '},
    };
    return list;
}

} // namespace

// ---- options ---------------------------------------------------------------------------------

ExportOptionsBox::ExportOptionsBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ExportOptions"));
    cbSeparator = new QComboBox(this);
    cbSeparator->setObjectName(QStringLiteral("cbSeparator"));
    // Editable, so any single character can be typed besides the listed names.
    cbSeparator->setEditable(true);
    for (const auto& [name, ch] : separators())
        cbSeparator->addItem(name);
    cbFieldNames = new QCheckBox(QStringLiteral("Field names on the first line"), this);
    cbFieldNames->setObjectName(QStringLiteral("cbFieldNames"));
    cbFixedWidth = new QCheckBox(QStringLiteral("Fixed-width columns"), this);
    cbFixedWidth->setObjectName(QStringLiteral("cbFixedWidth"));
    cbCharset = new QComboBox(this);
    cbCharset->setObjectName(QStringLiteral("cbCharset"));
    cbCharset->addItem(QStringLiteral("ANSI (Windows)"));
    cbCharset->addItem(QStringLiteral("UTF-8"));

    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(QStringLiteral("Field separator:"), cbSeparator);
    form->addRow(cbFieldNames);
    form->addRow(cbFixedWidth);
    form->addRow(QStringLiteral("Character set:"), cbCharset);
    // Fixed width leaves no use for a separator, so ticking it disables the combo; adaptTo applies
    // the same rule when the format changes.
    connect(cbFixedWidth, &QCheckBox::toggled, cbSeparator, &QWidget::setDisabled);
}

void ExportOptionsBox::load(const ExportSettings& s)
{
    // Finds the listed entry for the stored separator; a character not in the list, e.g. '#', is
    // shown as typed text instead.
    int index = -1;
    for (qsizetype i = 0; i < separators().size(); ++i)
        if (separators()[i].second == s.separator)
            index = int(i);
    if (index >= 0)
        cbSeparator->setCurrentIndex(index);
    else
        cbSeparator->setEditText(QString(s.separator));
    cbFieldNames->setChecked(s.fieldNames);
    cbFixedWidth->setChecked(s.fixedWidth);
    // Index 1 is UTF-8 and 0 is ANSI, following the item order set in the constructor.
    cbCharset->setCurrentIndex(s.charset == Charset::Utf8 ? 1 : 0);
}

std::optional<QChar> ExportOptionsBox::separator() const
{
    // A listed name wins first, so "Tab" gives '\t' and "Space" gives ' '. Otherwise one typed
    // character is taken, unless it is a double quote, CR or LF; anything else, e.g. "ab" or empty
    // text, gives nullopt.
    const QString text = cbSeparator->currentText();
    for (const auto& [name, ch] : separators())
        if (text == name)
            return ch;
    if (text.size() == 1 && text[0] != u'"' && text[0] != u'\r' && text[0] != u'\n')
        return text[0];
    return std::nullopt;
}

void ExportOptionsBox::store(ExportSettings& s) const
{
    // An invalid separator keeps the one `s` already holds, so store can run before the separator
    // has been validated.
    s.separator = separator().value_or(s.separator);
    s.fieldNames = cbFieldNames->isChecked();
    s.fixedWidth = cbFixedWidth->isChecked();
    s.charset = cbCharset->currentIndex() == 1 ? Charset::Utf8 : Charset::Ansi;
}

void ExportOptionsBox::adaptTo(ExportFormat format)
{
    const bool text = format == ExportFormat::Text;
    // The separator applies only to delimited text and not while fixed width is ticked; the
    // fixed-width box itself applies only to text.
    cbSeparator->setEnabled(text && !cbFixedWidth->isChecked());
    cbFixedWidth->setEnabled(text);
    // The field-name line is offered for every format except these six.
    cbFieldNames->setEnabled(format != ExportFormat::Ldif && format != ExportFormat::Xml &&
                             format != ExportFormat::DBase && format != ExportFormat::Paradox &&
                             format != ExportFormat::Spss && format != ExportFormat::Sql);
    // The charset box is off when the format ignores charsets or can only write ANSI.
    cbCharset->setEnabled(charsetMatters(format) && !ansiOnly(format));
}

// ---- the dialog -----------------------------------------------------------------------------

ExportSetupDialog::ExportSetupDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExportSetup"));
    setWindowTitle(QStringLiteral("Advanced Export"));

    cbFormat = new QComboBox(this);
    cbFormat->setObjectName(QStringLiteral("cbFormat"));
    // Each item stores its ExportFormat as data, so format() and findData work by value, not by
    // position.
    for (const ExportFormatInfo& info : exportFormats())
        cbFormat->addItem(QString::fromLatin1(info.name), int(info.format));
    edFileName = new QLineEdit(this);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    edFileName->setMinimumWidth(320);
    btBrowse = new QToolButton(this);
    btBrowse->setObjectName(QStringLiteral("btBrowse"));
    btBrowse->setText(QStringLiteral("..."));
    options = new ExportOptionsBox(this);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));

    auto* file = new QHBoxLayout;
    file->addWidget(edFileName, 1);
    file->addWidget(btBrowse);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Format:"), cbFormat);
    form->addRow(QStringLiteral("File:"), file);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(options);
    layout->addStretch();
    layout->addLayout(buttons);

    // A format change rewrites the file's extension and the control states; setSettings blocks
    // this signal so loading does not alter the kept file name.
    connect(cbFormat, &QComboBox::currentIndexChanged, this, &ExportSetupDialog::cbFormatChange);
    // Re-running adaptTo keeps the separator combo in step with the fixed-width box under the
    // current format.
    connect(options->cbFixedWidth, &QCheckBox::toggled, this,
            [this] { options->adaptTo(format()); });
    connect(btBrowse, &QToolButton::clicked, this, &ExportSetupDialog::btBrowseClick);
    connect(btOK, &QPushButton::clicked, this, &ExportSetupDialog::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

ExportFormat ExportSetupDialog::format() const
{
    return ExportFormat(cbFormat->currentData().toInt());
}

void ExportSetupDialog::setSettings(const ExportSettings& s)
{
    // Blocks currentIndexChanged so that cbFormatChange does not run on the file name being
    // loaded; the states it would set are applied by hand below.
    const QSignalBlocker block(cbFormat);
    cbFormat->setCurrentIndex(cbFormat->findData(int(s.format)));
    edFileName->setText(s.fileName);
    options->load(s);
    options->adaptTo(s.format);
    edFileName->setEnabled(s.format != ExportFormat::Clipboard);
    btBrowse->setEnabled(s.format != ExportFormat::Clipboard);
}

// Starts from default ExportSettings, so any field the dialog does not set takes its default
// rather than the kept settings' value.
ExportSettings ExportSetupDialog::settings() const
{
    ExportSettings s;
    s.format = format();
    s.fileName = edFileName->text().trimmed();
    options->store(s);
    return s;
}

void ExportSetupDialog::cbFormatChange()
{
    const ExportFormat f = format();
    // withFormatExtension adjusts the typed name for the new format; the text is trimmed first, as
    // settings() trims it.
    edFileName->setText(withFormatExtension(edFileName->text().trimmed(), f));
    edFileName->setEnabled(f != ExportFormat::Clipboard);
    btBrowse->setEnabled(f != ExportFormat::Clipboard);
    options->adaptTo(f);
}

void chooseExportFile(QWidget* parent, ExportFormat format, QLineEdit* edit)
{
    const ExportFormatInfo& info = formatInfo(format);
    // Opens at the file the edit names, filtered by the format's extension. The extension is
    // stored with its leading dot, which mid(1) drops for the default suffix.
    QFileDialog dialog(
        parent, QStringLiteral("Export to"), edit->text(),
        QStringLiteral("%1 (*%2);;All files (*)")
            .arg(QString::fromLatin1(info.name), QString::fromLatin1(info.extension)));
    dialog.setObjectName(QStringLiteral("ExportFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromLatin1(info.extension).mid(1));
    // The edit changes only when the dialog is accepted with a file; cancelling leaves it as it
    // was.
    if (suite::Dialogs::get().exec(dialog) == QDialog::Accepted &&
        !dialog.selectedFiles().isEmpty())
        edit->setText(dialog.selectedFiles().front());
}

void ExportSetupDialog::btBrowseClick()
{
    chooseExportFile(this, format(), edFileName);
}

void ExportSetupDialog::btOKClick()
{
    // The clipboard needs no file name; a name of only spaces counts as empty, as settings() trims
    // it.
    if (format() != ExportFormat::Clipboard && edFileName->text().trimmed().isEmpty()) {
        suite::Dialogs::warn(QStringLiteral("Please give the file to export to."));
        return;
    }
    // Checked here because store would otherwise keep the old separator without a word.
    if (!options->separator()) {
        suite::Dialogs::warn(QStringLiteral("The field separator must be one character."));
        return;
    }
    accept();
}

} // namespace records
