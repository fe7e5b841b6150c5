// A round indicator lamp: lit or dark.
#pragma once

#include <QColor>
#include <QWidget>

namespace zkfront {

class Led : public QWidget {
    Q_OBJECT
public:
    explicit Led(QWidget* parent = nullptr, QColor onColor = QColor(0, 200, 0));

    void setActive(bool on);
    bool Active() const { return active_; }

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor onColor_;
    bool active_ = false;
};

} // namespace zkfront
