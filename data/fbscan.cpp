/*
 * Runs a select through the engine's DSQL calls and reads its rows in place. The constructor
 * prepares the statement, gives each result column a slot in one shared buffer with a null
 * indicator, and opens the cursor. next fetches each row into those slots, and bytes and integer
 * read a column straight out of them. Reaching the end of the cursor, a failed constructor and the
 * destructor all free the statement through release, and a process-wide counter counts each pass
 * that opened its cursor.
 */
#include "data/fbscan.h"

#include "common/core/win1254.h"
#include "data/fb.h"
#include "data/fbapi.h"

#include <atomic>
#include <cstring>

namespace fb {

namespace {

// A zeroed descriptor area with room for n columns, and at least one slot when n is 0 or less.
XSQLDA* makeArea(std::unique_ptr<char[]>& storage, int n)
{
    const size_t size = XSQLDA_LENGTH(std::max(n, 1));
    storage.reset(new char[size]);
    std::memset(storage.get(), 0, size);
    auto* da = reinterpret_cast<XSQLDA*>(storage.get());
    da->version = SQLDA_VERSION1;
    da->sqln = static_cast<ISC_SHORT>(std::max(n, 1));
    return da;
}

std::atomic<qint64> started{0};

} // namespace

RowScan::RowScan(Transaction& tr, const QString& sql) : tr_(tr)
{
    const QByteArray text = win1254::encode(sql);
    // The prepare call takes the length as an unsigned short, so the encoded text must fit in
    // 65535 bytes; an empty text is refused before any statement is allocated.
    if (text.isEmpty() || text.size() > 0xFFFF)
        throw Error(QStringLiteral("Komut çalıştırılamaz: boş ya da çok uzun"));
    const auto& api = api::get();
    ISC_STATUS_ARRAY status;
    api.isc_dsql_allocate_statement(status, tr_.connection().handle(), &handle_);
    check(status);
    try {
        // Eight slots are tried first; when the statement has more columns, prepare reports their
        // count in sqld, and the area is remade at that size and described again.
        out_ = makeArea(outBuffer_, 8);
        api.isc_dsql_prepare(status, tr_.handle(), &handle_, static_cast<unsigned short>(text.size()), text.constData(),
                             static_cast<unsigned short>(tr_.connection().dialect()), out_);
        check(status);
        if (out_->sqld > out_->sqln) {
            out_ = makeArea(outBuffer_, out_->sqld);
            api.isc_dsql_describe(status, &handle_, 1, out_);
            check(status);
        }
        // Every column in a buffer of its own kind, aligned.
        const int n = out_->sqld;
        std::vector<size_t> offsets(n);
        size_t total = 0;
        for (int i = 0; i < n; ++i) {
            const XSQLVAR& v = out_->sqlvar[i];
            // Each slot starts on a multiple of 8, and a varying column gets 2 more bytes for its
            // length: CHAR(3), INTEGER and VARCHAR(10) land at 0, 8 and 16, total 28.
            total = (total + 7) & ~size_t(7);
            offsets[i] = total;
            total += v.sqllen + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0);
        }
        data_.assign(total + 8, 0);
        nulls_.assign(n, 0);
        for (int i = 0; i < n; ++i) {
            XSQLVAR& v = out_->sqlvar[i];
            v.sqldata = data_.data() + offsets[i];
            v.sqlind = &nulls_[i];
            // Setting the low bit makes the engine fill the null indicator for every column,
            // nullable or not.
            v.sqltype |= 1;
        }
        api.isc_dsql_execute(status, tr_.handle(), &handle_, 1, nullptr);
        check(status);
        open_ = true;
        ++started;
    } catch (...) {
        release();
        throw;
    }
}

RowScan::~RowScan()
{
    release();
}

void RowScan::release()
{
    if (handle_) {
        ISC_STATUS_ARRAY status;
        api::get().isc_dsql_free_statement(status, &handle_, DSQL_drop);
        handle_ = 0;
    }
    open_ = false;
}

qint64 RowScan::Started()
{
    return started.load();
}

int RowScan::columnCount() const
{
    return out_ ? out_->sqld : 0;
}

bool RowScan::next()
{
    if (!open_)
        return false;
    ISC_STATUS_ARRAY status;
    const ISC_STATUS rc = api::get().isc_dsql_fetch(status, &handle_, 1, out_);
    // A fetch answering 100 means no row is left: the statement is freed at once, and each later
    // call answers false without calling the engine.
    if (rc == 100) {
        release();
        return false;
    }
    check(status);
    return true;
}

bool RowScan::isNull(int column) const
{
    // The engine sets a negative indicator for NULL.
    return nulls_[column] < 0;
}

QByteArrayView RowScan::bytes(int column) const
{
    if (isNull(column))
        return {};
    const XSQLVAR& v = out_->sqlvar[column];
    switch (v.sqltype & ~1) {
    case SQL_TEXT:
        return QByteArrayView(v.sqldata, v.sqllen);
    case SQL_VARYING: {
        short len;
        // A varying value begins with its 2-byte length, which is why the layout reserves those
        // extra bytes.
        std::memcpy(&len, v.sqldata, 2);
        return QByteArrayView(v.sqldata + 2, len);
    }
    default:
        return {};
    }
}

qint64 RowScan::integer(int column) const
{
    if (isNull(column))
        return 0;
    const XSQLVAR& v = out_->sqlvar[column];
    switch (v.sqltype & ~1) {
    case SQL_SHORT: {
        short x;
        std::memcpy(&x, v.sqldata, 2);
        return x;
    }
    case SQL_LONG: {
        ISC_LONG x;
        std::memcpy(&x, v.sqldata, 4);
        return x;
    }
    case SQL_INT64: {
        ISC_INT64 x;
        std::memcpy(&x, v.sqldata, 8);
        return x;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        // Dialect 1 gives large whole numbers (a generator's value) so.
        double x;
        std::memcpy(&x, v.sqldata, 8);
        return static_cast<qint64>(x);
    }
    default:
        return 0;
    }
}

QString DecodeText(QByteArrayView bytes)
{
    return win1254::decode(bytes.data(), bytes.size());
}

} // namespace fb
