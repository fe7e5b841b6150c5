// The database window "VO Zedez r10 Database": the record list on the relay record table, the
// record pane, the navigator and the tool buttons. It owns the database connection (`ZK_DB1`)
// and the record list (`Query1`) for the program's life; every other window of the record
// database reaches the table through it.
#pragma once

#include "db/record_list.h"
#include "db/relay_database.h"

#include <QDialog>

#include <functional>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QTableView;
class QTimer;
class QToolButton;

namespace zkfront {
class TForm1;
class TfDLOptions;
class TCalPassword;
} // namespace zkfront

namespace records {

class TfQuerySetup;

class TdbForm2 : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* Caption = "VO Zedez r10 Database";
    // A post or delete that found its record changed or deleted by another program.
    static constexpr const char* PostRefusedText = "This record was changed or deleted by "
                                                   "another program. Your changes were not "
                                                   "stored.";
    static constexpr const char* DeleteRefusedText = "This record was changed or deleted by "
                                                     "another program. Nothing was deleted.";

    // `main` gives the tools the relay link and data objects; `dlOptions` is the download
    // options dialog that "Options" shows. Neither is owned; either may be null (tests).
    TdbForm2(zkfront::TForm1* main, zkfront::TfDLOptions* dlOptions, QWidget* parent = nullptr);
    // Stores the placement (program end).
    ~TdbForm2() override;

    // Connect, then the record list (creating the file and table when missing). Opening what
    // is open changes nothing. A failure is shown and what opened stays open.
    void OpenDB();
    void CloseDB();
    // The database file: folder from "Path" of section "DataBase" in ZkFront.ini (relative to
    // the program folder; default the folder "DataBase" there), file "Relay10.sqlite".
    QString databaseFile() const;

    zkfront::TForm1* mainForm() const { return main_; }
    zkfront::TfDLOptions* dlOptions() const { return dlOptions_; }

    RelayDatabase ZK_DB1; // the connection
    RecordList* Query1;   // the record list; its current record is the current record

    // The tools' entries; an empty entry makes its button do nothing.
    struct Tools {
        std::function<void()> exportList;   // "Export"
        std::function<void()> import;       // "Import"
        std::function<void()> preview;      // "Preview Report"
        std::function<void()> print;        // print button
        std::function<void()> download;     // "Download"
        std::function<void()> downloadTick; // one TxTimer step
    } tools;

    // The query dialog that "Query" shows; its "Execute" runs on Query1. Not owned.
    void setQuerySetup(TfQuerySetup* dialog);
    // The calibration access prompt, opened by a double-click on the "Callabration Values"
    // heading; its accepted code unlocks the calibration edits. Not owned.
    void setCalibrationPrompt(zkfront::TCalPassword* prompt);
    // Makes the seven calibration edits editable with red labels, and shows and ticks the
    // download options' "Calabration" box; lasts until the program ends.
    void unlockCalibration();
    bool calibrationUnlocked() const { return calibrationUnlocked_; }

    // Tool buttons.
    QAbstractButton* btExpDB;
    QAbstractButton* btImpDB;
    QAbstractButton* btDLOptions;
    QAbstractButton* BtPreview;
    QAbstractButton* BtPrint;
    QAbstractButton* btDownload;
    QAbstractButton* bQuery;
    // The record download's 300 ms step timer; closing the window stops it.
    QTimer* TxTimer;

    // Navigator buttons, in their order on the bar.
    enum NavButton {
        nbFirst,
        nbPrior,
        nbNext,
        nbLast,
        nbDelete,
        nbEdit,
        nbPost,
        nbCancel,
        nbRefresh,
        NavButtonCount
    };
    QWidget* DBNavigator;
    QToolButton* navButton[NavButtonCount];
    QTableView* DBGrid1;
    QSplitter* Splitter1;
    QScrollArea* ScrollBox1;
    QStatusBar* StatusBar1;
    // The one-line lists beside the line-voltage and minimum-load reset edits; the record
    // download reads the selected item's position.
    QListWidget* DBlbLineVoltSet;
    QListWidget* DBlbMinLdRstDly;

    // Handlers.
    void FormShow();
    void FormClose();
    void btExpDBClick();
    void btImpDBClick();
    void btDLOptionsClick();
    void BtPreviewClick();
    void BtPrintClick();
    void btDownloadClick();
    void TxTimerTimer();
    void bQueryClick();
    // A navigator button: its action, then the status text in the record form.
    void DBNavigator1Click(NavButton button);
    // A click on a grid row: that record becomes current, the status text in the page form.
    void DBGrid1CellClick(int row);

    // True while the record pane holds typed changes not yet posted.
    bool editing() const { return editing_; }
    // Writes the pane's changes to the record as it was read. False when nothing was stored:
    // a refused value is shown and the edit stays; a record that another program changed or
    // deleted meanwhile is said so, the edit is dropped and the list is read afresh.
    bool post();
    // Drops the pane's changes.
    void cancelEdit();
    // The status bar's text ("Page n of m" / "Record n of m").
    QString statusText() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        QWidget* control;
        int field;
    };

    QWidget* createToolBar();
    QWidget* createRecordPane();
    QLineEdit* createEdit(QGridLayout* grid, int row, int column, const char* caption,
                          const char* name, const char* field, bool editable = false,
                          const char* labelName = nullptr);
    QCheckBox* createCheck(QWidget* parent, const QString& caption, const QString& name, int field);
    void applyGridColumns();
    void showCurrent();
    void updateNavigator();
    void setStatus(const char* form);
    // Makes `row` current, posting typed changes first; false when the post was refused.
    bool moveTo(int row);
    // After the list re-ran: stands on `row`, or on the last record when fewer remain.
    void standAt(int row);
    void deleteCurrent();
    void beginEdit();
    // Asks about typed changes before the window closes: false keeps it open.
    bool settleEdits(bool mayCancel);

    zkfront::TForm1* main_;
    zkfront::TfDLOptions* dlOptions_;
    TfQuerySetup* querySetup_ = nullptr;
    zkfront::TCalPassword* calPrompt_ = nullptr;
    QGroupBox* calibrationGroup_ = nullptr;
    QLabel* statusPanels_[3];
    std::vector<Binding> bindings_;
    RelayRecord shown_; // the record the pane shows, as read: what a post or delete acts on
    std::vector<QLineEdit*> userEdits_;        // always editable
    std::vector<QLineEdit*> calibrationEdits_; // editable once unlocked
    std::vector<QLabel*> calibrationLabels_;
    bool editing_ = false;
    bool calibrationUnlocked_ = false;
    bool syncing_ = false;
    bool shownThisSession_ = false; // only a window that was shown stores its placement
};

} // namespace records
