/*
 * Runs selects and caller-supplied tasks for one window on a single worker thread with its own
 * connection, sending rows and answers back to context_'s thread by queued calls. Start, Ask,
 * More, Stop, Prepare and Warm only record a request under mutex_ and wake the thread; Run takes
 * the latest pending job and dispatches it to RunTask, ExecuteOnCopy or Execute, or brings a
 * SearchCopy up to date when idle. running_ holds the current job number, and a newer request sets
 * it to 0, so Wanted(job) turns false and an older job's rows are not delivered. Execute and
 * ExecuteOnCopy stop after allowance_ rows and wait until More raises it; executing_ tells when
 * cancelOperation may reach a working statement.
 */
#include "data/fbreader.h"

#include "data/fbapi.h"
#include "data/searchcopy.h"

#include <QElapsedTimer>
#include <QMetaObject>

namespace fb {

BackgroundReader::BackgroundReader(ConnectParams params, QObject* context, Delivery deliver)
    : params_(std::move(params)), context_(context), deliver_(std::move(deliver))
{
    // The thread starts at construction and waits in Run for the first request.
    thread_ = std::thread([this] { Run(); });
}

BackgroundReader::~BackgroundReader()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        // Zeroing pending_ and running_ makes every job unwanted, so a reading loop or allowance
        // wait ends as well as the idle wait.
        pending_ = 0;
        running_ = 0;
        if (executing_ && connection_.attached())
            connection_.cancelOperation();
    }
    wake_.notify_all();
    // Run rolls back and detaches before returning, so the connection is closed once the join is
    // done.
    thread_.join();
}

void BackgroundReader::Start(int job, const QString& sql, int first)
{
    // An empty CopySearch has no copy, so Run sends this to Execute.
    Start(job, sql, first, CopySearch());
}

void BackgroundReader::Start(int job, const QString& sql, int first, CopySearch search)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A newer request overwrites one not yet taken; allowance_ is the number of rows the job
        // may read before waiting for More.
        pending_ = job;
        pendingSql_ = sql;
        pendingSearch_ = std::move(search);
        pendingTask_ = nullptr;
        pendingFailed_ = nullptr;
        allowance_ = first;
        // A statement still at work inside the engine stops at once.
        if (running_ && executing_ && connection_.attached())
            connection_.cancelOperation();
        // Whatever job was running becomes unwanted from here, cancelled or not.
        running_ = 0;
    }
    wake_.notify_all();
}

void BackgroundReader::Ask(int job, Task task, std::function<void(const QString& error)> failed)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = job;
        pendingSql_.clear();
        pendingSearch_ = {};
        pendingTask_ = std::move(task);
        pendingFailed_ = std::move(failed);
        // Tasks read no rows, so no allowance is needed.
        allowance_ = 0;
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
        // Ignored for a job not yet taken or already replaced, so a late call cannot extend a
        // newer job's reading.
        if (running_ != job)
            return;
        // E.g. an Execute waiting at 200 rows resumes and reads until 400 after More(job, 200).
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
        // Taken only when no job is pending; a newer call replaces a copy not yet taken.
        prepare_ = std::move(copy);
    }
    wake_.notify_all();
}

void BackgroundReader::Warm()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Makes the idle thread attach ahead of the first request; once attached the wait
        // predicate is false again, so it does not spin.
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
        Task task;
        std::function<void(const QString&)> failed;
        std::shared_ptr<SearchCopy> prepare;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Wakes for quitting, a job, a copy to prepare, or a wanted attach that has not
            // happened.
            wake_.wait(lock, [this] { return quit_ || pending_ || prepare_ || (warm_ && !connection_.attached()); });
            if (quit_)
                break;
            // A pending job goes first; a prepare_ request stays for a later round.
            if (pending_) {
                job = pending_;
                sql = pendingSql_;
                search = std::move(pendingSearch_);
                pendingSearch_ = {};
                task = std::move(pendingTask_);
                pendingTask_ = nullptr;
                failed = std::move(pendingFailed_);
                pendingFailed_ = nullptr;
                pending_ = 0;
                running_ = job;
            } else {
                prepare = std::move(prepare_);
                prepare_.reset();
            }
        }
        // The connection is attached lazily and kept between jobs.
        try {
            if (!connection_.attached())
                connection_.attach(params_);
        } catch (const Error& e) {
            // A task reports through its own failed callback, a select through a last, empty
            // delivery carrying the message.
            if (job && task && failed && context_)
                QMetaObject::invokeMethod(
                    context_, [failed, m = e.message()] { failed(m); }, Qt::QueuedConnection);
            else if (job && context_)
                QMetaObject::invokeMethod(
                    context_, [d = deliver_, job, m = e.message()] { d(job, {}, true, m); }, Qt::QueuedConnection);
            std::lock_guard<std::mutex> lock(mutex_);
            // Cleared so the wait does not wake at once to try attaching again.
            warm_ = false;
            continue;
        }
        // With no job, only a prepare request does work here; a warm request has been served by
        // the attach above.
        if (job && task)
            RunTask(job, task, failed);
        else if (job && search.copy)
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
        // Cleared before the transaction is reset, as each cached statement was made on copyTr_.
        copyStatements_.clear();
        if (copyTr_ && copyTr_->active())
            copyTr_->rollback();
        copyTr_.reset();
        connection_.detach();
    } catch (...) {
    }
}

// The task runs on this thread with the connection while executing_ lets Start or Stop cancel it;
// its answer, if any, runs on context_'s thread only when the job is still wanted.
void BackgroundReader::RunTask(int job, const Task& task, const std::function<void(const QString&)>& failed)
{
    // A cancel meant for the job before may still reach this one's first
    // call: it is tried once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (running_ != job || quit_)
                    return;
                executing_ = true;
            }
            std::function<void()> answer = task(connection_);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                executing_ = false;
            }
            if (answer && context_ && Wanted(job))
                QMetaObject::invokeMethod(context_, std::move(answer), Qt::QueuedConnection);
            return;
        } catch (const Error& e) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                executing_ = false;
            }
            if (!Wanted(job))
                return;
            // Only a cancellation on the first attempt is retried; any other error, or a second
            // cancellation, goes to failed.
            if (e.cancelled() && attempt == 0)
                continue;
            if (failed && context_)
                QMetaObject::invokeMethod(
                    context_, [failed, m = e.message()] { failed(m); }, Qt::QueuedConnection);
            return;
        }
    }
}

// Hands a batch of a job's rows to the window's thread (when the job is
// still wanted) and empties it.
void BackgroundReader::HandOver(int job, std::vector<Row>& batch, bool last, const QString& error)
{
    if (!context_ || !Wanted(job))
        return;
    // The rows are moved into the queued call; clearing leaves the batch empty for the next rows.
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
    // A batch goes when it holds 40 rows or 20 ms (20000000 ns) have passed since the last
    // hand-over, whichever comes first.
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
                // Checked under the same lock that Start and Stop cancel under, so a cancel after
                // this point reaches the statement.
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
                    // Lock released around the hand-over because HandOver calls Wanted, which
                    // takes mutex_; executing_ is false while waiting so an idle cursor is not
                    // cancelled.
                    if (fetched >= allowance_ && running_ == job && !quit_) {
                        // All that was asked for: handed over, then wait.
                        executing_ = false;
                        lock.unlock();
                        hand(false, QString());
                        lock.lock();
                        wake_.wait(lock, [&] { return quit_ || running_ != job || fetched < allowance_; });
                        executing_ = true;
                    }
                    // A replaced or quitting job leaves without its last hand-over; a newer job's
                    // deliveries follow.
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
                // With slow rows, e.g. three in 20 ms, those three go at once rather than waiting
                // for 40.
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
            // Only a read that reached the end sends last = true.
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
            // Retried only if no row was fetched, so rows already handed over are never sent
            // twice.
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

// Returns whether the job is still the current one after any wait; the lock is released around
// handOver for the same reason as in Execute.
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

// The rows of a contains search named by the copy, read by the statement a
// screen at a time (the first screen handed over as soon as it is read); the
// copy walked a stretch at a time so that a newer search never waits for
// this one.
void BackgroundReader::ExecuteOnCopy(int job, const QString& sql, const CopySearch& search)
{
    constexpr int kBatch = 40;
    // Ids bound per execution of the copy statement; the statement always has this many
    // placeholders.
    constexpr int kAtOnce = 20;
    constexpr qint64 kWaitNs = 20'000'000;
    // A search already overtaken by a newer one does not bring the copy up
    // to date for nothing.
    if (!Wanted(job))
        return;
    // An error while bringing the copy up to date is left to usable() to show.
    try {
        search.copy->Bring(connection_);
    } catch (const Error&) {
    }
    // An unusable copy falls back to reading through the plain statement.
    if (!search.copy->usable()) {
        Execute(job, sql);
        return;
    }
    if (!Wanted(job))
        return;
    std::vector<Row> batch;
    auto hand = [&](bool last, const QString& error) { HandOver(job, batch, last, error); };
    try {
        QStringList marks;
        for (int i = 0; i < kAtOnce; ++i)
            marks << QStringLiteral("?");
        // A fixed count of placeholders keeps the SQL text the same for every stretch, so
        // CopyStatement returns one prepared statement each time.
        Statement& st = CopyStatement(search.likeSql + QStringLiteral(" AND OTOMATIK IN (") +
                                      marks.join(QStringLiteral(", ")) + QLatin1Char(')'));
        const int columns = static_cast<int>(st.columns().size());
        int idColumn = -1;
        // The id column matches the rows read back to the order of the copy; a select without it
        // raises the error below.
        for (int i = 0; i < columns && idColumn < 0; ++i)
            if (st.columns()[static_cast<size_t>(i)].name.compare(QLatin1String("OTOMATIK"), Qt::CaseInsensitive) == 0)
                idColumn = i;
        if (idColumn < 0)
            throw Error(QStringLiteral("OTOMATIK okunmuyor"));
        QElapsedTimer clock;
        clock.start();
        size_t from = 0;
        int fetched = 0;
        bool finished = false;
        bool handedOver = false;
        // Lets Matching stop walking the copy as soon as the job is replaced.
        const auto unwanted = [&] { return !Wanted(job); };
        std::vector<std::pair<qint32, Row>> read;
        for (;;) {
            if (!AwaitAllowance(job, fetched, [&] { hand(false, QString()); }))
                break;
            int room = 0;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // At most kAtOnce and what is left of the allowance, e.g. allowance 50 with 40
                // fetched gives 10.
                room = std::min(allowance_ - fetched, kAtOnce);
            }
            const std::vector<qint32> ids =
                search.copy->Matching(search.column, search.pattern, &from, static_cast<size_t>(room), unwanted);
            if (!ids.empty()) {
                // Unused places repeat the first: the row comes once.
                QVector<QVariant> params{QVariant(search.text)};
                for (int i = 0; i < kAtOnce; ++i)
                    params << QVariant(ids[i < static_cast<int>(ids.size()) ? static_cast<size_t>(i) : 0]);
                st.setParams(params);
                st.execute();
                read.clear();
                while (st.fetch()) {
                    Row row(columns);
                    for (int i = 0; i < columns; ++i)
                        row[i] = st.value(i, /*loadBlobs=*/false);
                    read.emplace_back(row[idColumn].toInt(), std::move(row));
                }
                st.closeCursor();
                // In the copy's order; a row that no longer matches is not
                // among them.
                for (qint32 id : ids)
                    for (auto& [readId, row] : read)
                        if (readId == id && !row.isEmpty()) {
                            batch.push_back(std::move(row));
                            row.clear();
                            ++fetched;
                            break;
                        }
            }
            // The copy has been walked to its end, so the search is complete.
            if (from >= search.copy->size()) {
                finished = true;
                break;
            }
            if (!Wanted(job))
                break;
            // The first non-empty batch goes at once; later ones at 40 rows or after 20 ms.
            if ((!handedOver && !batch.empty()) || static_cast<int>(batch.size()) >= kBatch ||
                clock.nsecsElapsed() > kWaitNs) {
                handedOver = handedOver || !batch.empty();
                hand(false, QString());
                clock.restart();
            }
        }
        copyTr_->commit();
        if (finished)
            hand(true, QString());
    } catch (const Error& e) {
        // The shared copy transaction is rolled back on an error so it does not stay open.
        if (copyTr_ && copyTr_->active()) {
            try {
                copyTr_->rollback();
            } catch (const Error&) {
            }
        }
        if (!Wanted(job))
            return;
        batch.clear();
        hand(true, e.message());
    }
}

// Prepared statements on the shared read-only copy transaction are reused by their SQL text; at 16
// the whole cache is dropped and built again.
Statement& BackgroundReader::CopyStatement(const QString& sql)
{
    if (!copyTr_)
        copyTr_ = std::make_unique<Transaction>(connection_, Transaction::Mode::ReadOnly);
    for (const auto& st : copyStatements_)
        if (st->sql() == sql)
            return *st;
    // One per searched column: a few.
    if (copyStatements_.size() >= 16)
        copyStatements_.clear();
    auto st = std::make_unique<Statement>(*copyTr_);
    st->prepare(sql);
    copyStatements_.push_back(std::move(st));
    return *copyStatements_.back();
}

} // namespace fb
