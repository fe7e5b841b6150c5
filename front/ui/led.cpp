#include "ui/led.h"

#include <QPainter>

namespace zkfront {

Led::Led(QWidget* parent, QColor onColor) : QWidget(parent), onColor_(onColor)
{
    setFixedSize(sizeHint());
}

void Led::setActive(bool on)
{
    if (on == active_)
        return;
    active_ = on;
    update();
}

void Led::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = active_ ? onColor_ : onColor_.darker(400);
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(fill);
    p.drawEllipse(rect().adjusted(1, 1, -1, -1));
}

} // namespace zkfront
