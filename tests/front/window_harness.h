// What the window tests share: the main window as start-up creates it, in a temporary program
// folder with the dialogs answered by script, and the relay simulator program on a pty.
#pragma once

#include "link/comps.h"
#include "paths.h"
#include "scripted_dialogs.h"
#include "serial_link.h"
#include "ui/main_window.h"
#include "ui/password_dialogs.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace zkfront {

// A program folder of its own (also the current folder) with "ZkFront.ini", the main window,
// its access-code prompt and its link engine. The port belongs to the test: it must outlive the
// window, so a test that holds it calls closeWindow() before the port goes.
struct WindowHarness {
    QTemporaryDir dir;
    suite::ScriptedDialogs dialogs;
    suite::SerialLink* link = nullptr;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TPasswordDlg> passwordDlg;
    std::unique_ptr<TComps> comps;

    WindowHarness()
    {
        suite::Paths::setProgramDir(dir.path());
        suite::Paths::setCurrentDir(dir.path());
    }
    ~WindowHarness()
    {
        closeWindow();
        suite::Paths::setProgramDir({});
        suite::Paths::setCurrentDir({});
    }
    WindowHarness(const WindowHarness&) = delete;
    WindowHarness& operator=(const WindowHarness&) = delete;

    QString iniPath() const { return dir.filePath(QStringLiteral("ZkFront.ini")); }
    void writeIni(const QByteArray& text)
    {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray iniText() const
    {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The window alone on `port`.
    void createForm(suite::SerialLink& port)
    {
        link = &port;
        form = std::make_unique<TForm1>(port);
    }
    // The link engine on the window's port, handed to the window.
    void createComps()
    {
        comps = std::make_unique<TComps>(form->state());
        comps->setPort(link);
        form->setComps(comps.get());
    }
    // The window, its access-code prompt and its link engine, wired as start-up does.
    void create(suite::SerialLink& port)
    {
        createForm(port);
        passwordDlg = std::make_unique<TPasswordDlg>(
            form->state(), form->fixedCodes(), [this] { return form->currentPage(); },
            [this] { form->showPage(0); });
        form->setPasswordDlg(passwordDlg.get());
        createComps();
    }
    void start(suite::SerialLink& port)
    {
        create(port);
        form->startUp();
    }
    void closeWindow()
    {
        comps.reset();
        passwordDlg.reset();
        form.reset();
    }

    // Answers the next access-code prompt with `code`, or presses Cancel when it is empty.
    void answerPrompt(const QString& code)
    {
        dialogs.dialogs.push_back([code](QDialog& d) {
            auto& prompt = static_cast<TPasswordDlg&>(d);
            if (code.isEmpty()) {
                prompt.CancelBtnClick();
                return int(QDialog::Rejected);
            }
            prompt.Password->setText(code);
            prompt.OKBtnClick();
            return prompt.result();
        });
    }
    template <class T> T* control(const char* name) const { return form->findChild<T*>(name); }
};

// The relay simulator program on a pseudo-terminal; its standard error is its log. Quits it
// when it goes.
struct SimulatorProcess {
    QProcess process;
    QByteArray pty;
    QByteArray log;

    SimulatorProcess() = default;
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;
    ~SimulatorProcess() { quit(); }

    // RELAY_SIM in the environment names another build of it.
    static QString program()
    {
        const QString env = qEnvironmentVariable("RELAY_SIM");
        return env.isEmpty() ? QStringLiteral(RELAY_SIM_PATH) : env;
    }
    static bool built() { return QFileInfo(program()).isExecutable(); }

    // Starts the program with `args`; false when it does not run. The first line it prints
    // names its pty (empty when none came).
    bool start(const QStringList& args)
    {
        process.start(program(), args);
        if (!process.waitForStarted(5000))
            return false;
        pty = readLine();
        return true;
    }
    // The next line on its standard output, trimmed; empty when none comes within 5 s.
    QByteArray readLine()
    {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(5000))
                return {};
        return process.readLine().trimmed();
    }
    bool send(const QByteArray& line)
    {
        process.write(line + '\n');
        return process.waitForBytesWritten(3000);
    }
    // Adds what it has logged since the last call to `log`.
    const QByteArray& collectLog()
    {
        log += process.readAllStandardError();
        return log;
    }
    void quit()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.write("quit\n");
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

} // namespace zkfront
