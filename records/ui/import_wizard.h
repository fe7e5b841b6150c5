// The CSV import wizard "Import CSV to Database": instructions, a preview of the file, and the
// import into the relay record table. Created once with the database window; the file name,
// the delimiter, the heading choice and the Overwrite box keep their values between openings.
#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;
class QWidget;

namespace records {

class ImportPreviewModel;
class RecordList;
class RelayDatabase;

class TfImportCSV : public QDialog {
    Q_OBJECT
public:
    // `list` (the window's record list) is re-run while an import runs; neither is owned.
    TfImportCSV(RelayDatabase& db, RecordList* list, QWidget* parent = nullptr);

    QLineEdit* eFileName;
    QToolButton* SpeedButton1;
    QGroupBox* rgDelimeter;
    QRadioButton* rbComma;
    QRadioButton* rbSemicolon;
    QRadioButton* rbTab;
    QCheckBox* cbHead1line;
    QCheckBox* cbOverwrite;
    QWidget* pDefault;
    QTableView* StringAlignGrid1;
    QWidget* pImportRec;
    QLabel* lRecImpNum;
    QLabel* lRecImpTot;
    QProgressBar* Gauge1;
    QPushButton* bBack;
    QPushButton* bNext;
    QPushButton* bCancel;

    int ImportPage = 0;

    ImportPreviewModel* previewModel() const { return model_; }

    void FormShow();
    void SpeedButton1Click();
    void bNextClick();
    void bBackClick();
    void bCancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPage(QWidget* page);
    QChar delimiter() const;
    void loadPreview();
    void importRows();

    RelayDatabase& db_;
    RecordList* list_;
    ImportPreviewModel* model_;
};

} // namespace records
