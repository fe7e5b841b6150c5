#include "dialogs.h"

#include <QCoreApplication>

#include <deque>
#include <optional>

namespace suite {

namespace {

// Until a program installs its dialogs, every box is answered with its most cautious button,
// so nothing is ever changed on a device by a question nobody saw.
class NoDialogs final : public Dialogs {
public:
    Button message(const QString&, Icon, const QList<Button>& buttons, const QString&,
                   std::optional<Button>) override
    {
        for (Button b : {Button::Cancel, Button::No, Button::Abort})
            if (buttons.contains(b))
                return b;
        return buttons.value(0, Button::Ok);
    }
    int exec(QDialog&) override { return 0; }
};

Dialogs*& installed()
{
    static Dialogs* d = nullptr;
    return d;
}

// Boxes posted and not yet closed. All on the thread of the event loop.
struct Posted {
    struct Box {
        QString text;
        Icon icon;
    };
    std::deque<Box> waiting;
    std::optional<QString> shown; // the text of the posted box that is open
    bool running = false;         // showPosted is scheduled or shows a box
    int holds = 0;                // live HoldPosted objects
};

Posted& posted()
{
    static Posted p;
    return p;
}

void showPosted()
{
    Posted& p = posted();
    // A box posted while one is open waits in the queue and is shown by this loop.
    while (!p.waiting.empty() && p.holds == 0) {
        const Posted::Box box = p.waiting.front();
        p.waiting.pop_front();
        p.shown = box.text;
        Dialogs::get().message(box.text, box.icon, {Button::Ok});
        p.shown.reset();
    }
    p.running = false;
}

// Shows the waiting boxes from the event loop, unless that is under way or held.
void schedule()
{
    Posted& p = posted();
    if (p.running || p.holds > 0 || p.waiting.empty())
        return;
    p.running = true;
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &showPosted, Qt::QueuedConnection);
    else
        showPosted(); // no event loop that could run into anything
}

} // namespace

Dialogs& Dialogs::get()
{
    static NoDialogs none;
    return installed() ? *installed() : none;
}

void Dialogs::install(Dialogs* d)
{
    installed() = d;
    posted().waiting.clear();
}

void Dialogs::post(const QString& text, Icon icon)
{
    Posted& p = posted();
    if (p.shown == text)
        return;
    for (const Posted::Box& box : p.waiting)
        if (box.text == text)
            return;
    p.waiting.push_back({text, icon});
    schedule();
}

Dialogs::HoldPosted::HoldPosted()
{
    ++posted().holds;
}

Dialogs::HoldPosted::~HoldPosted()
{
    if (--posted().holds == 0)
        schedule();
}

} // namespace suite
