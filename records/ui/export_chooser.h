// The export chooser "Export Data Base": quick export, export with the set-up dialog, or the
// step-by-step wizard. `ExportChoice` says what was chosen: 0 none, 1 quick, 2 advanced,
// 3 step by step; it is 0 each time the chooser is shown.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

namespace records {

class TExportDB : public QDialog {
    Q_OBJECT
public:
    explicit TExportDB(QWidget* parent = nullptr);

    int ExportChoice = 0;

    QLabel* Label1;
    QRadioButton* rbQExport;
    QRadioButton* rbAExport;
    QRadioButton* rbSExport;
    QPushButton* btGo;
    QPushButton* Button1;

    // Before each showing: nothing chosen yet.
    void FormShow();
    void btGoClick();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace records
