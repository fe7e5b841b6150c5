// The fieldbus module's side of the relay line: the answer to the module's DP-address request
// and the module serial-number write. No widgets here, so the rules are tested directly.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zkfront::fieldbus {

// Range of a DP address as the answer carries it; bit 7 on top marks a new address.
inline constexpr int MinAddress = 0;
inline constexpr int MaxAddress = 126;
// Limits of the page's "New Address" box.
inline constexpr int BoxMin = 1;
inline constexpr int BoxMax = 126;
inline constexpr int NewAddressFlag = 0x80;

// Log lines of the page.
inline constexpr const char* RequestReceived = "Request for DP Address received!";
inline constexpr const char* AboveLimit = "DP Address selected higher than 126.";
inline constexpr const char* ResetTo126 = "DP Address reset and sending : 126.";
inline constexpr const char* AddressSent = "DP Address send.";
inline constexpr const char* AddressUpdated = "Current Address updated.";
inline constexpr const char* PowerHint = "Then toggle unit power on/off.";
inline constexpr const char* OutOfRange = "DP Address %1 is not 0 to 126: nothing sent.";

struct AddressAnswer {
    int address = BoxMin; // the address answered (or refused)
    bool limited = false; // cut to 126: the box must show 126
    bool refused = false; // outside 0..126: nothing may be sent
    QByteArray bytes;     // "@", the triplet, EOT; empty when refused
    QStringList log;      // lines for the page's log before the write
};

// The answer to the module's address request for the box text `boxText`. Text that is no
// number counts as the box's minimum. With sending enabled a value above 126 is cut to 126 and
// bit 7 is set; any other value outside 0..126 is refused, so the module never gets an address
// it cannot take or a triplet that is not three digits.
AddressAnswer addressAnswer(const QString& boxText, bool sendEnabled);

struct SerialWrite {
    QByteArray bytes; // "]", the text, EOT; empty when refused
    QString error;    // why the text was refused; empty when it may be sent
};

// The serial-number write for `text` as typed (not padded, not trimmed). Refused when it holds
// more than 9 characters, a character outside printable ASCII, or a character the relay takes
// as the start of a command: any of those would reach the relay as something else.
SerialWrite serialWrite(const QString& text);

// The characters refused in a module serial number besides non-printable ones.
QByteArray commandCharacters();

} // namespace zkfront::fieldbus
