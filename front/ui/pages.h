// Helpers shared by the notebook pages of the main window.
#pragma once

#include <QLabel>
#include <QWidget>

class QBoxLayout;

namespace zkfront {

class Led;
struct PageFill;

// Applies a page fill to the named controls below `page`: a field takes the text, a list the
// item (-1 selects nothing).
void applyPageFill(QWidget* page, const PageFill& fill);

// A "Comms" LED at the right of its own row at the end of `layout`, named `name`.
Led* addCommsLed(QWidget* page, QBoxLayout* layout, const QString& name);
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
