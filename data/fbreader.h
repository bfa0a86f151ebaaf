#pragma once
// A statement read on a connection and a thread of its own, so that a long
// search never holds up the window that asked for it: the rows are handed
// over a screen at a time as they are found, a newer statement cancels the
// one still running, and the connection goes when the reader does.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "data/fb.h"

namespace fb {

class BackgroundReader
{
public:
    using Row = QVector<QVariant>;
    // Rows of job `job` in the statement's column order (memos as BlobId of
    // the reader's own connection); finished: no more will come; error: the
    // database's message when the statement failed.
    using Delivery = std::function<void(int job, std::vector<Row> rows, bool finished, QString error)>;

    // deliver runs on the thread of `context`, never after the reader is gone.
    BackgroundReader(ConnectParams params, QObject* context, Delivery deliver);
    ~BackgroundReader();
    BackgroundReader(const BackgroundReader&) = delete;
    BackgroundReader& operator=(const BackgroundReader&) = delete;

    // Runs sql as job `job`, handing over its first `first` rows; a job still
    // running is cancelled and its rows are not handed over any more.
    void Start(int job, const QString& sql, int first);
    // The next `count` rows of the job.
    void More(int job, int count);
    // Cancels the job running, if any.
    void Stop();
    // Attaches now, so that the first statement does not wait for it.
    void Warm();

private:
    void Run();
    void Execute(int job, const QString& sql);
    bool Wanted(int job);

    ConnectParams params_;
    QPointer<QObject> context_;
    Delivery deliver_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_.
    int pending_ = 0; // job waiting to start, 0 for none
    QString pendingSql_;
    int running_ = 0;
    int allowance_ = 0; // rows the running job may hand over in all
    bool executing_ = false;
    bool warm_ = false;
    bool quit_ = false;
    // The reader thread's own.
    Connection connection_;
    std::thread thread_;
};

} // namespace fb
