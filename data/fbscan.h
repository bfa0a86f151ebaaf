#pragma once
// One pass over the rows of a statement, a row at a time, for counting over
// many rows: no row is kept and no value is turned into a QVariant; texts come
// as the bytes the database holds (Windows-1254), to be compared and hashed as
// they are and decoded only when shown.
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <vector>

#include <ibase.h>

namespace fb {

class Transaction;

class RowScan
{
public:
    // Prepares and runs a select on the transaction; the cursor stays open
    // until the last row is read or the object goes.
    RowScan(Transaction& tr, const QString& sql);
    ~RowScan();
    RowScan(const RowScan&) = delete;
    RowScan& operator=(const RowScan&) = delete;

    int columnCount() const;
    // The next row; false when there is none left.
    bool next();

    bool isNull(int column) const;
    // A text column's bytes as stored (a CHAR column with its padding
    // blanks); empty for NULL. Valid until the next row is read.
    QByteArrayView bytes(int column) const;
    // How many passes this process has started.
    static qint64 Started();

    // A whole-number column's value (scale ignored); 0 for NULL.
    qint64 integer(int column) const;

private:
    void release();

    Transaction& tr_;
    isc_stmt_handle handle_ = 0;
    bool open_ = false;
    std::unique_ptr<char[]> outBuffer_;
    XSQLDA* out_ = nullptr;
    std::vector<char> data_;
    std::vector<short> nulls_;
};

// Text bytes as the program shows them.
QString DecodeText(QByteArrayView bytes);

} // namespace fb
