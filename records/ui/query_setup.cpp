/*
 * Builds the query dialog: a group of four fixed query choices with their entry fields, a sort
 * order group and an Execute button. query() turns whichever choice is checked into a RecordQuery,
 * and bExecuteClick() hands that query to the record list given through setRecordList(). Until a
 * list is set, Execute does nothing. The dialog is not closed by Execute, so the user can refine
 * and run again.
 */
#include "query_setup.h"

#include "db/record_list.h"
#include "dialogs.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace records {

namespace {

// Sets the object name and returns the same widget, so creating and naming fit in one expression.
template <class W> W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// A date field with a calendar popup, shown in the user's locale short date format.
QDateEdit* datePicker(QWidget* parent, const char* name)
{
    auto* d = named(new QDateEdit(QDate(2007, 6, 25), parent), name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    return d;
}

} // namespace

// Kept on top of other windows, so it can stay open over the list it renews.
TfQuerySetup::TfQuerySetup(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("fQuerySetup"));
    setWindowTitle(QStringLiteral("Build query for ZK Database"));

    rgQueryOption = named(new QGroupBox(QStringLiteral("Fixed Queries"), this), "rgQueryOption");
    rbViewAll = named(new QRadioButton(QStringLiteral("View All"), rgQueryOption), "rbViewAll");
    rbSerNo =
        named(new QRadioButton(QStringLiteral("View records with Serial Number:"), rgQueryOption),
              "rbSerNo");
    rbDesc =
        named(new QRadioButton(QStringLiteral("View records with Description:"), rgQueryOption),
              "rbDesc");
    rbDates =
        named(new QRadioButton(QStringLiteral("View records from Date1 to Date2:"), rgQueryOption),
              "rbDates");
    // The radio buttons share one group box and so exclude each other; View All is the starting
    // choice.
    rbViewAll->setChecked(true);
    eSerNo = named(new QLineEdit(rgQueryOption), "eSerNo");
    eDesc = named(new QLineEdit(rgQueryOption), "eDesc");
    eBeginDate = datePicker(rgQueryOption, "eBeginDate");
    eEndDate = datePicker(rgQueryOption, "eEndDate");

    // Each choice sits in column 0 with its field spanning columns 1 and 2; the date range splits
    // those columns between its two dates.
    auto* choices = new QGridLayout(rgQueryOption);
    choices->addWidget(rbViewAll, 0, 0);
    choices->addWidget(rbSerNo, 1, 0);
    choices->addWidget(eSerNo, 1, 1, 1, 2);
    choices->addWidget(rbDesc, 2, 0);
    choices->addWidget(eDesc, 2, 1, 1, 2);
    choices->addWidget(rbDates, 3, 0);
    choices->addWidget(eBeginDate, 3, 1);
    choices->addWidget(eEndDate, 3, 2);

    rgList = named(new QGroupBox(QStringLiteral("List"), this), "rgList");
    rbAscending = named(new QRadioButton(QStringLiteral("Ascending"), rgList), "rbAscending");
    rbDescending = named(new QRadioButton(QStringLiteral("Descending"), rgList), "rbDescending");
    // Descending is the starting order.
    rbDescending->setChecked(true);
    auto* order = new QVBoxLayout(rgList);
    order->addWidget(rbAscending);
    order->addWidget(rbDescending);

    bExecute = named(new QPushButton(QStringLiteral("Execute"), this), "bExecute");
    // With auto-default off, Enter in a text field does not press Execute.
    bExecute->setAutoDefault(false);
    connect(bExecute, &QPushButton::clicked, this, &TfQuerySetup::bExecuteClick);

    auto* note = new QVBoxLayout;
    note->addWidget(named(new QLabel(QStringLiteral("Note:"), this), "Label1"));
    note->addWidget(
        named(new QLabel(QStringLiteral("Use '%' as wildcard in search."), this), "Label2"));

    auto* right = new QVBoxLayout;
    right->addWidget(rgList);
    right->addStretch();
    right->addWidget(bExecute);

    auto* top = new QHBoxLayout;
    top->addWidget(rgQueryOption, 1);
    top->addLayout(right);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(note);
    // Fixed to the size the layout asks for, so the grid never stretches.
    setFixedSize(sizeHint());
}

// View All sets nothing, so the query keeps RecordQuery's default kind. Example: with Description
// checked and "%relay%" typed, kind is Description and pattern is "%relay%", and the dates stay
// unset.
RecordQuery TfQuerySetup::query() const
{
    RecordQuery q;
    // Only the field that belongs to the checked choice is read; text left in the other fields is
    // ignored.
    if (rbSerNo->isChecked()) {
        q.kind = RecordQuery::Kind::SerialNumber;
        q.pattern = eSerNo->text();
    } else if (rbDesc->isChecked()) {
        q.kind = RecordQuery::Kind::Description;
        q.pattern = eDesc->text();
    } else if (rbDates->isChecked()) {
        q.kind = RecordQuery::Kind::DateRange;
        q.date1 = eBeginDate->date();
        q.date2 = eEndDate->date();
    }
    // Ascending only when that button is checked; otherwise descending.
    q.ascending = rbAscending->isChecked();
    return q;
}

void TfQuerySetup::bExecuteClick()
{
    // Without a record list there is nothing to run the query on.
    if (!list_)
        return;
    // A RecordError from the list is shown in an error box, and the dialog stays open for another
    // try.
    try {
        list_->setRecordQuery(query());
    } catch (const RecordError& e) {
        suite::Dialogs::error(e.message());
    }
}

} // namespace records
