// RecMigrate's one window: the source table and the destination record database side by side,
// their paths in two combo boxes that the settings file "RecMigrate.ini" keeps between runs,
// and the import button.
#pragma once

#include "db/record_list.h"
#include "db/relay_database.h"
#include "ini_file.h"
#include "logic/source_table.h"

#include <QMainWindow>

#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTableView;
class QToolButton;

namespace recmigrate {

class SourceModel;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* ProgramName = "RecMigrate";
    static constexpr const char* PathNotFound = "Path not found!";

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    QToolButton* bImportDB;
    QComboBox* cbSourceDir;
    QPushButton* bOpenSource;
    QComboBox* cbDestDB;
    QPushButton* bOpenDest;
    QSplitter* splitter;
    QTableView* gridSource;
    QTableView* gridDest;
    // The status bar's four panels; 1 shows the source's row count, 3 the destination's.
    std::array<QLabel*, 4> statusPanels{};

    // Reads both paths and opens both sides (when the window is first shown).
    void FormShow();
    // Closes both sides and stores the selected paths (when the window closes).
    void FormClose();
    void bOpenSourceClick();
    void bOpenDestClick();
    void bImportDBClick();

    const SourceTable* sourceTable() const { return source_.get(); }
    records::RelayDatabase& destination() { return dest_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void closeSource();
    void openSource(const QString& path);
    void openDest(const QString& path);
    void showDestCount();

    suite::IniFile ini_;
    std::unique_ptr<SourceTable> source_;
    SourceModel* sourceModel_;
    records::RelayDatabase dest_;
    records::RecordList* destList_;
    bool shown_ = false;
};

} // namespace recmigrate
