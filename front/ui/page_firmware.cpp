#include "ui/page_firmware.h"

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

PageFirmwareWidget::PageFirmwareWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageFirmware"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
}

} // namespace zkfront
