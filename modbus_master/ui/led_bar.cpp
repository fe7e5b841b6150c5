/*
 * Paints a position, kept clamped inside [min, max], as a row of equal segments on black, lighting
 * the share of segments the position has reached. setRange re-clamps the current position against
 * the new bounds.
 */
#include "led_bar.h"

#include <QPainter>

#include <algorithm>

namespace pollsim {

LedBar::LedBar(const QString& objectName, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectName);
    setMinimumHeight(12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LedBar::setRange(int min, int max)
{
    min_ = min;
    max_ = std::max(min, max);
    setPosition(position_);
}

void LedBar::setPosition(int position)
{
    const int p = std::clamp(position, min_, max_);
    if (p != position_) {
        position_ = p;
        update();
    }
}

int LedBar::litSegments() const
{
    // Computed in 64 bits so that max - min and the product cannot overflow. For example, range 0
    // to 200 at position 150 with 50 segments lights 150 * 50 / 200 = 37.
    const qint64 span = qint64(max_) - min_;
    if (span <= 0)
        return 0;
    return int((qint64(position_) - min_) * segments_ / span);
}

void LedBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const int lit = litSegments();
    const double w = double(width() - 2) / segments_;
    for (int i = 0; i < segments_; ++i) {
        const QRectF seg(1 + i * w + 1, 2, std::max(1.0, w - 2), height() - 4);
        p.fillRect(seg, i < lit ? on_ : off_);
    }
}

} // namespace pollsim
