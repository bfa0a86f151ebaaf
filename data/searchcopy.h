#pragma once
// A compact copy of the searched columns of one table, so that a "contains"
// search finds its rows without a pass over the table: the values as the
// database holds them (Windows-1254 bytes, whole numbers as their digits) and
// each row's OTOMATIK, in the order the table gives them, read once and then
// kept current by the row versions and the log of deleted rows (schema.sql).
// A search window holds one while it is open; it is read, refreshed and
// searched on the thread of the background reader only
// (fb::BackgroundReader), never on two threads at once.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fb {

class Connection;

// value LIKE pattern as the database matches a single-byte text: "%" any
// run of characters, "_" exactly one, every other byte itself.
bool LikeMatches(std::string_view value, std::string_view pattern);

class SearchCopy
{
public:
    // The table and its columns (text or whole-number ones, each at most 254
    // bytes long).
    SearchCopy(const QString& table, const QStringList& columns);

    const QString& table() const { return table_; }
    // The place of a column among the copied ones; -1 when not copied.
    int columnOf(const QString& name) const;
    // Read, and fit to answer.
    bool usable() const { return loaded_ && usable_; }
    // Read whole at least once: may be asked on any thread.
    bool Ready() const { return ready_.load(); }

    // Reads the table (the first time, or when the changes can no longer be
    // told) or brings in the rows changed since the last time.
    void Bring(Connection& connection);

    // The OTOMATIK of the rows whose column matches the LIKE pattern, in the
    // copy's order, from the place *from on: at most `limit` of them; *from
    // moves past the rows looked at (to size() when all are). `stop` is asked
    // now and then; true ends the walk where it is.
    std::vector<qint32> Matching(int column, const QByteArray& pattern, size_t* from, size_t limit,
                                 const std::function<bool()>& stop = {}) const;

    // Places in the copy (rows held, deleted ones included).
    size_t size() const { return ids_.size(); }
    // Rows held now.
    size_t rows() const { return ids_.size() - deleted_; }
    // Whole reads and change refreshes made so far (for tests and
    // benchmarks); rows read by the latter.
    int WholeReads() const { return wholeReads_; }
    qint64 ChangedRowsRead() const { return changedRowsRead_; }
    // Bytes held.
    size_t MemoryBytes() const;

private:
    struct Column
    {
        std::string bytes;
        std::vector<uint32_t> offset;
        std::vector<uint8_t> length; // kNull: null
        // The values lie in the bytes in the order of their places (none
        // moved to the end by a longer one).
        bool ordered = true;
    };
    static constexpr uint8_t kNull = 255;

    void ReadWhole(Connection& connection);
    void ReadChanges(Connection& connection);
    qint64 SettledUpTo(Connection& connection, qint64 from, qint64 generator, int* changedRows);
    void Clear();
    // Appends one row or writes it over the place it has.
    void Put(qint32 id, const std::vector<std::string_view>& values, const std::vector<bool>& nulls);
    void Remove(qint32 id);
    // The place of an id (byId_ order), or -1.
    qint64 PlaceOf(qint32 id) const;
    void Compact();
    std::vector<qint32> MatchingInBytes(const Column& c, std::string_view literal, size_t* from, size_t limit,
                                        const std::function<bool()>& stop) const;
    QString SelectList() const;

    QString table_;
    QStringList columns_;
    QString selectList_;
    bool loaded_ = false;
    bool usable_ = true;
    std::atomic<bool> ready_{false};
    std::vector<qint32> ids_;
    std::vector<bool> gone_;
    size_t deleted_ = 0;
    std::vector<Column> cols_;
    size_t garbage_ = 0;
    // Places sorted by id.
    std::vector<uint32_t> byId_;
    // Changes up to this row version are held.
    qint64 seen_ = -1;
    std::deque<std::pair<std::chrono::steady_clock::time_point, qint64>> generators_;
    int wholeReads_ = 0;
    qint64 changedRowsRead_ = 0;
};

} // namespace fb
