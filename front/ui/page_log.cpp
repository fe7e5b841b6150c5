#include "ui/page_log.h"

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

PlotPlaceholder::PlotPlaceholder(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("iPlot1"));
    setMinimumSize(200, 150);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}

PageLogWidget::PageLogWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageLog"));
    auto* layout = new QVBoxLayout(this);
    iPlot1 = new PlotPlaceholder(this);
    layout->addWidget(iPlot1, 1);
}

} // namespace zkfront
