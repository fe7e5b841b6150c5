#include "ui/led.h"

#include <QPainter>

namespace zkfront {

Led::Led(QWidget* parent, QColor onColor, Shape shape)
    : QWidget(parent), onColor_(onColor), shape_(shape)
{
    setFixedSize(sizeHint());
}

QSize Led::sizeHint() const
{
    return shape_ == Shape::Round ? QSize(16, 16) : QSize(22, 10);
}

void Led::setActive(bool on)
{
    if (on == active_)
        return;
    active_ = on;
    update();
}

void Led::setColor(QColor onColor)
{
    if (onColor == onColor_)
        return;
    onColor_ = onColor;
    update();
}

void Led::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A dark lamp keeps a hint of its colour, so an unlit red and an unlit green differ.
    const QColor fill = active_ ? onColor_ : onColor_.darker(400);
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(fill);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (shape_ == Shape::Round) {
        p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
        if (active_) {
            // A small highlight reads as "lit" even on a grey screenshot.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 110));
            p.drawEllipse(
                QRectF(r.width() * 0.25, r.height() * 0.2, r.width() * 0.3, r.height() * 0.25));
        }
    } else {
        p.drawRect(r);
    }
}

} // namespace zkfront
