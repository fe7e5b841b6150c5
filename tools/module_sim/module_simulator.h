// A fieldbus module's set-up side, as NodeConfig meets it on the line: "^" asks for the unit
// address and baud code, "@aaa}ccc^" sets both and asks again; each answer is "@aaa}ccc"
// followed by EOT. Fault modes for tests: silence, no EOT, another reported code, and replies
// split into pieces (the program puts the pieces on the line apart).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace modulesim {

struct CommandResult {
    bool ok = false;
    QString message; // "ok ..." confirmation, the state, or the error text
    bool quit = false;
};

class ModuleSimulator {
public:
    static constexpr int MaxAddress = 255;
    static constexpr int MaxCode = 6;

    // Consumes what the PC sent (any split) and returns the answer to put on the line.
    QByteArray feed(QByteArrayView bytes);
    // The answer to a read request as things stand (empty when silent).
    QByteArray reply() const;

    // One line of the run-time command set: "silent on|off", "eot on|off", "split N|off",
    // "report-code N|off", "address N", "baud-code N", "state", "quit".
    CommandResult executeCommand(const QString& line);

    int unitAddress() const { return address_; }
    int baudCode() const { return code_; }
    // Each returns false (and changes nothing) for a value the module does not take.
    bool setUnitAddress(int address);
    bool setBaudCode(int code);

    void setSilent(bool on) { silent_ = on; }
    void setNoEot(bool on) { noEot_ = on; }
    // -1: report the module's own code; otherwise this code (0..999) in every answer.
    bool setReportedCode(int code);
    // Bytes per piece of an answer; 0 sends it whole.
    bool setSplitSize(int size);
    int splitSize() const { return split_; }

    // One line per received message ("rx ^", "rx @017}004^"); empty sink = no log.
    void setLogSink(std::function<void(const QString&)> sink) { log_ = std::move(sink); }

    int pendingBytes() const { return static_cast<int>(pending_.size()); }

private:
    void log(const QString& line) const;

    int address_ = 1;
    int code_ = 5;
    bool silent_ = false;
    bool noEot_ = false;
    int reportedCode_ = -1;
    int split_ = 0;
    QByteArray pending_;
    std::function<void(const QString&)> log_;
};

} // namespace modulesim
