// "Save Current Values": stores what ZkFront knows about the connected relay as one new relay
// record, with a description the user types.
#pragma once

#include "db/relay_database.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zkfront {
class TForm1;
}

namespace records {

struct ShownValues;
class TdbForm2;

class TSaveDB2 : public QDialog {
    Q_OBJECT
public:
    // Neither window is owned.
    TSaveDB2(zkfront::TForm1& main, TdbForm2& database, QWidget* parent = nullptr);
    // Stores the placement (program end).
    ~TSaveDB2() override;

    // The save: the record goes into the table and the dialog closes. While ZkFront is not
    // connected it asks first, naming when the values were read; on No nothing is stored (nor
    // a database file made) and the dialog stays open. When the database refuses it, the reason is
    // shown, nothing is stored and the dialog stays open.
    void OKbtnClick();
    // Enter in the description does what "Ok" does.
    void EdR_DescKeyDown();
    void FormShow();

    // The main window's controls as they stand, with the description.
    ShownValues shownValues() const;

    QLabel* Label1;
    QLineEdit* EdR_Desc;
    QPushButton* OKbtn;
    QPushButton* Button2;
    QPushButton* Button3;

protected:
    void showEvent(QShowEvent* event) override;

private:
    zkfront::TForm1& main_;
    TdbForm2& database_;
    bool shownThisSession_ = false; // only a window that was shown stores its placement
};

} // namespace records
