// The query dialog on the database window's list: the four fixed queries, the order, bound
// values, and renewing the list while the dialog stays open.
#include "dbform_harness.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace records;

namespace {

// SetUp stores four records around the midnights of 9, 10 and 11 May 2024, then shows the database
// window with the query dialog left open above it.
struct QueryDialog : ::testing::Test, DbFormHarness {
    void SetUp() override
    {
        const QDate d(2024, 5, 10);
        insert(QDateTime(d, QTime(0, 0)), QStringLiteral("12'34"), QStringLiteral("Pump north"));
        insert(QDateTime(d, QTime(10, 0)), QStringLiteral("1234"), QStringLiteral("main PUMP"));
        insert(QDateTime(d.addDays(1), QTime(0, 0)), QStringLiteral("5678"), QStringLiteral("Fan"));
        // The last millisecond before midnight of d: it falls inside a range only when that range
        // starts on the day before.
        insert(QDateTime(d.addDays(-1), QTime(23, 59, 59, 999)), QStringLiteral("9999"),
               QStringLiteral("Pum"));
        db->CloseDB();
        db->show();
        querySetup->show(); // stays open over the window
        QApplication::processEvents();
    }
    void TearDown() override { querySetup->close(); }

    // Reads one field from every record that Query1 holds, in list order.
    QStringList listed(const char* field = "R_Desc") const
    {
        QStringList out;
        for (int row = 0; row < db->Query1->recordCount(); ++row)
            out << db->Query1->at(row).text(QLatin1String(field));
        return out;
    }
    // Clicking bExecute runs the query exactly as a user's click would.
    void execute() { QTest::mouseClick(querySetup->bExecute, Qt::LeftButton); }
};

TEST_F(QueryDialog, StartsWithViewAllDescendingAndTheDefaultDates)
{
    EXPECT_EQ(querySetup->windowTitle(), QStringLiteral("Build query for ZK Database"));
    EXPECT_TRUE(querySetup->rbViewAll->isChecked());
    EXPECT_TRUE(querySetup->rbDescending->isChecked());
    // Both date edits are expected to start on the same fixed date.
    EXPECT_EQ(querySetup->eBeginDate->date(), QDate(2007, 6, 25));
    EXPECT_EQ(querySetup->eEndDate->date(), QDate(2007, 6, 25));
    EXPECT_TRUE(querySetup->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(QueryDialog, EachExecuteRenewsTheListBehindTheDialog)
{
    // Each case names itself for the failure message, sets the dialog's radio button and fields,
    // and lists the descriptions expected in list order.
    struct Case {
        const char* name;
        std::function<void(TfQuerySetup&)> choose;
        QStringList descriptions;
    };
    const QDate d(2024, 5, 10);
    const Case cases[] = {
        {"description anywhere, any letter case",
         [](TfQuerySetup& q) {
             q.rbDesc->setChecked(true);
             q.eDesc->setText(QStringLiteral("pump"));
         },
         {QStringLiteral("main PUMP"), QStringLiteral("Pump north")}},
        {"serial with a quote is literal",
         [](TfQuerySetup& q) {
             q.rbSerNo->setChecked(true);
             // The quote must match only the serial "12'34", not act as part of the statement.
             q.eSerNo->setText(QStringLiteral("12'34"));
         },
         {QStringLiteral("Pump north")}},
        {"serial pattern with the wildcard",
         [](TfQuerySetup& q) {
             q.rbSerNo->setChecked(true);
             // % matches any tail, so both "12'34" and "1234" are found.
             q.eSerNo->setText(QStringLiteral("12%"));
         },
         {QStringLiteral("main PUMP"), QStringLiteral("Pump north")}},
        {"statement text typed as a pattern finds nothing",
         [](TfQuerySetup& q) {
             q.rbSerNo->setChecked(true);
             // No record matches, which shows the text is used as a value and not run as part of
             // the statement.
             q.eSerNo->setText(QStringLiteral("x' OR '1'='1"));
         },
         {}},
        {"Date1 = Date2 is that midnight only",
         [d](TfQuerySetup& q) {
             q.rbDates->setChecked(true);
             q.eBeginDate->setDate(d);
             // Equal dates match only the record stamped exactly at midnight of d; the 10:00
             // record on the same day is left out.
             q.eEndDate->setDate(d);
         },
         {QStringLiteral("Pump north")}},
        {"a date range takes both midnights",
         [d](TfQuerySetup& q) {
             q.rbDates->setChecked(true);
             q.eBeginDate->setDate(d.addDays(-1));
             // The range takes in the 23:59:59.999 record before d and the midnight of d + 1. In
             // descending order, Fan comes first.
             q.eEndDate->setDate(d.addDays(1));
         },
         {QStringLiteral("Fan"), QStringLiteral("main PUMP"), QStringLiteral("Pump north"),
          QStringLiteral("Pum")}},
        {"ascending lists the oldest first",
         [](TfQuerySetup& q) {
             q.rbViewAll->setChecked(true);
             q.rbAscending->setChecked(true);
         },
         {QStringLiteral("Pum"), QStringLiteral("Pump north"), QStringLiteral("main PUMP"),
          QStringLiteral("Fan")}},
    };
    for (const Case& c : cases) {
        // Descending is set again before every case, so each case's expected order does not depend
        // on the cases before it.
        querySetup->rbDescending->setChecked(true);
        c.choose(*querySetup);
        execute();
        EXPECT_EQ(listed(), c.descriptions) << c.name;
        // The pane follows the list's first record.
        EXPECT_EQ(dbControl<QLineEdit>("DBEdit14")->text(), c.descriptions.value(0)) << c.name;
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
}

TEST_F(QueryDialog, QueryStaysAcrossClosingAndReopeningAndReRunsOnChanges)
{
    querySetup->rbDesc->setChecked(true);
    querySetup->eDesc->setText(QStringLiteral("Fan"));
    execute();
    // Closing and reopening the window must keep the "Fan" query rather than fall back to view
    // all.
    db->reject();
    db->show();
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Fan")});
    // Inserting through the window's own connection is expected to re-run the query. "Fan 2"
    // matches and, being newest, comes first.
    db->ZK_DB1.insert(recordValues(QDateTime(QDate(2025, 1, 1), QTime(8, 0)), QStringLiteral("1"),
                                   QStringLiteral("Fan 2")));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Fan 2"), QStringLiteral("Fan")}));
    db->reject();
}

} // namespace
