/*
 * Turns the extractor table into ComDataPacket objects, feeds each received chunk only to the
 * extractors it can concern, and runs the poll cycle, link watchdog and one-second tick from
 * QTimers. Each extractor's OnPacket lambda decodes its field into MainState or emits a signal.
 * receive releases the next poll request on EOT through state_.SendNext, which Timer1Timer
 * consumes, while Timer2Timer reads the LinkAlive flag that alive fields set.
 */
#include "link/comps.h"

#include "link/protocol.h"

#include "clock.h"

#include <QLocale>

#include <bit>
#include <cstring>

namespace zkfront {

namespace {

// Selects the decoding applied to an extractor's field text; extractors that share one value are
// told apart by their start letter.
enum class Handler {
    Prosess,      // TzkProsess.Decode
    ProsessCalib, // TzkProsess.Decode, then TzkCalib.Decode (model number of the actual data)
    Settings,
    Calib,
    CalibProsess, // TzkCalib.Decode, then TzkProsess.Decode (model number of the calibration)
    Serial,
    RTC,
    Counter,
    FaultRecord,
    StartUp,
    IOMap,
    Ack,
    DPRequest,
    DPReport,
    BootReady,
    BootD,
    BootSendReady,
    BootLeft,
    ModuleRevision,
    ModuleSerial,
};

// One row per extractor: number is its slot in extractors_ and its bit in each Set, and size is a
// fixed length that counts the start text too.
struct ExtractorSpec {
    int number;
    const char* start;
    const char* stop;
    int size;
    bool includeStrings;
    Handler handler;
    bool linkAlive; // the first field of a reply group
};

// clang-format off
constexpr ExtractorSpec Extractors[] = {
    // Actual-values group.
    {1, "A", "C", 0, false, Handler::Prosess, true},
    {2, "C", "D", 0, false, Handler::Prosess, false},
    {3, "D", "E", 0, false, Handler::Prosess, false},
    {4, "E", "F", 0, false, Handler::Prosess, false},
    {5, "F", "H", 0, false, Handler::Prosess, false},
    {6, "H", "I", 0, false, Handler::Prosess, false},
    {7, "I", "L", 0, false, Handler::Prosess, false},
    {8, "L", "M", 0, false, Handler::Prosess, false},
    {9, "M", "R", 0, false, Handler::Prosess, false},
    {10, "R", "W", 0, false, Handler::Prosess, false},
    {11, "W", "X", 0, false, Handler::Prosess, false},
    {12, "X", "Y", 0, false, Handler::Prosess, false},
    {13, "Y", "a", 0, false, Handler::Prosess, false},
    {14, "a", "b", 0, false, Handler::Prosess, false},
    {15, "b", "c", 0, false, Handler::Prosess, false},
    {16, "c", "l", 0, false, Handler::Prosess, false},
    {17, "l", "s", 0, false, Handler::Prosess, false},
    {18, "s", "e", 0, false, Handler::ProsessCalib, false},
    {19, "e", "", 7, false, Handler::Counter, false},
    // Settings group.
    {20, "B", "F", 0, false, Handler::Settings, true},
    {21, "F", "G", 0, false, Handler::Settings, false},
    {22, "G", "J", 0, false, Handler::Settings, false},
    {23, "J", "K", 0, false, Handler::Settings, false},
    {24, "K", "N", 0, false, Handler::Settings, false},
    {25, "N", "O", 0, false, Handler::Settings, false},
    {26, "O", ".", 4, false, Handler::Settings, false},
    {27, ".", "P", 0, false, Handler::Settings, false},
    {28, "P", "Q", 0, false, Handler::Settings, false},
    {29, "Q", "S", 0, false, Handler::Settings, false},
    {30, "S", "T", 0, false, Handler::Settings, false},
    {31, "T", "V", 0, false, Handler::Settings, false},
    {32, "V", "U", 0, false, Handler::Settings, false},
    {33, "U", "Z", 0, false, Handler::Settings, false},
    {34, "Z", "", 4, false, Handler::Settings, false},
    // Counters and last-faults group.
    {35, "e", "f", 0, false, Handler::Counter, true},
    {36, "f", "g", 0, false, Handler::Counter, false},
    {37, "g", "h", 0, false, Handler::Counter, false},
    {38, "h", "i", 0, false, Handler::FaultRecord, false},
    {39, "i", "j", 0, false, Handler::FaultRecord, false},
    {40, "j", "k", 0, false, Handler::FaultRecord, false},
    {41, "k", "~", 0, false, Handler::FaultRecord, false},
    {42, "~", "", 16, false, Handler::StartUp, false},
    // Calibration group.
    {43, "=", "s", 0, false, Handler::Serial, true},
    {44, "s", "t", 0, false, Handler::CalibProsess, false},
    {45, "t", "u", 0, false, Handler::Calib, false},
    {46, "u", "v", 0, false, Handler::Calib, false},
    {47, "v", "w", 0, false, Handler::Calib, false},
    {48, "w", "x", 0, false, Handler::Calib, false},
    {49, "x", "y", 0, false, Handler::Calib, false},
    {50, "y", "z", 0, false, Handler::Calib, false},
    {51, "z", "", 4, false, Handler::Calib, false},
    // Clock group.
    {52, "n", "o", 0, false, Handler::RTC, true},
    {53, "o", "p", 0, false, Handler::RTC, false},
    {54, "p", "q", 0, false, Handler::RTC, false},
    {55, "q", "r", 0, false, Handler::RTC, false},
    {56, "r", "", 4, false, Handler::RTC, false},
    // I/O-map group.
    {57, ">", "", 28, false, Handler::IOMap, true},
    // ACK, found by the custom scanners.
    {58, "", "", 0, false, Handler::Ack, false},
    // Fieldbus module.
    {59, "^", "", 4, false, Handler::DPRequest, false},
    {60, "@", "", 4, true, Handler::DPReport, false},
    // Boot loader.
    {61, "BOOT>", "", 5, true, Handler::BootReady, false},
    {62, "D", "", 1, true, Handler::BootD, false},
    {63, "SEND:", "", 5, true, Handler::BootSendReady, false},
    {64, "J", "", 1, true, Handler::BootLeft, false},
    // Fieldbus module revision and serial number.
    {67, "{", "", 5, false, Handler::ModuleRevision, false},
    {70, "}", "", 10, false, Handler::ModuleSerial, false},
};
// clang-format on

static_assert(std::size(Extractors) == 66);

// The first N characters of a field's text; a position past its end reads as NUL,
// which no decoder takes for a digit.
template <int N>
std::array<char, N> take(QByteArrayView text)
{
    // Value-initialised, so positions the text does not reach stay NUL; with text "12", take<3>
    // yields '1', '2', NUL.
    std::array<char, N> out{};
    const qsizetype n = qMin<qsizetype>(N, text.size());
    for (qsizetype i = 0; i < n; ++i)
        out[i] = text[i];
    return out;
}

template <std::size_t N>
QByteArrayView view(const std::array<char, N>& a)
{
    // Spans all N characters, trailing NULs included, so a decoder always gets its full width.
    return QByteArrayView(a.data(), qsizetype(N));
}

} // namespace

TComps::TComps(MainState& state, QObject* parent) : QObject(parent), state_(state)
{
    configure();
    const auto makeTimer = [this](int interval, bool on, void (TComps::*job)()) {
        auto* t = new QTimer(this);
        t->setInterval(interval);
        connect(t, &QTimer::timeout, this, job);
        if (on)
            t->start();
        return t;
    };
    Timer1 = makeTimer(200, true, &TComps::Timer1Timer);
    Timer2 = makeTimer(2000, true, &TComps::Timer2Timer);
    Timer3 = makeTimer(1000, true, &TComps::Timer3Timer);
    Timer4 = makeTimer(1000, true, &TComps::Timer4Timer);
    Timer5 = makeTimer(53, true, &TComps::Timer5Timer);
    Timer6 = makeTimer(300, true, &TComps::Timer6Timer);
    Timer7 = makeTimer(2000, false, &TComps::Timer7Timer);
    Timer8 = makeTimer(2000, false, &TComps::Timer8Timer);
}

TComps::~TComps() = default;

int TComps::ScanAck(QByteArrayView buffer)
{
    // The last character is not examined: an ACK counts once a further byte follows it.
    if (buffer.size() < 2)
        return 0;
    // Leaving out the last byte finds the last ACK that has a byte after it; the 1-based result
    // lets feed step back one onto the ACK. For "x", ACK, "y" it returns 2.
    const void* at = memrchr(buffer.data(), protocol::ACK, size_t(buffer.size() - 1));
    return at ? int(static_cast<const char*>(at) - buffer.data()) + 1 : 0;
}

void TComps::receive(QByteArrayView chunk)
{
    // Plain stores, one per byte: no dependency from one byte to the next.
    bool seen[256] = {};
    for (char c : chunk)
        seen[static_cast<unsigned char>(c)] = true;
    // Busy extractors get every chunk; an idle one joins only when its start letter occurs in the
    // chunk.
    Set targets = busy_;
    for (unsigned char letter : startLetters_)
        if (seen[letter])
            targets |= byLetter_[letter];
    // In number order, so that of two extractors that write one field the same one wins.
    for (int word = 0; word < 2; ++word) {
        // bits &= bits - 1 clears the lowest set bit, so each target comes once, lowest number
        // first; word 1 adds 64, making extractor 70 word 1, bit 6.
        for (quint64 bits = targets.w[word]; bits; bits &= bits - 1) {
            const int n = word * 64 + std::countr_zero(bits);
            ComDataPacket& e = *extractors_[n];
            e.feed(chunk);
            // An extractor left empty and waiting for its letter leaves busy_; one holding partial
            // text stays, so later chunks without its letter still reach it.
            if (e.idleOnLetter())
                busy_.remove(n);
            else
                busy_.add(n);
        }
    }
    // Checked after all feeds, so endOfReply handlers find the fields of this chunk already
    // decoded.
    if (chunk.contains(protocol::EOT)) {
        state_.SendNext = true;
        emit endOfReply();
    }
}

void TComps::writeRequest(char request)
{
    // A failed request write is swallowed: the cycle goes on and the kick tries the next one.
    if (!port_ || !port_->isOpen())
        return;
    try {
        port_->write(QByteArrayView(&request, 1));
    } catch (const suite::SerialError&) {
    }
}

void TComps::Timer1Timer()
{
    // Cleared before the write, so a further request goes out only after receive saw EOT or the
    // kick below set the flag again.
    if (state_.SendNext) {
        state_.SendNext = false;
        const int step = state_.PollStep;
        // Receive-buffer sizes the relay groups were once tuned for; no effect on this platform.
        static constexpr int InputSize[17] = {0,  40, 0,  40, 105, 40, 40, 40, 40,
                                              40, 30, 40, 0,  40, 30,  40, 30};
        // Indexed by step, so PollStep must stay within 0 to 16 here; a zero entry leaves the
        // port's input size alone.
        if (port_ && InputSize[step] > 0)
            port_->setInputSize(InputSize[step]);
        // Step 0 sends nothing; after step 16 PollStep becomes 0 and then 1, so the cycle runs
        // steps 1 to 16, each writing protocol::PollRotation[step].
        if (step > 0)
            writeRequest(protocol::PollRotation[step]);
        if (step == 16)
            state_.PollStep = 0;
        ++state_.PollStep;
    }
    // Every fifth 200 ms tick, once a second, SendNext is forced on, so polling goes on when a
    // reply's EOT never arrives.
    if (++KickCount >= 5) {
        state_.SendNext = true;
        KickCount = 0;
    }
}

void TComps::Timer2Timer()
{
    // Alive fields set LinkAlive and the watchdog clears it; finding it still clear two seconds
    // later means no reply group came in between.
    if (state_.LinkAlive) {
        state_.LinkAlive = false;
    } else {
        state_.Connected = false;
        emit linkLost();
    }
}

void TComps::Timer3Timer()
{
    emit clockText(QLocale().toString(suite::Clock::now(),
                                      QStringLiteral("dddd, MMMM d, yyyy   hh:mm:ss AP     ")));

    const TzkProsess& p = state_.Prosess;
    // Masking bit 0 keeps the in-service bit alone from blocking the reset to 0000 below.
    const int alarm1 = p.AlarmFlags1().toInt() & ~1; // without the in-service bit
    const int allFlags = alarm1 | p.AlarmFlags2().toInt() | p.TripFlags1().toInt() |
                         p.TripFlags2().toInt();
    // While AlarmWithoutTrip holds, the alarm-to-trip seconds count up each tick and the cooling
    // seconds restart; with no flag at all the alarm count returns to 0000.
    if (p.AlarmWithoutTrip()) {
        // QString::number drops the leading zeros: "0000" plus one becomes "1".
        ActualTRP4 = QString::number(ActualTRP4.toInt() + 1);
        ActualTRP5 = QStringLiteral("0000");
    } else if (allFlags == 0) {
        ActualTRP4 = QStringLiteral("0000");
    }
    // Runs after the restart above, so a tick with an alarm and cooling leaves the cooling field
    // at 1, not 0.
    ActualTRP5 = QString::number(ActualTRP5.toInt() + (p.CoolingCondition() ? 1 : 0));
    emit alarmSecondsChanged();

    if (state_.Page == 7) {
        const char request = SendRevisionNext ? protocol::ReqModuleRevision
                                              : protocol::ReqModuleSerial;
        if (!port_ || !port_->isOpen()) {
            // With no open port the flag still flips, so revision and serial requests keep
            // alternating without writes.
            SendRevisionNext = !SendRevisionNext;
        } else {
            try {
                port_->write(QByteArrayView(&request, 1));
                SendRevisionNext = !SendRevisionNext;
            } catch (const suite::SerialError&) {
                // The flag keeps its value: the same request is tried again a second later.
            }
        }
    }
}

void TComps::configure()
{
    for (const ExtractorSpec& spec : Extractors) {
        auto e = std::make_unique<ComDataPacket>();
        e->StartString = spec.start;
        e->StopString = spec.stop;
        e->Size = spec.size;
        e->IncludeStrings = spec.includeStrings;
        const char letter = spec.start[0];
        const Handler handler = spec.handler;
        const bool alive = spec.linkAlive;
        const int number = spec.number;
        // With both scanners set the ACK extractor ignores texts: its start and its end are the
        // same ACK, so its field is that single byte.
        if (handler == Handler::Ack) {
            e->OnCustomStart = &TComps::ScanAck;
            e->OnCustomStop = &TComps::ScanAck;
        }
        e->OnPacket = [this, letter, handler, alive, number](QByteArrayView text) {
            // Numbers up to 57 are reply-group fields; their empty texts, as from "CD" back to
            // back, are dropped before decoding and before the alive mark.
            const bool fieldHandler = number <= 57;
            if (fieldHandler && text.isEmpty())
                return;
            switch (handler) {
            case Handler::Prosess: {
                // deliver has stripped the start and stop texts, so "A123C" arrives as "123" and
                // decodes as '1', '2', '3' for letter 'A'.
                const auto d = take<3>(text);
                state_.Prosess.Decode(letter, d[0], d[1], d[2]);
                // Only extractor 1, the "A" field that opens the actual-values group, marks the
                // relay connected.
                if (number == 1) {
                    state_.Connected = true;
                    emit actualDataSeen(text.toByteArray());
                }
                break;
            }
            // Field 18 feeds Prosess first; field 44, also starting at "s", feeds the two objects
            // in the other order.
            case Handler::ProsessCalib: {
                const auto d = take<3>(text);
                state_.Prosess.Decode(letter, d[0], d[1], d[2]);
                state_.Calib.Decode(letter, d[0], d[1], d[2]);
                break;
            }
            case Handler::CalibProsess: {
                const auto d = take<3>(text);
                state_.Calib.Decode(letter, d[0], d[1], d[2]);
                state_.Prosess.Decode(letter, d[0], d[1], d[2]);
                break;
            }
            case Handler::Settings: {
                const auto d = take<3>(text);
                state_.Settings.Decode(letter, d[0], d[1], d[2]);
                break;
            }
            case Handler::Calib: {
                const auto d = take<3>(text);
                state_.Calib.Decode(letter, d[0], d[1], d[2]);
                break;
            }
            case Handler::RTC: {
                const auto d = take<3>(text);
                state_.RTC.Decode(letter, d[0], d[1], d[2]);
                break;
            }
            case Handler::Serial:
                state_.Calib.DecodeSerial(letter, view(take<protocol::SerialDigits>(text)));
                break;
            case Handler::Counter:
                state_.Faults.DecodeCounter(letter, view(take<protocol::CounterDigits>(text)));
                ++CounterReports;
                break;
            case Handler::FaultRecord:
                state_.Faults.DecodeFaultRecord(letter,
                                                view(take<protocol::FaultRecordDigits>(text)));
                break;
            case Handler::StartUp:
                state_.Faults.DecodeStartUp(letter,
                                            view(take<protocol::StartUpStampDigits>(text)));
                break;
            case Handler::IOMap: {
                // The 28-character field less its ">" leaves 27 characters; the copy is cut at
                // protocol::IOMapDigits.
                const QByteArray digits = text.first(qMin<qsizetype>(text.size(),
                                                                     protocol::IOMapDigits))
                                              .toByteArray();
                emit ioMapReported(digits);
                state_.IOMapReceived = QString::fromLatin1(digits);
                break;
            }
            case Handler::Ack:
                // In boot mode an ACK sets AckSeen only, leaving state_.AckReceived, which
                // commandWritePending reads, untouched.
                if (BootMode)
                    AckSeen = true;
                else
                    state_.AckReceived = true;
                break;
            case Handler::DPRequest:
                emit dpAddressRequested();
                break;
            case Handler::DPReport: {
                // includeStrings keeps the "@", so d[0] is that letter and three characters follow
                // it.
                const auto d = take<4>(text);
                state_.DP.Decode(d[0], d[1], d[2], d[3]);
                emit dpAddressReported();
                break;
            }
            case Handler::BootReady:
                emit bootLoaderReady();
                break;
            case Handler::BootD:
                // Single "D" and "J" also occur in ordinary replies, so only boot mode turns them
                // into signals.
                if (BootMode)
                    emit bootLoaderD();
                break;
            case Handler::BootSendReady:
                emit bootLoaderSendReady();
                break;
            case Handler::BootLeft:
                if (BootMode)
                    emit bootLoaderLeft();
                break;
            case Handler::ModuleRevision:
                // The sized field of 5 less its "{" leaves exactly the 4 characters kept.
                emit moduleRevisionReported(text.first(qMin<qsizetype>(text.size(), 4))
                                                .toByteArray());
                break;
            case Handler::ModuleSerial:
                emit moduleSerialReported(text.first(qMin<qsizetype>(text.size(), 9))
                                              .toByteArray());
                break;
            }
            // After the switch, so only a non-empty first field of a group refreshes LinkAlive and
            // LastRead.
            if (alive) {
                state_.LinkAlive = true;
                state_.LastRead = suite::Clock::now();
                emit linkAlive();
            }
        };
        // Only extractors waiting for one letter are indexed under it; the ACK, "BOOT>" and
        // "SEND:" extractors stay in busy_ and so see every chunk.
        if (e->idleOnLetter()) {
            const auto letter = static_cast<unsigned char>(spec.start[0]);
            // Each letter is listed once even when extractors share it, as "F" does for 5 and 21.
            if (!startLetters_.contains(letter))
                startLetters_.append(letter);
            byLetter_[letter].add(number);
        }
        else
            busy_.add(number);
        // Slots 65, 66, 68 and 69 are never assigned and stay null.
        extractors_[number] = std::move(e);
    }
}

} // namespace zkfront
