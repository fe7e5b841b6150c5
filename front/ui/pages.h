// Helpers shared by the notebook pages of the main window.
#pragma once

#include <QLabel>
#include <QWidget>

class QBoxLayout;
class QKeyEvent;
class QLineEdit;

namespace zkfront {

class Led;
struct PageFill;

// Applies a page fill to the named controls below `page`: a field takes the text, a list the
// item (-1 selects nothing).
void applyPageFill(QWidget* page, const PageFill& fill);

// A "Comms" LED at the right of its own row at the end of `layout`, named `name`.
Led* addCommsLed(QWidget* page, QBoxLayout* layout, const QString& name);
// The edits' maximum lengths limit typing only, as the relay values the pages fill in may be
// longer (the "0000" shown before any report). True when `event` would type past the limit.
bool typesPastLimit(QLineEdit* edit, QKeyEvent* event, int limit);
// A label with an object name.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text = {});

// A label that reports double clicks.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace zkfront
