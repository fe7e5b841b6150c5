#pragma once

#include "ui/pages.h"

class QPlainTextEdit;
class QProgressBar;
class QToolButton;

namespace zkfront {

class FirmwareDownload;
class TForm1;

// Page 8 "Firmware Update": loads a ".enc" file and sends it to the relay's boot loader. Its
// three buttons stay hidden and disabled in the main window; setControlsEnabled(true) is the
// one switch that offers them.
class PageFirmwareWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageFirmwareWidget(QWidget* parent = nullptr);

    // Creates the download logic on the window's state, link engine and port, and holds the
    // window's navigation (menus, tool bar, other pages) while the download holds the line.
    // The window calls it once its link engine exists.
    void attach(TForm1& form);
    // The download logic (owned by the page); nullptr before attach.
    FirmwareDownload* download() const { return download_; }

    // Shows and enables the three buttons; each is then enabled as the download's phase allows.
    void setControlsEnabled(bool on);
    bool controlsEnabled() const { return controlsEnabled_; }

    void sbOpenClick();
    void sbWriteClick();
    void sbExecuteClick();

    QToolButton* sbOpen;
    QToolButton* sbWrite;
    QToolButton* sbExecute;
    QPlainTextEdit* mOutput;
    QLabel* lFileName;
    QLabel* lFileSize;
    QLabel* lTotalBlocks;
    QLabel* lBytesTx;
    QLabel* lBytesRem;
    QLabel* lBlocksTx;
    QLabel* lBlocksRem;
    QLabel* lBlockErr;
    QLabel* lTotalErr;
    QProgressBar* ProgressBar1;

private:
    void showFigures();
    void updateButtons();
    void holdWindow(TForm1& form, bool held);

    FirmwareDownload* download_ = nullptr;
    bool controlsEnabled_ = false;
};

} // namespace zkfront
