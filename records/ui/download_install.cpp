// "Download" of the database window: the record download with its progress window.
#include "db_form.h"
#include "download_progress.h"
#include "record_tools.h"

#include "link/comps.h"
#include "logic/download_steps.h"
#include "ui/main_window.h"
#include "ui/port_dialogs.h"

#include <QCheckBox>
#include <QTimer>

#include <memory>

namespace records {

namespace {

// Lives as a child of the database window; the step machine is made at the first click,
// when the main window's link engine surely exists.
class DownloadTool : public QObject {
public:
    explicit DownloadTool(TdbForm2& form) : QObject(&form), form_(form)
    {
        window_ = new DownloadProgressWindow(&form);
        // Closing the database window cancels a download as Cancel does. Its close handler has
        // already started the poll; the cancel puts every link timer back as it was.
        connect(&form, &QDialog::finished, this, [this] {
            if (download_)
                download_->cancel();
        });
    }

    RecordDownload* download() { return download_.get(); }
    DownloadProgressWindow* window() { return window_; }

    void click()
    {
        if (!ensure())
            return;
        download_->start(form_.Query1 ? form_.Query1->current() : RelayRecord{});
    }
    void tick()
    {
        if (download_)
            download_->tick();
    }

private:
    bool ensure()
    {
        zkfront::TForm1* main = form_.mainForm();
        if (download_)
            return true;
        if (!main || !main->comps() || !form_.dlOptions())
            return false;
        zkfront::TfDLOptions* options = form_.dlOptions();
        download_ = std::make_unique<RecordDownload>(
            main->state(), *main->comps(), *form_.TxTimer, [options] {
                // What the user sees ticked goes: a box hidden in the dialog counts as not
                // ticked, whatever state it was loaded with.
                auto chosen = [options](const QCheckBox* box) {
                    return box->isChecked() && box->isVisibleTo(options);
                };
                DownloadGroups g;
                g.settings = chosen(options->cbSetDL);
                g.calibration = chosen(options->cbCalDL);
                g.serial = chosen(options->cbSerDL);
                g.counters = chosen(options->cbLFCDL);
                g.ioMap = chosen(options->cbIOmDL);
                return g;
            });
        connect(download_.get(), &RecordDownload::progressChanged, window_,
                [this] { window_->present(download_->progress()); });
        connect(window_, &DownloadProgressWindow::cancelRequested, download_.get(),
                &RecordDownload::cancel);
        return true;
    }

    TdbForm2& form_;
    DownloadProgressWindow* window_;
    std::unique_ptr<RecordDownload> download_;
};

} // namespace

void installDownload(TdbForm2& form)
{
    auto* tool = new DownloadTool(form);
    tool->setObjectName(QStringLiteral("RecordDownload"));
    form.tools.download = [tool] { tool->click(); };
    form.tools.downloadTick = [tool] { tool->tick(); };
}

} // namespace records
