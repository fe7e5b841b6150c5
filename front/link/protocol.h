// The relay line: control bytes, read requests, reply groups and write formats.
// Shared by the front end and the relay simulator, so both sides read one table.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zkfront::protocol {

// Control bytes.
inline constexpr char EOT = 0x04;
inline constexpr char ACK = 0x06;
inline constexpr char SOH = 0x01;
inline constexpr char NAK = 0x15;

// Line settings of the relay port.
inline constexpr int BaudRate = 19200;
inline constexpr int ReadIntervalTimeoutMs = 60000;

// One-character read requests.
inline constexpr char ReqActual = '*';
inline constexpr char ReqSettings = '#';
inline constexpr char ReqCalibration = '&';
inline constexpr char ReqLastFaults = '!';
inline constexpr char ReqClock = '?';
inline constexpr char ReqIOMap = '<';
inline constexpr char ReqDPAddress = '^';
inline constexpr char ReqModuleRevision = '{';
inline constexpr char ReqModuleSerial = '}';
// All nine, each answered by one reply group or module message.
inline constexpr std::string_view ReadRequests = "*#&!?<^{}";

// Characters that follow a field's letter, by kind of field.
inline constexpr int ByteDigits = 3;
inline constexpr int CounterDigits = 6;
inline constexpr int FaultRecordDigits = 21;
inline constexpr int StartUpStampDigits = 15;
inline constexpr int SerialDigits = 8;
inline constexpr int IOMapDigits = 27;

struct FieldLayout {
    char letter;
    int digits; // characters after the letter
};

struct ReplyGroupLayout {
    char request;
    std::string_view label; // the group's label on the link form
    std::array<FieldLayout, 19> fields;
    int fieldCount;

    // Characters of the group including the closing EOT.
    constexpr int length() const {
        int n = 1;
        for (int i = 0; i < fieldCount; ++i)
            n += 1 + fields[i].digits;
        return n;
    }
};

inline constexpr ReplyGroupLayout ActualGroup{
    ReqActual,
    "Actual Data",
    {{{'A', 3}, {'C', 3}, {'D', 3}, {'E', 3}, {'F', 3}, {'H', 3}, {'I', 3}, {'L', 3}, {'M', 3},
      {'R', 3}, {'W', 3}, {'X', 3}, {'Y', 3}, {'a', 3}, {'b', 3}, {'c', 3}, {'l', 3}, {'s', 3},
      {'e', 6}}},
    19};

inline constexpr ReplyGroupLayout SettingsGroup{
    ReqSettings,
    "Settings Data",
    {{{'B', 3}, {'F', 3}, {'G', 3}, {'J', 3}, {'K', 3}, {'N', 3}, {'O', 3}, {'.', 3}, {'P', 3},
      {'Q', 3}, {'S', 3}, {'T', 3}, {'V', 3}, {'U', 3}, {'Z', 3}}},
    15};

inline constexpr ReplyGroupLayout CalibrationGroup{
    ReqCalibration,
    "Callibration Data",
    {{{'=', 8}, {'s', 3}, {'t', 3}, {'u', 3}, {'v', 3}, {'w', 3}, {'x', 3}, {'y', 3}, {'z', 3}}},
    9};

inline constexpr ReplyGroupLayout LastFaultsGroup{
    ReqLastFaults,
    "Last Faults Data",
    {{{'e', 6}, {'f', 6}, {'g', 6}, {'h', 21}, {'i', 21}, {'j', 21}, {'k', 21}, {'~', 15}}},
    8};

inline constexpr ReplyGroupLayout ClockGroup{
    ReqClock, "RTC Data", {{{'n', 3}, {'o', 3}, {'p', 3}, {'q', 3}, {'r', 3}}}, 5};

inline constexpr ReplyGroupLayout IOMapGroup{ReqIOMap, "I/O Data", {{{'>', 27}}}, 1};

// The six relay reply groups; every one ends with EOT.
inline constexpr std::array<const ReplyGroupLayout*, 6> RelayGroups{
    &ActualGroup, &SettingsGroup, &CalibrationGroup, &LastFaultsGroup, &ClockGroup, &IOMapGroup};

static_assert(ActualGroup.length() == 80);
static_assert(SettingsGroup.length() == 61);
static_assert(CalibrationGroup.length() == 42);
static_assert(LastFaultsGroup.length() == 126);
static_assert(ClockGroup.length() == 21);
static_assert(IOMapGroup.length() == 29);

// The fieldbus module's answers (no EOT of their own): letter and characters after it.
inline constexpr FieldLayout ModuleDPAddress{'@', 3};
inline constexpr FieldLayout ModuleRevision{'{', 4};
inline constexpr FieldLayout ModuleSerial{'}', 9};
inline constexpr FieldLayout ModuleAddressRequest{'^', 3};

// The sixteen steps of the poll rotation: "*" on odd steps, the other groups in between.
inline constexpr std::array<char, 17> PollRotation{
    0,   '*', '&', '*', '!', '*', '?', '*', '#', '*', '<', '*', '^', '*', '{', '*', '}'};

// Write commands: the letters, and the full length of each kind of command.
inline constexpr std::string_view SettingsWriteLetters = "BFGJKNO.PQSTUVZ";
inline constexpr std::string_view CalibrationWriteLetters = "uvwxyzs";
inline constexpr char SerialWrite = '=';
inline constexpr char InitThermalCapWrite = 'A';
inline constexpr std::string_view CounterWriteLetters = "efg";
inline constexpr char ClearFaultsWrite = '%';
inline constexpr char ResetWrite = '$';
inline constexpr char IOMapWrite = '>';
inline constexpr char DPAddressAnswer = '@';
inline constexpr char ModuleSerialWrite = ']';
inline constexpr int ByteWriteLength = 4;     // letter + triplet
inline constexpr int SerialWriteLength = 9;   // "=" + 8 digits
inline constexpr int CounterWriteLength = 7;  // letter + 6 digits
inline constexpr int ClockWriteLength = 20;   // r.. q.. p.. o.. n..
inline constexpr int IOMapWriteLength = 28;   // ">" + 27 digits
inline constexpr int DPAddressAnswerLength = 5; // "@" + triplet + EOT
inline constexpr int ModuleSerialMaxChars = 9;
// Letters of the clock write, in the order sent.
inline constexpr std::string_view ClockWriteLetters = "rqpon";

// Boot-loader messages received.
inline constexpr std::string_view BootReady = "BOOT>";
inline constexpr std::string_view BootSendReady = "SEND:";
inline constexpr char BootD = 'D';
inline constexpr char BootJ = 'J';

} // namespace zkfront::protocol
