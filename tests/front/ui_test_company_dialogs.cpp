// The company profile and footer dialogs over their record files.
#include "logic/access_codes.h"
#include "paths.h"
#include "scripted_dialogs.h"
#include "ui/company_dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zkfront;

namespace {

struct CompanyDialogs : ::testing::Test {
    QTemporaryDir dir;
    suite::ScriptedDialogs dialogs;
    CompanyDialogs() { suite::Paths::setCurrentDir(dir.path()); }
    ~CompanyDialogs() override { suite::Paths::setCurrentDir({}); }

    QByteArray file(const char* name) const
    {
        QFile f(QDir(dataFolder()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(CompanyDialogs, ProfileSavedCutAndReloadedOnEveryOpening)
{
    TForm5 form;
    form.CompName->setText(QString(45, QLatin1Char('X')));
    form.CompTel->setText("011 555 0100");
    form.Memo1->setPlainText("1 Main Road\nCape Town");
    form.Button1Click();
    EXPECT_EQ(dialogs.messages, QStringList{"Profile is saved!"});
    EXPECT_EQ(file("ZKr9.prf").size(), 216);
    EXPECT_EQ(file("ZKr9.pr2"), "1 Main Road\r\nCape Town\r\n");
    EXPECT_FALSE(QFile::exists(QDir(dataFolder()).filePath("ZKr9.ftr")));

    // Unsaved edits are dropped when the dialog is shown again.
    form.CompName->setText("typed, not saved");
    form.Memo1->clear();
    form.show();
    EXPECT_EQ(form.CompName->text(), QString(40, QLatin1Char('X')));
    EXPECT_EQ(form.CompTel->text(), "011 555 0100");
    EXPECT_EQ(form.Memo1->toPlainText(), "1 Main Road\nCape Town");
    form.hide();

    // Another instance (the next run) loads the same.
    TForm5 next;
    EXPECT_TRUE(next.LoadProfile());
    EXPECT_EQ(next.CompName->text(), QString(40, QLatin1Char('X')));
    EXPECT_EQ(next.CompName->font().family(), form.CompName->font().family());
}

TEST_F(CompanyDialogs, MissingFilesKeepTheDesignValues)
{
    TForm5 profile;
    profile.CompTel->setText("design");
    EXPECT_TRUE(profile.LoadProfile());
    EXPECT_EQ(profile.CompTel->text(), "design");
    TForm6 footer;
    EXPECT_TRUE(footer.LoadFooter());
    EXPECT_FALSE(footer.cbComments->isChecked());
    EXPECT_TRUE(footer.ComleftJust->isChecked());
    EXPECT_TRUE(footer.cbTimeDate->isChecked());
    EXPECT_TRUE(footer.TDRightJust->isChecked());
    EXPECT_EQ(footer.lCompDate->text(), "20001/00/00");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(CompanyDialogs, ProfileWithoutAddressFileKeepsTheFieldsAndTellsIt)
{
    TForm5 form;
    form.CompName->setText("Acme");
    form.Button1Click();
    ASSERT_TRUE(QFile::remove(QDir(dataFolder()).filePath("ZKr9.pr2")));
    TForm5 next;
    next.Memo1->setPlainText("kept");
    EXPECT_FALSE(next.LoadProfile());
    EXPECT_EQ(next.CompName->text(), "Acme");
    EXPECT_EQ(next.Memo1->toPlainText(), "kept");
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.messages[1].contains("ZKr9.pr2")) << dialogs.messages[1].toStdString();
}

TEST_F(CompanyDialogs, FooterSavedAndLoaded)
{
    TForm6 form;
    form.tbCompCom->setText("Tested by Acme");
    form.cbComments->setChecked(true);
    form.ComRightJust->setChecked(true);
    form.cbTimeDate->setChecked(true);
    form.TDCenterJust->setChecked(true);
    form.bSaveClick();
    EXPECT_EQ(dialogs.messages, QStringList{"Company Footer is saved!"});
    const QByteArray record = file("ZKr9.ftr");
    ASSERT_EQ(record.size(), 160);
    EXPECT_EQ(record.mid(152, 8), QByteArray("\x01\x00\x00\x01\x01\x00\x01\x00", 8));

    TForm6 next;
    next.show(); // loads, and previews today
    EXPECT_EQ(next.tbCompCom->text(), "Tested by Acme");
    EXPECT_TRUE(next.cbComments->isChecked());
    EXPECT_TRUE(next.ComRightJust->isChecked());
    EXPECT_FALSE(next.ComleftJust->isChecked());
    EXPECT_TRUE(next.TDCenterJust->isChecked());
    EXPECT_FALSE(next.TDRightJust->isChecked());
    // The year appears once, in full.
    const QString year = QString::number(QDate::currentDate().year());
    EXPECT_EQ(next.lCompDate->text().count(year), 1) << next.lCompDate->text().toStdString();
    EXPECT_FALSE(next.lCompDate->text().startsWith("20" + year));
}
