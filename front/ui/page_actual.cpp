#include "ui/page_actual.h"

#include "ui/led.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zkfront {

PageActualWidget::PageActualWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageActual"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    lComStatus = makeLabel(this, QStringLiteral("lComStatus"), QStringLiteral("Not Connected"));
    QFont f = lComStatus->font();
    f.setBold(true);
    lComStatus->setFont(f);
    lComStatus->setStyleSheet(QStringLiteral("color: #ff0000;"));
    row->addWidget(lComStatus);
    lComms = makeLabel(this, QStringLiteral("lComms"));
    lComms->hide();
    row->addWidget(lComms);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
}

void PageActualWidget::showLinkState(bool connected)
{
    lComStatus->setText(connected ? QStringLiteral("Connected!")
                                  : QStringLiteral("Not Connected!"));
    lComStatus->setStyleSheet(connected ? QStringLiteral("color: #008000;")
                                        : QStringLiteral("color: #ff0000;"));
}

} // namespace zkfront
