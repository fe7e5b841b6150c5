/*
 * Lets a one-pass writer run on a worker thread while the rows are read on the calling thread.
 * Rows enter through RowPipe::put and are grouped into batches. The writer calls forEachRow on the
 * worker and takes the batches off a bounded queue guarded by one mutex. ready_ wakes the writer
 * and room_ wakes the reader. close ends the stream from the reading side and stopReading ends it
 * from the writing side. writePipelined always closes the pipe and joins the worker before it
 * returns or throws.
 */
#include "export_pipe.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace records {

namespace {

using Batch = std::vector<QStringList>;

// Batches of rows handed from the reading thread to the writing one; at most a few batches
// wait, so memory stays small whatever the list's length.
class RowPipe : public ExportSource {
public:
    explicit RowPipe(const ExportSource& source) : columns_(source.columns()) {}

    const QList<ExportColumn>& columns() const override { return columns_; }
    int rowCount() const override { return -1; } // one-pass writers do not ask
    void forEachRow(const std::function<bool(const QStringList&)>& visit) const override
    {
        for (;;) {
            Batch batch;
            {
                std::unique_lock lock(mutex_);
                // Returns only once the queue is empty and close has been called, so every batch
                // queued before close still reaches the writer.
                ready_.wait(lock, [&] { return !queue_.empty() || closed_; });
                if (queue_.empty())
                    return;
                batch = std::move(queue_.front());
                queue_.pop_front();
            }
            // Notified after a batch leaves the queue, so a reader waiting in send for room below
            // MaxBatches can queue its next batch.
            room_.notify_one();
            for (const QStringList& row : batch) {
                if (!visit(row)) {
                    // Makes the reader's next put return false, so the source's walk ends instead
                    // of filling batches that no one takes.
                    stopReading();
                    return;
                }
            }
        }
    }

    // Reading side: false once the writer wants no more rows.
    bool put(const QStringList& row)
    {
        pending_.push_back(row);
        // Only the reading thread touches pending_, so it needs no lock. A partial batch still
        // checks stopped, so reading ends soon after the writer quits.
        if (pending_.size() < BatchRows)
            return !stopped();
        return send();
    }
    // Reading side: every row is in (or reading failed).
    void close()
    {
        if (!pending_.empty())
            send();
        std::lock_guard lock(mutex_);
        closed_ = true;
        ready_.notify_all();
    }
    // Writing side: the writer is done or failed; the reader stops.
    void stopReading() const
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        queue_.clear();
        room_.notify_all();
    }

private:
    static constexpr size_t BatchRows = 256;
    static constexpr size_t MaxBatches = 8;

    bool stopped() const
    {
        std::lock_guard lock(mutex_);
        return stopped_;
    }
    bool send()
    {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return queue_.size() < MaxBatches || stopped_; });
        if (stopped_)
            return false;
        queue_.push_back(std::move(pending_));
        pending_.clear();
        ready_.notify_one();
        return true;
    }

    QList<ExportColumn> columns_;
    Batch pending_;
    mutable std::mutex mutex_;
    mutable std::condition_variable ready_, room_;
    mutable std::deque<Batch> queue_;
    mutable bool closed_ = false;
    mutable bool stopped_ = false;
};

} // namespace

// Fixed-width text and every other format are not piped. SYLK and DIF ask rowCount, which the pipe
// answers with -1, and RTF walks the rows once per group of columns.
bool writesInOnePass(const ExportSettings& settings)
{
    switch (settings.format) {
    case ExportFormat::Text:
        return !settings.fixedWidth;
    case ExportFormat::Html:
    case ExportFormat::Xml:
    case ExportFormat::Ldif:
        return true;
    default:
        return false;
    }
}

void writePipelined(const ExportSource& source, const ExportSettings& settings, QIODevice& out,
                    void (*writer)(const ExportSource&, const ExportSettings&, QIODevice&))
{
    RowPipe pipe(source);
    std::exception_ptr writeFailure;
    std::thread worker([&] {
        try {
            writer(pipe, settings, out);
        } catch (...) {
            writeFailure = std::current_exception();
        }
        pipe.stopReading();
    });
    try {
        source.forEachRow([&](const QStringList& row) { return pipe.put(row); });
    } catch (...) {
        // Closing wakes the worker so it can write the rows already queued. The thread must be
        // joined before the exception leaves, because destroying a joinable std::thread calls
        // std::terminate.
        pipe.close();
        worker.join();
        throw;
    }
    pipe.close();
    worker.join();
    if (writeFailure)
        std::rethrow_exception(writeFailure);
}

} // namespace records
