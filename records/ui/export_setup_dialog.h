// The advanced export's set-up dialog "Advanced Export": format, file, field separator, the
// field-name line, fixed-width columns and the character set. It opens on the settings in
// force and gives back what the user confirmed.
#pragma once

#include "logic/export_format.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace records {

// The export options that both the set-up dialog and the wizard show.
// Asks where to write an export of `format`, starting at `current`; `edit` takes the chosen file.
void chooseExportFile(QWidget* parent, ExportFormat format, QLineEdit* edit);

class ExportOptionsBox : public QWidget {
    Q_OBJECT
public:
    explicit ExportOptionsBox(QWidget* parent = nullptr);

    QComboBox* cbSeparator; // editable: "," ";" Tab "|" Space, or any one character
    QCheckBox* cbFieldNames;
    QCheckBox* cbFixedWidth;
    QComboBox* cbCharset;

    void load(const ExportSettings& s);
    // Separator, field names, fixed width and character set of the controls into `s`.
    void store(ExportSettings& s) const;
    // Shows only what the format uses.
    void adaptTo(ExportFormat format);
    // The separator typed or chosen; nothing when it is not one character.
    std::optional<QChar> separator() const;
};

class ExportSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportSetupDialog(QWidget* parent = nullptr);

    QComboBox* cbFormat;
    QLineEdit* edFileName;
    QToolButton* btBrowse;
    ExportOptionsBox* options;
    QPushButton* btOK;
    QPushButton* btCancel;

    void setSettings(const ExportSettings& s);
    ExportSettings settings() const;

    void cbFormatChange();
    void btBrowseClick();
    // Refuses a missing file name or a separator that is not one character.
    void btOKClick();

private:
    ExportFormat format() const;
};

} // namespace records
