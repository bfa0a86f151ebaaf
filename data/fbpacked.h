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
#include <QString>
#include <QVariant>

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
    void clear();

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

    std::vector<Col> cols_;
    std::vector<unsigned char> records_;
    std::vector<char> text_;
    size_t stride_ = 0;
    size_t nullBytes_ = 0;
    int rows_ = 0;
};

} // namespace fb
