// The start-up splash: shown while the windows are created, with a progress bar of 100 steps.
#pragma once

#include <QWidget>

class QProgressBar;

namespace zkfront {

class TForm7 : public QWidget {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);

    QProgressBar* ProgressBar1;

    void advance(int steps);
};

} // namespace zkfront
