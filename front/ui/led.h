// Indicator lamps: the round LED of the pages (lit or dark, in its own colour) and the small
// rectangular LED of the plot's tool bar.
#pragma once

#include <QColor>
#include <QWidget>

namespace zkfront {

class Led : public QWidget {
    Q_OBJECT
public:
    enum class Shape { Round, Rectangle };

    explicit Led(QWidget* parent = nullptr, QColor onColor = QColor(0, 200, 0),
                 Shape shape = Shape::Round);

    void setActive(bool on);
    bool Active() const { return active_; }

    QColor color() const { return onColor_; }
    void setColor(QColor onColor);
    Shape shape() const { return shape_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor onColor_;
    Shape shape_;
    bool active_ = false;
};

// Lamp colours of the pages.
inline const QColor LedGreen(0, 200, 0);
inline const QColor LedRed(230, 0, 0);
inline const QColor LedYellow(240, 200, 0);

// The small rectangular lamp "RecordLED" style: red while recording.
class RecordLed : public Led {
    Q_OBJECT
public:
    explicit RecordLed(QWidget* parent = nullptr) : Led(parent, LedRed, Shape::Rectangle) {}
};

} // namespace zkfront
