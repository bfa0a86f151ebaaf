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
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "data/fb.h"

namespace fb {

class SearchCopy;

class BackgroundReader
{
public:
    using Row = QVector<QVariant>;
    // A statement "SELECT * FROM table WHERE column LIKE 'pattern'" answered
    // from a copy of the column (SearchCopy): the copy, brought up to date,
    // names the rows in its order, and they are read a screen at a time by
    // likeSql, the statement with the pattern as its parameter, with "AND
    // OTOMATIK IN (...)", so that the rows handed over are the statement's
    // own as the database holds them now.
    struct CopySearch
    {
        std::shared_ptr<SearchCopy> copy;
        int column = -1;
        QByteArray pattern; // as the copy holds its values
        QString text;       // the pattern as typed
        QString likeSql;
    };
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
    // With a search given, the rows come from its copy (the statement is
    // run as it is when the copy cannot be read).
    void Start(int job, const QString& sql, int first, CopySearch search);
    void Start(int job, const QString& sql, int first);
    // Work of one's own on the reader's connection, run as job `job` (a
    // newer job cancels it as it does a statement): `task` answers what is
    // then run on the thread of `context`, unless the job is no longer
    // wanted by then; `failed` gets the database's message instead when the
    // task threw.
    using Task = std::function<std::function<void()>(Connection& connection)>;
    void Ask(int job, Task task, std::function<void(const QString& error)> failed);
    // Reads the copy when nothing else is to be done, so that the first
    // search finds it read.
    void Prepare(std::shared_ptr<SearchCopy> copy);
    // The next `count` rows of the job.
    void More(int job, int count);
    // Cancels the job running, if any.
    void Stop();
    // Attaches now, so that the first statement does not wait for it.
    void Warm();

private:
    void Run();
    void Execute(int job, const QString& sql);
    void ExecuteOnCopy(int job, const QString& sql, const CopySearch& search);
    void RunTask(int job, const Task& task, const std::function<void(const QString&)>& failed);
    // Waits while the job has handed over all it may; false when the job is
    // no longer wanted. fetched: rows handed over so far.
    bool AwaitAllowance(int job, int fetched, const std::function<void()>& handOver);
    bool Wanted(int job);
    void HandOver(int job, std::vector<Row>& batch, bool last, const QString& error);
    // A statement of the copy searches, prepared once on the reader's
    // connection.
    Statement& CopyStatement(const QString& sql);

    ConnectParams params_;
    QPointer<QObject> context_;
    Delivery deliver_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_.
    int pending_ = 0; // job waiting to start, 0 for none
    QString pendingSql_;
    CopySearch pendingSearch_;
    Task pendingTask_;
    std::function<void(const QString&)> pendingFailed_;
    std::shared_ptr<SearchCopy> prepare_;
    int running_ = 0;
    int allowance_ = 0; // rows the running job may hand over in all
    bool executing_ = false;
    bool warm_ = false;
    bool quit_ = false;
    // The reader thread's own.
    Connection connection_;
    std::unique_ptr<Transaction> copyTr_;
    std::vector<std::unique_ptr<Statement>> copyStatements_;
    std::thread thread_;
};

} // namespace fb
