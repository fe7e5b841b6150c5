// The main window's handlers: single requests, count changes, polling and the menus.
#include "comm_setup_dialog.h"
#include "dialogs.h"
#include "error_box.h"
#include "main_window.h"

namespace pollsim {

// Opens the port only if it is closed, so showing the window again leaves an open port alone.
// Panel 2 shows the receive error text and panel 1 the transmit error text, both reset to 0.
void TForm1::FormShow()
{
    if (!REZI1.PortOpen())
        REZI1.setPortOpen(true);
    showResult();
    StatusBar1->setPanelText(2, QStringLiteral("RXerr: 0"));
    StatusBar1->setPanelText(1, QStringLiteral("TXerr: 0"));
}

// Each send calls this first, so a port closed from the setup dialog is reopened before the
// request goes out.
void TForm1::openPort()
{
    if (!REZI1.PortOpen())
        REZI1.setPortOpen(true);
}

// Shared by the four read tabs. Both checks run before the request, so a refused count sends
// nothing and leaves the grid as it was. Only cells for which the block holds a value are written,
// and setCell ignores rows the grid does not have.
void TForm1::readTab(const ReadTab& tab)
{
    guarded([&] {
        const int count = toInt(tab.count->text());
        const int start = toWord(tab.start->text());
        const int slave = tab.slave->value();
        // The answer lands in the tab's block of 21 values: a larger count is not sent.
        checkRequestCount(count);
        pollsim::RegisterImage::checkRange(0, count);
        (REZI1.*tab.member)(slave, start, count, RegisterImage.block(tab.block));
        showResult();
        // Only the F03 tab sets countsFailures, so only its failed reads raise the receive error
        // count.
        if (tab.countsFailures && REZI1.LastErrorNumber() > 0) {
            ++RxErrorCount;
            StatusBar1->setPanelText(2, QStringLiteral("RXerr: %1").arg(RxErrorCount));
        }
        const int shown = toInt(tab.count->text());
        for (int r = 0; r < shown; ++r)
            if (const auto v = RegisterImage.value(tab.block, r))
                tab.grid->setCell(1, r, QString::number(*v));
    });
}

void TForm1::btReadF01Click()
{
    // The fields are, in order: the read member, the image block, the slave, start and count
    // edits, the result grid and whether failures are counted.
    readTab({&MasterControl::MbReadCoilStatus, RegisterImage::F01, edSlaveAddrF01, edStartCoilF01,
             edNumCoilF01, StringGrid2, false});
}

void TForm1::btReadF02Click()
{
    readTab({&MasterControl::MbReadInputStatus, RegisterImage::F02, edSlaveAddrF02, edStartInputF02,
             edNumInputF02, StringGrid3, false});
}

void TForm1::btReadF03Click()
{
    // This is the only tab whose failures are counted.
    readTab({&MasterControl::MbReadHoldingRegs, RegisterImage::F03, edSlaveAddrF03, edStartRegF03,
             edNumRegF03, StringGrid4, true});
}

void TForm1::btReadF04Click()
{
    readTab({&MasterControl::MbReadInputRegs, RegisterImage::F04, edSlaveAddrF04, edStartRegF04,
             edNumRegF04, StringGrid5, false});
}

// Sends column 1 of the grid as the registers. At most BlockSize rows are copied.
void TForm1::btSendF16Click()
{
    guarded([&] {
        const int rows = std::min(StringGrid1->rowCount(), int(RegisterImage::BlockSize));
        for (int r = 0; r < rows; ++r)
            RegisterImage.set(RegisterImage::F16, r, qint16(toWord(StringGrid1->cell(1, r))));
        openPort();
        const int count = toInt(edNumRegF16->text());
        const int start = toWord(edStartRegF16->text());
        // The values sent are the tab's block of 21: a larger count is not sent.
        checkRequestCount(count);
        pollsim::RegisterImage::checkRange(0, count);
        REZI1.MbPresetMultipleRegs(edSlaveAddrF16->value(), start, count,
                                   RegisterImage.block(RegisterImage::F16));
        showResult();
    });
}

void TForm1::btSendF06Click()
{
    guarded([&] {
        openPort();
        // Writes one register and has no count to check.
        REZI1.MbPresetSingleReg(edSlaveAddrF06->value(), toWord(edStartRegF06->text()),
                                toWord(edValueF06->text()));
        showResult();
    });
}

void TForm1::btSendF05Click()
{
    openPort();
    // A coil set on is sent as 0xFF00 and a coil set off as 0, the two values Modbus defines for a
    // single coil.
    REZI1.MbForceSingleCoil(edSlaveAddrF05->value(), edStartRegF05->value(),
                            rbOnF05->isChecked() ? 0xFF00 : 0);
    showResult();
}

void TForm1::btSendF08Click()
{
    // The Report Slave ID tab sends nothing; the scan window asks slaves for their id.
}

// Rebuilds a grid for a new count. Row r gets the heading label plus r; for a count of 3 and "Byte
// " the headings are "Byte 0" to "Byte 2". The value column is "0", or the prefill block's value
// at start + r.
void TForm1::countChanged(StringGrid* grid, QLineEdit* countEdit, const QString& label,
                          const pollsim::RegisterImage::Block* prefill, QLineEdit* start)
{
    guarded([&] {
        const int count = toIntOr0(countEdit->text());
        pollsim::RegisterImage::checkRange(0, count);
        // A prefill that cannot be made is refused before the grid changes, so the grid never
        // shows rows with the values of an earlier count.
        int first = 0;
        if (prefill && count > 0) {
            first = toInt(start->text());
            pollsim::RegisterImage::checkRange(first, count);
        }
        // At least one row is kept. For a count of 0 the loop writes nothing, so row 0 keeps its
        // earlier text.
        grid->setRowCount(std::max(1, count));
        for (int r = 0; r < count; ++r) {
            grid->setCell(0, r, label + QString::number(r));
            grid->setCell(1, r,
                          prefill
                              ? QString::number(RegisterImage.value(*prefill, first + r).value())
                              : QStringLiteral("0"));
        }
    });
}

void TForm1::edNumRegF16Change()
{
    // The write tab starts from the values last read by the holding register tab, taken from the
    // same start address.
    static constexpr auto block = RegisterImage::F03;
    countChanged(StringGrid1, edNumRegF16, QStringLiteral("Byte "), &block, edStartRegF16);
}

void TForm1::edNumRegF08Change()
{
    // The F08 tab prefills from block F17, from its own start edit.
    static constexpr auto block = RegisterImage::F17;
    countChanged(StringGrid6, edNumRegF08, QStringLiteral("Byte "), &block, edStartRegF08);
}

void TForm1::edNumCoilF01Change()
{
    // A tab without a prefill block shows "0" in every value cell.
    countChanged(StringGrid2, edNumCoilF01, QStringLiteral("Coil "), nullptr, nullptr);
}

void TForm1::edNumInputF02Change()
{
    countChanged(StringGrid3, edNumInputF02, QStringLiteral("Coil "), nullptr, nullptr);
}

void TForm1::edNumRegF03Change()
{
    countChanged(StringGrid4, edNumRegF03, QStringLiteral("Byte "), nullptr, nullptr);
}

void TForm1::edNumRegF04Change()
{
    countChanged(StringGrid5, edNumRegF04, QStringLiteral("Byte "), nullptr, nullptr);
}

// Unchecking only stops the timer. Checking restarts it with the interval now in the edit, and
// QTimer::start restarts a timer that is already running.
void TForm1::pollChanged(QCheckBox* box, QLineEdit* interval, QTimer& timer, bool f03)
{
    if (!box->isChecked()) {
        timer.stop();
        return;
    }
    guarded([&] {
        const int ms = toInt(interval->text());
        if (f03) {
            // Only the F03 tab counts failures, so only its poll restarts the receive error count.
            RxErrorCount = 0;
            StatusBar1->setPanelText(2, QStringLiteral("RXerr: 0"));
        }
        // An interval of 0 (or less) would be a timer that never fires.
        if (ms > 0)
            timer.start(ms);
    });
}

void TForm1::cbPollIntF01Click()
{
    // Each tab has its own box, interval edit and timer, so the four polls run independently.
    pollChanged(cbPollIntF01, edPollIntF01, Timer1, false);
}
void TForm1::cbPollIntF02Click()
{
    pollChanged(cbPollIntF02, edPollIntF02, Timer2, false);
}
void TForm1::cbPollIntF03Click()
{
    pollChanged(cbPollIntF03, edPollIntF03, Timer3, true);
}
void TForm1::cbPollIntF04Click()
{
    pollChanged(cbPollIntF04, edPollIntF04, Timer4, false);
}

void TForm1::TabSheet9Show()
{
    // Showing this tab opens the master control's about box.
    REZI1.AboutBox();
}

void TForm1::Multipoll1Click()
{
    // A window that was never wired in is skipped, so the menu item then does nothing.
    if (Windows.Form2) {
        Windows.Form2->show();
        Windows.Form2->raise();
    }
}

void TForm1::MultiWrite1Click()
{
    if (Windows.Form5) {
        Windows.Form5->show();
        Windows.Form5->raise();
    }
}

void TForm1::CommSetup1Click()
{
    // Modal over the master control, which the dialog configures.
    CommSetupDialog dialog(REZI1, this);
    suite::Dialogs::get().exec(dialog);
}

void TForm1::Exit1Click()
{
    // The port is closed before the window closes.
    REZI1.setPortOpen(false);
    close();
}

} // namespace pollsim
