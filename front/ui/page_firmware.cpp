/*
 * Builds the firmware page: three tool buttons, fixed XModem figures, live counters, a progress
 * bar and an output log, all wired to a FirmwareDownload. attach creates that download object,
 * owned by the page, once the window has a link engine, and from then on its signals drive the
 * page. Output signals fill the log and figure changes reach showFigures. Each phase change both
 * locks or frees the window's navigation and recomputes the buttons. The buttons are hidden and
 * disabled at construction; setControlsEnabled makes them visible, and updateButtons decides from
 * the download's phase which are enabled.
 */
#include "ui/page_firmware.h"

#include "firmware/firmware_download.h"
#include "ui/main_window.h"

#include "dialogs.h"
#include "serial_link.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zkfront {

namespace {

QToolButton* makeButton(QWidget* parent, const QString& name, const QString& text,
                        const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    // As the form has them: nothing in the program offers them until the switch is thrown.
    b->hide();
    b->setEnabled(false);
    return b;
}

} // namespace

PageFirmwareWidget::PageFirmwareWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageFirmware"));
    auto* layout = new QVBoxLayout(this);

    auto* buttons = new QHBoxLayout;
    sbOpen = makeButton(this, QStringLiteral("sbOpen"), QStringLiteral("Open"),
                        QStringLiteral("Open Hex File"));
    sbWrite = makeButton(this, QStringLiteral("sbWrite"), QStringLiteral("Write"),
                         QStringLiteral("Download Firmware to Relay"));
    sbExecute = makeButton(this, QStringLiteral("sbExecute"), QStringLiteral("Execute"),
                           QStringLiteral("Execute Firmware"));
    for (QToolButton* b : {sbOpen, sbWrite, sbExecute})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(sbOpen, &QToolButton::clicked, this, &PageFirmwareWidget::sbOpenClick);
    connect(sbWrite, &QToolButton::clicked, this, &PageFirmwareWidget::sbWriteClick);
    connect(sbExecute, &QToolButton::clicked, this, &PageFirmwareWidget::sbExecuteClick);

    auto* grid = new QGridLayout;
    int row = 0;
    // Each call fills the next grid row, so the call order below is the order on screen.
    const auto fixed = [&](const QString& caption, const QString& value) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(new QLabel(value, this), row, 1);
        ++row;
    };
    fixed(QStringLiteral("Protocol:"), QStringLiteral("XModem"));
    fixed(QStringLiteral("Block Check:"), QStringLiteral("Checksum"));
    fixed(QStringLiteral("Block Size:"), QStringLiteral("128"));
    // Like fixed, but the value label is returned and kept in a member so showFigures can update
    // it.
    const auto value = [&](const QString& caption, const QString& name, const QString& text) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        QLabel* l = makeLabel(this, name, text);
        grid->addWidget(l, row, 1);
        ++row;
        return l;
    };
    const QString zero = QStringLiteral("0");
    lFileName = value(QStringLiteral("File:"), QStringLiteral("lFileName"), QStringLiteral("Name"));
    lFileSize = value(QStringLiteral("File Size:"), QStringLiteral("lFileSize"), zero);
    lTotalBlocks = value(QStringLiteral("Total Blocks:"), QStringLiteral("lTotalBlocks"), zero);
    lBytesTx = value(QStringLiteral("Bytes Transferred:"), QStringLiteral("lBytesTx"), zero);
    lBytesRem = value(QStringLiteral("Bytes Remaining"), QStringLiteral("lBytesRem"), zero);
    lBlocksTx = value(QStringLiteral("Block Transferred:"), QStringLiteral("lBlocksTx"), zero);
    lBlocksRem = value(QStringLiteral("Block Remaining"), QStringLiteral("lBlocksRem"), zero);
    lBlockErr = value(QStringLiteral("Block errors:"), QStringLiteral("lBlockErr"), zero);
    lTotalErr = value(QStringLiteral("Total Errors:"), QStringLiteral("lTotalErr"), zero);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    layout->addWidget(new QLabel(QStringLiteral("Progress:"), this));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);

    mOutput = new QPlainTextEdit(this);
    mOutput->setObjectName(QStringLiteral("mOutput"));
    mOutput->setReadOnly(true);
    mOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Without wrapping, each log line stays on one screen line, and both scroll bars show even
    // when the text fits.
    mOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(mOutput, 1);
}

void PageFirmwareWidget::attach(TForm1& form)
{
    // When the page is already attached or there is no link engine yet, nothing happens, so a call
    // made before the engine exists can be repeated later.
    if (download_ || !form.comps())
        return;
    // The page is the parent, so the download object lives and dies with the page.
    download_ = new FirmwareDownload(form.state(), *form.comps(), form.port(), this);
    connect(download_, &FirmwareDownload::outputCleared, mOutput, &QPlainTextEdit::clear);
    connect(download_, &FirmwareDownload::outputAdded, mOutput, &QPlainTextEdit::appendPlainText);
    connect(download_, &FirmwareDownload::figuresChanged, this, &PageFirmwareWidget::showFigures);
    // form is captured by reference and lineHeld is read at each change, so the navigation lock
    // follows the download's current state.
    connect(download_, &FirmwareDownload::phaseChanged, this,
            [this, &form](FirmwareDownload::Phase) {
                holdWindow(form, download_->lineHeld());
                updateButtons();
            });
    // Sets the first button state as soon as the download object exists.
    updateButtons();
}

void PageFirmwareWidget::holdWindow(TForm1& form, bool held)
{
    // While the download holds the line, nothing may reach another page's writers or restart
    // the poll by entering a page; this page stays usable for "Execute".
    form.TabbedNotebook1->tabBar()->setEnabled(!held);
    form.MainMenu1->setEnabled(!held);
    form.ToolBar1->setEnabled(!held);
}

void PageFirmwareWidget::setControlsEnabled(bool on)
{
    // Visibility follows on directly; enabling waits for updateButtons, which also needs an
    // attached download.
    controlsEnabled_ = on;
    for (QToolButton* b : {sbOpen, sbWrite, sbExecute})
        b->setVisible(on);
    updateButtons();
}

void PageFirmwareWidget::updateButtons()
{
    // held means any phase but Idle. Open and Write need Idle, while Execute needs a held line
    // outside Transferring and Leaving. With controls on, Transferring disables all three, and
    // Idle enables just Open and Write.
    const bool on = controlsEnabled_ && download_;
    const auto phase = download_ ? download_->phase() : FirmwareDownload::Phase::Idle;
    const bool held = phase != FirmwareDownload::Phase::Idle;
    sbOpen->setEnabled(on && !held);
    sbWrite->setEnabled(on && !held);
    sbExecute->setEnabled(on && held && phase != FirmwareDownload::Phase::Transferring &&
                          phase != FirmwareDownload::Phase::Leaving);
}

void PageFirmwareWidget::showFigures()
{
    const FirmwareDownload::Figures& f = download_->figures();
    lFileName->setText(f.fileName);
    lFileSize->setText(QString::number(f.fileSize));
    lTotalBlocks->setText(QString::number(f.totalBlocks));
    lBytesTx->setText(QString::number(f.bytesTx));
    lBytesRem->setText(QString::number(f.bytesRem));
    lBlocksTx->setText(QString::number(f.blocksTx));
    lBlocksRem->setText(QString::number(f.blocksRem));
    lBlockErr->setText(QString::number(f.blockErr));
    lTotalErr->setText(QString::number(f.totalErr));
    // The range is set before the value because QProgressBar ignores a value outside its current
    // range. The casts narrow the download's figures to the int the bar takes.
    ProgressBar1->setRange(0, int(f.progressMax));
    ProgressBar1->setValue(int(f.progress));
}

void PageFirmwareWidget::sbOpenClick()
{
    if (!download_)
        return;
    // A local modal dialog, run through suite::Dialogs rather than by calling exec on it directly.
    QFileDialog dialog(this, QStringLiteral("Open"));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Encrypted Hex (*.enc)"));
    if (suite::Dialogs::get().exec(dialog) != QDialog::Accepted)
        return;
    // value(0) gives an empty string when nothing was selected, and an empty path is dropped.
    const QString path = dialog.selectedFiles().value(0);
    if (!path.isEmpty())
        download_->openFile(path);
}

void PageFirmwareWidget::sbWriteClick()
{
    // Both buttons only forward to the download object, which decides what its phase allows.
    if (download_)
        download_->sbWriteClick();
}

void PageFirmwareWidget::sbExecuteClick()
{
    if (download_)
        download_->sbExecuteClick();
}

} // namespace zkfront
