/*
 * Packs the rows of an executed select into fixed-size records and turns a cell into a QVariant
 * only when it is read; PackedReader runs that reading on a thread of its own. PackedRows::begin
 * gives each column a Kind and lays out a record as a null bitmap padded to 8 bytes followed by
 * one 8-byte slot per column, and readSome appends one record per fetched row, keeping texts in a
 * separate byte block addressed by offset and length. value decodes a slot on demand, and memo
 * also caches blob texts per column in mutable vectors. PackedReader::Run attaches its own
 * connection, publishes a copy of the first rows, reads the rest in batches, then publishes all
 * rows or the error under mutex_ and wakes TakeAll and the context thread.
 */
#include "data/fbpacked.h"

#include "common/core/win1254.h"

#include <QMetaObject>

#include <algorithm>
#include <cstring>

namespace fb {

namespace {

// Day zero for Date columns: a stored date is a count of days added to it.
const QDate kEpoch(1858, 11, 17);

// Divides by ten once per step of negative scale, e.g. 12345 with scale -2 gives 123.45; a scale
// of 0 or above leaves the value as it is because the loop does not run.
double Scaled(qint64 v, int scale)
{
    double d = static_cast<double>(v);
    for (int i = 0; i < -scale; ++i)
        d /= 10.0;
    return d;
}

// Copies through memcpy, so a slot or a column's sqldata can be read at any address whatever its
// alignment.
template <typename T>
T Load(const void* p)
{
    T x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

} // namespace

void PackedRows::clear()
{
    columns_.clear();
    cols_.clear();
    records_.clear();
    // clear() keeps capacity, so it is handed back explicitly.
    records_.shrink_to_fit();
    text_.clear();
    text_.shrink_to_fit();
    rows_ = 0;
}

// Reads in steps of 1048576 rows until readSome reports the end of the cursor, then gives back the
// unused reservation.
void PackedRows::read(Statement& st)
{
    begin(st);
    while (readSome(st, 1 << 20)) {
    }
    shrink();
}

void PackedRows::shrink()
{
    records_.shrink_to_fit();
    text_.shrink_to_fit();
}

void PackedRows::begin(Statement& st)
{
    clear();
    columns_ = st.columns();
    const int n = static_cast<int>(st.columns().size());
    cols_.resize(n);
    for (int i = 0; i < n; ++i) {
        const XSQLVAR& v = st.raw(i);
        Col& c = cols_[i];
        c.scale = v.sqlscale;
        // The low bit of sqltype marks a nullable column; masking it off leaves the type itself.
        c.sqlType = static_cast<short>(v.sqltype & ~1);
        switch (c.sqlType) {
        case SQL_TEXT:
        case SQL_VARYING:
            c.kind = Kind::Text;
            break;
        case SQL_SHORT:
            // A negative scale makes the column fixed-point, which value() returns as a double
            // through Scaled.
            c.kind = v.sqlscale < 0 ? Kind::Scaled : Kind::Short;
            break;
        case SQL_LONG:
            c.kind = v.sqlscale < 0 ? Kind::Scaled : Kind::Long;
            break;
        case SQL_INT64:
            c.kind = v.sqlscale < 0 ? Kind::Scaled : Kind::Int64;
            break;
        case SQL_FLOAT:
            c.kind = Kind::Float;
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            c.kind = Kind::Double;
            break;
        case SQL_TIMESTAMP:
            c.kind = Kind::Stamp;
            break;
        case SQL_TYPE_DATE:
            c.kind = Kind::Date;
            break;
        case SQL_TYPE_TIME:
            c.kind = Kind::Time;
            break;
        case SQL_BLOB:
            c.kind = Kind::Blob;
            break;
        case SQL_BOOLEAN:
            c.kind = Kind::Bool;
            break;
        // Unknown types keep a zero slot and value() returns an empty QVariant for them.
        default:
            c.kind = Kind::None;
        }
    }
    // One null bit per column rounded up to whole bytes, then to a multiple of 8 so the slots
    // start 8-byte aligned; e.g. 10 columns give 2 bytes, padded to 8, and a stride of 8 + 80 =
    // 88.
    nullBytes_ = (size_t(n) + 7) / 8;
    nullBytes_ = (nullBytes_ + 7) & ~size_t(7);
    stride_ = nullBytes_ + size_t(n) * 8;
    // Room for 1024 records up front to avoid repeated growth; shrink() returns what stays unused.
    records_.reserve(stride_ * 1024);
}

// Returns false as soon as fetch finds no row, even if fewer than count came; true means count
// rows were appended and more may follow. Each resize may move records_, so no pointer into it
// survives a call.
bool PackedRows::readSome(Statement& st, int count)
{
    const int n = static_cast<int>(cols_.size());
    for (int fetched = 0; fetched < count; ++fetched) {
        if (!st.fetch())
            return false;
        const size_t at = records_.size();
        records_.resize(at + stride_);
        unsigned char* rec = records_.data() + at;
        // A zeroed record has every null bit clear and every NULL slot at 0, which integer() and
        // blobWord() rely on.
        std::memset(rec, 0, stride_);
        for (int i = 0; i < n; ++i) {
            const XSQLVAR& v = st.raw(i);
            const Col& c = cols_[i];
            unsigned char* slot = rec + nullBytes_ + size_t(i) * 8;
            // A negative indicator marks NULL: bit i of byte i/8 is set, e.g. column 10 sets bit 2
            // of byte 1, and the slot stays zero.
            if (*v.sqlind < 0) {
                rec[i >> 3] |= static_cast<unsigned char>(1u << (i & 7));
                continue;
            }
            const char* d = v.sqldata;
            qint64 w = 0;
            switch (c.kind) {
            case Kind::Text: {
                qsizetype len;
                const char* from = d;
                // CHAR comes padded with spaces to sqllen and the trailing ones are dropped;
                // VARCHAR starts with a 2-byte length ahead of its bytes.
                if (c.sqlType == SQL_TEXT) {
                    len = v.sqllen;
                    while (len > 0 && d[len - 1] == ' ')
                        --len;
                } else {
                    len = Load<short>(d);
                    from = d + 2;
                }
                // The slot holds the text's offset into text_ and its length as two 32-bit
                // numbers; all rows' texts lie one after another in text_.
                const quint32 start = static_cast<quint32>(text_.size());
                text_.insert(text_.end(), from, from + len);
                const quint32 place[2] = {start, static_cast<quint32>(len)};
                std::memcpy(slot, place, 8);
                continue;
            }
            case Kind::Float: {
                // Widened to double so value() reads Float and Double alike.
                const double x = Load<float>(d);
                std::memcpy(slot, &x, 8);
                continue;
            }
            case Kind::Short:
                w = Load<short>(d);
                break;
            case Kind::Long:
            case Kind::Date:
            case Kind::Time:
                w = Load<ISC_LONG>(d);
                break;
            case Kind::Scaled:
                // The raw integer is sign-extended to 64 bits from its stored width; the scale is
                // applied only on reading.
                w = c.sqlType == SQL_SHORT  ? Load<short>(d)
                    : c.sqlType == SQL_LONG ? Load<ISC_LONG>(d)
                                            : Load<ISC_INT64>(d);
                break;
            case Kind::Bool:
                w = *d != 0;
                break;
            case Kind::None:
                break;
            default: // 8 bytes as they are: INT64, DOUBLE, TIMESTAMP, a blob's identity
                std::memcpy(&w, d, 8);
            }
            std::memcpy(slot, &w, 8);
        }
        // Counts only completed records.
        ++rows_;
    }
    return true;
}

std::unique_ptr<PackedRows> PackedRows::copy(int rows) const
{
    // Clamped to 0..rowCount, so an out-of-range count copies all rows or none.
    rows = std::clamp(rows, 0, rows_);
    auto c = std::make_unique<PackedRows>();
    c->columns_ = columns_;
    c->cols_.resize(cols_.size());
    for (size_t i = 0; i < cols_.size(); ++i) {
        c->cols_[i].kind = cols_[i].kind;
        c->cols_[i].sqlType = cols_[i].sqlType;
        c->cols_[i].scale = cols_[i].scale;
    }
    c->records_.assign(records_.begin(), records_.begin() + std::ptrdiff_t(size_t(rows) * stride_));
    // The whole text block is copied because the copied records keep their offsets into it.
    c->text_ = text_;
    c->stride_ = stride_;
    c->nullBytes_ = nullBytes_;
    c->rows_ = rows;
    return c;
}

qint64 PackedRows::word(int row, int column) const
{
    // Raw slot bytes with no null check; a NULL reads as 0 because records start zeroed.
    return Load<qint64>(record(row) + nullBytes_ + size_t(column) * 8);
}

QVariant PackedRows::value(int row, int column) const
{
    if (isNull(row, column))
        return QVariant();
    const Col& c = cols_[column];
    const unsigned char* slot = record(row) + nullBytes_ + size_t(column) * 8;
    switch (c.kind) {
    case Kind::Text: {
        quint32 place[2];
        std::memcpy(place, slot, 8);
        return win1254::decode(text_.data() + place[0], place[1]);
    }
    case Kind::Short:
    case Kind::Long:
        // Short and Long were sign-extended when stored, so narrowing back to int loses nothing.
        return int(Load<qint64>(slot));
    case Kind::Int64:
        return qlonglong(Load<qint64>(slot));
    case Kind::Scaled:
        return Scaled(Load<qint64>(slot), c.scale);
    case Kind::Float:
    case Kind::Double:
        return Load<double>(slot);
    case Kind::Stamp:
        return fromTimestamp(Load<ISC_TIMESTAMP>(slot));
    case Kind::Date:
        // Days after kEpoch, returned as a QDateTime at midnight.
        return QDateTime(kEpoch.addDays(Load<qint64>(slot)), QTime(0, 0));
    case Kind::Time:
        // The slot counts tenths of a millisecond, so /10 gives milliseconds: 360000000 becomes
        // 36000000 ms, 10:00:00.
        return QTime::fromMSecsSinceStartOfDay(static_cast<int>(Load<qint64>(slot) / 10));
    case Kind::Blob:
        return QVariant::fromValue(BlobId{Load<ISC_QUAD>(slot)});
    case Kind::Bool:
        return Load<qint64>(slot) != 0;
    case Kind::None:
        break;
    }
    return QVariant();
}

// Non-blob columns fall through to value(); a kept text is returned without touching the database,
// otherwise the blob is read through tr. The const method writes the cache through the mutable
// members of Col, sized to rows_ on the first kept text.
QVariant PackedRows::memo(Transaction& tr, int row, int column, bool keep) const
{
    const Col& c = cols_[column];
    if (c.kind != Kind::Blob)
        return value(row, column);
    if (isNull(row, column))
        return QVariant();
    if (!c.memoRead.empty() && c.memoRead[row])
        return c.memos[row];
    const QString text = readTextBlob(tr, Load<ISC_QUAD>(record(row) + nullBytes_ + size_t(column) * 8));
    if (keep) {
        if (c.memoRead.empty()) {
            c.memoRead.assign(rows_, 0);
            c.memos.resize(rows_);
        }
        c.memos[row] = text;
        c.memoRead[row] = 1;
    }
    return text;
}

void PackedRows::keepMemo(int row, int column, const QString& text) const
{
    const Col& c = cols_[column];
    if (c.memoRead.empty()) {
        c.memoRead.assign(rows_, 0);
        c.memos.resize(rows_);
    }
    c.memos[row] = text;
    c.memoRead[row] = 1;
}

void PackedRows::forgetMemos() const
{
    for (const Col& c : cols_) {
        // Swapping with empty vectors frees their capacity, which clear() would keep; memo() then
        // reads from the database again.
        std::vector<QString>().swap(c.memos);
        std::vector<char>().swap(c.memoRead);
    }
}

qsizetype PackedRows::memosKept() const
{
    qsizetype n = 0;
    for (const Col& c : cols_)
        n += std::count(c.memoRead.begin(), c.memoRead.end(), 1);
    return n;
}

qsizetype PackedRows::bytes() const
{
    // Capacities rather than sizes, so reserved but unused room counts; each cached QString counts
    // only its object size, not its characters.
    qsizetype total = qsizetype(records_.capacity() + text_.capacity());
    for (const Col& c : cols_)
        total += qsizetype(c.memos.capacity() * sizeof(QString)) + qsizetype(c.memoRead.capacity());
    return total;
}

// ------------------------------------------------------------ PackedReader

PackedReader::PackedReader(ConnectParams params, QObject* context, std::function<void()> news)
    : params_(std::move(params)), context_(context), news_(std::move(news))
{
}

PackedReader::~PackedReader()
{
    // Set before taking the lock so Run stops after its current batch and Tell posts nothing more.
    quit_ = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // executing_ is true only between Run's prepare and the end of its reading, so
        // cancelOperation is called only while a statement is at work on the connection.
        if (executing_)
            connection_.cancelOperation();
    }
    // Joining keeps the reader alive until Run has published and returned.
    if (thread_.joinable())
        thread_.join();
}

void PackedReader::Start(const QString& sql, int first)
{
    // Only the first call starts a thread; later calls return while it is joinable.
    if (thread_.joinable())
        return;
    thread_ = std::thread([this, sql, first] { Run(sql, first); });
}

bool PackedReader::Finished() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return finished_;
}

std::unique_ptr<PackedRows> PackedReader::TakeFirst()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Moved out, so a second call returns null.
    return std::move(first_);
}

std::unique_ptr<PackedRows> PackedReader::TakeAll(QString* error)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Without Start there is nothing to wait for, so null comes back at once.
    if (!thread_.joinable())
        return nullptr;
    done_.wait(lock, [this] { return finished_; });
    // The first rows are dropped, so TakeFirst after this returns null.
    first_.reset();
    if (error)
        *error = error_;
    return std::move(all_);
}

// Tells the window's thread that there is something to take.
void PackedReader::Tell()
{
    if (!context_ || quit_)
        return;
    // news_ is copied into the queued call, which captures nothing of the reader; the call runs on
    // context_'s thread.
    QMetaObject::invokeMethod(
        context_.data(), [news = news_] { news(); }, Qt::QueuedConnection);
}

void PackedReader::Run(QString sql, int first)
{
    auto rows = std::make_unique<PackedRows>();
    QString error;
    try {
        connection_.attach(params_);
        {
            Transaction tr(connection_, Transaction::Mode::ReadOnly);
            Statement st(tr);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Set under the destructor's lock: either the destructor sees executing_ and
                // cancels, or Run sees quit_ here and stops.
                executing_ = !quit_;
            }
            if (quit_)
                throw Error(QStringLiteral("cancelled"));
            st.prepare(sql);
            st.execute();
            rows->begin(st);
            // One more than the first: whether there are more to come.
            first = std::max(1, first);
            // One row beyond first, e.g. 201 for 200: true means all 201 came, so the first 200
            // are handed over on their own; false means the whole result is already in.
            bool more = rows->readSome(st, first + 1);
            // Updated after each batch so RowsRead can show progress from other threads.
            read_ = rows->rowCount();
            if (more) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    first_ = rows->copy(first);
                }
                Tell();
            }
            // Batches small enough to stop soon when the window closes.
            while (more && !quit_) {
                more = rows->readSome(st, 2048);
                read_ = rows->rowCount();
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                executing_ = false;
            }
            // more is still true here only when quit_ ended the loop, so the partly read rows are
            // dropped as cancelled.
            if (more)
                throw Error(QStringLiteral("cancelled"));
            st.closeCursor();
            tr.commit();
        }
        // Detaches after the statement and transaction have left their scope.
        connection_.detach();
    } catch (const std::exception& e) {
        // The engine's error, or out of memory: the window says so and shows
        // none.
        {
            std::lock_guard<std::mutex> lock(mutex_);
            executing_ = false;
        }
        error = QString::fromUtf8(e.what());
        // A failed read publishes no rows, only the message, so TakeAll returns null with error
        // set.
        rows.reset();
        try {
            connection_.detach();
        } catch (...) {
        }
    }
    if (rows)
        rows->shrink();
    {
        // Published under mutex_ before notify_all so TakeAll's wait sees finished_ together with
        // all_ and error_.
        std::lock_guard<std::mutex> lock(mutex_);
        all_ = std::move(rows);
        error_ = error;
        finished_ = true;
    }
    done_.notify_all();
    Tell();
}

} // namespace fb
