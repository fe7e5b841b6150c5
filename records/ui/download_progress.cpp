/*
 * A non-blocking window that mirrors a record download's progress: present() sets the text and the
 * gauge's range and value, and swaps the one visible button between Cancel while the download runs
 * and OK when it is done. Cancel, and closing the window while Cancel shows, emit cancelRequested,
 * which the download tool connects to the download's cancel; OK only hides the window.
 */
#include "download_progress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace records {

DownloadProgressWindow::DownloadProgressWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SplashMessage1"));
    setWindowTitle(QStringLiteral("Download"));
    setModal(false);

    Message = new QLabel(this);
    Message->setObjectName(QStringLiteral("Message"));
    Message->setMinimumWidth(280);
    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    // The gauge reads as value over maximum, for example "3 / 12".
    Gauge->setFormat(QStringLiteral("%v / %m"));
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btCancel);
    buttons->addWidget(btOK);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Message);
    layout->addWidget(Gauge);
    layout->addLayout(buttons);

    connect(btCancel, &QPushButton::clicked, this, &DownloadProgressWindow::cancelRequested);
    connect(btOK, &QPushButton::clicked, this, &QWidget::hide);
}

void DownloadProgressWindow::present(const DownloadProgress& progress)
{
    Message->setText(progress.text);
    Gauge->setMaximum(progress.maximum);
    Gauge->setValue(progress.position);
    const bool done = progress.button == DownloadProgress::Button::Ok;
    btCancel->setVisible(!done);
    btOK->setVisible(done);
    // The text, gauge and buttons are updated before any hide, so a hidden window is already
    // current when it is shown again.
    if (!progress.shown) {
        hide();
        return;
    }
    if (!isVisible())
        show();
    (done ? btOK : btCancel)->setFocus();
}

void DownloadProgressWindow::reject()
{
    // The close box and Escape: closing while Cancel is offered cancels; closing the
    // finished window only hides it.
    if (btCancel->isVisible())
        emit cancelRequested();
    QDialog::reject();
}

} // namespace records
