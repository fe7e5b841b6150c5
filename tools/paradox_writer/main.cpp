// paradox_writer: writes a small older relay table for RecMigrate to migrate, and with
// --record-database an empty relay record database as ZkFront creates it.
//   paradox_writer [--rows N] [--record-database FILE] TABLE
#include "relay_table_writer.h"

#include "db/relay_database.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes an older relay table (Paradox) of generated rows."));
    parser.addHelpOption();
    const QCommandLineOption rows(QStringLiteral("rows"), QStringLiteral("Rows to write (12)."),
                                  QStringLiteral("N"), QStringLiteral("12"));
    const QCommandLineOption database(
        QStringLiteral("record-database"),
        QStringLiteral("Also create an empty relay record database (Relay10.sqlite) here."),
        QStringLiteral("FILE"));
    parser.addOptions({rows, database});
    parser.addPositionalArgument(QStringLiteral("TABLE"), QStringLiteral("The table to write."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    bool ok = false;
    const int n = parser.value(rows).toInt(&ok);
    if (!ok || n < 0) {
        std::fprintf(stderr, "--rows takes a whole number\n");
        return 2;
    }
    const QString table = parser.positionalArguments().constFirst();
    QString error;
    // Four rows a day from 5 May 2004: some stamps of a day, then the next day's.
    if (!paradox_writer::writeRelayTable(table, n, QDate(2004, 5, 6), (n + 3) / 4, &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(table), qPrintable(error));
        return 1;
    }
    if (parser.isSet(database)) {
        try {
            records::RelayDatabase db(QStringLiteral("paradox_writer"));
            db.open(parser.value(database)); // created with its table, as ZkFront does
        } catch (const records::RecordError& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 1;
        }
    }
    return 0;
}
