// What the database-window tests share: the main window on a fake port in a temporary program
// folder (so the database lands in <folder>/DataBase), the download options dialog, the
// database window and the query dialog wired as start-up wires them, and a settings store of
// their own for the window placements.
#pragma once

#include "db_form.h"
#include "fake_serial_link.h"
#include "query_setup.h"
#include "ui/port_dialogs.h"
#include "window_harness.h"

#include <QDateTime>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace records {

struct DbFormHarness : zkfront::WindowHarness {
    QTemporaryDir registryDir;
    suite::FakeSerialLink port;
    std::unique_ptr<zkfront::TfDLOptions> dlOptions;
    std::unique_ptr<TfQuerySetup> querySetup;
    std::unique_ptr<TdbForm2> db;

    DbFormHarness()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, registryDir.path());
        create(port);
        createDatabaseWindow();
    }
    ~DbFormHarness()
    {
        destroyDatabaseWindow();
        closeWindow();
    }
    DbFormHarness(const DbFormHarness&) = delete;
    DbFormHarness& operator=(const DbFormHarness&) = delete;

    // Program start and end for the record windows (the placement is read and stored).
    void createDatabaseWindow()
    {
        dlOptions = std::make_unique<zkfront::TfDLOptions>(form->iniFile());
        querySetup = std::make_unique<TfQuerySetup>();
        db = std::make_unique<TdbForm2>(form.get(), dlOptions.get());
        db->setQuerySetup(querySetup.get());
    }
    void destroyDatabaseWindow()
    {
        db.reset();
        querySetup.reset();
        dlOptions.reset();
    }

    // A record with these texts, stamped `stamp`, inserted while the database is open.
    static QVariantList recordValues(const QDateTime& stamp, const QString& serNo,
                                     const QString& desc)
    {
        QVariantList v{stamp, serNo, QStringLiteral("012"), desc};
        while (v.size() < 24)
            v << QStringLiteral("0");
        return v;
    }
    qint64 insert(const QDateTime& stamp, const QString& serNo, const QString& desc)
    {
        db->OpenDB();
        return db->ZK_DB1.insert(recordValues(stamp, serNo, desc));
    }

    std::unique_ptr<QSettings> registry() const
    {
        return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                           QStringLiteral("ZkFront"), QStringLiteral("Registry"));
    }
    template <class T> T* dbControl(const char* name) const { return db->findChild<T*>(name); }
};

} // namespace records
