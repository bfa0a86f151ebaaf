#pragma once
// The rows of a select packed as the database sent them: each row one small
// record of fixed size (numbers, dates and blob identities as 8 bytes, a text
// as its place in a block that holds the texts' Windows-1254 bytes one row
// after another). A value becomes a QVariant (a text a QString) only when
// asked for, so reading a large result costs the fetch and a copy of each
// row's bytes, and a report over every request holds a few megabytes instead
// of a QVariant per cell; a row's values lie together, so a pass over the
// rows in any order reads each row's memory once.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "data/fb.h"

namespace fb {

class PackedRows
{
public:
    PackedRows() = default;
    PackedRows(const PackedRows&) = delete;
    PackedRows& operator=(const PackedRows&) = delete;

    // Reads every row of the executed select (its columns as st.columns()).
    void read(Statement& st);
    // The same in steps: begin() takes the select's columns, each
    // readSome() up to `count` more rows; false when the last was read.
    void begin(Statement& st);
    bool readSome(Statement& st, int count);
    // Gives back the room reserved for more rows.
    void shrink();
    void clear();
    // A copy of the first rows read (memo texts kept are not copied).
    std::unique_ptr<PackedRows> copy(int rows) const;
    // The select's columns.
    const std::vector<Column>& columns() const { return columns_; }

    int rowCount() const { return rows_; }
    int columnCount() const { return static_cast<int>(cols_.size()); }
    bool isNull(int row, int column) const { return (record(row)[column >> 3] >> (column & 7)) & 1; }
    // The value as Statement::value(column, false) gives it: memos as BlobId.
    QVariant value(int row, int column) const;
    // A memo column's text, read from the database when first asked for and
    // kept (keep = false: read without keeping, for one pass over every row).
    // Null for a NULL memo.
    QVariant memo(Transaction& tr, int row, int column, bool keep) const;
    // A whole-number column's value (0 for NULL).
    qint64 integer(int row, int column) const { return word(row, column); }
    // The identity of a memo (the bytes of its ISC_QUAD); 0 for NULL.
    qint64 blobWord(int row, int column) const { return isNull(row, column) ? 0 : word(row, column); }
    // Keeps a memo's text read otherwise (several at once), as memo() would.
    void keepMemo(int row, int column, const QString& text) const;
    // Lets every memo text kept go.
    void forgetMemos() const;
    // Memo texts kept.
    qsizetype memosKept() const;
    // Memory held by the values, in bytes.
    qsizetype bytes() const;

private:
    enum class Kind : quint8 { Text, Short, Long, Int64, Scaled, Float, Double, Stamp, Date, Time, Blob, Bool, None };
    struct Col
    {
        Kind kind = Kind::None;
        short sqlType = 0;
        int scale = 0;
        // Memos read and kept (allocated on the first kept one).
        mutable std::vector<QString> memos;
        mutable std::vector<char> memoRead;
    };
    const unsigned char* record(int row) const { return records_.data() + size_t(row) * stride_; }
    qint64 word(int row, int column) const;

    std::vector<Column> columns_;
    std::vector<Col> cols_;
    std::vector<unsigned char> records_;
    std::vector<char> text_;
    size_t stride_ = 0;
    size_t nullBytes_ = 0;
    int rows_ = 0;
};

// Reads a select into PackedRows on a connection and a thread of its own, so
// that a window over many rows shows its first screen while the rest are
// read: the first rows are handed over as soon as they are in, all of them
// when the last is.
//
//     PackedReader reader(db->ConnectionParams(), this, [this] { RowsCame(); });
//     reader.Start(sql, 200);
//     ... RowsCame(): reader.TakeFirst() (once), then reader.TakeAll()
//     ... or, when every row is needed now: reader.TakeAll() waits for them.
class PackedReader
{
public:
    // news runs on the thread of `context` when the first rows, or all, are
    // ready to be taken; never after the reader is gone.
    PackedReader(ConnectParams params, QObject* context, std::function<void()> news);
    // A reading still running is cancelled.
    ~PackedReader();
    PackedReader(const PackedReader&) = delete;
    PackedReader& operator=(const PackedReader&) = delete;

    // Starts reading sql (once per reader); when there are more, the first
    // `first` rows are handed over on their own.
    void Start(const QString& sql, int first);
    // Rows read so far (from any thread).
    int RowsRead() const { return read_.load(std::memory_order_relaxed); }
    // Every row is read (or the reading failed).
    bool Finished() const;
    // A copy of the first rows, once they are in (null before, when there
    // were no more, and after TakeAll).
    std::unique_ptr<PackedRows> TakeFirst();
    // Every row: waits until the reading ends. Null when it failed (error
    // then says why) or when they were taken before.
    std::unique_ptr<PackedRows> TakeAll(QString* error = nullptr);

private:
    void Run(QString sql, int first);
    void Tell();

    ConnectParams params_;
    QPointer<QObject> context_;
    std::function<void()> news_;
    std::atomic<int> read_{0};
    std::atomic<bool> quit_{false};
    mutable std::mutex mutex_;
    std::condition_variable done_;
    // Guarded by mutex_.
    std::unique_ptr<PackedRows> first_;
    std::unique_ptr<PackedRows> all_;
    bool finished_ = false;
    bool executing_ = false; // the connection may be cancelled
    QString error_;
    // The reading thread's own.
    Connection connection_;
    std::thread thread_;
};

} // namespace fb
