// The step-by-step export wizard: format, file, options, the fields that go out, and a summary
// before the export starts. It keeps its own settings between runs (it starts with delimited
// text without a field-name line).
#pragma once

#include "logic/export_format.h"
#include "logic/export_source.h"

#include <QWizard>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace records {

class ExportOptionsBox;

class ExportWizard : public QWizard {
    Q_OBJECT
public:
    enum Page { FormatPage, FilePage, OptionsPage, FieldsPage, SummaryPage };

    explicit ExportWizard(QWidget* parent = nullptr);

    ExportSettings settings;

    QListWidget* lwFormats;
    QLineEdit* edFileName;
    QToolButton* btBrowse;
    ExportOptionsBox* options;
    QListWidget* lwFields;
    QLabel* lSummary;

    // Shows the wizard on the settings kept; Finish exports `source` with what the pages say.
    // Returns whether an export was written.
    bool run(const ExportSource& source);

    // The settings as the pages show them now.
    ExportSettings pageSettings() const;
    void refresh(int pageId);

private:
    void loadPages(const ExportSource& source);
    ExportFormat format() const;
};

} // namespace records
