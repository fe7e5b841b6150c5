// The windows as start-up wires them (main window, multi-poll window, log sheet), with the
// dialogs answered by script and, when a test asks, the control opened on a pymodbus slave.
#pragma once

#include "scripted_dialogs.h"
#include "slave_process.h"
#include "ui/log_sheet.h"
#include "ui/main_window.h"
#include "ui/multi_poll_window.h"

#include <QFileDialog>

#include <memory>

namespace pollsim {

struct PollSimHarness {
    suite::ScriptedDialogs dialogs;
    SlaveProcess slave;
    std::unique_ptr<TForm1> form1 = std::make_unique<TForm1>();
    std::unique_ptr<TForm2> form2 = std::make_unique<TForm2>(form1->REZI1);
    std::unique_ptr<TForm4> form4 = std::make_unique<TForm4>();

    PollSimHarness()
    {
        form1->Windows.Form2 = form2.get();
        form2->Windows.Form4 = form4.get();
    }
    ~PollSimHarness()
    {
        form4.reset();
        form2.reset();
        form1.reset();
    }
    PollSimHarness(const PollSimHarness&) = delete;
    PollSimHarness& operator=(const PollSimHarness&) = delete;

    // Starts the slave with `args` and points the control at it with a short receive time-out;
    // the main window's showing opens the port.
    bool connect(const QStringList& args, int rcvTimeoutMs = 500)
    {
        if (!slave.start(args))
            return false;
        form1->REZI1.setDevicePath(slave.line);
        form1->REZI1.setRcvTimeout(rcvTimeoutMs);
        form1->show();
        return form1->REZI1.PortOpen();
    }
    QString panel(int i) const { return form1->StatusBar1->panelText(i); }
    qint64 requests() const { return form1->REZI1.requestCount(); }

    // The next file dialog chooses `path`.
    void answerFile(const QString& path)
    {
        dialogs.dialogs.push_back([path](QDialog& d) {
            auto& fd = static_cast<QFileDialog&>(d);
            fd.setOption(QFileDialog::DontUseNativeDialog);
            fd.selectFile(path);
            return int(QDialog::Accepted);
        });
    }
};

#define POLLSIM_NEED_SLAVE()                                                                       \
    if (!SlaveProcess::missing().isEmpty())                                                        \
    GTEST_SKIP() << SlaveProcess::missing().toStdString()

} // namespace pollsim
