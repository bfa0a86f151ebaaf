/*
 * Runs the program's Firebird data access. TIBDatabase attaches one connection from a name=value
 * Params list and caches index orders and index lists for that connection. TIBTransaction hands
 * out a lazily made writing transaction plus a separate locking reader. TDataSet holds the rows of
 * one SELECT with a current row, an edit buffer and notifications that can be deferred; it reads
 * rows all at once, packed, screen by screen by key, or through a background reader and a search
 * copy. TField converts values to its column's type. Edits go through Edit or Insert, then Post or
 * Cancel, and TIBTable writes rows by OTOMATIK, guarding updates with a row version column.
 */
#include "data/dataset.h"

#include "common/core/win1254.h"
#include "data/fbpacked.h"
#include "data/fbreader.h"
#include "data/searchcopy.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

// ------------------------------------------------------------------ helpers

RowChangedError::RowChangedError(const QVector<QVariant>& fresh) : DataSetError(RowChangedText()), fresh_(fresh) {}

QString RowChangedText()
{
    return QStringLiteral("Bu kayıt siz düzenlerken başka bir bilgisayarda değiştirildi; değişiklikleriniz "
                          "kaydedilmedi ama ekranda duruyor.\n\nÖteki bilgisayarda kaydedilen değerleri görmek için "
                          "F6 ile vazgeçin; kendi değerlerinizi onların üzerine yazmak için F2 ile yeniden kaydedin.");
}

// Embedded quotes are doubled before wrapping, so O'K becomes 'O''K'.
QString QuotedStr(const QString& value)
{
    QString s = value;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString SqlDate(const QDate& date)
{
    // The dd.MM.yyyy literal is wrapped in single quotes, e.g. '05.03.2024'.
    return QLatin1Char('\'') + date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('\'');
}

namespace {

// Two values of one field as the program compares them: nulls alike, numbers,
// texts and dates by value and type.
bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull && bNull;
    // Blob ids are compared by their two quad words, never by content. A blob id against loaded
    // text counts as different.
    if (a.userType() == qMetaTypeId<fb::BlobId>() || b.userType() == qMetaTypeId<fb::BlobId>()) {
        if (a.userType() != b.userType())
            return false;
        const ISC_QUAD& x = a.value<fb::BlobId>().quad;
        const ISC_QUAD& y = b.value<fb::BlobId>().quad;
        return x.gds_quad_high == y.gds_quad_high && x.gds_quad_low == y.gds_quad_low;
    }
    // The meta types must match as well, so an int 5 and a double 5.0 are not the same value.
    return a.metaType() == b.metaType() && a == b;
}

QString paramValue(const QStringList& params, const QString& key, const QString& def)
{
    // Takes the first entry whose trimmed key matches case-insensitively. The value after '=' is
    // returned untrimmed. An entry starting with '=' (eq == 0) never matches.
    for (const QString& p : params) {
        const int eq = p.indexOf(QLatin1Char('='));
        if (eq > 0 && p.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return p.mid(eq + 1);
    }
    return def;
}

} // namespace

// ---------------------------------------------------------------- database

TIBDatabase::TIBDatabase(QObject* parent) : QObject(parent) {}

TIBDatabase::~TIBDatabase()
{
    // Close can throw from BeforeDisconnect or from ending the default transaction. The exception
    // is swallowed because a destructor must not throw.
    try {
        Close();
    } catch (...) {
    }
}

void TIBDatabase::Open()
{
    if (Connected())
        return;
    fb::ConnectParams p;
    p.database = DatabaseName;
    p.user = paramValue(Params, QStringLiteral("user_name"), p.user);
    p.password = paramValue(Params, QStringLiteral("password"), p.password);
    p.charset = paramValue(Params, QStringLiteral("lc_ctype"), p.charset);
    p.dialect = SQLDialect;
    connection_.attach(p);
    // The caches describe the previous connection. The generation counter lets holders of
    // connection-bound data, such as the cached search columns in OpenInBackground, see that it is
    // stale.
    indexOrder_.clear();
    indexes_.clear();
    ++generation_;
    if (AfterConnect)
        AfterConnect();
}

void TIBDatabase::Close()
{
    if (!Connected())
        return;
    // BeforeDisconnect runs while still attached, then the default transaction ends by its default
    // action before the connection is detached.
    if (BeforeDisconnect)
        BeforeDisconnect();
    if (DefaultTransaction)
        DefaultTransaction->EndByDefault();
    connection_.detach();
}

fb::ConnectParams TIBDatabase::ConnectionParams() const
{
    // Builds the same parameters as Open, so a second connection, such as the background reader's,
    // reaches the same database as the same user.
    fb::ConnectParams p;
    p.database = DatabaseName;
    p.user = paramValue(Params, QStringLiteral("user_name"), p.user);
    p.password = paramValue(Params, QStringLiteral("password"), p.password);
    p.charset = paramValue(Params, QStringLiteral("lc_ctype"), p.charset);
    p.dialect = SQLDialect;
    return p;
}

QString TIBDatabase::OrderByForIndex(const QString& indexName)
{
    // The cache is keyed by the upper-cased name, and the upper-cased name is also the one looked
    // up in RDB$INDEX_SEGMENTS.
    const QString key = indexName.toUpper();
    auto it = indexOrder_.find(key);
    if (it != indexOrder_.end())
        return it->second;
    if (!DefaultTransaction)
        throw DataSetError(QStringLiteral("Bağlantının işlemi yok"));
    fb::Statement st(DefaultTransaction->tr());
    st.prepare(QStringLiteral("SELECT s.RDB$FIELD_NAME, i.RDB$INDEX_TYPE FROM RDB$INDEX_SEGMENTS s "
                              "JOIN RDB$INDICES i ON i.RDB$INDEX_NAME = s.RDB$INDEX_NAME "
                              "WHERE s.RDB$INDEX_NAME = ? ORDER BY s.RDB$FIELD_POSITION"));
    st.setParams({key});
    st.execute();
    QStringList cols;
    while (st.fetch()) {
        // RDB$INDEX_TYPE 1 is treated as descending. An index on A, B of that type yields "A DESC,
        // B DESC".
        const bool desc = st.value(1).toInt() == 1;
        cols << st.value(0).toString().trimmed() + (desc ? QStringLiteral(" DESC") : QString());
    }
    // Nothing is cached on failure, so an unknown index is queried again on every call.
    if (cols.isEmpty())
        throw DataSetError(QStringLiteral("Dizin bulunamadı: %1").arg(indexName));
    const QString order = cols.join(QStringLiteral(", "));
    indexOrder_[key] = order;
    return order;
}

const std::vector<TIBDatabase::IndexInfo>& TIBDatabase::IndexesOf(const QString& table)
{
    const QString key = table.toUpper();
    auto it = indexes_.find(key);
    if (it != indexes_.end())
        return it->second;
    // A table without active indexes caches an empty list and is not queried again until the next
    // Open clears the cache.
    if (!DefaultTransaction)
        throw DataSetError(QStringLiteral("Bağlantının işlemi yok"));
    fb::Statement st(DefaultTransaction->tr());
    st.prepare(QStringLiteral("SELECT I.RDB$INDEX_NAME, I.RDB$INDEX_TYPE, S.RDB$FIELD_NAME FROM RDB$INDICES I "
                              "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                              "WHERE I.RDB$RELATION_NAME = ? AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0 "
                              "ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"));
    st.setParams({key});
    st.execute();
    std::vector<IndexInfo> list;
    while (st.fetch()) {
        const QString name = st.value(0).toString().trimmed();
        // Segments arrive ordered by index name and then position, so a new entry starts whenever
        // the name changes. The third member records whether the index is descending.
        if (list.empty() || list.back().name != name)
            list.push_back({name, {}, st.value(1).toInt() == 1});
        list.back().segments << st.value(2).toString().trimmed();
    }
    // The reference points into the cache and stays valid until Open clears it.
    return indexes_[key] = list;
}

// ------------------------------------------------------------- transaction

TIBTransaction::TIBTransaction(TIBDatabase* db, QObject* parent) : QObject(parent), db_(db) {}

TIBTransaction::~TIBTransaction()
{
    try {
        EndByDefault();
    } catch (...) {
    }
}

fb::Transaction& TIBTransaction::tr()
{
    if (!db_ || !db_->Connected())
        throw DataSetError(QStringLiteral("Veritabanına bağlı değil"));
    // The transaction is made on first use and made again whenever it belongs to another
    // connection object than the database's current one.
    if (!tr_ || &tr_->connection() != &db_->connection())
        tr_ = std::make_unique<fb::Transaction>(db_->connection());
    return *tr_;
}

fb::Transaction& TIBTransaction::Reader()
{
    if (!db_ || !db_->Connected())
        throw DataSetError(QStringLiteral("Veritabanına bağlı değil"));
    // A separate transaction in locking-reader mode, made and replaced under the same rules as
    // tr().
    if (!reader_ || &reader_->connection() != &db_->connection())
        reader_ = std::make_unique<fb::Transaction>(db_->connection(), fb::Transaction::Mode::LockingReader);
    return *reader_;
}

// Records (time, value) readings of a change generator. Repeats of the newest value are ignored.
void TIBTransaction::NoteChangeGenerator(qint64 value)
{
    const auto now = std::chrono::steady_clock::now();
    // A generator that went back belongs to another database.
    if (!generatorSeen_.empty() && value < generatorSeen_.back().second)
        generatorSeen_.clear();
    if (!generatorSeen_.empty() && generatorSeen_.back().second == value)
        return;
    generatorSeen_.emplace_back(now, value);
    // Kept: what was read within the last minute, and the newest before it.
    const auto old = now - std::chrono::minutes(1);
    while (generatorSeen_.size() > 1 && generatorSeen_[1].first <= old)
        generatorSeen_.pop_front();
}

// Returns the last value noted at or before when. If when precedes every reading, the oldest value
// is returned; with no readings, otherwise.
qint64 TIBTransaction::ChangeGeneratorAt(std::chrono::steady_clock::time_point when, qint64 otherwise) const
{
    if (generatorSeen_.empty())
        return otherwise;
    qint64 value = generatorSeen_.front().second;
    for (const auto& [at, seen] : generatorSeen_) {
        if (at > when)
            break;
        value = seen;
    }
    return value;
}

void TIBTransaction::StartTransaction()
{
    // tr() makes the transaction if needed, so starting works on a fresh object. Commit,
    // CommitRetaining and Rollback do nothing when none was ever made.
    tr().start();
}

void TIBTransaction::Commit()
{
    if (tr_)
        tr_->commit();
}

void TIBTransaction::CommitRetaining()
{
    if (tr_)
        tr_->commitRetaining();
}

void TIBTransaction::Rollback()
{
    if (tr_)
        tr_->rollback();
}

bool TIBTransaction::InTransaction() const
{
    return tr_ && tr_->active();
}

void TIBTransaction::EndByDefault()
{
    // The reader is committed first, and its errors are ignored so the main transaction still gets
    // ended.
    if (reader_ && reader_->active()) {
        try {
            reader_->commit();
        } catch (...) {
        }
    }
    if (!tr_ || !tr_->active())
        return;
    // When commit fails the work is rolled back and the commit error rethrown, so the transaction
    // is never left open.
    if (DefaultActionCommit) {
        try {
            tr_->commit();
            return;
        } catch (...) {
            tr_->rollback();
            throw;
        }
    }
    tr_->rollback();
}

// -------------------------------------------------------------------- field

namespace {

// Normalises a value assigned to a field to the field's type. Invalid or null input always becomes
// a null QVariant, and unconvertible input throws DataSetError.
QVariant convertForField(FieldType type, const QVariant& v, const QString& fieldName)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo: {
        // A blob id is passed through as it is, so an unread memo stays unread.
        if (v.userType() == qMetaTypeId<fb::BlobId>())
            return v;
        if (v.metaType().id() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        return v.toString();
    }
    case FieldType::Integer: {
        if (v.metaType().id() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            // Blank text becomes null rather than an error, so clearing an input clears the field.
            if (s.isEmpty())
                return QVariant();
            bool ok = false;
            const int x = s.toInt(&ok);
            if (!ok)
                throw DataSetError(QStringLiteral("'%1' geçerli bir tam sayı değil").arg(s));
            return x;
        }
        if (v.metaType().id() == QMetaType::Double) {
            const double d = v.toDouble();
            if (!std::isfinite(d) || d > 2147483647.0 || d < -2147483648.0)
                throw DataSetError(QStringLiteral("%1 alanı için değer sınır dışında").arg(fieldName));
            // A double is rounded half away from zero after the 32-bit range check: 2.5 gives 3
            // and -2.5 gives -3.
            return static_cast<int>(std::llround(d));
        }
        bool ok = false;
        const qlonglong x = v.toLongLong(&ok);
        if (!ok || x > 2147483647LL || x < -2147483648LL)
            throw DataSetError(QStringLiteral("'%1' geçerli bir tam sayı değil").arg(v.toString()));
        return static_cast<int>(x);
    }
    case FieldType::Float: {
        if (v.metaType().id() == QMetaType::QString) {
            QString s = v.toString().trimmed();
            if (s.isEmpty())
                return QVariant();
            bool ok = false;
            // Turkish notation is tried first ("1.234,5" gives 1234.5); the C locale is tried only
            // if that fails.
            double d = QLocale(QLocale::Turkish, QLocale::Turkey).toDouble(s, &ok);
            if (!ok)
                d = s.toDouble(&ok);
            if (!ok || !std::isfinite(d))
                throw DataSetError(QStringLiteral("'%1' geçerli bir sayı değil").arg(s));
            return d;
        }
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            throw DataSetError(QStringLiteral("'%1' geçerli bir sayı değil").arg(v.toString()));
        return d;
    }
    case FieldType::DateTime: {
        // A bare date becomes midnight of that day.
        if (v.metaType().id() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        if (v.metaType().id() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty())
                return QVariant();
            // Formats are tried longest first. "5.3.2024" matches only the last one, and
            // "05.03.2024 14:30" matches the second.
            for (const char* f : {"dd.MM.yyyy hh:mm:ss", "dd.MM.yyyy hh:mm", "dd.MM.yyyy", "d.M.yyyy"}) {
                const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(f));
                if (dt.isValid())
                    return dt;
            }
            throw DataSetError(QStringLiteral("'%1' geçerli bir tarih değil").arg(s));
        }
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            throw DataSetError(QStringLiteral("'%1' geçerli bir tarih değil").arg(v.toString()));
        return dt;
    }
    case FieldType::Boolean:
        return v.toBool();
    case FieldType::Blob:
        return v;
    }
    return v;
}

} // namespace

QVariant TField::Value() const
{
    // Reads through the dataset, so the edit buffer is seen while editing and the current row
    // otherwise.
    return ds_->value(index_);
}

void TField::SetValue(const QVariant& value)
{
    // Conversion happens before the buffer is touched, so a value that fails to convert leaves the
    // field as it was.
    ds_->setValue(index_, convertForField(type_, value, name_));
}

bool TField::IsNull() const
{
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}

QString TField::AsString() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return QString();
    switch (type_) {
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at exactly midnight shows as a date alone.
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    case FieldType::Float: {
        // Shortest exact form, Turkish decimal comma, never scientific.
        const double d = v.toDouble();
        // Worked example: 12.5 becomes "12.5000000000", then "12.5" after trimming zeros, then
        // "12,5". A value of 3.0 ends as "3". Digits beyond the tenth decimal are rounded away.
        QString s = QString::number(d, 'f', 10);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        s.replace(QLatin1Char('.'), QLatin1Char(','));
        return s;
    }
    default:
        return v.toString();
    }
}

void TField::SetAsString(const QString& text)
{
    // Text and memo fields keep the text verbatim, spaces included. Other types turn
    // whitespace-only text into null before conversion.
    if (type_ == FieldType::Text || type_ == FieldType::Memo)
        SetValue(text);
    else
        SetValue(text.trimmed().isEmpty() ? QVariant() : QVariant(text));
}

int TField::AsInteger() const
{
    const QVariant v = Value();
    // Null reads as 0, here and in AsFloat.
    if (!v.isValid() || v.isNull())
        return 0;
    if (type_ == FieldType::Text || type_ == FieldType::Memo) {
        bool ok = false;
        const int x = v.toString().trimmed().toInt(&ok);
        if (!ok)
            throw DataSetError(QStringLiteral("'%1' geçerli bir tam sayı değil").arg(v.toString()));
        return x;
    }
    // Float values round half away from zero, as in convertForField.
    if (type_ == FieldType::Float)
        return static_cast<int>(std::llround(v.toDouble()));
    return v.toInt();
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return 0.0;
    if (type_ == FieldType::Text || type_ == FieldType::Memo) {
        bool ok = false;
        // Only Turkish notation is accepted here; unlike assignment, there is no fallback to the C
        // locale.
        const double d = QLocale(QLocale::Turkish, QLocale::Turkey).toDouble(v.toString().trimmed(), &ok);
        if (!ok)
            throw DataSetError(QStringLiteral("'%1' geçerli bir sayı değil").arg(v.toString()));
        return d;
    }
    return v.toDouble();
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return QDateTime();
    return v.toDateTime();
}

QString FormatFloat(const QString& format, double value)
{
    // Decimals after the point of the pattern, grouping when it has a comma,
    // and any literal text after the digits kept as it stands.
    int pos = 0;
    // The pattern is the leading run of '#', '0', ',' and '.'; the first other character starts
    // the suffix. Example: "#,##0.00 TL" gives pattern "#,##0.00", suffix " TL", two decimals and
    // grouping, so 1234.5 becomes "1.234,50 TL".
    while (pos < format.size() && QStringLiteral("#0,.").contains(format[pos]))
        ++pos;
    const QString pattern = format.left(pos);
    const QString suffix = format.mid(pos);
    const int dot = pattern.indexOf(QLatin1Char('.'));
    const int decimals = dot < 0 ? 0 : static_cast<int>(pattern.size() - dot - 1);
    const bool group = pattern.contains(QLatin1Char(','));
    QLocale tr(QLocale::Turkish, QLocale::Turkey);
    if (!group)
        tr.setNumberOptions(QLocale::OmitGroupSeparator);
    return tr.toString(value, 'f', decimals) + suffix;
}

QString TField::DisplayText() const
{
    // DisplayFormat is applied only to Float fields; every other type shows AsString.
    if (type_ == FieldType::Float && !DisplayFormat.isEmpty()) {
        const QVariant v = Value();
        if (!v.isValid() || v.isNull())
            return QString();
        return FormatFloat(DisplayFormat, v.toDouble());
    }
    return AsString();
}

// ------------------------------------------------------------------ dataset

TDataSet::TDataSet(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
}

TDataSet::~TDataSet() = default;

void TDataSet::OpenInBackground()
{
    if (Active())
        Close();
    // Closing first has already cancelled any previous background job, because Close bumps the job
    // number.
    const QString sql = SelectSQL();
    rowkeys::SelectParts shape;
    const bool shaped = StatementShape(shape);
    fb::BackgroundReader::CopySearch search;
    // The search copy is used only for "SELECT * FROM <copied table> WHERE <column> LIKE '<text>'"
    // with no ORDER BY.
    if (searchCopy_ && shaped && shape.table == searchCopy_->table() && shape.columns.trimmed() == QLatin1String("*") &&
        shape.orderBy.isEmpty()) {
        // "column LIKE 'text'" over a copied column.
        static const QRegularExpression like(QStringLiteral("^\\s*(\\w+)\\s+LIKE\\s+'((?:[^']|'')*)'\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = like.match(shape.where);
        const int column = m.hasMatch() ? searchCopy_->columnOf(m.captured(1)) : -1;
        QString pattern = m.captured(2);
        // Doubled quotes are undone, so WHERE AD LIKE 'O''K%' searches column AD for O'K%. The
        // text must fit the VARCHAR(254) cast and be encodable in Windows-1254, otherwise the
        // ordinary statement is read.
        pattern.replace(QStringLiteral("''"), QStringLiteral("'"));
        if (column >= 0 && pattern.size() <= 254 && win1254::representable(pattern))
            search = {searchCopy_, column, win1254::encode(pattern), pattern,
                      QStringLiteral("SELECT * FROM %1 WHERE %2 LIKE CAST(? AS VARCHAR(254))")
                          .arg(shape.table, m.captured(1))};
    }
    // The columns, and any refusal of the statement, at once (a search of
    // the copy: its statement with the text as a parameter, the same for
    // every text).
    const int generation = Database ? Database->Generation() : 0;
    // Typing on in a search repeats the same parameterised statement; while the connection
    // generation is unchanged, the cached columns spare a prepare for each keystroke.
    if (search.copy && search.likeSql == copyColumnsSql_ && generation == copyColumnsGeneration_) {
        // Typed on: the same statement, known already.
        BuildFields(copyColumns_);
    } else {
        // Preparing here is only for the columns and the select check, so a bad statement fails in
        // the caller and not later in the reader.
        fb::Statement& st = Prepared(search.copy ? search.likeSql : sql);
        if (!st.isSelect())
            throw DataSetError(QStringLiteral("%1: komut kayıt döndürmüyor").arg(objectName()));
        BuildFields(st.columns());
        if (search.copy) {
            copyColumns_ = st.columns();
            copyColumnsSql_ = search.likeSql;
            copyColumnsGeneration_ = generation;
        }
    }
    shape_ = shaped ? shape : rowkeys::SelectParts{};
    keyed_ = false;
    keyNames_.clear();
    keySlots_.clear();
    background_ = true;
    atHead_ = true;
    atTail_ = false;
    rows_.clear();
    cur_ = -1;
    // Rows, position and bof/eof all start empty. The first rows set the position in
    // BackgroundRows.
    bof_ = eof_ = true;
    modified_ = false;
    if (releaseTimer_)
        releaseTimer_->stop();
    requested_ = kPage;
    // The incremented job number tags this read, so rows still arriving from an earlier job are
    // dropped.
    Reader().Start(++backgroundJob_, sql, kPage, std::move(search));
    SetState(DSState::Browse);
    NotifyRows();
    NotifyData(QString());
    if (AfterOpen)
        AfterOpen(this);
}

void TDataSet::BackgroundRows(int job, std::vector<Row> rows, bool finished, const QString& error)
{
    // Callbacks from an older job, or arriving after Close, are ignored.
    if (job != backgroundJob_ || !Active() || !background_)
        return;
    if (!error.isEmpty()) {
        // After an error no more rows are expected; the rows already held stay.
        atTail_ = true;
        emit FetchFailed(error);
        return;
    }
    const int n = static_cast<int>(rows.size());
    if (n > 0) {
        const int first = static_cast<int>(rows_.size());
        for (const Row& r : rows) {
            // One extra slot at the end holds the row version. Result columns are placed through
            // columnSlot_, so the version column lands in that last slot.
            Row row(FieldCount() + 1);
            for (int i = 0; i < static_cast<int>(r.size()) && i < static_cast<int>(columnSlot_.size()); ++i)
                if (columnSlot_[i] >= 0)
                    row[columnSlot_[i]] = r[i];
            rows_.push_back(std::move(row));
        }
        rowsRead_ += n;
        EmitInserted(first, n);
    }
    if (finished)
        atTail_ = true;
    eof_ = rows_.empty();
    // Only the first batch sets a position, so later batches never move the user.
    if (cur_ < 0 && !rows_.empty()) {
        cur_ = 0;
        bof_ = true;
        NotifyData(QString());
        if (AfterScroll)
            AfterScroll(this);
    }
    emit Fetched(finished);
}

fb::BackgroundReader& TDataSet::Reader()
{
    if (!reader_) {
        // Made on first use with its own connection parameters. Its callback goes straight into
        // BackgroundRows with the job number the reader was started with.
        reader_ = std::make_unique<fb::BackgroundReader>(
            Database->ConnectionParams(), this,
            [this](int job, std::vector<Row> rows, bool finished, const QString& error) {
                BackgroundRows(job, std::move(rows), finished, error);
            });
    }
    return *reader_;
}

void TDataSet::SetSearchCopy(std::shared_ptr<fb::SearchCopy> copy)
{
    searchCopy_ = std::move(copy);
    // Any copy the reader had prepared is dropped at once, whether or not a new one is set.
    if (reader_)
        reader_->Prepare(nullptr);
    if (!searchCopy_)
        return;
    // Read a moment later, when the window that asked for it has opened and
    // shown its rows; a search before then reads it itself.
    QTimer::singleShot(500, this, [this, wanted = std::weak_ptr<fb::SearchCopy>(searchCopy_)] {
        if (searchCopy_ && searchCopy_ == wanted.lock() && Database && Database->Connected())
            Reader().Prepare(searchCopy_);
    });
}

void TDataSet::ReleaseBackground()
{
    // The reader is kept while a background read is still live; otherwise it is dropped.
    if (background_ && Active())
        return;
    reader_.reset();
}

fb::Transaction& TDataSet::Trans() const
{
    if (!Transaction)
        throw DataSetError(QStringLiteral("%1: işlem atanmamış").arg(objectName()));
    return Transaction->tr();
}

void TDataSet::CheckActive() const
{
    if (state_ == DSState::Inactive)
        throw DataSetError(QStringLiteral("%1: veri kümesi kapalı").arg(objectName()));
}

void TDataSet::SetState(DSState s)
{
    // Setting the same state twice emits nothing. While controls are disabled the signal becomes a
    // pending note.
    if (state_ == s)
        return;
    state_ = s;
    if (!ControlsDisabled())
        emit StateChange();
    else
        pendingNotify_ = true;
}

void TDataSet::NotifyData(const QString& field)
{
    if (ControlsDisabled()) {
        pendingNotify_ = true;
        return;
    }
    emit DataChange(field);
}

void TDataSet::NotifyRows()
{
    if (ControlsDisabled()) {
        pendingNotify_ = true;
        return;
    }
    emit RowsReset();
}

void TDataSet::DisableControls()
{
    // Calls nest: each DisableControls needs a matching EnableControls.
    ++disableCount_;
}

void TDataSet::EnableControls()
{
    if (disableCount_ == 0)
        return;
    // Extra EnableControls calls at zero are ignored. The last one emits rows, state and data
    // signals together once, whichever of them were deferred.
    if (--disableCount_ == 0 && pendingNotify_) {
        pendingNotify_ = false;
        emit RowsReset();
        emit StateChange();
        emit DataChange(QString());
    }
}

void TDataSet::BuildFields(const std::vector<fb::Column>& columns)
{
    QString signature;
    for (const auto& c : columns)
        signature += c.name + QLatin1Char(':') + QString::number(int(c.type)) + (c.turkishOrder ? "T;" : ";");
    if (signature == fieldsSignature_ && !fields_.empty())
        return;
    // Display formats survive a re-open with the same columns only.
    fieldsSignature_ = signature;
    fields_.clear();
    fieldIndex_.clear();
    otomatik_ = -1;
    columnSlot_.assign(columns.size(), -1);
    int versionColumn = -1;
    for (size_t i = 0; i < columns.size(); ++i) {
        const auto& c = columns[i];
        const QString key = c.name.toUpper();
        // The row version travels with the row but is no field of it.
        if (key == QLatin1String(kRowVersionColumn) && versionColumn < 0) {
            versionColumn = static_cast<int>(i);
            continue;
        }
        const int index = static_cast<int>(fields_.size());
        columnSlot_[i] = index;
        fields_.push_back(std::make_unique<TField>(this, index, c.name, c.type, c.size));
        fields_.back()->SetTurkishOrder(c.turkishOrder);
        // With duplicate column names, lookups by name find the first.
        if (!fieldIndex_.count(key))
            fieldIndex_[key] = index;
        if (key == QLatin1String("OTOMATIK"))
            otomatik_ = index;
    }
    hasVersion_ = versionColumn >= 0;
    // Example: columns OTOMATIK, AD, version give fields 0 and 1 and columnSlot_ {0, 1, 2}, so the
    // version sits in slot FieldCount().
    if (hasVersion_)
        columnSlot_[versionColumn] = static_cast<int>(fields_.size());
}

QVariant TDataSet::RowVersion() const
{
    const int slot = FieldCount();
    // During Edit the version comes from the row as read. During Insert there is none yet.
    if (Editing())
        return state_ == DSState::Edit && slot < original_.size() ? original_[slot] : QVariant();
    // Packed datasets hold no rows_, so they always report no version.
    if (cur_ < 0 || cur_ >= static_cast<int>(rows_.size()))
        return QVariant();
    return rows_[cur_].value(slot);
}

void TDataSet::ReadRows()
{
    // Rows handed in from outside are adopted without any statement being run.
    if (givenRows_) {
        BuildFields(givenRows_->columns());
        MapPackedFields();
        rowsRead_ += givenRows_->rowCount();
        rows_.clear();
        packed_ = std::move(givenRows_);
        return;
    }
    fb::Statement st(Trans());
    st.prepare(SelectSQL());
    if (!st.isSelect())
        throw DataSetError(QStringLiteral("%1: komut kayıt döndürmüyor").arg(objectName()));
    st.execute();
    BuildFields(st.columns());
    // Packed reading needs fieldColumn_, the field-to-column map, built from the slots just
    // computed.
    if (wantPacked_) {
        MapPackedFields();
        auto packed = std::make_unique<fb::PackedRows>();
        packed->read(st);
        rowsRead_ += packed->rowCount();
        rows_.clear();
        packed_ = std::move(packed);
        return;
    }
    const int n = static_cast<int>(st.columns().size());
    std::vector<QVector<QVariant>> rows;
    // The previous row count serves as a capacity hint for a re-read.
    rows.reserve(rows_.size() ? rows_.size() : 64);
    while (st.fetch()) {
        QVector<QVariant> row(FieldCount() + 1);
        for (int i = 0; i < n; ++i)
            if (columnSlot_[i] >= 0)
                row[columnSlot_[i]] = st.value(i, /*loadBlobs=*/false);
        rows.push_back(std::move(row));
    }
    rowsRead_ += static_cast<qint64>(rows.size());
    // Swapping in the finished vector means a fetch error leaves the old rows in place.
    rows_.swap(rows);
}

void TDataSet::MapPackedFields()
{
    // The inverse of columnSlot_ for fields only: the version column, whose slot is FieldCount(),
    // is skipped.
    fieldColumn_.assign(FieldCount(), -1);
    for (size_t i = 0; i < columnSlot_.size(); ++i)
        if (columnSlot_[i] >= 0 && columnSlot_[i] < FieldCount())
            fieldColumn_[columnSlot_[i]] = static_cast<int>(i);
}

// The first rows: the whole result, or its first screen when reading by key.
void TDataSet::OpenRows()
{
    keyed_ = false;
    keyNames_.clear();
    keySlots_.clear();
    shape_ = {};
    atHead_ = atTail_ = true;
    // Packed datasets always read the whole result.
    if (wantPacked_) {
        ReadRows();
        return;
    }
    rowkeys::SelectParts shape;
    const bool shaped = StatementShape(shape);
    if (shaped) {
        shape_ = shape;
        keyNames_ = KeyFor(shape);
    }
    // Screen-by-screen reading needs FetchOnDemand and a statement whose parts could be split. If
    // PrepareKey then fails, the whole result is read instead.
    if (FetchOnDemand && shaped) {
        keyed_ = true;
        ReadHead();
        if (PrepareKey())
            return;
        // The statement does not read the columns of its order.
        keyed_ = false;
    }
    ReadRows();
    atHead_ = atTail_ = true;
    // After a whole read, key names are kept only where PrepareKey accepts them.
    if (shaped && !PrepareKey())
        keyNames_.clear();
}

void TDataSet::Open()
{
    if (Active())
        return;
    // The value is taken before the rows are read and passed to StartWatching afterwards.
    const qint64 settled = WatchFrom();
    try {
        OpenRows();
    } catch (...) {
        // A failed open forgets packed intent and given rows, so the next Open behaves normally.
        wantPacked_ = false;
        givenRows_.reset();
        throw;
    }
    cur_ = RecordCount() == 0 ? -1 : 0;
    bof_ = true;
    eof_ = RecordCount() == 0;
    modified_ = false;
    SetState(DSState::Browse);
    NotifyRows();
    NotifyData(QString());
    if (AfterOpen)
        AfterOpen(this);
    if (AfterScroll)
        AfterScroll(this);
    StartWatching(settled);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    if (Editing()) {
        buffer_.clear();
        original_.clear();
        if (insertedAt_ >= 0 && insertedAt_ < static_cast<int>(rows_.size()))
            insertedAt_ = -1;
    }
    rows_.clear();
    // shrink_to_fit releases the memory of a large result, not just its rows.
    rows_.shrink_to_fit();
    packed_.reset();
    wantPacked_ = false;
    cur_ = -1;
    insertedAt_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    keyed_ = false;
    atHead_ = atTail_ = true;
    lastSeen_ = -1;
    ForgetStatements();
    if (seekJob_) {
        // A seek not answered yet is not wanted any more.
        seekJob_ = 0;
        if (reader_)
            reader_->Stop();
    }
    if (background_) {
        // What is still coming is dropped; the connection goes a little
        // later unless the dataset opens again in the background.
        background_ = false;
        ++backgroundJob_;
        if (reader_) {
            reader_->Stop();
            if (!releaseTimer_) {
                releaseTimer_ = new QTimer(this);
                releaseTimer_->setSingleShot(true);
                // The background connection is kept for three seconds. OpenInBackground stops this
                // timer, so a quick reopen reuses the reader.
                releaseTimer_->setInterval(3000);
                connect(releaseTimer_, &QTimer::timeout, this, [this] { ReleaseBackground(); });
            }
            releaseTimer_->start();
        }
    }
    SetState(DSState::Inactive);
    NotifyRows();
    NotifyData(QString());
}

void TDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    QVariant id;
    QVariantList key;
    // The current row's OTOMATIK and key are remembered so the same record can be found again
    // after reading.
    if (otomatik_ >= 0 && cur_ >= 0 && cur_ < RecordCount()) {
        id = CellValue(cur_, otomatik_);
        if (!keySlots_.empty() && !Packed())
            key = KeyOf(rows_[cur_]);
    }
    // A background dataset is simply reopened, and the position is not restored.
    if (background_) {
        OpenInBackground();
        return;
    }
    const qint64 settled = WatchFrom();
    if (keyed_) {
        // The rows around the current one, read again.
        if (key.isEmpty())
            ReadHead();
        else
            ReadAround(key);
    } else {
        ReadRows();
    }
    int target = RecordCount() == 0 ? -1 : 0;
    bool found = false;
    if (id.isValid() && !id.isNull()) {
        // A non-keyed dataset whose row has gone falls back to the first row.
        for (int i = 0; i < RecordCount(); ++i)
            if (CellValue(i, otomatik_) == id) {
                target = i;
                found = true;
                break;
            }
    }
    if (keyed_ && !found) {
        // Moved elsewhere in the order, or gone: then the first row.
        NotifyRows();
        // With no OTOMATIK the id is invalid and counts as null, so the head is read.
        if (id.isNull() || !LocateByQuery({id}, {otomatik_})) {
            if (!atHead_)
                ReadHead();
            target = rows_.empty() ? -1 : 0;
        } else {
            target = cur_;
        }
    }
    cur_ = target;
    bof_ = cur_ <= 0;
    eof_ = RecordCount() == 0;
    NotifyRows();
    NotifyData(QString());
    if (AfterScroll)
        AfterScroll(this);
    StartWatching(settled);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    if (Editing())
        Post();
}

void TDataSet::MoveTo(int row)
{
    CheckActive();
    CheckBrowseMode();
    if (keyed_) {
        // Beyond the rows held: the next (previous) screens come in.
        while (row >= static_cast<int>(rows_.size()) && !atTail_) {
            const int trimmed = trimmedAtHead_;
            if (FetchForward() == 0)
                break;
            row -= trimmedAtHead_ - trimmed;
        }
        while (row < 0 && !atHead_) {
            // Rows read backwards are prepended, so the target moves up by their number.
            const int n = FetchBackward();
            if (n == 0)
                break;
            row += n;
        }
    } else if (background_ && row >= static_cast<int>(rows_.size())) {
        // Beyond the rows found so far: more are asked for.
        FetchForward();
    }
    if (RecordCount() == 0) {
        cur_ = -1;
        bof_ = eof_ = true;
        NotifyData(QString());
        return;
    }
    const int last = RecordCount() - 1;
    // Asking past either end sets bof or eof and stays on the edge: with 5 rows, row 7 gives eof
    // and row 4.
    bof_ = row < 0;
    eof_ = row > last;
    const int target = std::clamp(row, 0, last);
    const bool moved = target != cur_;
    cur_ = target;
    // AfterScroll fires only when the row actually changes.
    if (moved) {
        NotifyData(QString());
        if (AfterScroll)
            AfterScroll(this);
    }
}

// After the head or the tail of a keyed dataset was read in: the rows and
// the current one are new to whoever shows them.
void TDataSet::ShowEnd()
{
    NotifyRows();
    NotifyData(QString());
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::First()
{
    if (keyed_ && !atHead_) {
        CheckActive();
        CheckBrowseMode();
        ReadHead();
        eof_ = rows_.empty();
        ShowEnd();
    } else {
        MoveTo(0);
    }
    // bof is forced even when MoveTo left it false because the first row was already current.
    bof_ = true;
}

void TDataSet::Last()
{
    if (keyed_ && !atTail_) {
        CheckActive();
        CheckBrowseMode();
        ReadTail();
        bof_ = rows_.empty();
        ShowEnd();
    } else {
        MoveTo(RecordCount() - 1);
    }
    // eof is forced the same way at the last row.
    eof_ = true;
}

void TDataSet::Next()
{
    MoveTo(cur_ + 1);
}

void TDataSet::Prior()
{
    MoveTo(cur_ - 1);
}

void TDataSet::MoveBy(int distance)
{
    MoveTo(cur_ + distance);
}

void TDataSet::SetRecNo(int recNo)
{
    MoveTo(recNo - 1);
}

bool TDataSet::Locate(const QString& fields, const QVariant& values, int options)
{
    CheckActive();
    const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QVariantList wanted;
    // Several fields are separated by ';' and then need a list of values in the same order.
    if (names.size() > 1)
        wanted = values.toList();
    else
        wanted << values;
    if (wanted.size() != names.size())
        throw DataSetError(QStringLiteral("Arama değerlerinin sayısı alan sayısına uymuyor"));
    std::vector<int> cols;
    for (const QString& n : names)
        cols.push_back(FieldByName(n.trimmed())->Index());
    const int found = FindHeld(cols, wanted, options, 0);
    if (!keyed_) {
        if (found < 0)
            return false;
        MoveTo(found);
        return true;
    }
    // Reading by key: a row held is the first of the result when the rows
    // held begin with the result's first, or when the fields name one row.
    const bool unique = std::find(cols.begin(), cols.end(), otomatik_) != cols.end();
    // A held row is the right answer when OTOMATIK is among the fields, so it names one row, or
    // when the held rows start at the head of the result.
    if (found >= 0 && (unique || atHead_)) {
        MoveTo(found);
        return true;
    }
    if (atHead_ && atTail_)
        return false;
    // Without options the database can compare the values itself, so it is asked directly.
    if (options == 0)
        return LocateByQuery(wanted, cols);
    // Compared otherwise than the database compares: the rows are walked.
    const QVariantList back = cur_ >= 0 ? KeyOf(rows_[cur_]) : QVariantList();
    // Case-insensitive or partial matches are searched screen by screen from the first. When
    // nothing is found the reader returns to the row it started from.
    First();
    for (int from = 0;;) {
        const int at = FindHeld(cols, wanted, options, from);
        if (at >= 0) {
            MoveTo(at);
            return true;
        }
        if (atTail_)
            break;
        from = static_cast<int>(rows_.size());
        const int trimmed = trimmedAtHead_;
        FetchForward();
        // Rows trimmed at the head during the fetch shift where the next search begins.
        from -= trimmedAtHead_ - trimmed;
    }
    if (!back.isEmpty()) {
        ReadAround(back);
        NotifyRows();
        NotifyData(QString());
    }
    return false;
}

// The first row held, from `from` on, whose fields match.
int TDataSet::FindHeld(const std::vector<int>& cols, const QVariantList& wanted, int options, int from) const
{
    const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int r = std::max(0, from); r < RecordCount(); ++r) {
        bool all = true;
        for (size_t k = 0; k < cols.size() && all; ++k) {
            const QVariant& w = wanted[static_cast<int>(k)];
            const QVariant v = CellValue(static_cast<int>(r), cols[k]);
            const bool wNull = !w.isValid() || w.isNull();
            const bool vNull = !v.isValid() || v.isNull();
            // Null matches only null.
            if (wNull || vNull) {
                all = wNull && vNull;
                continue;
            }
            // Date-times are compared as ISO text. A wanted QDate counts as midnight, so QDate
            // 2024-03-05 matches a stored 05.03.2024 00:00.
            const QString a = fields_[cols[k]]->DataType() == FieldType::DateTime ? v.toDateTime().toString(Qt::ISODate)
                                                                                  : v.toString();
            const QString b =
                w.metaType().id() == QMetaType::QDateTime || w.metaType().id() == QMetaType::QDate
                    ? QDateTime(w.toDate(), w.metaType().id() == QMetaType::QDate ? QTime(0, 0) : w.toDateTime().time())
                          .toString(Qt::ISODate)
                    : w.toString();
            // loPartialKey compares only the start of the value, e.g. "ANK" matches "ANKARA".
            if (options & loPartialKey)
                all = a.startsWith(b, cs);
            else
                all = a.compare(b, cs) == 0;
        }
        if (all)
            return static_cast<int>(r);
    }
    return -1;
}

TField* TDataSet::FindField(const QString& name) const
{
    // Lookup is case-insensitive because the map keys are upper-cased names.
    auto it = fieldIndex_.find(name.toUpper());
    return it == fieldIndex_.end() ? nullptr : fields_[it->second].get();
}

TField* TDataSet::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f)
        throw DataSetError(QStringLiteral("%1: '%2' alanı bulunamadı").arg(objectName(), name));
    return f;
}

QStringList TDataSet::FieldNames() const
{
    QStringList out;
    for (const auto& f : fields_)
        out << f->FieldName();
    return out;
}

QVariant TDataSet::LoadMemo(int row, int column) const
{
    QVariant& cell = rows_[row][column];
    if (cell.userType() != qMetaTypeId<fb::BlobId>())
        return cell;
    QVariant loaded;
    try {
        // The text replaces the blob id in the held row, so the blob is read only once.
        loaded = fb::readTextBlob(Trans(), cell.value<fb::BlobId>().quad);
    } catch (const fb::Error&) {
        // If the blob can no longer be read, the column is read again through ReloadValue; the
        // base version gives null.
        loaded = ReloadValue(row, column);
    }
    cell = loaded;
    return loaded;
}

int TDataSet::RecordCount() const
{
    return packed_ ? packed_->rowCount() : static_cast<int>(rows_.size());
}

void TDataSet::OpenPacked()
{
    if (Active())
        return;
    // Packed rows fill no rows_, which Edit and Delete work on, so only datasets that cannot be
    // modified may open this way.
    if (CanModify())
        throw DataSetError(QStringLiteral("%1: yalnız salt okunur veri kümesi bu yolla açılır").arg(objectName()));
    wantPacked_ = true;
    Open();
}

void TDataSet::OpenPacked(std::unique_ptr<fb::PackedRows> rows)
{
    // An active dataset or null rows are ignored.
    if (Active() || !rows)
        return;
    givenRows_ = std::move(rows);
    try {
        OpenPacked();
    } catch (...) {
        givenRows_.reset();
        throw;
    }
    givenRows_.reset();
}

void TDataSet::ReadMemosAhead(const std::vector<int>& fields)
{
    // Needs packed rows and an OTOMATIK field to match results back to rows.
    if (!packed_ || otomatik_ < 0 || packed_->rowCount() == 0)
        return;
    std::vector<int> memos;
    for (int f : fields)
        if (f >= 0 && f < FieldCount() && fields_[f]->DataType() == FieldType::Memo &&
            std::find(memos.begin(), memos.end(), f) == memos.end())
            memos.push_back(f);
    if (memos.empty())
        return;
    // Texts up to this long come in the rows of the statement; longer ones
    // by their blobs.
    constexpr int kInline = 1000;
    // Column 0 is OTOMATIK, then for each memo k its blob at 1+2k and its text at 2+2k; the text
    // is given only when at most 1000 characters. With two memos, the second has its blob at 3 and
    // its text at 4.
    QStringList columns{QStringLiteral("Q.") + fields_[otomatik_]->FieldName()};
    for (int f : memos) {
        const QString name = QStringLiteral("Q.") + fields_[f]->FieldName();
        columns << name
                << QStringLiteral("CASE WHEN CHAR_LENGTH(%1) <= %2 THEN CAST(%1 AS VARCHAR(%2)) END")
                       .arg(name)
                       .arg(kInline);
    }
    QHash<qint64, int> rowOf;
    rowOf.reserve(packed_->rowCount());
    // OTOMATIK values are mapped to their packed row so each fetched row finds its place directly.
    const int idColumn = fieldColumn_[otomatik_];
    for (int r = 0; r < packed_->rowCount(); ++r)
        if (!packed_->isNull(r, idColumn))
            rowOf.insert(packed_->integer(r, idColumn), r);
    try {
        fb::Statement st(Trans());
        // The rows are found by OTOMATIK: the statement's order, which an
        // index may give row by row, is not needed.
        QString rows = SelectSQL();
        if (const auto parts = rowkeys::SplitSelect(rows); parts && !parts->orderBy.isEmpty())
            rows = QStringLiteral("select %1 from %2").arg(parts->columns, parts->table) +
                   (parts->where.isEmpty() ? QString() : QStringLiteral(" where ") + parts->where);
        st.prepare(QStringLiteral("select %1 from (%2) Q").arg(columns.join(QStringLiteral(", ")), rows));
        st.execute();
        while (st.fetch()) {
            const auto it = rowOf.constFind(st.isNull(0) ? -1 : st.value(0).toLongLong());
            if (it == rowOf.cend())
                continue;
            for (size_t k = 0; k < memos.size(); ++k) {
                const int blob = 1 + 2 * static_cast<int>(k);
                if (st.isNull(blob) || st.isNull(blob + 1))
                    continue;
                const int at = fieldColumn_[memos[k]];
                qint64 id = 0;
                // The blob id's bytes are taken as one 64-bit word, the same form blobWord gives
                // for the id read with the row.
                std::memcpy(&id, st.raw(blob).sqldata, sizeof id);
                // The same blob as read with the row: not changed since.
                if (id == packed_->blobWord(it.value(), at))
                    packed_->keepMemo(it.value(), at, st.value(blob + 1).toString());
            }
        }
    } catch (const fb::Error&) {
        // A statement the engine will not take this way (a derived table of
        // it refused): the memos are read one by one as before.
    }
}

void TDataSet::ForgetMemos()
{
    if (packed_)
        packed_->forgetMemos();
}

qsizetype TDataSet::MemosHeld() const
{
    return packed_ ? packed_->memosKept() : 0;
}

QVariant TDataSet::CellValue(int row, int column) const
{
    if (packed_) {
        if (row < 0 || row >= packed_->rowCount() || column < 0 || column >= FieldCount())
            return QVariant();
        const int at = fieldColumn_[column];
        // In packed mode, memos are asked for with the last argument true here and false in
        // PeekValue.
        return fields_[column]->DataType() == FieldType::Memo ? packed_->memo(Trans(), row, at, true)
                                                              : packed_->value(row, at);
    }
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= FieldCount())
        return QVariant();
    const QVariant& v = rows_[row][column];
    if (v.userType() == qMetaTypeId<fb::BlobId>() && fields_[column]->DataType() == FieldType::Memo)
        return LoadMemo(row, column);
    return v;
}

QVariant TDataSet::PeekValue(int row, int column) const
{
    if (packed_) {
        if (row < 0 || row >= packed_->rowCount() || column < 0 || column >= FieldCount())
            return QVariant();
        const int at = fieldColumn_[column];
        return fields_[column]->DataType() == FieldType::Memo ? packed_->memo(Trans(), row, at, false)
                                                              : packed_->value(row, at);
    }
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= FieldCount())
        return QVariant();
    const QVariant& v = rows_[row][column];
    if (v.userType() != qMetaTypeId<fb::BlobId>() || fields_[column]->DataType() != FieldType::Memo)
        return v;
    try {
        return fb::readTextBlob(Trans(), v.value<fb::BlobId>().quad);
    } catch (const fb::Error&) {
        return ReloadValue(row, column);
    }
}

QVariant TDataSet::value(int column) const
{
    CheckActive();
    if (Editing()) {
        // The edit buffer is read while editing.
        const QVariant& v = buffer_[column];
        if (v.userType() == qMetaTypeId<fb::BlobId>() && fields_[column]->DataType() == FieldType::Memo) {
            // The edit buffer was copied before the memo was read.
            const int row = state_ == DSState::Edit ? cur_ : -1;
            const QVariant loaded = row >= 0 ? CellValue(row, column) : QVariant();
            // The memo is written into both buffer and original, so loading it never makes the
            // field look changed to PostRow.
            const_cast<QVector<QVariant>&>(buffer_)[column] = loaded;
            const_cast<QVector<QVariant>&>(original_)[column] = loaded;
            return loaded;
        }
        return v;
    }
    if (cur_ < 0)
        return QVariant();
    return CellValue(cur_, column);
}

void TDataSet::setValue(int column, const QVariant& v)
{
    CheckActive();
    // Changes are accepted only after Edit or Insert.
    if (!Editing())
        throw DataSetError(QStringLiteral("%1: kayıt düzenleme durumunda değil").arg(objectName()));
    buffer_[column] = v;
    modified_ = true;
    NotifyData(fields_[column]->FieldName());
}

void TDataSet::Append()
{
    Insert();
}

void TDataSet::Insert()
{
    CheckActive();
    if (!CanModify())
        throw DataSetError(QStringLiteral("%1: salt okunur veri kümesi değiştirilemez").arg(objectName()));
    // A pending edit is posted before the new record starts.
    CheckBrowseMode();
    // All nulls, plus the version slot at the end.
    buffer_ = QVector<QVariant>(FieldCount() + 1);
    original_ = buffer_;
    modified_ = false;
    SetState(DSState::Insert);
    NotifyData(QString());
    if (AfterInsert)
        AfterInsert(this);
}

void TDataSet::Edit()
{
    CheckActive();
    if (Editing())
        return;
    if (!CanModify())
        throw DataSetError(QStringLiteral("%1: salt okunur veri kümesi değiştirilemez").arg(objectName()));
    // With no current row there is nothing to edit, so a new record is started instead.
    if (cur_ < 0) {
        Insert();
        return;
    }
    buffer_ = rows_[cur_];
    // The original copy is what Post compares against, and the place the row version is taken
    // from.
    original_ = buffer_;
    modified_ = false;
    SetState(DSState::Edit);
}

void TDataSet::RegisterEditor(QObject* owner, std::function<void()> flush)
{
    // At most one flush per owner; re-registering replaces the old flush.
    UnregisterEditor(owner);
    editors_.emplace_back(owner, std::move(flush));
}

void TDataSet::UnregisterEditor(QObject* owner)
{
    editors_.erase(std::remove_if(editors_.begin(), editors_.end(),
                                  [owner](const auto& e) { return e.first.isNull() || e.first == owner; }),
                   editors_.end());
}

void TDataSet::UpdateRecord()
{
    if (!Editing())
        return;
    // The list is copied because a flush may register or unregister editors while this loop runs.
    const auto editors = editors_;
    for (const auto& e : editors)
        if (!e.first.isNull() && e.second)
            e.second();
}

void TDataSet::Post()
{
    CheckActive();
    if (!Editing())
        return;
    // Pending text from registered editors reaches the buffer before BeforePost sees it.
    UpdateRecord();
    if (BeforePost)
        BeforePost(this);
    const bool inserting = state_ == DSState::Insert;
    QVector<QVariant> row = buffer_;
    // PostRow may fill in OTOMATIK and the version slot of this copy.
    row.resize(FieldCount() + 1);
    try {
        PostRow(inserting, row, original_);
    } catch (const RowChangedError& e) {
        // The user's own changes stay in the edit; every other field, and the
        // row as read, become what the other workstation saved: "Vazgeç"
        // then shows that, and saving again writes the user's values over it
        // knowingly.
        const QVector<QVariant>& fresh = e.fresh();
        // Example: the user changed A but not B, and the other workstation changed B; B takes the
        // new value and A keeps the user's.
        for (int i = 0; i < FieldCount() && i < fresh.size(); ++i)
            if (sameValue(buffer_[i], original_[i]))
                buffer_[i] = fresh[i];
        // The fresh version is taken too, so saving again passes the version check.
        if (fresh.size() == buffer_.size())
            buffer_.back() = fresh.back();
        original_ = fresh;
        if (cur_ >= 0 && cur_ < static_cast<int>(rows_.size())) {
            rows_[cur_] = fresh;
            EmitUpdated(cur_);
        }
        NotifyData(QString());
        throw;
    }
    buffer_.clear();
    original_.clear();
    modified_ = false;
    PlaceRow(inserting, row);
    bof_ = false;
    eof_ = false;
    SetState(DSState::Browse);
    NotifyData(QString());
    if (AfterPost)
        AfterPost(this);
}

void TDataSet::Cancel()
{
    CheckActive();
    if (!Editing())
        return;
    // rows_ was never touched while editing, so cancelling an insert leaves nothing behind.
    buffer_.clear();
    original_.clear();
    modified_ = false;
    SetState(DSState::Browse);
    NotifyData(QString());
}

void TDataSet::Delete()
{
    CheckActive();
    if (state_ == DSState::Insert) {
        Cancel();
        return;
    }
    if (cur_ < 0)
        throw DataSetError(QStringLiteral("%1: silinecek kayıt yok").arg(objectName()));
    if (!CanModify())
        throw DataSetError(QStringLiteral("%1: salt okunur veri kümesi değiştirilemez").arg(objectName()));
    if (BeforeDelete)
        BeforeDelete(this);
    // While editing, the row as read is deleted, not the edited buffer.
    DeleteRow(state_ == DSState::Edit ? original_ : rows_[cur_]);
    if (state_ == DSState::Edit) {
        buffer_.clear();
        original_.clear();
        modified_ = false;
        SetState(DSState::Browse);
    }
    // The key is taken before the row is erased, because ReadAround needs it.
    const QVariantList key = keySlots_.empty() ? QVariantList() : KeyOf(rows_[cur_]);
    const int removed = cur_;
    rows_.erase(rows_.begin() + cur_);
    EmitRemoved(removed, 1);
    // Deleting the last held row of a keyed dataset that does not hold the whole result reads the
    // neighbouring rows in.
    if (keyed_ && (removed >= static_cast<int>(rows_.size()) || rows_.empty()) && (!atTail_ || !atHead_)) {
        // The row after the deleted one (or before it, at the end) comes in.
        ReadAround(key);
        NotifyRows();
    } else if (cur_ >= static_cast<int>(rows_.size())) {
        cur_ = static_cast<int>(rows_.size()) - 1;
    }
    eof_ = rows_.empty();
    bof_ = cur_ <= 0;
    NotifyData(QString());
    if (AfterDelete)
        AfterDelete(this);
}

void TDataSet::PostRow(bool, QVector<QVariant>&, const QVector<QVariant>&)
{
    // A plain dataset cannot be changed; subclasses override the writing methods.
    throw DataSetError(QStringLiteral("%1: veri kümesi değiştirilemez").arg(objectName()));
}

void TDataSet::DeleteRow(const QVector<QVariant>&)
{
    throw DataSetError(QStringLiteral("%1: veri kümesi değiştirilemez").arg(objectName()));
}

QVariant TDataSet::ReloadValue(int, int) const
{
    return QVariant();
}

// -------------------------------------------------------------------- table

bool TDataSet::StatementShape(rowkeys::SelectParts& shape) const
{
    // Returns false when the statement cannot be split into its parts.
    const auto parts = rowkeys::SplitSelect(SelectSQL());
    if (!parts)
        return false;
    shape = *parts;
    return true;
}

bool TIBTable::StatementShape(rowkeys::SelectParts& shape) const
{
    if (TableName.isEmpty())
        throw DataSetError(QStringLiteral("%1: tablo adı verilmedi").arg(objectName()));
    // The row version comes with the columns named, too.
    shape.columns = FieldList.isEmpty() ? QStringLiteral("*")
                                        : FieldList.join(QStringLiteral(", ")) + QStringLiteral(", ") +
                                              QLatin1String(kRowVersionColumn);
    shape.table = TableName.toUpper();
    // The filter applies only when Filtered is set and the filter is not blank.
    shape.where = Filtered && !Filter.trimmed().isEmpty() ? Filter.trimmed() : QString();
    shape.orderBy.clear();
    if (!IndexName.isEmpty()) {
        for (const QString& column : Database->OrderByForIndex(IndexName).split(QStringLiteral(", "))) {
            // A descending column makes the table unshaped, so SelectSQL builds its statement the
            // plain way.
            if (column.endsWith(QLatin1String(" DESC")))
                return false;
            shape.orderBy << column.toUpper();
        }
    }
    return true;
}

QString TIBTable::SelectSQL() const
{
    // In the order of the index, each row in a place of its own.
    rowkeys::SelectParts shape;
    if (StatementShape(shape)) {
        QString sql = QStringLiteral("SELECT ") + shape.columns + QStringLiteral(" FROM ") + shape.table;
        if (!shape.where.isEmpty())
            sql += QStringLiteral(" WHERE ") + shape.where;
        // KeyFor supplies the ORDER BY of a shaped table.
        return sql + QStringLiteral(" ORDER BY ") + KeyFor(shape).join(QStringLiteral(", "));
    }
    QString sql = QStringLiteral("SELECT ") +
                  (FieldList.isEmpty() ? QStringLiteral("*")
                                       : FieldList.join(QStringLiteral(", ")) + QStringLiteral(", ") +
                                             QLatin1String(kRowVersionColumn)) +
                  QStringLiteral(" FROM ") + TableName;
    if (Filtered && !Filter.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + Filter;
    if (!IndexName.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + Database->OrderByForIndex(IndexName);
    return sql;
}

void TIBTable::PostRow(bool inserting, QVector<QVariant>& row, const QVector<QVariant>& original)
{
    const int otomatik = OtomatikIndex();
    if (inserting) {
        QStringList cols, marks;
        QVector<QVariant> params;
        for (int i = 0; i < FieldCount(); ++i) {
            // OTOMATIK is never written, and null fields are skipped so column defaults apply.
            if (i == otomatik)
                continue;
            const QVariant& v = row[i];
            if (!v.isValid() || v.isNull())
                continue;
            cols << Fields(i)->FieldName();
            marks << QStringLiteral("?");
            params << v;
        }
        QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(TableName, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        // With no column left, DEFAULT VALUES is used.
        if (cols.isEmpty())
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(TableName);
        const bool versioned = HasRowVersion();
        // Example: fields OTOMATIK, AD, TEL with only AD set give "INSERT INTO T (AD) VALUES (?)
        // RETURNING OTOMATIK", plus the version column when the table has one.
        if (otomatik >= 0)
            sql += versioned ? QStringLiteral(" RETURNING OTOMATIK, ") + QLatin1String(kRowVersionColumn)
                             : QStringLiteral(" RETURNING OTOMATIK");
        fb::Statement st(Trans());
        st.prepare(sql);
        st.setParams(params);
        st.execute();
        if (otomatik >= 0)
            row[otomatik] = st.value(0);
        if (otomatik >= 0 && versioned)
            row[FieldCount()] = st.value(1);
        return;
    }
    if (otomatik < 0)
        throw DataSetError(QStringLiteral("%1: kaydın kimliği yok, güncellenemez").arg(objectName()));
    QStringList sets;
    QVector<QVariant> params;
    for (int i = 0; i < FieldCount(); ++i) {
        if (i == otomatik)
            continue;
        const QVariant& a = row[i];
        const QVariant& b = original[i];
        const bool aNull = !a.isValid() || a.isNull();
        const bool bNull = !b.isValid() || b.isNull();
        if (aNull && bNull)
            continue;
        // A blob id on both sides means the memo was never read, so it never changed.
        if (!aNull && !bNull && a.userType() == qMetaTypeId<fb::BlobId>())
            continue; // memo never read, so never changed
        // Equal values of the same type are not rewritten, so only fields this edit changed are
        // sent.
        if (!aNull && !bNull && a == b && a.metaType() == b.metaType())
            continue;
        sets << Fields(i)->FieldName() + QStringLiteral(" = ?");
        params << a;
    }
    // Nothing changed means no statement is run at all.
    if (sets.isEmpty())
        return;
    params << original[otomatik];
    const bool versioned = HasRowVersion();
    const int version = FieldCount();
    // The row is written only as it was read: with the version read with it
    // (a row not changed since versions came has none).
    QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE OTOMATIK = ?").arg(TableName, sets.join(QStringLiteral(", ")));
    if (versioned) {
        // IS NOT DISTINCT FROM also matches a null version.
        sql += QStringLiteral(" AND ") + QLatin1String(kRowVersionColumn) + QStringLiteral(" IS NOT DISTINCT FROM ?") +
               QStringLiteral(" RETURNING ") + QLatin1String(kRowVersionColumn);
        params << original.value(version);
    }
    fb::Statement st(Trans());
    st.prepare(sql);
    QVector<QVariant> base = original;
    for (int attempt = 0;; ++attempt) {
        st.setParams(params);
        st.execute();
        // No row updated means the row was deleted or its version moved on.
        if (st.affectedRows() > 0)
            break;
        QVector<QVariant> fresh;
        if (!versioned || !ReadRowById(original[otomatik], fresh))
            throw DataSetError(QStringLiteral("Kayıt başka bir iş istasyonunda silinmiş; değişiklik kaydedilemedi"));
        // Changed elsewhere since it was read. A field this save changes too
        // was changed there: the user decides (RowChangedError). Only other
        // fields: theirs are taken, ours written over the new version.
        for (int i = 0; i < FieldCount(); ++i) {
            // Only fields this save changes are checked against what was read.
            if (i == otomatik || sameValue(row[i], base[i]))
                continue;
            QVariant now = fresh[i];
            // A blob id read now, where the row as read held text, is loaded so both are compared
            // by content.
            if (now.userType() == qMetaTypeId<fb::BlobId>() && base[i].userType() != qMetaTypeId<fb::BlobId>())
                now = fb::readTextBlob(Trans(), now.value<fb::BlobId>().quad);
            if (!sameValue(now, base[i]))
                throw RowChangedError(fresh);
        }
        // Attempts 0 to 5 give at most six executions before the user is asked to decide.
        if (attempt >= 5)
            throw RowChangedError(fresh);
        for (int i = 0; i < FieldCount(); ++i)
            if (i != otomatik && sameValue(row[i], base[i]))
                row[i] = fresh[i];
        base = fresh;
        params.back() = fresh.value(version);
    }
    // The version the row has now, for the next save to compare with.
    if (versioned)
        row[version] = st.value(0);
}

bool TIBTable::ReadRowById(const QVariant& otomatik, QVector<QVariant>& row) const
{
    QStringList columns;
    for (int i = 0; i < FieldCount(); ++i)
        columns << Fields(i)->FieldName();
    columns << QLatin1String(kRowVersionColumn);
    fb::Statement st(Trans());
    st.prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE OTOMATIK = ?").arg(columns.join(QStringLiteral(", ")), TableName));
    st.setParams({otomatik});
    st.execute();
    if (!st.fetch())
        return false;
    row = QVector<QVariant>(FieldCount() + 1);
    // One extra slot holds the version; blobs are requested without loading.
    for (int i = 0; i <= FieldCount(); ++i)
        row[i] = st.value(i, /*loadBlobs=*/false);
    // Only one row is wanted, so the cursor is closed right away.
    st.closeCursor();
    return true;
}

void TIBTable::DeleteRow(const QVector<QVariant>& row)
{
    const int otomatik = OtomatikIndex();
    if (otomatik < 0)
        throw DataSetError(QStringLiteral("%1: kaydın kimliği yok, silinemez").arg(objectName()));
    fb::Statement st(Trans());
    st.prepare(QStringLiteral("DELETE FROM %1 WHERE OTOMATIK = ?").arg(TableName));
    // The row is found by OTOMATIK alone.
    st.setParams({row[otomatik]});
    st.execute();
}

QVariant TIBTable::ReloadValue(int row, int column) const
{
    const int otomatik = OtomatikIndex();
    if (otomatik < 0)
        return QVariant();
    fb::Statement st(Trans());
    // Only the asked column is read again, for the held row's OTOMATIK.
    st.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE OTOMATIK = ?").arg(Fields(column)->FieldName(), TableName));
    st.setParams({Rows()[row][otomatik]});
    st.execute();
    if (!st.fetch())
        return QVariant();
    return st.value(0);
}

// -------------------------------------------------------------------- query

QVariant TIBQuery::ReloadValue(int row, int column) const
{
    // A memo read in the background: by the row's identity, from its table.
    const int otomatik = OtomatikIndex();
    // The table comes from the query's own SQL; an unsplittable statement gives null.
    const auto shape = rowkeys::SplitSelect(sql_);
    if (otomatik < 0 || !shape)
        return QVariant();
    fb::Statement st(Trans());
    st.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE OTOMATIK = ?").arg(Fields(column)->FieldName(), shape->table));
    st.setParams({Rows()[row][otomatik]});
    st.execute();
    if (!st.fetch())
        return QVariant();
    return st.value(0);
}

void TIBQuery::SetSQL(const QString& sql)
{
    // Closing lets the next Open read the new statement.
    if (Active())
        Close();
    sql_ = sql;
}

void TIBQuery::ExecSQL()
{
    fb::Statement st(Trans());
    st.prepare(sql_);
    st.execute();
    // Selects report no affected rows.
    rowsAffected_ = st.isSelect() ? 0 : st.affectedRows();
}

// --------------------------------------------------------------- datasource

TDataSource::TDataSource(const QString& name, TDataSet* dataSet, QObject* parent) : QObject(parent), dataSet_(dataSet)
{
    setObjectName(name);
    // Only state and data changes are relayed; RowsReset is not.
    connect(dataSet, &TDataSet::StateChange, this, &TDataSource::StateChange);
    connect(dataSet, &TDataSet::DataChange, this, &TDataSource::DataChange);
}
