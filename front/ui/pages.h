// The frames of the notebook pages other than Settings and Calibration. Later work fills them;
// here they hold the controls that the main window and the link engine already drive.
#pragma once

#include <QLabel>
#include <QWidget>

class QLCDNumber;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace zkfront {

class Led;
struct PageFill;

// Applies a page fill to the named controls below `page`: a field takes the text, a list the
// item (-1 selects nothing).
void applyPageFill(QWidget* page, const PageFill& fill);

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

// Page 0 "Actual".
class PageActualWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageActualWidget(QWidget* parent = nullptr);
    QLabel* lComStatus;
    QLabel* lComms;

    // "Connected!" in green or "Not Connected!" in red.
    void showLinkState(bool connected);
};

// Page 3 "Faults".
class PageFaultsWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageFaultsWidget(QWidget* parent = nullptr);
    QTableWidget* sgLastFaults;
    Led* CommsLED4;

    void titleFaultGrid();
};

// Page 4 "RTC".
class PageRTCWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageRTCWidget(QWidget* parent = nullptr);
    QLCDNumber* ssRTCYear;
    QLCDNumber* ssRTCMonth;
    QLCDNumber* ssRTCDay;
    QLCDNumber* ssRTCHour;
    QLCDNumber* ssRTCMin;
    Led* CommsLED5;
};

// Stands in for the trend plot until the plot arrives: keeps its log file name and whether its
// axes follow the data.
class PlotPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit PlotPlaceholder(QWidget* parent = nullptr);
    QString logFileName() const { return logFileName_; }
    void setLogFileName(const QString& name) { logFileName_ = name; }
    bool axesTracking() const { return tracking_; }
    void setAxesTracking(bool on) { tracking_ = on; }

private:
    QString logFileName_;
    bool tracking_ = false;
};

// Page 5 "Log".
class PageLogWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageLogWidget(QWidget* parent = nullptr);
    PlotPlaceholder* iPlot1;
};

// Page 6 "I/O Map".
class PageIOMapWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageIOMapWidget(QWidget* parent = nullptr);
    Led* CommsLED6;
};

// Page 7 "Profibus Module".
class PageProfibusWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageProfibusWidget(QWidget* parent = nullptr);
    QPlainTextEdit* MemoProcess;
    QPushButton* btSendEn;
    QLabel* lbProfiAdr;
    QLabel* lbModRev;
    QLabel* lbModSerial;
    ClickLabel* lbProfiMSerial;
    QLineEdit* edProfiSerial;
    QPushButton* btProfiSend;
};

// Page 8 "Firmware Update": its controls stay hidden and disabled.
class PageFirmwareWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageFirmwareWidget(QWidget* parent = nullptr);
};

} // namespace zkfront
