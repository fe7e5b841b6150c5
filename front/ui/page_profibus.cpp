#include "ui/page_profibus.h"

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

PageProfibusWidget::PageProfibusWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageProfibus"));
    auto* layout = new QHBoxLayout(this);
    MemoProcess = new QPlainTextEdit(this);
    MemoProcess->setObjectName(QStringLiteral("MemoProcess"));
    MemoProcess->setReadOnly(true);
    layout->addWidget(MemoProcess, 1);

    auto* side = new QGridLayout;
    btSendEn = new QPushButton(QStringLiteral("Sending Disabled"), this);
    btSendEn->setObjectName(QStringLiteral("btSendEn"));
    side->addWidget(btSendEn, 0, 0, 1, 2);
    side->addWidget(new QLabel(QStringLiteral("DP Address :"), this), 1, 0);
    lbProfiAdr = makeLabel(this, QStringLiteral("lbProfiAdr"));
    side->addWidget(lbProfiAdr, 1, 1);
    side->addWidget(new QLabel(QStringLiteral("Mod. Revision :"), this), 2, 0);
    lbModRev = makeLabel(this, QStringLiteral("lbModRev"));
    side->addWidget(lbModRev, 2, 1);
    lbProfiMSerial = new ClickLabel(QStringLiteral("Mod. Serial no. :"), this);
    lbProfiMSerial->setObjectName(QStringLiteral("lbProfiMSerial"));
    side->addWidget(lbProfiMSerial, 3, 0);
    lbModSerial = makeLabel(this, QStringLiteral("lbModSerial"));
    side->addWidget(lbModSerial, 3, 1);
    edProfiSerial = new QLineEdit(this);
    edProfiSerial->setObjectName(QStringLiteral("edProfiSerial"));
    edProfiSerial->hide();
    side->addWidget(edProfiSerial, 4, 0);
    btProfiSend = new QPushButton(QStringLiteral("Send"), this);
    btProfiSend->setObjectName(QStringLiteral("btProfiSend"));
    btProfiSend->hide();
    side->addWidget(btProfiSend, 4, 1);
    side->setRowStretch(5, 1);
    layout->addLayout(side);
}

} // namespace zkfront
