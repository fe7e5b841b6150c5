// The start-up splash: a borderless picture with the product name and a progress bar of 100
// steps, shown while the windows are created.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace zkfront {

class TForm7 : public QWidget {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);

    QWidget* Panel1;
    QLabel* Label1; // "VO ZEDEZ"
    QLabel* Label2; // "for Windows"
    QLabel* Label3; // "Revision 10"
    QProgressBar* ProgressBar1;

    // Moves the bar on by `steps` and paints at once: start-up runs no event loop yet.
    void advance(int steps);
};

} // namespace zkfront
