#include "ui/display_view.h"

#include "ui/led.h"

#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace zkfront {

DisplayView::DisplayView(QList<QWidget*> pages, QObject* parent)
    : QObject(parent), pages_(std::move(pages))
{
}

DisplayView::Target& DisplayView::target(QLatin1StringView control)
{
    auto it = targets_.find(control);
    if (it == targets_.end()) {
        Target t;
        const QString name(control);
        for (QWidget* page : std::as_const(pages_)) {
            if (QWidget* w = page->findChild<QWidget*>(name)) {
                t.widget = w;
                break;
            }
        }
        it = targets_.insert(name, t);
    }
    return *it;
}

void DisplayView::apply(const DisplayRefresh& refresh)
{
    // Edits and labels are compared with what they show, so a text another part of the
    // program put there is corrected at the next refresh. A seven-segment display cannot be
    // read back: it is compared with what was last sent to it and rewritten about once a
    // second all the same (the clock page also writes the clock digits).
    const bool rewriteDigits = ++applies_ % 19 == 0;
    for (const ShownText& item : refresh.texts) {
        Target& t = target(item.control);
        if (!t.widget)
            continue;
        if (auto* edit = qobject_cast<QLineEdit*>(t.widget)) {
            if (edit->text() != item.text)
                edit->setText(item.text);
        } else if (auto* label = qobject_cast<QLabel*>(t.widget)) {
            if (label->text() != item.text)
                label->setText(item.text);
        } else if (auto* lcd = qobject_cast<QLCDNumber*>(t.widget)) {
            if (rewriteDigits || t.shown != item.text) {
                lcd->display(item.text);
                t.shown = item.text;
            }
        }
    }
    for (const ShownLed& item : refresh.leds) {
        Target& t = target(item.control);
        if (auto* led = qobject_cast<Led*>(t.widget))
            led->setActive(item.on);
    }
    applyGrid(refresh);
}

void DisplayView::applyGrid(const DisplayRefresh& refresh)
{
    if (!gridLooked_) {
        for (QWidget* page : std::as_const(pages_))
            if ((grid_ = page->findChild<QTableWidget*>(QStringLiteral("sgLastFaults"))))
                break;
        gridLooked_ = true;
    }
    if (!grid_)
        return;
    // The title row is the table's header; the refresh counts it among the rows.
    const int rows = std::max(refresh.gridRowCount - 1, 0);
    if (grid_->rowCount() != rows)
        grid_->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const FaultGridRow empty;
        const FaultGridRow& row = size_t(r) < refresh.grid.size() ? refresh.grid[size_t(r)] : empty;
        const QString* cells[] = {&row.group, &row.fault, &row.date, &row.time};
        for (int c = 0; c < 4; ++c) {
            QTableWidgetItem* item = grid_->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                grid_->setItem(r, c, item);
            }
            if (item->text() != *cells[c])
                item->setText(*cells[c]);
        }
    }
}

} // namespace zkfront
