// Datasets that read their rows a screen at a time in the order of a key, and
// that bring in just the rows that changed elsewhere.
#include "data/dataset.h"

#include "data/fbreader.h"

#include <QHash>
#include <QPointer>

#include <algorithm>

namespace {

bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

const QString kOtomatik = QStringLiteral("OTOMATIK");

} // namespace

// -------------------------------------------------------------- statements

// Statements prepared on an earlier connection are gone with it.
void TDataSet::CheckGeneration()
{
    const int generation = Database ? Database->Generation() : 0;
    if (generation != statementsGeneration_) {
        ForgetStatements();
        statementsGeneration_ = generation;
    }
}

fb::Statement& TDataSet::Prepared(const QString& sql)
{
    CheckGeneration();
    auto it = statements_.find(sql);
    if (it != statements_.end())
        return *it->second;
    // Continuations differ only in the columns they compare: a few dozen at
    // most; more means the statements changed.
    if (statements_.size() >= 48)
        statements_.clear();
    auto st = std::make_unique<fb::Statement>(Trans());
    st->prepare(sql);
    return *statements_.emplace(sql, std::move(st)).first->second;
}

void TDataSet::ForgetStatements()
{
    statements_.clear();
    probes_.clear();
}

int TDataSet::FetchInto(fb::Statement& st, std::vector<Row>& out, int limit)
{
    const int columns = static_cast<int>(st.columns().size());
    int n = 0;
    while (n < limit && st.fetch()) {
        Row row(FieldCount() + 1);
        for (int i = 0; i < columns && i < static_cast<int>(columnSlot_.size()); ++i)
            if (columnSlot_[i] >= 0)
                row[columnSlot_[i]] = st.value(i, /*loadBlobs=*/false);
        out.push_back(std::move(row));
        ++n;
    }
    st.closeCursor();
    rowsRead_ += n;
    return n;
}

// --------------------------------------------------------------------- key

QStringList TDataSet::KeyFor(const rowkeys::SelectParts& shape) const
{
    QStringList key = shape.orderBy;
    if (key.contains(kOtomatik))
        return key;
    // The shortest index that begins with the order and ends with OTOMATIK
    // gives the order its last columns, so that the index serves it whole.
    if (Database) {
        QStringList best;
        for (const TIBDatabase::IndexInfo& index : Database->IndexesOf(shape.table)) {
            const QStringList& segments = index.segments;
            if (index.descending || segments.size() <= key.size() || segments.last() != kOtomatik ||
                segments.mid(0, key.size()) != key)
                continue;
            if (best.isEmpty() || segments.size() < best.size())
                best = segments;
        }
        if (!best.isEmpty())
            return best;
    }
    key << kOtomatik;
    return key;
}

bool TDataSet::PrepareKey()
{
    keySlots_.clear();
    keyTurkish_.clear();
    for (const QString& name : keyNames_) {
        const TField* f = FindField(name);
        if (!f || f->DataType() == FieldType::Memo || f->DataType() == FieldType::Blob) {
            keySlots_.clear();
            keyTurkish_.clear();
            return false;
        }
        keySlots_.push_back(f->Index());
        keyTurkish_.push_back(f->TurkishOrder());
    }
    return !keySlots_.empty();
}

int TDataSet::CompareKeys(const QVariantList& a, const QVariantList& b) const
{
    return rowkeys::CompareKeys(a, b, keyTurkish_);
}

QVariantList TDataSet::KeyOf(const Row& row) const
{
    QVariantList key;
    key.reserve(static_cast<qsizetype>(keySlots_.size()));
    for (int slot : keySlots_)
        key << row.value(slot);
    return key;
}

// The place of a key among the rows held: the index of the first row after
// it. outside: the key lies before or after the held stretch, in rows not
// read.
int TDataSet::PlaceOf(const QVariantList& key, bool* outside) const
{
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), key, [this](const Row& row, const QVariantList& k) {
        return CompareKeys(KeyOf(row), k) < 0;
    });
    const int pos = static_cast<int>(it - rows_.begin());
    *outside = (pos == 0 && !atHead_ && !rows_.empty() && CompareKeys(key, KeyOf(rows_.front())) < 0) ||
               (pos == static_cast<int>(rows_.size()) && !atTail_);
    return pos;
}

// ------------------------------------------------------------------- pages

namespace {

// A page of the dataset's rows in the order of its key, after a condition.
QString PageSqlOf(const rowkeys::SelectParts& shape, const QStringList& keys, const QString& condition, bool descending,
                  int first)
{
    QStringList where;
    if (!shape.where.isEmpty())
        where << QLatin1Char('(') + shape.where + QLatin1Char(')');
    if (!condition.isEmpty())
        where << condition;
    QStringList order;
    for (const QString& k : keys)
        order << (descending ? k + QStringLiteral(" DESC") : k);
    QString sql = QStringLiteral("SELECT ");
    if (first > 0)
        sql += QStringLiteral("FIRST %1 ").arg(first);
    sql += shape.columns + QStringLiteral(" FROM ") + shape.table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    return sql + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
}

} // namespace

QString TDataSet::PageSql(const QString& condition, bool descending, int first) const
{
    return PageSqlOf(shape_, keyNames_, condition, descending, first);
}

int TDataSet::ReadSteps(const std::vector<rowkeys::Step>& steps, bool descending, std::vector<Row>& out, int limit)
{
    int got = 0;
    for (const rowkeys::Step& step : steps) {
        if (got >= limit)
            break;
        fb::Statement& st = Prepared(PageSql(step.condition, descending, kPage));
        st.setParams(step.params);
        st.execute();
        BuildFields(st.columns());
        got += FetchInto(st, out, limit - got);
    }
    return got;
}

void TDataSet::ReadHead()
{
    std::vector<Row> rows;
    const int n = ReadSteps({rowkeys::Step{}}, false, rows, kPage);
    rows_.swap(rows);
    atHead_ = true;
    atTail_ = n < kPage;
    cur_ = rows_.empty() ? -1 : 0;
}

void TDataSet::ReadTail()
{
    std::vector<Row> rows;
    const int n = ReadSteps({rowkeys::Step{}}, true, rows, kPage);
    std::reverse(rows.begin(), rows.end());
    rows_.swap(rows);
    atTail_ = true;
    atHead_ = n < kPage;
    cur_ = static_cast<int>(rows_.size()) - 1;
}

void TDataSet::ReadAround(const QVariantList& key)
{
    std::vector<Row> before, after;
    ReadSteps(rowkeys::Continuation(keyNames_, key, false, false), true, before, kPage / 2);
    ReadSteps(rowkeys::Continuation(keyNames_, key, true, true), false, after, kPage);
    TakeAround(before, after);
}

void TDataSet::TakeAround(std::vector<Row>& before, std::vector<Row>& after)
{
    const int nb = static_cast<int>(before.size());
    const int na = static_cast<int>(after.size());
    rows_.clear();
    rows_.reserve(before.size() + after.size());
    for (auto r = before.rbegin(); r != before.rend(); ++r)
        rows_.push_back(std::move(*r));
    for (Row& r : after)
        rows_.push_back(std::move(r));
    atHead_ = nb < kPage / 2;
    atTail_ = na < kPage;
    if (rows_.empty())
        cur_ = -1;
    else
        cur_ = na > 0 ? nb : static_cast<int>(rows_.size()) - 1;
}

int TDataSet::FetchForward()
{
    if (background_ && Active() && !atTail_ && reader_) {
        // Asked once for the rows after those held or coming.
        if (requested_ <= static_cast<int>(rows_.size())) {
            requested_ = static_cast<int>(rows_.size()) + kPage;
            reader_->More(backgroundJob_, requested_ - static_cast<int>(rows_.size()));
        }
        return 0;
    }
    if (!keyed_ || !Active() || atTail_)
        return 0;
    if (rows_.empty()) {
        ReadHead();
        NotifyRows();
        return static_cast<int>(rows_.size());
    }
    std::vector<Row> more;
    const int n = ReadSteps(rowkeys::Continuation(keyNames_, KeyOf(rows_.back()), true, false), false, more, kPage);
    atTail_ = n < kPage;
    if (n > 0) {
        const int first = static_cast<int>(rows_.size());
        for (Row& r : more)
            rows_.push_back(std::move(r));
        EmitInserted(first, n);
        TrimHead();
    }
    return n;
}

int TDataSet::FetchBackward()
{
    if (!keyed_ || !Active() || atHead_)
        return 0;
    if (rows_.empty()) {
        ReadTail();
        NotifyRows();
        return static_cast<int>(rows_.size());
    }
    std::vector<Row> more;
    const int n = ReadSteps(rowkeys::Continuation(keyNames_, KeyOf(rows_.front()), false, false), true, more, kPage);
    atHead_ = n < kPage;
    if (n > 0) {
        std::reverse(more.begin(), more.end());
        rows_.insert(rows_.begin(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        if (cur_ >= 0)
            cur_ += n;
        EmitInserted(0, n);
        TrimTail();
    }
    return n;
}

// The rows far from the current one go when more than a few screens are
// held: what is kept is bounded by what is shown, not by the table.
void TDataSet::TrimHead()
{
    const int size = static_cast<int>(rows_.size());
    const int k = std::min(size - kMaxHeld, cur_ - kPage);
    if (k <= 0)
        return;
    rows_.erase(rows_.begin(), rows_.begin() + k);
    cur_ -= k;
    atHead_ = false;
    trimmedAtHead_ += k;
    EmitRemoved(0, k);
}

void TDataSet::TrimTail()
{
    const int size = static_cast<int>(rows_.size());
    const int k = std::min(size - kMaxHeld, size - 1 - (std::max(cur_, 0) + kPage));
    if (k <= 0)
        return;
    rows_.erase(rows_.end() - k, rows_.end());
    atTail_ = false;
    EmitRemoved(size - k, k);
}

bool TDataSet::AtFirstRow() const
{
    return !Active() || (atHead_ && cur_ <= 0);
}

bool TDataSet::AtLastRow() const
{
    return !Active() || (atTail_ && cur_ >= RecordCount() - 1);
}

// The first row of the result whose fields equal the values, found by the
// database and read with the rows around it.
bool TDataSet::LocateByQuery(const QVariantList& values, const std::vector<int>& cols)
{
    QStringList conditions;
    QVector<QVariant> params;
    if (!shape_.where.isEmpty())
        conditions << QLatin1Char('(') + shape_.where + QLatin1Char(')');
    for (size_t k = 0; k < cols.size(); ++k) {
        const QString name = Fields(cols[k])->FieldName();
        const QVariant& v = values[static_cast<int>(k)];
        if (isNull(v)) {
            conditions << name + QStringLiteral(" IS NULL");
        } else {
            conditions << name + QStringLiteral(" = ?");
            params << v;
        }
    }
    fb::Statement& st = Prepared(
        QStringLiteral("SELECT FIRST 1 %1 FROM %2 WHERE %3 ORDER BY %1")
            .arg(keyNames_.join(QStringLiteral(", ")), shape_.table, conditions.join(QStringLiteral(" AND "))));
    st.setParams(params);
    st.execute();
    if (!st.fetch()) {
        st.closeCursor();
        return false;
    }
    QVariantList key;
    for (int i = 0; i < keyNames_.size(); ++i)
        key << st.value(i);
    st.closeCursor();
    ReadAround(key);
    NotifyRows();
    bof_ = eof_ = false;
    NotifyData(QString());
    if (AfterScroll)
        AfterScroll(this);
    return cur_ >= 0;
}

namespace {

// The statements of the questions over a keyed dataset's keys: its table,
// its own condition (may be empty) and the given one.
QString KeyedWhereOf(const QString& own, const QString& condition)
{
    QStringList where;
    if (!own.isEmpty())
        where << QLatin1Char('(') + own + QLatin1Char(')');
    where << QLatin1Char('(') + condition + QLatin1Char(')');
    return where.join(QStringLiteral(" AND "));
}

QString FirstKeySql(const QStringList& keys, const QString& table, const QString& where)
{
    return QStringLiteral("SELECT FIRST 1 %1 FROM %2 WHERE %3 ORDER BY %1")
        .arg(keys.join(QStringLiteral(", ")), table, where);
}

QString KeysSql(const QStringList& keys, const QString& table, const QString& where, int limit, const QString& walkedBy)
{
    return QStringLiteral("SELECT FIRST %1 %2 FROM %3 WHERE %4")
               .arg(std::max(limit, 1))
               .arg(keys.join(QStringLiteral(", ")), table, where) +
           (walkedBy.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + walkedBy);
}

// The keys of the rows a statement gives, at most `limit` (0: all).
std::vector<QVariantList> FetchKeys(fb::Statement& st, const QVector<QVariant>& params, int width, size_t limit)
{
    st.setParams(params);
    st.execute();
    std::vector<QVariantList> keys;
    while ((limit == 0 || keys.size() < limit) && st.fetch()) {
        QVariantList key;
        for (int i = 0; i < width; ++i)
            key << st.value(i);
        keys.push_back(std::move(key));
    }
    st.closeCursor();
    return keys;
}

} // namespace

// The dataset's own condition and the given one, for a statement over the
// keys of a dataset read in key order.
QString TDataSet::KeyedWhere(const QString& condition) const
{
    CheckActive();
    if (!keyed_)
        throw DataSetError(QStringLiteral("%1: kayıtlar sırayla okunmuyor").arg(objectName()));
    return KeyedWhereOf(shape_.where, condition);
}

QVariantList TDataSet::FirstKeyWhere(const QString& condition, const QVector<QVariant>& params)
{
    const QString where = KeyedWhere(condition);
    const std::vector<QVariantList> keys =
        FetchKeys(Prepared(FirstKeySql(keyNames_, shape_.table, where)), params, keyNames_.size(), 1);
    return keys.empty() ? QVariantList() : keys.front();
}

std::vector<QVariantList> TDataSet::KeysWhere(const QString& condition, const QVector<QVariant>& params, int limit,
                                              const QString& walkedBy)
{
    const QString where = KeyedWhere(condition);
    return FetchKeys(Prepared(KeysSql(keyNames_, shape_.table, where, limit, walkedBy)), params, keyNames_.size(), 0);
}

KeyQuestions TDataSet::Questions()
{
    KeyQuestions ask;
    ask.keysWhere = [this](const QString& condition, const QVector<QVariant>& params, int limit,
                           const QString& walkedBy) { return KeysWhere(condition, params, limit, walkedBy); };
    ask.firstKeyWhere = [this](const QString& condition, const QVector<QVariant>& params) {
        return FirstKeyWhere(condition, params);
    };
    ask.compareKeys = [this](const QVariantList& a, const QVariantList& b) { return CompareKeys(a, b); };
    return ask;
}

void TDataSet::SeekInBackground(std::function<QVariantList(const KeyQuestions&)> find)
{
    CheckActive();
    if (!keyed_)
        throw DataSetError(QStringLiteral("%1: kayıtlar sırayla okunmuyor").arg(objectName()));
    const int job = ++backgroundJob_;
    seekJob_ = job;
    // What the questions need, taken now: the reader's thread reads nothing
    // of the dataset.
    const QString table = shape_.table;
    const QString own = shape_.where;
    const rowkeys::SelectParts shape = shape_;
    const QStringList keys = keyNames_;
    const std::vector<bool> turkish = keyTurkish_;
    // The stretch held now (an open end: none before or after it).
    const bool held = !rows_.empty();
    const QVariantList heldFirst = held && !atHead_ ? KeyOf(rows_.front()) : QVariantList();
    const QVariantList heldLast = held && !atTail_ ? KeyOf(rows_.back()) : QVariantList();
    QPointer<TDataSet> self(this);
    Reader().Ask(
        job,
        [=](fb::Connection& connection) -> std::function<void()> {
            fb::Transaction tr(connection, fb::Transaction::Mode::ReadOnly);
            std::vector<std::unique_ptr<fb::Statement>> prepared;
            auto statement = [&](const QString& sql) -> fb::Statement& {
                for (const auto& st : prepared)
                    if (st->sql() == sql)
                        return *st;
                prepared.push_back(std::make_unique<fb::Statement>(tr));
                prepared.back()->prepare(sql);
                return *prepared.back();
            };
            KeyQuestions ask;
            ask.keysWhere = [&](const QString& condition, const QVector<QVariant>& params, int limit,
                                const QString& walkedBy) {
                return FetchKeys(statement(KeysSql(keys, table, KeyedWhereOf(own, condition), limit, walkedBy)), params,
                                 keys.size(), 0);
            };
            ask.firstKeyWhere = [&](const QString& condition, const QVector<QVariant>& params) {
                const std::vector<QVariantList> found = FetchKeys(
                    statement(FirstKeySql(keys, table, KeyedWhereOf(own, condition))), params, keys.size(), 1);
                return found.empty() ? QVariantList() : found.front();
            };
            ask.compareKeys = [&](const QVariantList& a, const QVariantList& b) {
                return rowkeys::CompareKeys(a, b, turkish);
            };
            const QVariantList key = find(ask);
            // A row found beyond the rows held comes with the rows around
            // it, so that the window only puts them in place.
            const bool beyond = !held || (!heldFirst.isEmpty() && rowkeys::CompareKeys(key, heldFirst, turkish) < 0) ||
                                (!heldLast.isEmpty() && rowkeys::CompareKeys(key, heldLast, turkish) > 0);
            RowsAround around;
            if (!key.isEmpty() && beyond) {
                auto read = [&](const std::vector<rowkeys::Step>& steps, bool descending, std::vector<Row>& out,
                                int limit) {
                    for (const rowkeys::Step& step : steps) {
                        if (static_cast<int>(out.size()) >= limit)
                            break;
                        fb::Statement& st = statement(PageSqlOf(shape, keys, step.condition, descending, kPage));
                        st.setParams(step.params);
                        st.execute();
                        const int columns = static_cast<int>(st.columns().size());
                        while (static_cast<int>(out.size()) < limit && st.fetch()) {
                            Row row(columns);
                            for (int i = 0; i < columns; ++i)
                                row[i] = st.value(i, /*loadBlobs=*/false);
                            out.push_back(std::move(row));
                        }
                        st.closeCursor();
                    }
                };
                read(rowkeys::Continuation(keys, key, false, false), true, around.before, kPage / 2);
                read(rowkeys::Continuation(keys, key, true, true), false, around.after, kPage);
                around.read = true;
            }
            prepared.clear();
            tr.commit();
            return [self, job, key, around = std::move(around)]() mutable {
                if (self)
                    self->SeekAnswer(job, key, QString(), std::move(around));
            };
        },
        [self, job](const QString& error) {
            if (self)
                self->SeekAnswer(job, {}, error, RowsAround());
        });
}

void TDataSet::SeekAnswer(int job, const QVariantList& key, const QString& error, RowsAround around)
{
    if (job != seekJob_ || job != backgroundJob_ || !Active() || !keyed_)
        return;
    seekJob_ = 0;
    if (!error.isEmpty()) {
        emit SeekFailed(error);
        return;
    }
    // A row being edited stays where it is.
    const bool move = !key.isEmpty() && State() == DSState::Browse;
    if (move)
        SeekKey(key, &around);
    emit SeekAnswered(move);
}

void TDataSet::SeekKey(const QVariantList& key)
{
    SeekKey(key, nullptr);
}

void TDataSet::SeekKey(const QVariantList& key, RowsAround* around)
{
    CheckActive();
    CheckBrowseMode();
    if (!keyed_)
        throw DataSetError(QStringLiteral("%1: kayıtlar sırayla okunmuyor").arg(objectName()));
    // Within the rows held: no reading.
    bool outside = false;
    const int at = rows_.empty() ? -1 : PlaceOf(key, &outside);
    if (at >= 0 && !outside && at < static_cast<int>(rows_.size())) {
        MoveTo(at);
        return;
    }
    if (around && around->read && !around->after.empty() &&
        static_cast<int>(around->after.front().size()) == static_cast<int>(columnSlot_.size())) {
        // Read in the background with the statement's columns: each takes
        // its field's place.
        auto place = [this](std::vector<Row>& rows) {
            for (Row& r : rows) {
                Row row(FieldCount() + 1);
                for (int i = 0; i < static_cast<int>(r.size()); ++i)
                    if (columnSlot_[i] >= 0)
                        row[columnSlot_[i]] = std::move(r[i]);
                r = std::move(row);
            }
            rowsRead_ += static_cast<qint64>(rows.size());
        };
        place(around->before);
        place(around->after);
        TakeAround(around->before, around->after);
    } else {
        ReadAround(key);
    }
    NotifyRows();
    bof_ = cur_ <= 0 && atHead_;
    eof_ = rows_.empty();
    NotifyData(QString());
    if (AfterScroll)
        AfterScroll(this);
}

// -------------------------------------------------------------- the posted

// The row just saved goes where the order puts it (a row whose place lies in
// rows not held brings that stretch in); cur_ is on it afterwards.
void TDataSet::PlaceRow(bool inserting, const Row& row)
{
    if (!inserting) {
        rows_[cur_] = row;
        const bool inOrder =
            keySlots_.empty() ||
            ((cur_ == 0 || CompareKeys(KeyOf(rows_[cur_ - 1]), KeyOf(row)) < 0) &&
             (cur_ + 1 >= static_cast<int>(rows_.size()) || CompareKeys(KeyOf(row), KeyOf(rows_[cur_ + 1])) < 0));
        if (inOrder) {
            EmitUpdated(cur_);
            return;
        }
        rows_.erase(rows_.begin() + cur_);
        EmitRemoved(cur_, 1);
    }
    if (keySlots_.empty()) {
        rows_.push_back(row);
        cur_ = static_cast<int>(rows_.size()) - 1;
        EmitInserted(cur_, 1);
        return;
    }
    bool outside = false;
    const QVariantList key = KeyOf(row);
    const int pos = PlaceOf(key, &outside);
    if (outside) {
        ReadAround(key);
        NotifyRows();
        return;
    }
    rows_.insert(rows_.begin() + pos, row);
    cur_ = pos;
    EmitInserted(pos, 1);
}

// -------------------------------------------------------------- the changed

qint64 TDataSet::WatchFrom()
{
    if (ChangedTable().isEmpty())
        return -1;
    try {
        fb::Statement& st = Prepared(QStringLiteral("SELECT GEN_ID(GEN_DEGISIM, 0) FROM RDB$DATABASE"));
        st.execute();
        const qint64 g = st.fetch() ? st.value(0).toLongLong() : -1;
        st.closeCursor();
        if (g < 0)
            return -1;
        Transaction->NoteChangeGenerator(g);
        // Walked before the rows are read: every version up to the value
        // returned is committed (or undone) before the reading starts, so the
        // reading holds it. A change by a transaction still open now (read in
        // its old form, or not at all) lies above it and is looked for at
        // the next change. Walking after the reading would take a commit made
        // between the two for one the reading had seen.
        return SettledUpTo(std::max<qint64>(0, g - 1000), g, nullptr);
    } catch (const fb::Error&) {
        // A database without row versions: every change re-reads the rows.
        return -1;
    }
}

void TDataSet::StartWatching(qint64 settledBefore)
{
    lastSeen_ = -1;
    if (settledBefore < 0 || !HasRowVersion() || otomatik_ < 0 || ChangedTable().isEmpty())
        return;
    lastSeen_ = settledBefore;
}

// The highest version up to which every change is committed (or undone):
// the versions after `from` are walked in order by a reader that stops at a
// row another transaction holds uncommitted. Without such a row, everything
// up to `generator` (read before) is settled. changedRows: how many rows of
// the table changed after `from`.
qint64 TDataSet::SettledUpTo(qint64 from, qint64 generator, int* changedRows)
{
    qint64 settled = generator;
    const QString sqls[] = {
        QStringLiteral("SELECT %1 FROM %2 WHERE %1 > ? ORDER BY %1")
            .arg(QLatin1String(kRowVersionColumn), ChangedTable()),
        QStringLiteral("SELECT DEGISIM_NO FROM SILINEN_KAYIT WHERE DEGISIM_NO > ? ORDER BY DEGISIM_NO")};
    CheckGeneration();
    for (const QString& sql : sqls) {
        auto it = probes_.find(sql);
        if (it == probes_.end()) {
            auto st = std::make_unique<fb::Statement>(Transaction->Reader());
            st->prepare(sql);
            it = probes_.emplace(sql, std::move(st)).first;
        }
        fb::Statement& st = *it->second;
        qint64 reached = from;
        int count = 0;
        try {
            st.setParams({static_cast<int>(from)});
            st.execute();
            while (st.fetch()) {
                reached = st.value(0).toLongLong();
                ++count;
            }
            if (changedRows && &sql == &sqls[0])
                *changedRows = count;
        } catch (const fb::Error& e) {
            st.closeCursor();
            if (!e.lockConflict())
                throw;
            settled = std::min(settled, reached);
            if (changedRows && &sql == &sqls[0])
                *changedRows = count;
        }
    }
    return settled;
}

void TDataSet::RefreshChanges()
{
    CheckActive();
    if (Editing())
        return;
    if (lastSeen_ < 0 || keyNames_.isEmpty() || keySlots_.empty()) {
        Refresh();
        return;
    }
    fb::Statement& gens =
        Prepared(QStringLiteral("SELECT GEN_ID(GEN_DEGISIM, 0), GEN_ID(GEN_SILINEN_SINIR, 0) FROM RDB$DATABASE"));
    gens.execute();
    gens.fetch();
    const qint64 generator = gens.value(0).toLongLong();
    const qint64 pruned = gens.value(1).toLongLong();
    gens.closeCursor();
    // A statement takes its row's version a moment before the row can be
    // seen, and a workstation held up in between (waiting for a lock, say)
    // makes that moment long: a version taken then may lie below what a walk
    // found settled. So the versions of the last seconds are walked and read
    // again; a row read twice is placed once.
    const qint64 from = std::min(
        lastSeen_, Transaction->ChangeGeneratorAt(std::chrono::steady_clock::now() - kChangeOverlap, lastSeen_));
    Transaction->NoteChangeGenerator(generator);
    // Deletions this workstation has not seen may be gone from the log.
    if (pruned > from) {
        Refresh();
        return;
    }
    int changedRows = 0;
    const qint64 settled = SettledUpTo(from, generator, &changedRows);
    // A great many changes (a bulk update): the rows held are read again
    // rather than one by one.
    if (changedRows > kMostChanges || !ApplyChanges(from)) {
        Refresh();
        return;
    }
    lastSeen_ = settled;
}

bool TDataSet::ApplyChanges(qint64 from)
{
    const QString table = ChangedTable();
    const QString columns =
        shape_.columns.trimmed() == QLatin1String("*") ? shape_.table + QStringLiteral(".*") : shape_.columns;
    const bool filtered = !shape_.where.isEmpty();
    const QString meets =
        filtered ? QStringLiteral(", CASE WHEN (") + shape_.where + QStringLiteral(") THEN 1 ELSE 0 END") : QString();
    auto find = [this](const QVariant& id) {
        for (size_t i = 0; i < rows_.size(); ++i)
            if (rowkeys::Compare(rows_[i][otomatik_], id) == 0)
                return static_cast<int>(i);
        return -1;
    };
    const int version = FieldCount();
    // Each changed row as this dataset gets it, and whether it belongs to
    // the dataset; a row read again as it is held (the walk goes a few
    // seconds back) is not among them.
    std::vector<std::pair<Row, bool>> changed;
    auto take = [&](fb::Statement& st) {
        const int n = static_cast<int>(st.columns().size()) - (filtered ? 1 : 0);
        Row row(FieldCount() + 1);
        for (int i = 0; i < n && i < static_cast<int>(columnSlot_.size()); ++i)
            if (columnSlot_[i] >= 0)
                row[columnSlot_[i]] = st.value(i, /*loadBlobs=*/false);
        const bool belongs = !filtered || st.value(n).toInt() == 1;
        const int at = find(row[otomatik_]);
        if (at >= 0 && belongs && hasVersion_ && !isNull(row[version]) && rows_[at] == row)
            return;
        changed.emplace_back(std::move(row), belongs);
    };
    // Runs a statement over the rows changed since `from`: false when they
    // are more than a refresh takes one by one.
    auto walk = [from](fb::Statement& st, const std::function<void()>& each) {
        st.setParams({static_cast<int>(from)});
        st.execute();
        for (int seen = 0; st.fetch();) {
            if (++seen > kMostChanges) {
                st.closeCursor();
                return false;
            }
            each();
        }
        return true;
    };
    // First only what tells whether a row is needed whole: its key, its
    // version and whether it belongs. Many workstations saving make the walk
    // back long, and most of it is held already or lies outside.
    std::vector<QVariant> wanted;
    std::vector<QVariant> leaving;
    bool probed = false;
    if (hasVersion_ && otomatik_ >= 0) {
        // The rows held by their OTOMATIK, for the walk to look up.
        QHash<qlonglong, int> held;
        held.reserve(static_cast<qsizetype>(rows_.size()));
        for (size_t i = 0; i < rows_.size(); ++i)
            held.insert(rows_[i][otomatik_].toLongLong(), static_cast<int>(i));
        fb::Statement& probe =
            Prepared(QStringLiteral("SELECT FIRST %1 OTOMATIK, %2%3 FROM %4 WHERE %2 > ? ORDER BY %2")
                         .arg(kMostChanges + 1)
                         .arg(QLatin1String(kRowVersionColumn), meets, table));
        const bool few = walk(probe, [&] {
            const QVariant id = probe.value(0);
            const bool belongs = !filtered || probe.value(2).toInt() == 1;
            const int at = held.value(id.toLongLong(), -1);
            if (!belongs) {
                if (at >= 0)
                    leaving.push_back(id);
                return;
            }
            const QVariant rowVersion = probe.value(1);
            if (at >= 0 && !isNull(rowVersion) && rows_[at][version] == rowVersion)
                return;
            wanted.push_back(id);
        });
        if (!few)
            return false;
        probed = wanted.size() <= kFewChanges;
    }
    if (probed) {
        // The few rows wanted, read whole one by one.
        for (const QVariant& id : leaving) {
            Row row(FieldCount() + 1);
            row[otomatik_] = id;
            changed.emplace_back(std::move(row), false);
        }
        fb::Statement& one = Prepared(QStringLiteral("SELECT ") + columns + meets + QStringLiteral(" FROM ") + table +
                                      QStringLiteral(" WHERE OTOMATIK = ?"));
        for (const QVariant& id : wanted) {
            one.setParams({id});
            one.execute();
            if (one.fetch())
                take(one);
            one.closeCursor();
        }
    } else {
        fb::Statement& st =
            Prepared(QStringLiteral("SELECT FIRST %1 ").arg(kMostChanges + 1) + columns + meets +
                     QStringLiteral(" FROM %1 WHERE %2 > ? ORDER BY %2").arg(table, QLatin1String(kRowVersionColumn)));
        if (!walk(st, [&] { take(st); }))
            return false;
    }
    std::vector<QVariant> deleted;
    {
        fb::Statement& del =
            Prepared(QStringLiteral("SELECT OTOMATIK FROM SILINEN_KAYIT WHERE TABLO = ? AND DEGISIM_NO > ?"));
        del.setParams({table, static_cast<int>(from)});
        del.execute();
        while (del.fetch())
            deleted.push_back(del.value(0));
    }
    rowsRead_ += static_cast<qint64>(changed.size() + deleted.size());

    const QVariant current = cur_ >= 0 && cur_ < static_cast<int>(rows_.size()) ? rows_[cur_][otomatik_] : QVariant();
    bool currentGone = false;
    bool currentChanged = false;
    QVariantList currentMovedTo;
    for (const QVariant& id : deleted) {
        const int at = find(id);
        if (at >= 0) {
            rows_.erase(rows_.begin() + at);
            EmitRemoved(at, 1);
        }
        if (!isNull(current) && rowkeys::Compare(id, current) == 0)
            currentGone = true;
    }
    for (const auto& [row, meets] : changed) {
        const QVariant id = row[otomatik_];
        const bool isCurrent = !isNull(current) && rowkeys::Compare(id, current) == 0;
        const int at = find(id);
        if (!meets) {
            if (at >= 0) {
                rows_.erase(rows_.begin() + at);
                EmitRemoved(at, 1);
            }
            if (isCurrent)
                currentGone = true;
            continue;
        }
        if (isCurrent) {
            currentGone = false;
            currentChanged = true;
        }
        const QVariantList key = KeyOf(row);
        if (at >= 0) {
            const bool inOrder =
                (at == 0 || CompareKeys(KeyOf(rows_[at - 1]), key) < 0) &&
                (at + 1 >= static_cast<int>(rows_.size()) || CompareKeys(key, KeyOf(rows_[at + 1])) < 0);
            if (inOrder) {
                rows_[at] = row;
                EmitUpdated(at);
                continue;
            }
            rows_.erase(rows_.begin() + at);
            EmitRemoved(at, 1);
        }
        bool outside = false;
        const int pos = PlaceOf(key, &outside);
        if (outside) {
            if (isCurrent)
                currentMovedTo = key;
            continue;
        }
        rows_.insert(rows_.begin() + pos, row);
        EmitInserted(pos, 1);
    }

    // The cursor: on its row where that row is now, the first row of the
    // result when it is gone.
    const int before = cur_;
    if (!isNull(current) && !currentGone && currentMovedTo.isEmpty() && find(current) >= 0) {
        cur_ = find(current);
        bof_ = eof_ = rows_.empty();
        if (cur_ != before || currentChanged)
            NotifyData(QString());
        return true;
    }
    if (!currentMovedTo.isEmpty()) {
        ReadAround(currentMovedTo);
        NotifyRows();
    } else if (isNull(current) || currentGone) {
        if (!atHead_) {
            ReadHead();
            NotifyRows();
        }
        cur_ = rows_.empty() ? -1 : 0;
    }
    bof_ = cur_ <= 0;
    eof_ = rows_.empty();
    NotifyData(QString());
    if (AfterScroll)
        AfterScroll(this);
    return true;
}

// ------------------------------------------------------------------ signals

void TDataSet::EmitInserted(int first, int count)
{
    if (ControlsDisabled()) {
        pendingNotify_ = true;
        return;
    }
    emit RowsInserted(first, count);
}

void TDataSet::EmitRemoved(int first, int count)
{
    if (ControlsDisabled()) {
        pendingNotify_ = true;
        return;
    }
    emit RowsRemoved(first, count);
}

void TDataSet::EmitUpdated(int row)
{
    if (ControlsDisabled()) {
        pendingNotify_ = true;
        return;
    }
    emit RowUpdated(row);
}
