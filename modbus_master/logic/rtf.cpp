#include "rtf.h"

#include "windows1252.h"

#include <array>
#include <vector>

namespace pollsim {

namespace {

// Gives 0 to 15 for a hex digit in either case, and -1 for anything else, which the caller treats
// as a broken escape.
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
    // An exact match is needed; words not listed keep their text.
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
        // Bytes that do not start with "{\rtf" are left to the plain-text reading.
        if (!d_.startsWith("{\\rtf"))
            return std::nullopt;
        std::vector<GroupState> stack;
        GroupState state;
        while (i_ < d_.size()) {
            const char c = d_[i_++];
            if (c == '{') {
                // Bounds the stack, so deeply nested input is refused instead of growing it.
                if (int(stack.size()) >= MaxRtfDepth)
                    throw RtfBroken(QStringLiteral("its Rich Text groups nest deeper than %1")
                                        .arg(MaxRtfDepth));
                stack.push_back(state);
                pending_ = 0;
            } else if (c == '}') {
                if (stack.empty())
                    break;
                state = stack.back();
                stack.pop_back();
                pending_ = 0;
                // Bytes after the closing brace of the outer group are not read.
                if (stack.empty())
                    break; // the document's own group has ended
            } else if (c == '\\') {
                controlSymbol(state);
            } else if (c == '\r' || c == '\n') {
                // Line breaks in the file carry no text.
            } else {
                // A raw byte is read as Windows-1252, the code page textToRtf() declares.
                put(state, suite::fromWindows1252(static_cast<unsigned char>(c)));
            }
        }
        return text_;
    }

private:
    // The 1-based line of the file at byte `pos`, as an editor counts lines (CR LF, LF or CR).
    int lineAt(qsizetype pos) const
    {
        int line = 1;
        // A CR counts only when no LF follows it, so CR LF is one break and a lone CR is one as
        // well.
        for (qsizetype k = 0; k < pos && k < d_.size(); ++k)
            if (d_[k] == '\n' || (d_[k] == '\r' && (k + 1 >= d_.size() || d_[k + 1] != '\n')))
                ++line;
        return line;
    }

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
        // A letter after the backslash starts a control word; any other byte is a control symbol
        // of that one byte.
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
                throw RtfBroken(QStringLiteral("line %1 has a \\' escape without two hex digits")
                                    .arg(lineAt(i_ - 2)));
            i_ += 2;
            put(state, suite::fromWindows1252(static_cast<unsigned char>(hi * 16 + lo)));
            break;
        }
        case '*':
            // \* marks the group as an ignorable destination, so its text is dropped.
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
            // A backslash before a line break is read as a paragraph break.
            put(state, QChar('\n'));
            break;
        default:
            break; // \- (optional hyphen) and the rest carry no text
        }
    }

    void controlWord(GroupState& state)
    {
        const qsizetype start = i_;
        // At most 32 letters form the word; further letters go back to the main loop as text.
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
        // All digits are consumed, but only the first 10 count, which keeps param well inside long
        // long.
        for (int n = 0; i_ < d_.size() && isDigit(d_[i_]); ++i_, ++n)
            if (n < 10) {
                param = param * 10 + (d_[i_] - '0');
                hasParam = true;
            }
        if (negative)
            param = -param;
        // One space after the word is its delimiter and not text; a second space would be text.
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
        // \par ends each paragraph, and CR is dropped, so CR LF text gives one paragraph break.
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
        else if (const int b = suite::toWindows1252(u); b >= 0x80)
            out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
        else
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
    }
    // The closing brace ends the outer group, so the reader stops before the last line break.
    out += "\n}\n";
    return out;
}

} // namespace pollsim
