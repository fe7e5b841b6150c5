// Relay replies built from the group layouts, with plausible digits that every decoder
// accepts. Tests, the benchmark and the fuzz seeds share them.
#pragma once

#include "link/protocol.h"

#include <QByteArray>
#include <QList>

#include <map>

namespace zkfront::fixture {

using Digits = std::map<char, QByteArray>;

// Digits by letter for the reply to `request`. at() throws std::out_of_range for a request with no
// table, such as '^', '{' or '}'.
inline const Digits& defaultDigits(char request)
{
    // Built once, on the first call, and shared by every caller.
    static const std::map<char, Digits> all{
        {'*',
         {{'A', "030"}, {'C', "025"}, {'D', "026"}, {'E', "027"}, {'F', "010"}, {'H', "100"},
          {'I', "005"}, {'L', "000"}, {'M', "000"}, {'R', "003"}, {'W', "010"}, {'X', "011"},
          {'Y', "012"}, {'a', "001"}, {'b', "000"}, {'c', "019"}, {'l', "005"}, {'s', "025"},
          {'e', "001044"}}},
        {'#',
         {{'B', "050"}, {'F', "020"}, {'G', "010"}, {'J', "010"}, {'K', "004"}, {'N', "001"},
          {'O', "000"}, {'.', "000"}, {'P', "002"}, {'Q', "040"}, {'S', "010"}, {'T', "040"},
          {'V', "040"}, {'U', "100"}, {'Z', "003"}}},
        {'&',
         {{'=', "00001234"}, {'s', "025"}, {'t', "182"}, {'u', "100"}, {'v', "101"},
          {'w', "102"}, {'x', "100"}, {'y', "100"}, {'z', "032"}}},
        {'!',
         {{'e', "001044"}, {'f', "000007"}, {'g', "000150"},
          {'h', "000001038003021020007"}, {'i', "016000037012031023089"},
          {'j', "000000000000000000000"}, {'k', "064004036001009001005"},
          {'~', "038003020008048"}}},
        {'?', {{'n', "069"}, {'o', "020"}, {'p', "033"}, {'q', "018"}, {'r', "038"}}},
        {'<', {{'>', "000100000200003000015000128"}}},
    };
    return all.at(request);
}

// One reply group with EOT; `overrides` replaces the digits of single letters.
inline QByteArray reply(const protocol::ReplyGroupLayout& group, const Digits& overrides = {})
{
    const Digits& digits = defaultDigits(group.request);
    QByteArray out;
    // Writes each field's letter and digits in layout order, e.g. field 'A' of '*' as "A030". An
    // override for a letter outside the group is never used. A layout letter with neither an
    // override nor a default makes at() throw.
    for (int i = 0; i < group.fieldCount; ++i) {
        const char letter = group.fields[i].letter;
        out += letter;
        const auto o = overrides.find(letter);
        out += o != overrides.end() ? o->second : digits.at(letter);
    }
    out += protocol::EOT;
    return out;
}

inline const protocol::ReplyGroupLayout& groupFor(char request)
{
    // Linear search over RelayGroups. A letter that no group answers is declared unreachable, so
    // pass only group letters.
    for (const auto* g : protocol::RelayGroups)
        if (g->request == request)
            return *g;
    Q_UNREACHABLE();
}

// The answers to one turn of the poll rotation, module answers included.
inline QList<QByteArray> rotation()
{
    QList<QByteArray> out;
    // Steps 1 to 16 of PollRotation; index 0 is not part of the turn.
    for (int step = 1; step <= 16; ++step) {
        const char request = protocol::PollRotation[step];
        switch (request) {
        // These three requests have no group layout. Their answers are fixed strings, and '^' is
        // answered with a reply that starts with '@'.
        case '^':
            out << QByteArray("@130");
            break;
        case '{':
            out << QByteArray("{V1.2");
            break;
        case '}':
            out << QByteArray("}000123456");
            break;
        default:
            out << reply(groupFor(request));
        }
    }
    return out;
}

} // namespace zkfront::fixture
