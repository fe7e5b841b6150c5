// A bar of LED segments showing a position within a range: lit segments up to the position,
// dark ones after it (the scan's progress).
#pragma once

#include <QColor>
#include <QWidget>

namespace pollsim {

class LedBar : public QWidget {
    Q_OBJECT
public:
    explicit LedBar(const QString& objectName, QWidget* parent = nullptr);

    void setRange(int min, int max);
    int minimum() const { return min_; }
    int maximum() const { return max_; }
    int position() const { return position_; }
    // Clamped to the range.
    void setPosition(int position);
    void setSegmentCount(int count) { segments_ = std::max(1, count), update(); }
    // The segments lit at the current position.
    int litSegments() const;

    QSize sizeHint() const override { return {300, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int segments_ = 50;
    QColor on_ = QColor(0, 255, 0);
    QColor off_ = QColor(0, 60, 0);
};

} // namespace pollsim
