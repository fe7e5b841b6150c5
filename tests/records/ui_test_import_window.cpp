// The import and the report reached from the database window's buttons: an imported file shows
// in the list at once, and the preview and print buttons leave the current record alone.
#include "dbform_harness.h"
#include "import_fixture.h"
#include "import_wizard.h"
#include "report_preview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace records;

namespace {

TEST(ImportFromWindow, ImportThenPreviewAndPrint)
{
    DbFormHarness h;
    h.db->show();
    QApplication::processEvents();

    QStringList lines;
    for (int i = 0; i < 6; ++i)
        lines << records::testing::recordFields(records::testing::stampOf(i),
                                                QStringLiteral("SN%1").arg(i))
                     .join(u',');
    const QString path = h.dir.filePath(QStringLiteral("field.csv"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    }

    h.dialogs.dialogs.push_back([&](QDialog& d) {
        auto& wizard = dynamic_cast<TfImportCSV&>(d);
        EXPECT_EQ(wizard.windowTitle(), "Import CSV to Database");
        wizard.eFileName->setText(path);
        QTest::mouseClick(wizard.bNext, Qt::LeftButton);
        QTest::mouseClick(wizard.bNext, Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(h.db->btImpDB, Qt::LeftButton);
    ASSERT_EQ(h.dialogs.dialogNames, QStringList{"fImportCSV"});
    EXPECT_EQ(h.db->Query1->recordCount(), 6);
    EXPECT_TRUE(h.dialogs.messages.isEmpty()) << h.dialogs.messages.join(u'\n').toStdString();

    h.db->Query1->setCurrentRow(4);
    int pages = 0;
    h.dialogs.dialogs.push_back([&](QDialog& d) {
        pages = dynamic_cast<TReportPreview&>(d).pageCount();
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(h.db->BtPreview, Qt::LeftButton);
    EXPECT_EQ(pages, 6);
    EXPECT_EQ(h.db->Query1->currentRow(), 4);

    // The print dialog cancelled: nothing printed, the record stays.
    QTest::mouseClick(h.db->BtPrint, Qt::LeftButton);
    EXPECT_EQ(h.dialogs.dialogNames.last(), "PrintDialog1");
    EXPECT_EQ(h.db->Query1->currentRow(), 4);
}

} // namespace
