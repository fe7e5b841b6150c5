// ZkFront on page 7 against a fieldbus module that repeats its address request and does not
// read: the answers back up on the line until a write times out, and its error box opens. The
// window, the link engine, the serial link and the message box are the program's own; the
// module is a thread on the other end of a pseudo-terminal. While the box stands, the module
// starts reading and answering: requests must keep going out and replies be handled, and after
// the box is answered nothing has read freed memory (the sanitizer build aborts on it).
#include "link/comps.h"
#include "qt_dialogs.h"
#include "qt_serial_link.h"
#include "ui/main_window.h"
#include "ui/page_profibus.h"
#include "window_harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <thread>

using namespace zkfront;

namespace {

// The module on the far end of a pseudo-terminal. Flooding: it sends address requests as fast
// as the line takes them and reads nothing. Serving: it sends them at line speed (480 a
// second), reads what comes, and answers the revision and serial-number requests.
class Module {
public:
    enum Phase { Flooding, Serving, Stopped };

    bool open()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        return master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0;
    }
    QByteArray device() const { return ::ptsname(master_); }
    void start()
    {
        thread_ = std::thread([this] { run(); });
    }
    ~Module()
    {
        phase = Stopped;
        if (thread_.joinable())
            thread_.join();
        if (master_ >= 0)
            ::close(master_);
    }

    std::atomic<Phase> phase = Flooding;
    std::atomic<int> answers = 0;        // "@" answers read while serving
    std::atomic<int> moduleRequests = 0; // "{" and "}" read while serving

private:
    void run()
    {
        const QByteArray request("^abc");
        const QByteArray flood = request.repeated(1024);
        // One stray byte first: the program's reads then end inside a request, so the address
        // extractor holds a piece of one between deliveries.
        QByteArray out("x");
        while (phase != Stopped) {
            if (phase == Flooding) {
                pollfd p{master_, POLLOUT, 0};
                if (::poll(&p, 1, 20) > 0) {
                    if (out.isEmpty())
                        out = flood;
                    const ssize_t w = ::write(master_, out.constData(), size_t(out.size()));
                    if (w > 0)
                        out.remove(0, w);
                }
                continue;
            }
            out += request.repeated(10); // 10 requests every 20 ms
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) {
                char buf[4096];
                ssize_t n;
                while ((n = ::read(master_, buf, sizeof buf)) > 0) {
                    for (ssize_t i = 0; i < n; ++i) {
                        if (buf[i] == '@')
                            ++answers;
                        else if (buf[i] == '{')
                            ++moduleRequests, out += "{7A3B";
                        else if (buf[i] == '}')
                            ++moduleRequests, out += "}123456789";
                    }
                }
            }
            const ssize_t w = ::write(master_, out.constData(), size_t(out.size()));
            if (w > 0)
                out.remove(0, w);
        }
    }

    int master_ = -1;
    std::thread thread_;
};

TEST(FieldbusLine, AWriteErrorBoxLetsTheLinkRunAndLeavesNothingBroken)
{
    Module module;
    ASSERT_TRUE(module.open());
    suite::QtSerialLink port; // outlives the window
    WindowHarness h;
    ASSERT_NO_FATAL_FAILURE(h.writeIni("[ComPort]\nPort=" + module.device() + "\n"));
    h.start(port);
    ASSERT_TRUE(port.isOpen()) << h.dialogs.messages.join(" | ").toStdString();
    h.form->showPage(7);
    h.form->TabbedNotebook1Click();
    PageProfibusWidget* page = h.form->pageProfibus;
    ASSERT_TRUE(h.comps->Timer3->isActive());
    // From here on the boxes are the program's own modal message boxes.
    suite::Dialogs::install(&suite::qtDialogs());
    module.start();

    // Watches for the box from inside its event loop. Once it stands, the module serves; the
    // box is answered when replies were handled and then answers went on going out for half a
    // second, or after 8 s.
    QStringList boxes;
    QElapsedTimer open;
    QElapsedTimer handled; // since the module's replies showed on the page
    int answersThen = 0;
    bool servedWhileOpen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (!open.isValid()) {
            boxes << box->text();
            open.start();
            module.phase = Module::Serving;
            return;
        }
        if (!handled.isValid() && page->lbModRev->text() == "7A3B" &&
            page->lbModSerial->text() == "123456789") {
            handled.start();
            answersThen = module.answers;
        }
        servedWhileOpen =
            handled.isValid() && handled.elapsed() >= 500 && module.answers > answersThen + 50;
        if (servedWhileOpen || open.elapsed() > 8000)
            box->button(QMessageBox::Ok)->click();
    });
    watch.start(50);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return open.isValid() && !QApplication::activeModalWidget(); }, 20000))
        << "no write error box came and went";
    EXPECT_TRUE(servedWhileOpen) << "while the box stood: " << module.moduleRequests
                                 << " module requests, revision "
                                 << page->lbModRev->text().toStdString() << ", "
                                 << module.answers - answersThen << " answers after it";
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Unable to write to com port (error code: "))
        << boxes[0].toStdString();

    // Afterwards the line runs on: answers keep going out, and no second box opens.
    const int answers = module.answers;
    const int requests = module.moduleRequests;
    QTest::qWait(1500);
    EXPECT_GT(module.answers, answers + 100);
    EXPECT_GT(module.moduleRequests, requests);
    EXPECT_EQ(boxes.size(), 1);
    watch.stop();
    module.phase = Module::Stopped;
    suite::Dialogs::install(&h.dialogs);
    h.closeWindow();
}

} // namespace
