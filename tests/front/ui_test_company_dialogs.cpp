// The company profile and footer dialogs over their record files.
#include "common/as_user.h"
#include "common/size_limit.h"
#include "logic/access_codes.h"
#include "paths.h"
#include "scripted_dialogs.h"
#include "ui/company_dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>

#include <sys/stat.h>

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
    void put(const char* name, const QByteArray& bytes) const
    {
        QDir().mkpath(dataFolder());
        QFile f(QDir(dataFolder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// Runs `save` with the data folder's file `name` a link to `path`, the file that the size-limit
// helper watches, and the files `beside` it in the data folder. Returns nullopt when
// `confirmation` was shown; otherwise a short summary when an error box named the file and the
// system's reason and the files beside it kept what they held (the child's standard error is
// under the size limit too), or else what went wrong.
std::optional<QString> saveThroughLink(const QString& name, const QString& path,
                                       const QString& confirmation,
                                       const std::function<void()>& save,
                                       const QMap<QString, QByteArray>& beside)
{
    QTemporaryDir current;
    const QDir data(current.filePath("ZK9Files"));
    QDir(current.path()).mkdir("ZK9Files");
    if (!QFile::link(path, data.filePath(name)))
        return "no link";
    for (auto it = beside.begin(); it != beside.end(); ++it) {
        QFile f(data.filePath(it.key()));
        if (!f.open(QIODevice::WriteOnly) || f.write(it.value()) != it.value().size())
            return "no " + it.key();
    }
    suite::Paths::setCurrentDir(current.path());
    suite::ScriptedDialogs dialogs;
    save();
    if (dialogs.messages.contains(confirmation))
        return std::nullopt;
    for (auto it = beside.begin(); it != beside.end(); ++it) {
        QFile f(data.filePath(it.key()));
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != it.value())
            return it.key() + " changed";
    }
    const QStringList left = data.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QStringList expected = beside.keys() << name;
    expected.sort();
    if (left != expected)
        return "files left: " + left.join(u' ');
    const QString reason = suite::systemReason(EFBIG);
    for (const QString& text : dialogs.messages)
        if (text.startsWith("Cannot write the file \"" + current.filePath("ZK9Files/" + name)) &&
            text.endsWith(reason))
            return name + ": " + reason;
    return dialogs.messages.join(u'|');
}

} // namespace

TEST(CompanyFilesUnderSizeLimit, FailedWriteIsToldAndKeepsTheOldFile)
{
    // Forked, not started again: the child's standard error then holds only what the helper
    // prints, which the small limits below leave room for.
    GTEST_FLAG_SET(death_test_style, "fast");
    const struct {
        const char* file;
        rlim_t limit;
        QByteArray earlier;
        const char* confirmation;
        std::function<void()> save;
        QMap<QString, QByteArray> beside; // files that must keep what they held
    } cases[] = {
        // Record files shorter than their records, so a write over them in place would go
        // past the limit as well.
        {"ZKr9.prf",
         100,
         QByteArray(60, 'p'),
         "Profile is saved!",
         [] {
             TForm5 form;
             form.CompName->setText("Acme");
             form.Button1Click();
         },
         {{"ZKr9.pr2", "Old Road\r\n"}}},
        // The new record fits under the limit, the address does not: neither file changes.
        {"ZKr9.pr2",
         4096,
         "Old Road\r\nOld Town\r\n",
         "Profile is saved!",
         [] {
             TForm5 form;
             form.Memo1->setPlainText(QString(8000, QLatin1Char('a')));
             form.Button1Click();
         },
         {{"ZKr9.prf", QByteArray(60, 'p')}}},
        {"ZKr9.ftr",
         100,
         QByteArray(60, 'f'),
         "Company Footer is saved!",
         [] {
             TForm6 form;
             form.tbCompCom->setText("Tested by Acme");
             form.bSaveClick();
         },
         {}},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.file);
        EXPECT_EXIT(suite::test::reportedWriteUnderSizeLimit(
                        name, c.limit,
                        [&](const QString& path) {
                            return saveThroughLink(name, path, c.confirmation, c.save, c.beside);
                        },
                        c.earlier),
                    ::testing::ExitedWithCode(0),
                    "reason: " + std::string(c.file) + ": File too large")
            << c.file;
    }
}

// An address file the user may not replace: the box gives the reason and says which of the
// profile's two files is saved. Run as an ordinary user, as root may replace any file.
TEST(CompanyProfileAsUser, AnAddressFileThatCannotBeReplacedIsTold)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of two owners need root";
    GTEST_FLAG_SET(death_test_style, "fast");
    const QByteArray oldRecord(60, 'p'), oldAddress = "Old Road\r\n";
    const struct {
        const char* what;
        // The address file is the user's and read-only; or root's and open to all, in root's
        // folder open to all with the sticky bit, where only a file's owner may replace it.
        bool sticky;
        const char* says; // after "Cannot write the file "<path>".\n"
        bool recordSaved;
    } cases[] = {
        {"read-only", false, "Permission denied", false},
        {"sticky folder", true,
         "Operation not permitted\n\"ZKr9.prf\" is saved; \"ZKr9.pr2\" keeps what it held.", true},
    };
    for (const auto& c : cases) {
        QTemporaryDir current;
        const QDir data(current.filePath("ZK9Files"));
        const auto put = [&](const char* name, const QByteArray& bytes) {
            QFile f(data.filePath(name));
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        const auto path = [&](const char* name) { return QFile::encodeName(data.filePath(name)); };
        ASSERT_TRUE(QDir(current.path()).mkdir("ZK9Files"));
        ASSERT_TRUE(put("ZKr9.prf", oldRecord) && put("ZKr9.pr2", oldAddress));
        ASSERT_TRUE(suite::test::giveToOrdinaryUser(current.path()));
        ASSERT_TRUE(suite::test::giveToOrdinaryUser(data.filePath("ZKr9.prf")));
        if (c.sticky) {
            ASSERT_EQ(::chmod(QFile::encodeName(data.path()).constData(), 01777), 0);
            ASSERT_EQ(::chmod(path("ZKr9.pr2").constData(), 0666), 0);
        } else {
            ASSERT_TRUE(suite::test::giveToOrdinaryUser(data.path()));
            ASSERT_TRUE(suite::test::giveToOrdinaryUser(data.filePath("ZKr9.pr2")));
            ASSERT_EQ(::chmod(path("ZKr9.pr2").constData(), 0444), 0);
        }
        const auto toldAsStored = [&] {
            suite::Paths::setCurrentDir(current.path());
            suite::ScriptedDialogs dialogs;
            TForm5 form;
            form.CompName->setText("New Co");
            form.Memo1->setPlainText("New Road");
            form.Button1Click();
            const QString box = "Cannot write the file \"" + data.filePath("ZKr9.pr2") + "\".\n" +
                                QString::fromUtf8(c.says);
            bool held = dialogs.messages == QStringList{box};
            if (!held)
                std::fprintf(stderr, "boxes: %s\n", qPrintable(dialogs.messages.join(u'|')));
            QFile record(data.filePath("ZKr9.prf")), address(data.filePath("ZKr9.pr2"));
            const QByteArray stored = record.open(QIODevice::ReadOnly) ? record.readAll() : "";
            if ((c.recordSaved ? stored.mid(1, 6) != "New Co" : stored != oldRecord) ||
                !address.open(QIODevice::ReadOnly) || address.readAll() != oldAddress) {
                std::fprintf(stderr, "the files are not what the box says\n");
                held = false;
            }
            const QStringList left =
                data.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
            if (left != QStringList{"ZKr9.pr2", "ZKr9.prf"}) {
                std::fprintf(stderr, "files left: %s\n", qPrintable(left.join(u' ')));
                held = false;
            }
            return held;
        };
        EXPECT_EXIT(suite::test::runAsOrdinaryUser(toldAsStored), ::testing::ExitedWithCode(0), "")
            << c.what;
    }
}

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

TEST_F(CompanyDialogs, FontChoiceTakesAColourThatIsSavedAndReloaded)
{
    // The font dialog is confirmed with another size; then the colour dialog, confirmed with
    // a colour, or cancelled, which keeps the colour in use.
    const auto chooseFontAndColour = [this](const QColor& colour, bool confirmColour) {
        dialogs.dialogs.push_back([](QDialog& d) {
            auto& fonts = static_cast<QFontDialog&>(d);
            QFont f = fonts.currentFont();
            f.setPointSize(17);
            fonts.setCurrentFont(f);
            fonts.accept(); // as its OK button does
            return int(QDialog::Accepted);
        });
        dialogs.dialogs.push_back([colour, confirmColour](QDialog& d) {
            static_cast<QColorDialog&>(d).setCurrentColor(colour);
            return int(confirmColour ? QDialog::Accepted : QDialog::Rejected);
        });
    };
    const QColor red(200, 16, 32);
    const QColor blue(0, 0, 255);

    TForm5 profile;
    chooseFontAndColour(red, true);
    profile.bFontNameClick();
    EXPECT_EQ(dialogs.dialogNames, (QStringList{"FontDialog1", "ColorDialog1"}));
    EXPECT_EQ(profile.CompName->palette().color(QPalette::Text), red);
    chooseFontAndColour(blue, false);
    profile.bFontNameClick();
    EXPECT_EQ(profile.CompName->palette().color(QPalette::Text), red);
    profile.Button1Click();
    TForm5 nextProfile;
    nextProfile.LoadProfile();
    EXPECT_EQ(nextProfile.CompName->palette().color(QPalette::Text), red);
    EXPECT_EQ(nextProfile.CompName->font().pointSize(), 17);

    TForm6 footer;
    chooseFontAndColour(blue, true);
    footer.bFontClick();
    EXPECT_EQ(footer.tbCompCom->palette().color(QPalette::Text), blue);
    footer.bSaveClick();
    TForm6 nextFooter;
    nextFooter.LoadFooter();
    EXPECT_EQ(nextFooter.tbCompCom->palette().color(QPalette::Text), blue);
    EXPECT_EQ(nextFooter.tbCompCom->font().pointSize(), 17);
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

TEST_F(CompanyDialogs, LargeAddressFileShowsItsStartAndAsksBeforeSaving)
{
    TForm5 form;
    form.CompName->setText("Acme");
    form.Button1Click();
    QByteArray address;
    for (int i = 1; i <= 2000; ++i)
        address += "Line " + QByteArray::number(i) + "\r\n";
    put("ZKr9.pr2", address);

    EXPECT_TRUE(form.LoadProfile());
    EXPECT_EQ(form.Memo1->blockCount(), 1000);
    EXPECT_EQ(form.Memo1->toPlainText().section(QLatin1Char('\n'), -1).toStdString(), "Line 1000");
    EXPECT_EQ(form.StatusBar1->currentMessage(),
              "Only the first 1000 lines of \"ZKr9.pr2\" were read.");

    // Saving over the file would lose the lines not shown: No keeps every file as it was.
    dialogs.messages.clear();
    dialogs.answers = {suite::Button::No};
    form.CompName->setText("Other");
    EXPECT_FALSE(form.SaveProfile());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains("\"ZKr9.pr2\" holds more than the address shown"))
        << dialogs.messages[0].toStdString();
    EXPECT_EQ(dialogs.enterAnswers.last(), suite::Button::No);
    EXPECT_EQ(file("ZKr9.pr2"), address);
    EXPECT_EQ(file("ZKr9.prf").mid(1, 4), "Acme");

    // Yes writes what the dialog holds; the file is then whole again.
    dialogs.answers = {suite::Button::Yes};
    EXPECT_TRUE(form.SaveProfile());
    EXPECT_EQ(dialogs.messages.last(), "Profile is saved!");
    EXPECT_EQ(file("ZKr9.pr2"), address.left(address.indexOf("Line 1001")));
    EXPECT_EQ(file("ZKr9.prf").mid(1, 5), "Other");
    EXPECT_TRUE(form.StatusBar1->currentMessage().isEmpty());
    dialogs.messages.clear();
    EXPECT_TRUE(form.SaveProfile());
    EXPECT_EQ(dialogs.messages, QStringList{"Profile is saved!"}) << "nothing is cut any more";
}
