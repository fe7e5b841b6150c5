// The link engine: the 66 packet extractors that cut every received chunk into relay fields
// and hand them to the data objects, the eight link timers with the poll cycle, the watchdog
// and the one-second tick, and the notifications the main window shows. No widgets here.
#pragma once

#include "link/com_data_packet.h"
#include "link/main_state.h"
#include "logic/display_refresh.h"
#include "logic/trend_log.h"
#include "serial_link.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <array>
#include <memory>

namespace zkfront {

class TComps : public QObject {
    Q_OBJECT
public:
    // Extractor numbers run 1..70; 65, 66, 68 and 69 are not used.
    static constexpr int ExtractorSlots = 71;

    explicit TComps(MainState& state, QObject* parent = nullptr);
    ~TComps() override;

    // The port the poll and the module requests write to (not owned; may be closed).
    void setPort(suite::SerialLink* port) { port_ = port; }
    suite::SerialLink* port() const { return port_; }

    // One chunk as read from the port: every extractor takes it; then, if it held EOT, the
    // port's event character, the next request may go out (SendNext) and endOfReply follows.
    void receive(QByteArrayView chunk);

    // The eight link timers. QTimer only calls the jobs below; tests call them directly.
    QTimer* Timer1; // 200 ms: PollCycle
    QTimer* Timer2; // 2 s: link watchdog
    QTimer* Timer3; // 1 s: clock text, alarm-to-trip and cooling seconds, module requests
    QTimer* Timer4; // 1 s: one plot row
    QTimer* Timer5; // 53 ms: display refresh
    QTimer* Timer6; // 300 ms: counter write check
    QTimer* Timer7; // 2 s: I/O-map write check
    QTimer* Timer8; // 2 s: resend until ACK

    void Timer1Timer(); // PollCycle
    void Timer2Timer();
    void Timer3Timer();
    void Timer4Timer(); // comps_display.cpp
    void Timer5Timer(); // comps_display.cpp
    void Timer6Timer(); // comps_writes.cpp
    void Timer7Timer(); // comps_writes.cpp
    void Timer8Timer(); // comps_writes.cpp

    int KickCount = 0;
    bool SendRevisionNext = false;
    // Texts of the alarm-to-trip and cooling seconds fields of the Actual page.
    QString ActualTRP4 = QStringLiteral("0000");
    QString ActualTRP5 = QStringLiteral("0000");
    // Display refresh: the fault grid's work lists and what the last refresh shows.
    QStringList FaultScratch;
    QStringList FaultLines;
    DisplayRefresh Display;

    // Extractor n, or nullptr for an unused number.
    ComDataPacket* extractor(int n) const { return extractors_[n].get(); }

    bool BootMode = false;
    bool AckSeen = false;

    // Whether the write that Timer6 (counter), Timer7 (I/O map) or Timer8 (settings and
    // calibration) checks is still unconfirmed. Each check runs exactly until its write is
    // confirmed or cannot be sent, so a running check is a pending write; the firmware
    // download asks before it stops them and restarts only these afterwards.
    bool counterWritePending() const { return Timer6->isActive() && state_.CounterKind != 0; }
    bool ioMapWritePending() const { return Timer7->isActive(); }
    bool commandWritePending() const { return Timer8->isActive() && !state_.AckReceived; }

    // Counter write check: the value sent, whether a write of it went out, and the counter
    // reports ("e", "f", "g" fields) received in all and by that write.
    int CounterValue = 0;
    bool CounterWriteOut = false;
    int CounterReports = 0;
    int CounterReportsAtWrite = 0;

    // Position of the last ACK among all but the last character (1-based), 0 if none.
    static int ScanAck(QByteArrayView buffer);

signals:
    // The end of a reply (EOT) arrived; all extractors have seen the chunk that held it.
    void endOfReply();
    // The first field of a reply group arrived: the comms LEDs go on.
    void linkAlive();
    // The watchdog found no reply group since its last tick: "Not Connected!", LEDs off.
    void linkLost();
    // The one-second tick: the status-bar clock text, then the two seconds fields.
    void clockText(const QString& text);
    void alarmSecondsChanged();
    // Display refresh done: Display holds what the window shows now.
    void displayRefreshed();
    // One plot tick: the row for the trend plot, stamped with the current date and time.
    void trendSample(const QDateTime& at, const zkfront::TrendRow& row);
    // The "A" field of an actual-values reply: "Connected!", and in Site Tool Mode its text.
    void actualDataSeen(const QByteArray& text);
    // A resend or read-back check stopped without a confirmation (port closed or the write
    // failed); the text says that nothing was sent.
    void resendStopped(const QString& text);
    // The relay's I/O-map report (27 characters); IOMapReceived is set right after.
    void ioMapReported(const QByteArray& digits);
    // Fieldbus module: its own address request, an address report (already decoded into
    // the DP object), its revision and its serial number.
    void dpAddressRequested();
    void dpAddressReported();
    void moduleRevisionReported(const QByteArray& text);
    void moduleSerialReported(const QByteArray& text);
    // Boot loader: "BOOT>", "D" (boot mode only), "SEND:", "J" (boot mode only).
    void bootLoaderReady();
    void bootLoaderD();
    void bootLoaderSendReady();
    void bootLoaderLeft();

private:
    void configure();
    void writeRequest(char request);

    // Extractors as bit sets over their numbers (two 64-bit words).
    struct Set {
        quint64 w[2] = {0, 0};
        void add(int n) { w[n >> 6] |= quint64(1) << (n & 63); }
        void remove(int n) { w[n >> 6] &= ~(quint64(1) << (n & 63)); }
        Set& operator|=(const Set& o)
        {
            w[0] |= o.w[0];
            w[1] |= o.w[1];
            return *this;
        }
    };

    MainState& state_;
    suite::SerialLink* port_ = nullptr;
    std::array<std::unique_ptr<ComDataPacket>, ExtractorSlots> extractors_;
    // An idle extractor that waits for one letter need not see a chunk without that letter:
    // each chunk goes to the extractors of the letters it holds and to those that are busy.
    std::array<Set, 256> byLetter_;
    QList<unsigned char> startLetters_; // the letters byLetter_ holds extractors for
    Set busy_;
};

} // namespace zkfront
