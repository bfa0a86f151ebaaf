#include "data/fbreader.h"

#include "data/fbapi.h"
#include "data/searchcopy.h"

#include <QElapsedTimer>
#include <QMetaObject>

namespace fb {

BackgroundReader::BackgroundReader(ConnectParams params, QObject* context, Delivery deliver)
    : params_(std::move(params)), context_(context), deliver_(std::move(deliver))
{
    thread_ = std::thread([this] { Run(); });
}

BackgroundReader::~BackgroundReader()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        pending_ = 0;
        running_ = 0;
        if (executing_ && connection_.attached())
            connection_.cancelOperation();
    }
    wake_.notify_all();
    thread_.join();
}

void BackgroundReader::Start(int job, const QString& sql, int first)
{
    Start(job, sql, first, CopySearch());
}

void BackgroundReader::Start(int job, const QString& sql, int first, CopySearch search)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = job;
        pendingSql_ = sql;
        pendingSearch_ = std::move(search);
        allowance_ = first;
        // A statement still at work inside the engine stops at once.
        if (running_ && executing_ && connection_.attached())
            connection_.cancelOperation();
        running_ = 0;
    }
    wake_.notify_all();
}

void BackgroundReader::More(int job, int count)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_ != job)
            return;
        allowance_ += count;
    }
    wake_.notify_all();
}

void BackgroundReader::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = 0;
        if (running_ && executing_ && connection_.attached())
            connection_.cancelOperation();
        running_ = 0;
    }
    wake_.notify_all();
}

void BackgroundReader::Prepare(std::shared_ptr<SearchCopy> copy)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        prepare_ = std::move(copy);
    }
    wake_.notify_all();
}

void BackgroundReader::Warm()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        warm_ = true;
    }
    wake_.notify_all();
}

bool BackgroundReader::Wanted(int job)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return running_ == job && !quit_;
}

void BackgroundReader::Run()
{
    for (;;) {
        int job = 0;
        QString sql;
        CopySearch search;
        std::shared_ptr<SearchCopy> prepare;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || pending_ || prepare_ || (warm_ && !connection_.attached()); });
            if (quit_)
                break;
            if (pending_) {
                job = pending_;
                sql = pendingSql_;
                search = std::move(pendingSearch_);
                pendingSearch_ = {};
                pending_ = 0;
                running_ = job;
            } else {
                prepare = std::move(prepare_);
                prepare_.reset();
            }
        }
        try {
            if (!connection_.attached())
                connection_.attach(params_);
        } catch (const Error& e) {
            if (job && context_)
                QMetaObject::invokeMethod(
                    context_, [d = deliver_, job, m = e.message()] { d(job, {}, true, m); }, Qt::QueuedConnection);
            std::lock_guard<std::mutex> lock(mutex_);
            warm_ = false;
            continue;
        }
        if (job && search.copy)
            ExecuteOnCopy(job, sql, search);
        else if (job)
            Execute(job, sql);
        else if (prepare && !prepare->usable()) {
            try {
                prepare->Bring(connection_);
            } catch (const Error&) {
                // Searched through the statement instead.
            }
        }
    }
    try {
        connection_.detach();
    } catch (...) {
    }
}

// Hands a batch of a job's rows to the window's thread (when the job is
// still wanted) and empties it.
void BackgroundReader::HandOver(int job, std::vector<Row>& batch, bool last, const QString& error)
{
    if (!context_ || !Wanted(job))
        return;
    QMetaObject::invokeMethod(
        context_, [d = deliver_, job, rows = std::move(batch), last, error] { d(job, rows, last, error); },
        Qt::QueuedConnection);
    batch.clear();
}

// Reads the rows of one job, handing them over in batches: the first as soon
// as a screen is found or a moment has passed, the rest as they come, up to
// what was asked for.
void BackgroundReader::Execute(int job, const QString& sql)
{
    constexpr int kBatch = 40;
    constexpr qint64 kWaitNs = 20'000'000;
    std::vector<Row> batch;
    auto hand = [&](bool last, const QString& error) { HandOver(job, batch, last, error); };
    // A cancel meant for the job before may still reach this one's first
    // call: it is tried once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fetched = 0;
        try {
            Transaction tr(connection_, Transaction::Mode::ReadOnly);
            Statement st(tr);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (running_ != job || quit_)
                    return;
                executing_ = true;
            }
            st.prepare(sql);
            st.execute();
            QElapsedTimer clock;
            clock.start();
            const int columns = static_cast<int>(st.columns().size());
            bool finished = false;
            for (;;) {
                {
                    std::unique_lock<std::mutex> lock(mutex_);
                    if (fetched >= allowance_ && running_ == job && !quit_) {
                        // All that was asked for: handed over, then wait.
                        executing_ = false;
                        lock.unlock();
                        hand(false, QString());
                        lock.lock();
                        wake_.wait(lock, [&] { return quit_ || running_ != job || fetched < allowance_; });
                        executing_ = true;
                    }
                    if (running_ != job || quit_)
                        break;
                }
                if (!st.fetch()) {
                    finished = true;
                    break;
                }
                Row row(columns);
                for (int i = 0; i < columns; ++i)
                    row[i] = st.value(i, /*loadBlobs=*/false);
                batch.push_back(std::move(row));
                ++fetched;
                if (static_cast<int>(batch.size()) >= kBatch || clock.nsecsElapsed() > kWaitNs) {
                    hand(false, QString());
                    clock.restart();
                }
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                executing_ = false;
            }
            st.closeCursor();
            tr.commit();
            if (finished)
                hand(true, QString());
            return;
        } catch (const Error& e) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                executing_ = false;
            }
            // Cancelled for a newer statement: nobody waits for this one.
            if (!Wanted(job))
                return;
            if (e.cancelled() && attempt == 0 && fetched == 0) {
                batch.clear();
                continue;
            }
            batch.clear();
            hand(true, e.message());
            return;
        }
    }
}

bool BackgroundReader::AwaitAllowance(int job, int fetched, const std::function<void()>& handOver)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (fetched >= allowance_ && running_ == job && !quit_) {
        lock.unlock();
        handOver();
        lock.lock();
        wake_.wait(lock, [&] { return quit_ || running_ != job || fetched < allowance_; });
    }
    return running_ == job && !quit_;
}

// The rows of a contains search named by the copy, each read as the
// statement gives it; the copy walked a stretch at a time so that a newer
// search never waits for this one.
void BackgroundReader::ExecuteOnCopy(int job, const QString& sql, const CopySearch& search)
{
    constexpr int kBatch = 40;
    constexpr qint64 kWaitNs = 20'000'000;
    try {
        search.copy->Bring(connection_);
    } catch (const Error&) {
    }
    if (!search.copy->usable()) {
        Execute(job, sql);
        return;
    }
    std::vector<Row> batch;
    auto hand = [&](bool last, const QString& error) { HandOver(job, batch, last, error); };
    try {
        Transaction tr(connection_, Transaction::Mode::ReadOnly);
        Statement st(tr);
        st.prepare(search.rowSql);
        const int columns = static_cast<int>(st.columns().size());
        QElapsedTimer clock;
        clock.start();
        size_t from = 0;
        int fetched = 0;
        bool finished = false;
        const auto unwanted = [&] { return !Wanted(job); };
        for (;;) {
            if (!AwaitAllowance(job, fetched, [&] { hand(false, QString()); }))
                break;
            int room = 0;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                room = allowance_ - fetched;
            }
            const std::vector<qint32> ids =
                search.copy->Matching(search.column, search.pattern, &from, static_cast<size_t>(room), unwanted);
            for (qint32 id : ids) {
                st.setParams({QVariant(id)});
                st.execute();
                if (st.fetch()) {
                    Row row(columns);
                    for (int i = 0; i < columns; ++i)
                        row[i] = st.value(i, /*loadBlobs=*/false);
                    batch.push_back(std::move(row));
                    ++fetched;
                }
                st.closeCursor();
            }
            if (from >= search.copy->size()) {
                finished = true;
                break;
            }
            if (!Wanted(job))
                break;
            if (static_cast<int>(batch.size()) >= kBatch || clock.nsecsElapsed() > kWaitNs) {
                hand(false, QString());
                clock.restart();
            }
        }
        tr.commit();
        if (finished)
            hand(true, QString());
    } catch (const Error& e) {
        if (!Wanted(job))
            return;
        batch.clear();
        hand(true, e.message());
    }
}

} // namespace fb
