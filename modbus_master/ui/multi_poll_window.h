// The multi-poll window: plans one read per slave address, polls the planned slaves in turn on
// a timer, fills one grid column per answer and writes each failure to the log sheet. The plan
// can be loaded from a poll configuration file; "Save As" writes the loaded text back.
//
// For the plot: poll().answered is the feed hook (see logic/multi_poll.h). For the scan window:
// CheckListBox1 holds items "1" to "247"; setting their check state from code does not plan
// them (setChecked() below).
#pragma once

#include "logic/multi_poll.h"
#include "panel_status_bar.h"
#include "string_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

namespace pollsim {

class TForm4;

class TForm2 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm2(MasterControl& control, QWidget* parent = nullptr);

    struct {
        QDialog* Form3 = nullptr; // scan, shown modal
        TForm4* Form4 = nullptr;  // log sheet
        QWidget* Form6 = nullptr; // plot
    } Windows;

    MultiPoll& poll() { return poll_; }
    // The text kept from the last loaded file (the header alone until one is loaded).
    const QStringList& keptText() const { return kept_; }
    // Sets an item's check mark as code does: the plan is not touched.
    void setChecked(int index, bool checked);

    // Handlers and the timer job (the QTimer only calls it).
    void FormShow();
    void FormClose();
    void CheckListBox1Click();
    void CheckListBox1ClickCheck(int index);
    void bApplyClick();
    void cbPollIntMultiClick();
    void Timer1Timer();
    void sbClearGridClick();
    void Open1Click();
    void SaveAs1Click();
    void ScanModClick();
    void sbLogSheetClick();
    void sbPlotDataClick();

    QComboBox* ComboBox1;
    QSpinBox* seStart;
    QSpinBox* seCount;
    QPushButton* bApply;
    QLineEdit* edPollIntMulti;
    QCheckBox* cbPollIntMulti;
    QListWidget* CheckListBox1;
    StringGrid* StringGrid4;
    QToolButton* ScanMod;
    QToolButton* sbClearGrid;
    QToolButton* sbLogSheet;
    QToolButton* sbPlotData;
    PanelStatusBar* StatusBar1;
    QTimer Timer1;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    int lastCheckedIndex() const;
    static QString logTime();

    MultiPoll poll_;
    QStringList kept_;
    bool settingChecks_ = false;
    bool placed_ = false;
};

} // namespace pollsim
