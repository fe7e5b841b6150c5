// Opening poll configuration files of about 10 MB in the multi-poll window: for each kind of file,
// the time "&Open..." takes from the chosen file to the plan (or the refusal), the process's peak
// memory before and after, and the message shown. Each kind runs in a process of its own, so its
// peak is its own.
// Usage: bench_pollsim_open_big_file [kind]   (no kind: every kind, one child each)
#include "dialogs.h"
#include "logic/rtf.h"
#include "process_memory.h"
#include "scripted_dialogs.h"
#include "ui/multi_poll_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

using namespace pollsim;

namespace {

constexpr qsizetype TenMB = 10 * 1024 * 1024;

// Starts with the header line, then appends blocks of the four values 3, 2, 0 and 4, each block
// followed by an empty line, until the size reaches TenMB; the last append can pass it by up to
// one block (14 bytes with "\r\n").
QByteArray blocks(const QByteArray& lineEnd)
{
    QByteArray out = "Modbus Master Config file" + lineEnd;
    const QByteArray block = "3" + lineEnd + "2" + lineEnd + "0" + lineEnd + "4" + lineEnd;
    while (out.size() < TenMB)
        out += block + lineEnd;
    return out;
}

// A little-endian byte order mark, then each input byte as one two-byte unit with a zero high
// byte, which spells the same text only for ASCII input; half of TenMB in gives about 10 MB out.
QByteArray utf16(const QByteArray& text)
{
    QByteArray out = "\xFF\xFE";
    for (const char c : text)
        out += QByteArray(1, c) + '\0';
    return out;
}

struct Kind {
    const char* name;
    std::function<QByteArray()> bytes;
};

// A kind's index in this list is the argument its child process gets, so main and runKind must
// agree on the order.
const std::vector<Kind> kinds = {
    {"one 10 MB line where an address belongs",
     [] {
         return "Modbus Master Config file\r\n" + QByteArray(TenMB, 'A') + "\r\n2\r\n0\r\n4\r\n";
     }},
    {"10 MB header line, then one block",
     [] { return QByteArray(TenMB, 'A') + "\r\n3\r\n2\r\n0\r\n4\r\n"; }},
    {"10 MB of plain blocks", [] { return blocks("\r\n"); }},
    {"10 MB of Rich Text blocks", [] { return "{\\rtf1 " + blocks("\\par\n") + "}"; }},
    {"10 MB Windows-1252 text, one line",
     [] { return "Modbus Master Config file\r\n" + QByteArray(TenMB, '\xe9') + "\r\n"; }},
    {"10 MB Rich Text line", [] { return "{\\rtf1 x\\par " + QByteArray(TenMB, 'A') + "}"; }},
    {"10 MB UTF-16 file", [] { return utf16(blocks("\r\n").left(TenMB / 2)); }},
};

int runKind(int index)
{
    const Kind& kind = kinds[size_t(index)];
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.cfg"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(kind.bytes()) < 0)
            return 1;
    }
    const qint64 size = QFileInfo(path).size();
    suite::ScriptedDialogs dialogs;
    MasterControl control;
    TForm2 form2(control);
    form2.show();
    QApplication::processEvents();
    // Queued before Open1Click, so the first dialog the window opens takes this answer; the cast
    // expects that dialog to be the file dialog.
    dialogs.dialogs.push_back([&](QDialog& d) {
        auto& fd = static_cast<QFileDialog&>(d);
        fd.setOption(QFileDialog::DontUseNativeDialog);
        fd.selectFile(path);
        return int(QDialog::Accepted);
    });
    // This peak already includes the generated bytes written above.
    const double before = peakMemoryMiB();
    QElapsedTimer t;
    t.start();
    form2.Open1Click();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const double after = peakMemoryMiB();
    // Counts the plan entries that hold a value after the open.
    int planned = 0;
    for (const auto& e : form2.poll().PollPlan)
        planned += e.has_value();
    // The first box the window showed, or an empty string when it showed none.
    const QString message = dialogs.messages.value(0);
    std::printf("%-42s %6.1f MB  %8.1f ms  peak %6.1f -> %6.1f MiB  planned %d  message (%lld "
                "chars): %s\n",
                kind.name, double(size) / 1048576, ms, before, after, planned,
                qint64(message.size()), qPrintable(message.left(100)));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1)
        return runKind(atoi(argv[1]));
    // One child per kind, waited for without a time-out; forwarded channels keep the children's
    // lines in kind order.
    for (size_t i = 0; i < kinds.size(); ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QString::number(i)});
        child.waitForFinished(-1);
    }
    return 0;
}
