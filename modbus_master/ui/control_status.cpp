/*
 * A panel of five mouse-selectable labels that mirror the master control's state. refresh rereads
 * all of them from the control. It runs once at construction and again on every statusChanged
 * signal, so the panel never caches anything itself.
 */
#include "control_status.h"

#include "logic/master_control.h"

#include <QFormLayout>

namespace pollsim {

ControlStatus::ControlStatus(MasterControl& control, QWidget* parent)
    : QFrame(parent), control_(control)
{
    setObjectName(QStringLiteral("REZI1Status"));
    setFrameShape(QFrame::StyledPanel);
    auto* form = new QFormLayout(this);
    const auto add = [this, form](const char* name, const char* caption) {
        auto* label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QLatin1String(caption), label);
        return label;
    };
    lbPort = add("lbPort", "Port:");
    lbSettings = add("lbSettings", "Settings:");
    lbState = add("lbState", "State:");
    lbRequests = add("lbRequests", "Requests:");
    lbLastResult = add("lbLastResult", "Last result:");
    connect(&control_, &MasterControl::statusChanged, this, &ControlStatus::refresh);
    refresh();
}

void ControlStatus::refresh()
{
    const QString port = control_.portName();
    // An empty port name means CommPort 0, and that is what is shown.
    lbPort->setText(port.isEmpty() ? QStringLiteral("none (CommPort 0)") : port);
    lbSettings->setText(QStringLiteral("%1, receive time-out %2 ms, transmit time-out %3 ms")
                            .arg(control_.Settings())
                            .arg(control_.RcvTimeout())
                            .arg(control_.XmtTimeout()));
    lbState->setText(control_.PortOpen() ? QStringLiteral("Open") : QStringLiteral("Closed"));
    lbRequests->setText(QString::number(control_.requestCount()));
    // Shows the error text followed by its number in brackets, such as the no-error text with its
    // code.
    lbLastResult->setText(
        QStringLiteral("%1 (%2)").arg(control_.LastErrorString()).arg(control_.LastErrorNumber()));
}

} // namespace pollsim
