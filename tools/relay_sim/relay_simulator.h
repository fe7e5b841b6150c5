// A motor-protection relay with its fieldbus module, as seen from the PC's end of the line.
// Pure logic: bytes in, bytes out. The executable wires it to a pseudo-terminal or a tty.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <random>

namespace relaysim {

// Faults that make the simulator misbehave the way a bad line or a dead relay would.
struct FaultModes {
    bool silent = false; // nothing goes out; what comes in is still taken
    bool noEot = false;  // reply groups lose their closing EOT
    double noise = 0.0;  // chance per outgoing byte of being replaced by a printable character
};

// Result of one run-time command line.
struct CommandResult {
    bool ok = false;
    QString message;   // "ok ..." confirmation or the error text
    QByteArray output; // bytes to put on the line (module-request)
    bool quit = false;
};

class RelaySimulator {
public:
    // One fault record: flags high, flags low, then year, month, day, hour, minute as BCD bytes.
    using FaultRecord = std::array<std::uint8_t, 7>;
    // Start-up stamp: year, month, day, hour, minute as BCD bytes.
    using Stamp = std::array<std::uint8_t, 5>;

    RelaySimulator();

    // Consumes what the PC sent (any split) and returns the answer to put on the line.
    QByteArray feed(QByteArrayView bytes);

    // The fieldbus module asking for its DP address on its own ("^" and three characters).
    QByteArray moduleRequest();

    // Runs one line of the run-time command set: "silent on|off", "eot on|off", "noise P",
    // "set WRITE" (the relay takes a write command as if the PC had sent it, without
    // answering: "set B050", "set =00012345", "set e001044"), "module-request", "quit".
    CommandResult executeCommand(const QString& line);

    // The relay takes one whole write command as if from the line; nothing is answered.
    // False for a read request, or a text that does not end with a whole command.
    bool setByWrite(const QByteArray& command);

    FaultModes faultModes() const { return faults_; }
    void setFaultModes(const FaultModes& modes) { faults_ = modes; }
    void setSilent(bool on) { faults_.silent = on; }
    void setNoEot(bool on) { faults_.noEot = on; }
    // Returns false (and changes nothing) unless 0 <= p <= 1.
    bool setNoise(double p);
    void seedNoise(std::uint32_t seed) { rng_.seed(seed); }

    // One line per received message ("rx *", "rx B050") and per oddity; empty sink = no log.
    void setLogSink(std::function<void(const QString&)> sink) { log_ = std::move(sink); }

    // State as the relay holds it (for tests and the log).
    int byteField(char letter) const;
    int counter(char letter) const;
    const FaultRecord& faultRecord(int index) const { return faultRecords_.at(index); }
    QByteArray serialNumber() const { return serial_; }
    QByteArray ioMap() const { return ioMap_; }
    int initialThermalCapacity() const { return initialThermalCapacity_; }
    int moduleDpAddress() const { return moduleDpAddress_; }
    QByteArray moduleSerial() const { return moduleSerial_; }
    QByteArray moduleRevision() const { return moduleRevision_; }
    // Number of bytes held from an unfinished message.
    int pendingBytes() const { return static_cast<int>(pending_.size()); }

private:
    enum class Kind {
        None,
        ByteWrite,    // settings, calibration or "A": letter + triplet, ACK
        SerialWrite,  // "=" + 8 digits, ACK
        CounterWrite, // "e"/"f"/"g" + 6 digits
        ClockWrite,   // "r" ddd "q" ddd "p" ddd "o" ddd "n" ddd
        IOMapWrite,   // ">" + 27 digits
        DpAddress,    // "@" + 3 digits + EOT
        ModuleSerial, // "]" + up to 9 characters + EOT
    };

    QByteArray take(char c);
    QByteArray startMessage(char c);
    QByteArray completeMessage();
    void abandon(const char* why);

    QByteArray readReply(char request);
    QByteArray relayGroup(char request) const;
    QByteArray fieldText(char letter, int digits) const;
    QByteArray emitBytes(QByteArray bytes, bool group);
    void log(const QString& line) const;

    FaultModes faults_;
    std::mt19937 rng_;
    std::function<void(const QString&)> log_;

    Kind kind_ = Kind::None;
    QByteArray pending_;

    std::map<char, int> bytes_; // every one-byte field, by the letter that reports it
    std::map<char, int> counters_;
    std::array<FaultRecord, 4> faultRecords_{};
    Stamp startUp_{};
    QByteArray serial_;
    QByteArray ioMap_;
    int initialThermalCapacity_ = 100;
    int moduleDpAddress_ = 0;
    QByteArray moduleRevision_;
    QByteArray moduleSerial_;
};

// Printable form of line bytes for logs: control bytes as <EOT>, <ACK>, <0x..>.
QString printable(QByteArrayView bytes);

} // namespace relaysim
