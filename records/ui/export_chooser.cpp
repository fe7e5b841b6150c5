/*
 * A three-way choice dialog: FormShow clears ExportChoice to 0 on each showing, Go turns the
 * checked radio button into 1, 2 or 3 and accepts, and Cancel rejects with the choice still 0,
 * which the export tool's switch treats as doing nothing.
 */
#include "export_chooser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace records {

TExportDB::TExportDB(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ExportDB"));
    setWindowTitle(QStringLiteral("Export Data Base"));

    Label1 =
        new QLabel(QStringLiteral("Select Export :\n"
                                  "Quick Export   -> Export to Micrsoft Excel\n"
                                  "Advanced Export -> Export with custom Configuration\n"
                                  "Step By Step Export -> Export with step-by-step instructions"),
                   this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: navy;"));

    rbQExport = new QRadioButton(QStringLiteral("Quick Export"), this);
    rbQExport->setObjectName(QStringLiteral("rbQExport"));
    rbQExport->setChecked(true);
    rbAExport = new QRadioButton(QStringLiteral("Advanced Export"), this);
    rbAExport->setObjectName(QStringLiteral("rbAExport"));
    rbSExport = new QRadioButton(QStringLiteral("Step By Step Export"), this);
    rbSExport->setObjectName(QStringLiteral("rbSExport"));

    btGo = new QPushButton(QStringLiteral("Go"), this);
    btGo->setObjectName(QStringLiteral("btGo"));
    btGo->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("Cancel"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(btGo, &QPushButton::clicked, this, &TExportDB::btGoClick);
    connect(Button1, &QPushButton::clicked, this, &TExportDB::Button1Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btGo);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addSpacing(8);
    layout->addWidget(rbQExport);
    layout->addWidget(rbAExport);
    layout->addWidget(rbSExport);
    layout->addSpacing(8);
    layout->addLayout(buttons);
}

void TExportDB::FormShow()
{
    ExportChoice = 0;
}

void TExportDB::showEvent(QShowEvent* event)
{
    // The reset runs before the base show event, so a chooser shown without a prior FormShow call
    // still opens with no choice.
    FormShow();
    QDialog::showEvent(event);
}

void TExportDB::btGoClick()
{
    // Quick Export is checked at construction and the three radio buttons are exclusive siblings,
    // so with neither of the other two checked the choice is 1.
    ExportChoice = rbAExport->isChecked() ? 2 : rbSExport->isChecked() ? 3 : 1;
    accept();
}

void TExportDB::Button1Click()
{
    reject();
}

} // namespace records
