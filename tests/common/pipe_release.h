// Named pipes for tests, and the watchdog that keeps a test whose program waits for a pipe's
// other end from hanging: the program is let go and the test tells.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace suite::test {

// Makes a named pipe at `path`; false when the system refuses.
inline bool makePipe(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Whether `path` is (still) a named pipe.
inline bool isPipe(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// The watchdog of a test whose program must not open the named pipe `path`. From `seconds` on,
// until stopped, it lets go whoever waits for the pipe's other end: for a reader, a writer is
// opened whenever a reader has the pipe open, writes a few kilobytes of line ends and closes
// again (this also ends a read of one that opened the pipe for reading and writing, and so
// never sees its end); for a writer, a reader is opened and held until the watchdog stops.
class PipeRelease {
public:
    enum class Waiting { Reader, Writer };

    PipeRelease(const QString& path, int seconds, Waiting waiting = Waiting::Reader)
        : thread_([this, name = QFile::encodeName(path), seconds, waiting] {
              std::unique_lock lock(mutex_);
              if (stop_.wait_for(lock, std::chrono::seconds(seconds), [this] { return stopped_; }))
                  return;
              if (waiting == Waiting::Writer) {
                  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                  while (!stopped_) {
                      // With a writer on the pipe, a read finds no data yet instead of its end.
                      char byte;
                      errno = 0;
                      if (fd >= 0 && (::read(fd, &byte, 1) > 0 || errno == EAGAIN))
                          released_ = true;
                      stop_.wait_for(lock, std::chrono::milliseconds(10));
                  }
                  if (fd >= 0)
                      ::close(fd);
                  return;
              }
              const QByteArray filler(4096, '\n');
              while (!stopped_) {
                  const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      released_ = true;
                      (void)!::write(fd, filler.constData(), size_t(filler.size()));
                      ::close(fd);
                  }
                  stop_.wait_for(lock, std::chrono::milliseconds(10));
              }
          })
    {
    }
    ~PipeRelease() { stop(); }
    PipeRelease(const PipeRelease&) = delete;
    PipeRelease& operator=(const PipeRelease&) = delete;

    void stop()
    {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        stop_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    // Whether the program had to be let go.
    bool released()
    {
        stop();
        return released_;
    }

private:
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopped_ = false;
    bool released_ = false;
    std::thread thread_;
};

} // namespace suite::test
