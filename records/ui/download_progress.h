// The record download's progress window `SplashMessage1`: the message, the gauge and one
// button (Cancel while the download runs, OK when it is done). It is shown without blocking,
// so the database window and the step timer go on while it is up.
#pragma once

#include "logic/download_steps.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace records {

class DownloadProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit DownloadProgressWindow(QWidget* parent = nullptr);

    // Shows what `progress` says: text, gauge, the one button; shown or hidden.
    void present(const DownloadProgress& progress);

    QLabel* Message;
    QProgressBar* Gauge;
    QPushButton* btCancel;
    QPushButton* btOK;

signals:
    // Cancel pressed, or the window closed while the download runs.
    void cancelRequested();

protected:
    void reject() override;
};

} // namespace records
