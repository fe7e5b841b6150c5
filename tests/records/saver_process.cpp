// A program that saves into record files on command, for the tests of several programs writing
// one file: for every line of standard input, a file path, it opens the file as the save dialog
// does (made when missing), saves one record, closes it and answers with a line: "stored", or
// the failure it met.
#include "db/relay_database.h"
#include "logic/save_values.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

using namespace records;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QVariantList values(FieldCount);
    values[0] = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
    values[1] = QString::number(QCoreApplication::applicationPid());
    std::string path;
    while (std::getline(std::cin, path)) {
        QString answer = QStringLiteral("stored");
        try {
            RelayDatabase db(QStringLiteral("saver"));
            db.open(QString::fromStdString(path));
            saveRecord(db, values);
        } catch (const RecordError& e) {
            answer = e.message();
        }
        std::cout << answer.toStdString() << std::endl;
    }
    return 0;
}
