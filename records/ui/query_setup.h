// The query dialog "Build query for ZK Database": which records the database window lists
// and in which order. It stays open after "Execute", so each query renews the list behind it.
#pragma once

#include "db/relay_database.h"

#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace records {

class RecordList;

class TfQuerySetup : public QDialog {
    Q_OBJECT
public:
    explicit TfQuerySetup(QWidget* parent = nullptr);

    // The list that "Execute" runs the query on (the database window's Query1); not owned.
    void setRecordList(RecordList* list) { list_ = list; }

    // The query the dialog's choices describe.
    RecordQuery query() const;
    // Runs query() on the list; a failure is shown and leaves the list closed.
    void bExecuteClick();

    QGroupBox* rgQueryOption;
    QRadioButton* rbViewAll;
    QRadioButton* rbSerNo;
    QRadioButton* rbDesc;
    QRadioButton* rbDates;
    QLineEdit* eSerNo;
    QLineEdit* eDesc;
    QDateEdit* eBeginDate;
    QDateEdit* eEndDate;
    QGroupBox* rgList;
    QRadioButton* rbAscending;
    QRadioButton* rbDescending;
    QPushButton* bExecute;

private:
    RecordList* list_ = nullptr;
};

} // namespace records
