/*
 * Shared building blocks for the notebook pages: filling named controls from a PageFill, a
 * double-clickable label, a "Comms" LED row, a typing-length check for edits and a named label.
 * Controls are found or named by object name, so the names given at creation must match the ones a
 * fill looks up.
 */
#include "ui/pages.h"

#include "logic/page_fill.h"
#include "ui/led.h"

#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLCDNumber>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zkfront {

void applyPageFill(QWidget* page, const PageFill& fill)
{
    for (const FillItem& item : fill.items) {
        if (item.isList) {
            // findChild searches every descendant; a name with no match, or naming the other kind
            // of control, is skipped without notice.
            if (auto* box = page->findChild<QComboBox*>(item.control))
                box->setCurrentIndex(item.item);
        } else if (auto* edit = page->findChild<QLineEdit*>(item.control)) {
            edit->setText(item.text);
        }
    }
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLabel::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

Led* addCommsLed(QWidget* page, QBoxLayout* layout, const QString& name)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(new QLabel(QStringLiteral("Comms"), page));
    auto* led = new Led(page);
    led->setObjectName(name);
    row->addWidget(led);
    layout->addLayout(row);
    return led;
}

bool typesPastLimit(QLineEdit* edit, QKeyEvent* event, int limit)
{
    const QString typed =
        event->matches(QKeySequence::Paste) ? QGuiApplication::clipboard()->text() : event->text();
    if (typed.isEmpty() || !typed.at(0).isPrint())
        return false;
    // The length after the keystroke is the current text, minus the selection it replaces, plus
    // what is typed: 4 characters with 2 selected and 1 typed gives 3, allowed at a limit of 3.
    return edit->text().size() - edit->selectedText().size() + typed.size() > limit;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace zkfront
