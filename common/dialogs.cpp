#include "dialogs.h"

namespace suite {

namespace {

// Until a program installs its dialogs, every box is answered with its most cautious button,
// so nothing is ever changed on a device by a question nobody saw.
class NoDialogs final : public Dialogs {
public:
    Button message(const QString&, Icon, const QList<Button>& buttons, const QString&) override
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

} // namespace

Dialogs& Dialogs::get()
{
    static NoDialogs none;
    return installed() ? *installed() : none;
}

void Dialogs::install(Dialogs* d)
{
    installed() = d;
}

} // namespace suite
