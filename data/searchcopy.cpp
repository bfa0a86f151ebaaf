/*
 * Keeps an in-memory copy of one table's searched columns and answers LIKE searches over it
 * without touching the table. ReadWhole probes the column types, notes the change generator, walks
 * the settled row versions and then streams every row into per-column byte strings with offset and
 * length arrays, plus byId_, the places sorted by OTOMATIK. ReadChanges later re-reads only the
 * deletions and rows whose version lies past a point a few seconds back, applying them through
 * Remove and Put. It falls back to ReadWhole when the deletion log was pruned past that point or
 * too many rows changed. Dead bytes left by Put and Remove are counted in garbage_ and squeezed
 * out by Compact.
 */
#include "data/searchcopy.h"

#include "data/dataset.h"
#include "data/fb.h"
#include "data/fbscan.h"
#include "data/foreground.h"

#include <algorithm>
#include <cstring>

namespace fb {

namespace {

// How far back the row versions are walked and read again at each refresh:
// a statement takes its row's version a moment before the row can be seen
// (see TDataSet::RefreshChanges).
constexpr std::chrono::seconds kOverlap{5};
// More changed rows than this: the table is read again.
constexpr int kMostChanges = 20000;

// GEN_ID with an increment of 0 reads the generator's current value without advancing it; -1 when
// no row comes back.
qint64 ReadGenerator(Transaction& tr, const char* name)
{
    RowScan scan(tr, QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(QLatin1String(name)));
    return scan.next() ? scan.integer(0) : -1;
}

// A literal without wildcards between two "%": found by a plain search.
bool PlainContains(const QByteArray& pattern, std::string_view* literal)
{
    // "%ab%" gives the literal "ab"; "ab%", "%a_b%" or "%a%b%" give false. "%%" gives true with an
    // empty literal, which Matching does not send to the byte search.
    if (pattern.size() < 2 || pattern.front() != '%' || pattern.back() != '%')
        return false;
    const std::string_view inner(pattern.constData() + 1, static_cast<size_t>(pattern.size() - 2));
    if (inner.find_first_of("%_") != std::string_view::npos)
        return false;
    *literal = inner;
    return true;
}

// The copied columns of the scan's current row (they follow OTOMATIK), as
// views into its fetch buffer.
void TakeValues(const RowScan& scan, std::vector<std::string_view>& values, std::vector<bool>& nulls)
{
    for (size_t i = 0; i < values.size(); ++i) {
        // Column 0 of the scan is OTOMATIK, so copied column i is scan column i + 1.
        const int column = static_cast<int>(i) + 1;
        nulls[i] = scan.isNull(column);
        const QByteArrayView b = scan.bytes(column);
        values[i] = std::string_view(b.data(), static_cast<size_t>(b.size()));
    }
}

} // namespace

bool LikeMatches(std::string_view s, std::string_view p)
{
    // star remembers the last "%" seen and mark the subject position it was last tried from; on a
    // mismatch the "%" swallows one more byte. For "abc" against "%c": "c" fails on "a" and on
    // "b", so mark moves to 1 and then 2, "c" matches, and the pattern ends with the subject.
    size_t si = 0, pi = 0, star = std::string_view::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == '%') {
            star = pi++;
            mark = si;
        } else if (pi < p.size() && (p[pi] == '_' || p[pi] == s[si])) {
            ++si;
            ++pi;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    // Trailing "%" match the empty rest, so "ab" matches "ab%%".
    while (pi < p.size() && p[pi] == '%')
        ++pi;
    return pi == p.size();
}

SearchCopy::SearchCopy(const QString& table, const QStringList& columns)
    : table_(table.toUpper()), columns_(columns), cols_(columns.size())
{
}

int SearchCopy::columnOf(const QString& name) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

size_t SearchCopy::MemoryBytes() const
{
    // gone_ is a vector<bool>, counted at one bit per place.
    size_t n = ids_.capacity() * sizeof(qint32) + gone_.capacity() / 8 + byId_.capacity() * sizeof(uint32_t);
    for (const Column& c : cols_)
        n += c.bytes.capacity() + c.offset.capacity() * sizeof(uint32_t) + c.length.capacity();
    return n;
}

void SearchCopy::Clear()
{
    ids_ = {};
    gone_ = {};
    byId_ = {};
    deleted_ = 0;
    garbage_ = 0;
    for (Column& c : cols_)
        c = Column{};
}

void SearchCopy::Bring(Connection& connection)
{
    // Once a read has failed the copy stays unusable; the shown code never sets usable_ back.
    if (!usable_)
        return;
    try {
        if (loaded_)
            ReadChanges(connection);
        else
            ReadWhole(connection);
    } catch (const Error&) {
        // A database without row versions, or one that refuses the reading:
        // the searches go to the table itself.
        usable_ = false;
        Clear();
        throw;
    }
}

QString SearchCopy::SelectList() const
{
    return QStringLiteral("OTOMATIK, ") + columns_.join(QStringLiteral(", "));
}

void SearchCopy::ReadWhole(Connection& connection)
{
    // loaded_ stays false until the very end, so a throw part way leaves usable() false.
    Clear();
    loaded_ = false;
    ++wholeReads_;
    // Whole numbers are searched as the database writes them as text.
    QString list = QStringLiteral("OTOMATIK");
    {
        Transaction tr(connection, Transaction::Mode::ReadOnly);
        Statement probe(tr);
        // The probe is only prepared, to learn the column types. Whole numbers are cast to text,
        // texts of at most 254 bytes are taken as they are, so every length fits a uint8_t below
        // kNull (255), and any other column throws, which Bring turns into an unusable copy.
        probe.prepare(QStringLiteral("SELECT ") + columns_.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                      table_);
        for (size_t i = 0; i < probe.columns().size(); ++i) {
            const ColumnType type = probe.columns()[i].type;
            if (type == ColumnType::Integer)
                list += QStringLiteral(", CAST(%1 AS VARCHAR(20))").arg(columns_[static_cast<int>(i)]);
            else if (type == ColumnType::Text && probe.columns()[i].size <= 254)
                list += QStringLiteral(", ") + columns_[static_cast<int>(i)];
            else
                throw Error(QStringLiteral("%1.%2: aranacak kopyaya uymaz").arg(table_, columns_[static_cast<int>(i)]));
        }
        probe.closeCursor();
        tr.commit();
    }
    selectList_ = list;
    qint64 generator = -1;
    {
        Transaction tr(connection, Transaction::Mode::ReadOnly);
        generator = ReadGenerator(tr, "GEN_DEGISIM");
        tr.commit();
    }
    // Walked before the rows are read: every version up to the value found is
    // committed before the reading starts, so the reading holds it.
    const qint64 settled = SettledUpTo(connection, std::max<qint64>(0, generator - 1000), generator, nullptr);
    generators_.clear();
    // The overlap history restarts with this read's generator value.
    generators_.emplace_back(std::chrono::steady_clock::now(), generator);
    Transaction tr(connection, Transaction::Mode::ReadOnly);
    RowScan scan(tr, QStringLiteral("SELECT ") + selectList_ + QStringLiteral(" FROM ") + table_);
    const int n = static_cast<int>(columns_.size());
    std::vector<std::string_view> values(n);
    std::vector<bool> nulls(n);
    // A change to show at this workstation goes first: the reading pauses
    // between pieces while one is handled.
    constexpr size_t kPiece = 256;
    while (scan.next()) {
        // Yields before the first row and then every 256 rows.
        if (ids_.size() % kPiece == 0)
            foreground::Yield();
        TakeValues(scan, values, nulls);
        const qint32 id = static_cast<qint32>(scan.integer(0));
        ids_.push_back(id);
        gone_.push_back(false);
        for (int i = 0; i < n; ++i) {
            Column& c = cols_[i];
            c.offset.push_back(static_cast<uint32_t>(c.bytes.size()));
            c.length.push_back(nulls[i] ? kNull : static_cast<uint8_t>(values[i].size()));
            if (!nulls[i])
                c.bytes.append(values[i]);
        }
    }
    tr.commit();
    // byId_ starts as the identity, which is already sorted when the ids came in ascending order.
    byId_.resize(ids_.size());
    for (size_t i = 0; i < byId_.size(); ++i)
        byId_[i] = static_cast<uint32_t>(i);
    // A table's rows mostly come in the order they were added: then there is
    // nothing to sort.
    if (!std::is_sorted(ids_.begin(), ids_.end()))
        std::sort(byId_.begin(), byId_.end(), [this](uint32_t a, uint32_t b) { return ids_[a] < ids_[b]; });
    // seen_ takes the settled value, not the generator, so a change still uncommitted at this
    // moment is caught by the next ReadChanges.
    seen_ = settled;
    loaded_ = true;
    ready_ = true;
}

qint64 SearchCopy::SettledUpTo(Connection& connection, qint64 from, qint64 generator, int* changedRows)
{
    // Each walk reads versions past `from` in ascending order through a locking reader; a lock
    // conflict ends that walk and settled drops to the last version reached. For from 100 and
    // generator 120, a conflict after reaching 105 gives 105. The deletion log is walked for all
    // tables.
    qint64 settled = generator;
    const QString sqls[] = {
        QStringLiteral("SELECT %1 FROM %2 WHERE %1 > %3 ORDER BY %1")
            .arg(QLatin1String(kRowVersionColumn), table_)
            .arg(from),
        QStringLiteral("SELECT DEGISIM_NO FROM SILINEN_KAYIT WHERE DEGISIM_NO > %1 ORDER BY DEGISIM_NO").arg(from)};
    Transaction tr(connection, Transaction::Mode::LockingReader);
    for (const QString& sql : sqls) {
        qint64 reached = from;
        int count = 0;
        Statement st(tr);
        try {
            st.prepare(sql);
            st.execute();
            while (st.fetch()) {
                reached = st.value(0).toLongLong();
                ++count;
            }
        } catch (const Error& e) {
            st.closeCursor();
            if (!e.lockConflict())
                throw;
            settled = std::min(settled, reached);
        }
        // &sql == &sqls[0] tells the table's walk from the log's; changedRows counts only the
        // table rows fetched before any conflict.
        if (changedRows && &sql == &sqls[0])
            *changedRows = count;
    }
    tr.commit();
    return settled;
}

void SearchCopy::ReadChanges(Connection& connection)
{
    qint64 generator = -1, pruned = -1;
    {
        Transaction tr(connection, Transaction::Mode::ReadOnly);
        RowScan scan(tr, QStringLiteral("SELECT GEN_ID(GEN_DEGISIM, 0), GEN_ID(GEN_SILINEN_SINIR, 0) "
                                        "FROM RDB$DATABASE"));
        if (scan.next()) {
            generator = scan.integer(0);
            pruned = scan.integer(1);
        }
        tr.commit();
    }
    const auto now = std::chrono::steady_clock::now();
    // The versions of the last seconds are walked and read again: from the
    // newest generator value read at least that long ago (the oldest kept
    // when none is that old).
    qint64 back = seen_;
    bool old = false;
    for (const auto& [when, value] : generators_)
        if (when <= now - kOverlap) {
            back = value;
            old = true;
        }
    if (!old && !generators_.empty())
        back = generators_.front().second;
    const qint64 from = std::min(seen_, back);
    // Entries are dropped only while the next one is already old enough, so one value at least
    // kOverlap old is kept for the next refresh.
    while (generators_.size() > 1 && generators_[1].first <= now - kOverlap)
        generators_.pop_front();
    generators_.emplace_back(now, generator);
    // GEN_SILINEN_SINIR is the bound below which the log's rows may be deleted; past `from`,
    // deletions since then may be lost, so the table is read whole.
    if (pruned > from) {
        ReadWhole(connection);
        return;
    }
    int changedRows = 0;
    const qint64 settled = SettledUpTo(connection, from, generator, &changedRows);
    if (changedRows > kMostChanges) {
        ReadWhole(connection);
        return;
    }
    Transaction tr(connection, Transaction::Mode::ReadOnly);
    {
        // Removals are applied before rows are put, so an id that appears in both lists ends up
        // held.
        RowScan del(tr, QStringLiteral("SELECT OTOMATIK FROM SILINEN_KAYIT WHERE TABLO = '%1' AND DEGISIM_NO > %2")
                            .arg(table_)
                            .arg(from));
        while (del.next()) {
            Remove(static_cast<qint32>(del.integer(0)));
            ++changedRowsRead_;
        }
    }
    {
        RowScan scan(tr, QStringLiteral("SELECT ") + selectList_ + QStringLiteral(" FROM ") + table_ +
                             QStringLiteral(" WHERE %1 > %2").arg(QLatin1String(kRowVersionColumn)).arg(from));
        const int n = static_cast<int>(columns_.size());
        std::vector<std::string_view> values(n);
        std::vector<bool> nulls(n);
        while (scan.next()) {
            TakeValues(scan, values, nulls);
            Put(static_cast<qint32>(scan.integer(0)), values, nulls);
            ++changedRowsRead_;
        }
    }
    tr.commit();
    seen_ = settled;
    // A column whose values moved out of place order is compacted at once, because MatchingInBytes
    // needs that order. Otherwise garbage_, summed over all columns, must pass 1 MiB and exceed
    // half the first column's bytes: 1.5 MiB of garbage against 2 MiB of bytes compacts.
    const bool moved = std::any_of(cols_.begin(), cols_.end(), [](const Column& c) { return !c.ordered; });
    if (moved || (!cols_.empty() && garbage_ > 1u << 20 && garbage_ * 2 > cols_.front().bytes.size()))
        Compact();
}

qint64 SearchCopy::PlaceOf(qint32 id) const
{
    // Returns the index into byId_, not the place; callers map it with byId_[at].
    const auto it =
        std::lower_bound(byId_.begin(), byId_.end(), id, [this](uint32_t place, qint32 v) { return ids_[place] < v; });
    if (it == byId_.end() || ids_[*it] != id)
        return -1;
    return it - byId_.begin();
}

void SearchCopy::Put(qint32 id, const std::vector<std::string_view>& values, const std::vector<bool>& nulls)
{
    const qint64 at = PlaceOf(id);
    uint32_t place = 0;
    // A removed row is no longer found here, so putting its id again appends a fresh place.
    if (at >= 0) {
        place = byId_[static_cast<size_t>(at)];
    } else {
        // A new row comes last, as the table gives it.
        place = static_cast<uint32_t>(ids_.size());
        ids_.push_back(id);
        gone_.push_back(false);
        for (Column& c : cols_) {
            c.offset.push_back(static_cast<uint32_t>(c.bytes.size()));
            // A new place starts as null at the current end of the bytes, then takes its sorted
            // spot in byId_.
            c.length.push_back(kNull);
        }
        const auto it =
            std::lower_bound(byId_.begin(), byId_.end(), id, [this](uint32_t p, qint32 v) { return ids_[p] < v; });
        byId_.insert(it, place);
    }
    for (size_t i = 0; i < cols_.size(); ++i) {
        Column& c = cols_[i];
        const uint8_t old = c.length[place];
        const size_t oldSize = old == kNull ? 0 : old;
        const uint8_t now = nulls[i] ? kNull : static_cast<uint8_t>(values[i].size());
        const size_t newSize = nulls[i] ? 0 : values[i].size();
        // A value no longer than the old one is written over it and the leftover counts as
        // garbage. A longer one goes to the end of the bytes: place 3 of 10 growing from 5 to 8
        // bytes adds 5 to garbage_ and clears ordered.
        if (newSize <= oldSize) {
            if (newSize)
                std::memcpy(&c.bytes[c.offset[place]], values[i].data(), newSize);
            garbage_ += oldSize - newSize;
        } else {
            garbage_ += oldSize;
            // A row of its own at the end keeps the order of the places.
            if (place + 1 != ids_.size())
                c.ordered = false;
            c.offset[place] = static_cast<uint32_t>(c.bytes.size());
            c.bytes.append(values[i]);
        }
        c.length[place] = now;
    }
}

void SearchCopy::Remove(qint32 id)
{
    const qint64 at = PlaceOf(id);
    if (at < 0)
        return;
    const uint32_t place = byId_[static_cast<size_t>(at)];
    // The place itself stays in ids_ and the columns, marked gone and null, so places keep their
    // numbers and size() does not shrink.
    byId_.erase(byId_.begin() + at);
    gone_[place] = true;
    ++deleted_;
    for (Column& c : cols_) {
        if (c.length[place] != kNull)
            garbage_ += c.length[place];
        c.length[place] = kNull;
    }
}

void SearchCopy::Compact()
{
    // Rewrites each column in place order, dropping dead bytes; a null place takes the offset
    // where the next value begins, which keeps offsets ascending for MatchingInBytes.
    for (Column& c : cols_) {
        std::string bytes;
        bytes.reserve(c.bytes.size() - std::min(c.bytes.size(), garbage_));
        for (size_t p = 0; p < ids_.size(); ++p) {
            const uint32_t start = static_cast<uint32_t>(bytes.size());
            if (c.length[p] != kNull)
                bytes.append(c.bytes, c.offset[p], c.length[p]);
            c.offset[p] = start;
        }
        c.bytes = std::move(bytes);
        c.ordered = true;
    }
    garbage_ = 0;
}

std::vector<qint32> SearchCopy::Matching(int column, const QByteArray& pattern, size_t* from, size_t limit,
                                         const std::function<bool()>& stop) const
{
    std::vector<qint32> found;
    // An uncopied column or an unusable copy finds nothing and marks every place as looked at.
    if (column < 0 || column >= static_cast<int>(cols_.size()) || !usable()) {
        *from = ids_.size();
        return found;
    }
    const Column& c = cols_[static_cast<size_t>(column)];
    std::string_view literal;
    const bool plain = PlainContains(pattern, &literal);
    // The byte search needs a non-empty literal and the values in place order; anything else walks
    // the places one by one.
    if (plain && !literal.empty() && c.ordered)
        return MatchingInBytes(c, literal, from, limit, stop);
    const char* base = c.bytes.data();
    const std::string_view like(pattern.constData(), static_cast<size_t>(pattern.size()));
    size_t p = *from;
    const size_t end = ids_.size();
    while (p < end && found.size() < limit) {
        // A stretch at a time, asking between them whether to go on.
        const size_t stretch = std::min(end, p + 65536);
        for (; p < stretch && found.size() < limit; ++p) {
            const uint8_t n = c.length[p];
            // Null values and removed rows never match, even an all-"%" pattern.
            if (n == kNull || gone_[p])
                continue;
            const std::string_view value(base + c.offset[p], n);
            if (plain ? value.find(literal) != std::string_view::npos : LikeMatches(value, like))
                found.push_back(ids_[p]);
        }
        // stop is asked only between stretches of 65536 places and only when places remain.
        if (stop && p < end && stop())
            break;
    }
    *from = p;
    return found;
}

// The column's values lie one after another in the order of their places:
// the literal is looked for in the bytes as a whole, and an occurrence counts
// when it lies within one value held (not across two, nor in what a shorter
// value or a removed row left behind).
std::vector<qint32> SearchCopy::MatchingInBytes(const Column& c, std::string_view literal, size_t* from, size_t limit,
                                                const std::function<bool()>& stop) const
{
    std::vector<qint32> found;
    const size_t end = ids_.size();
    size_t p = *from;
    // Past the end or with no room for results, nothing is searched and *from is kept within
    // size().
    if (p >= end || limit == 0) {
        *from = std::min(p, end);
        return found;
    }
    constexpr size_t kStretch = 65536;
    const char* base = c.bytes.data();
    const size_t total = c.bytes.size();
    const size_t m = literal.size();
    // The last place whose value begins at or before a byte.
    auto placeAt = [&](size_t at) {
        // Offsets are ascending in an ordered column; among places sharing an offset (a null or
        // empty value followed by the next), the later one is taken, the one whose bytes actually
        // begin there.
        const auto it = std::upper_bound(c.offset.begin() + static_cast<std::ptrdiff_t>(p), c.offset.end(), at);
        return static_cast<size_t>(it - c.offset.begin()) - 1;
    };
    size_t at = c.offset[p];
    while (found.size() < limit) {
        if (at >= total) {
            p = end;
            break;
        }
        const size_t stretchEnd = std::min(total, at + kStretch);
        // Occurrences beginning before the stretch's end (they may reach past
        // it).
        const size_t hayEnd = std::min(total, stretchEnd + m - 1);
        const void* hit = at + m <= hayEnd ? memmem(base + at, hayEnd - at, literal.data(), m) : nullptr;
        if (!hit) {
            at = stretchEnd;
            if (at >= total) {
                p = end;
                break;
            }
            if (stop && stop()) {
                // On a stop, p moves to the place where the search halted and never goes backward.
                p = std::max(p, placeAt(at));
                break;
            }
            continue;
        }
        const size_t o = static_cast<size_t>(static_cast<const char*>(hit) - base);
        const size_t q = placeAt(o);
        const uint8_t n = c.length[q];
        // With "ab" and "cd" at offsets 0 and 2 and literal "bc", the hit at byte 1 belongs to
        // place 0 but ends at 3, past its value's end at 2, so it is skipped and the search goes
        // on from byte 2. A counted hit jumps to its value's end, so each row is reported once.
        if (n != kNull && !gone_[q] && o + m <= c.offset[q] + n) {
            found.push_back(ids_[q]);
            p = q + 1;
            at = c.offset[q] + n;
        } else {
            at = o + 1;
        }
    }
    *from = p;
    return found;
}

} // namespace fb
