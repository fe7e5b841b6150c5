#include "rtf.h"

#include <array>
#include <vector>

namespace pollsim {

namespace {

// Windows-1252 in 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr std::array<char16_t, 32> Cp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QChar fromCp1252(unsigned char c)
{
    return c >= 0x80 && c < 0xA0 ? QChar(Cp1252High[c - 0x80]) : QChar(c);
}

int toCp1252(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (size_t i = 0; i < Cp1252High.size(); ++i)
        if (Cp1252High[i] == u)
            return int(0x80 + i);
    return -1;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Destinations whose text is not part of the document's text.
bool isSkippedDestination(QByteArrayView w)
{
    static constexpr std::array<const char*, 22> names{"fonttbl",
                                                       "colortbl",
                                                       "stylesheet",
                                                       "info",
                                                       "pict",
                                                       "header",
                                                       "footer",
                                                       "headerl",
                                                       "headerr",
                                                       "footerl",
                                                       "footerr",
                                                       "listtable",
                                                       "listoverridetable",
                                                       "rsidtbl",
                                                       "generator",
                                                       "xmlnstbl",
                                                       "themedata",
                                                       "colorschememapping",
                                                       "latentstyles",
                                                       "datastore",
                                                       "object",
                                                       "fldinst"};
    for (const char* n : names)
        if (w == QByteArrayView(n))
            return true;
    return false;
}

struct GroupState {
    bool skip = false;
    int unicodeSkip = 1; // fallback characters after \uN
};

class Reader {
public:
    explicit Reader(QByteArrayView d) : d_(d) {}

    std::optional<QString> run()
    {
        if (!d_.startsWith("{\\rtf"))
            return std::nullopt;
        std::vector<GroupState> stack;
        GroupState state;
        while (i_ < d_.size()) {
            const char c = d_[i_++];
            if (c == '{') {
                if (int(stack.size()) >= MaxRtfDepth)
                    return std::nullopt;
                stack.push_back(state);
                pending_ = 0;
            } else if (c == '}') {
                if (stack.empty())
                    break;
                state = stack.back();
                stack.pop_back();
                pending_ = 0;
                if (stack.empty())
                    break; // the document's own group has ended
            } else if (c == '\\') {
                controlSymbol(state);
            } else if (c == '\r' || c == '\n') {
                // Line breaks in the file carry no text.
            } else {
                put(state, fromCp1252(static_cast<unsigned char>(c)));
            }
        }
        return text_;
    }

private:
    void put(const GroupState& state, QChar ch)
    {
        if (pending_ > 0) {
            --pending_;
            return;
        }
        if (!state.skip)
            text_ += ch;
    }

    void controlSymbol(GroupState& state)
    {
        if (i_ >= d_.size())
            return;
        const char c = d_[i_];
        if (isLetter(c)) {
            controlWord(state);
            return;
        }
        ++i_;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            put(state, QChar(c));
            break;
        case '\'': {
            const int hi = i_ < d_.size() ? hexDigit(d_[i_]) : -1;
            const int lo = i_ + 1 < d_.size() ? hexDigit(d_[i_ + 1]) : -1;
            if (hi < 0 || lo < 0)
                return;
            i_ += 2;
            put(state, fromCp1252(static_cast<unsigned char>(hi * 16 + lo)));
            break;
        }
        case '*':
            state.skip = true;
            break;
        case '~':
            put(state, QChar(0x00A0));
            break;
        case '_':
            put(state, QChar('-'));
            break;
        case '\r':
        case '\n':
            put(state, QChar('\n'));
            break;
        default:
            break; // \- (optional hyphen) and the rest carry no text
        }
    }

    void controlWord(GroupState& state)
    {
        const qsizetype start = i_;
        while (i_ < d_.size() && isLetter(d_[i_]) && i_ - start < 32)
            ++i_;
        const QByteArrayView word = d_.sliced(start, i_ - start);
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        if (i_ < d_.size() && d_[i_] == '-' && i_ + 1 < d_.size() && isDigit(d_[i_ + 1])) {
            negative = true;
            ++i_;
        }
        for (int n = 0; i_ < d_.size() && isDigit(d_[i_]); ++i_, ++n)
            if (n < 10) {
                param = param * 10 + (d_[i_] - '0');
                hasParam = true;
            }
        if (negative)
            param = -param;
        if (i_ < d_.size() && d_[i_] == ' ')
            ++i_; // the delimiter belongs to the word

        if (word == "par" || word == "line" || word == "sect" || word == "page")
            put(state, QChar('\n'));
        else if (word == "tab")
            put(state, QChar('\t'));
        else if (word == "uc" && hasParam)
            state.unicodeSkip = int(qBound(0LL, param, 16LL));
        else if (word == "u" && hasParam) {
            const long long u = param < 0 ? param + 65536 : param;
            if (u >= 0 && u <= 0xFFFF)
                put(state, QChar(char16_t(u)));
            pending_ = state.unicodeSkip;
        } else if (word == "emdash")
            put(state, QChar(0x2014));
        else if (word == "endash")
            put(state, QChar(0x2013));
        else if (word == "bullet")
            put(state, QChar(0x2022));
        else if (word == "lquote")
            put(state, QChar(0x2018));
        else if (word == "rquote")
            put(state, QChar(0x2019));
        else if (word == "ldblquote")
            put(state, QChar(0x201C));
        else if (word == "rdblquote")
            put(state, QChar(0x201D));
        else if (isSkippedDestination(word))
            state.skip = true;
    }

    QByteArrayView d_;
    qsizetype i_ = 0;
    int pending_ = 0; // fallback characters still to drop after \uN
    QString text_;
};

} // namespace

std::optional<QString> rtfToText(QByteArrayView data)
{
    return Reader(data).run();
}

QByteArray textToRtf(const QString& text)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Courier New;}}\n"
                     "\\uc1\\pard\\f0\\fs20 ";
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\n')
            out += "\\par\n";
        else if (u == '\r')
            continue;
        else if (u == '\t')
            out += "\\tab ";
        else if (u == '\\' || u == '{' || u == '}')
            out += '\\' + QByteArray(1, char(u));
        else if (u >= 0x20 && u < 0x7F)
            out += char(u);
        else if (const int b = toCp1252(ch); b >= 0x80)
            out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
        else
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
    }
    out += "\n}\n";
    return out;
}

} // namespace pollsim
