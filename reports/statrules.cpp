#include "reports/statrules.h"

#include "common/core/turkishorder.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/fb.h"
#include "data/fbscan.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

namespace statrules {

namespace {

void add(TextCounts& into, const TextCounts& from)
{
    into.counts += from.counts;
    into.other += from.other;
}

// The texts by the database's equality (blanks at the end ignored); NULL
// left out.
QHash<QString, TextCounts> byCompareKey(const QVector<TextCounts>& calls)
{
    QHash<QString, TextCounts> map;
    map.reserve(calls.size());
    for (const TextCounts& c : calls)
        if (!c.isNull)
            add(map[CompareKey(c.text)], c);
    return map;
}

qint64 allOf(const QVector<TextCounts>& calls)
{
    qint64 n = 0;
    for (const TextCounts& c : calls)
        n += c.all();
    return n;
}

// Bytes without the blanks at their end.
QByteArrayView withoutEndBlanks(QByteArrayView bytes)
{
    qsizetype n = bytes.size();
    while (n > 0 && bytes[n - 1] == ' ')
        --n;
    return bytes.first(n);
}

// The counted state of a stored DURUM, 1..5; 0 for any other text.
int stateOf(QByteArrayView durum)
{
    const QByteArrayView d = withoutEndBlanks(durum);
    return d.size() == 1 && d[0] >= '1' && d[0] <= '5' ? d[0] - '0' : 0;
}

void tally(TextCounts& c, int state)
{
    if (state)
        ++c.counts.at(state);
    else
        ++c.other;
}

std::string_view viewOf(QByteArrayView bytes)
{
    return std::string_view(bytes.data(), static_cast<size_t>(bytes.size()));
}

// Byte texts numbered in the order they are first met: an open table of
// places (a power of two, at most half full) holding each text's hash, its
// number and where its bytes lie in one buffer, so that looking a text up
// costs a hash of its bytes and mostly a single place read and compared.
class TextSlots
{
public:
    explicit TextSlots(size_t expected = 64)
    {
        size_t size = 64;
        while (size < 2 * expected)
            size *= 2;
        places_.assign(size, Place{});
    }

    qsizetype size() const { return count_; }

    // f(text, number) for every text.
    template <typename F>
    void each(F&& f) const
    {
        for (const Place& p : places_)
            if (p.slot >= 0)
                f(bytesOf(p), qsizetype(p.slot));
    }

    // The number of the text; -1 when it is not there.
    qsizetype find(std::string_view text) const
    {
        const quint64 h = hash(text);
        for (size_t i = h & mask(); places_[i].slot >= 0; i = (i + 1) & mask())
            if (places_[i].hash == h && bytesOf(places_[i]) == text)
                return places_[i].slot;
        return -1;
    }

    // The number of the text, the next one when it is new.
    qsizetype insert(std::string_view text)
    {
        if (2 * (count_ + 1) > qsizetype(places_.size()))
            grow();
        const quint64 h = hash(text);
        size_t i = h & mask();
        for (; places_[i].slot >= 0; i = (i + 1) & mask())
            if (places_[i].hash == h && bytesOf(places_[i]) == text)
                return places_[i].slot;
        places_[i] = Place{h, quint32(bytes_.size()), quint32(text.size()), qint32(count_)};
        bytes_.append(text);
        return count_++;
    }

private:
    struct Place
    {
        quint64 hash = 0;
        quint32 at = 0;
        quint32 length = 0;
        qint32 slot = -1; // -1: empty
    };

    size_t mask() const { return places_.size() - 1; }
    std::string_view bytesOf(const Place& p) const { return std::string_view(bytes_).substr(p.at, p.length); }

    // Eight bytes at a time, mixed by multiplying (the texts are short codes
    // and names).
    static quint64 hash(std::string_view text)
    {
        quint64 h = 0x9E3779B97F4A7C15ull ^ text.size();
        size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) {
            quint64 chunk;
            std::memcpy(&chunk, text.data() + i, 8);
            h = (h ^ chunk) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        }
        if (i < text.size()) {
            quint64 chunk = 0;
            std::memcpy(&chunk, text.data() + i, text.size() - i);
            h = (h ^ chunk) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        }
        h *= 0x94D049BB133111EBull;
        return h ^ (h >> 29);
    }

    void grow()
    {
        std::vector<Place> old(places_.size() * 2, Place{});
        old.swap(places_);
        for (const Place& p : old) {
            if (p.slot < 0)
                continue;
            size_t i = p.hash & mask();
            while (places_[i].slot >= 0)
                i = (i + 1) & mask();
            places_[i] = p;
        }
    }

    std::vector<Place> places_;
    std::string bytes_;
    qsizetype count_ = 0;
};

// One pass over the calls not carried over (CallScanSql(column)): count gets
// each call's column (isNull, bytes) and counted state (0 for another).
// progress follows the calls' numbers: how far through the numbers handed
// out the pass has come.
template <typename Count>
void passOverCalls(const QString& column, const Progress& progress, Count&& count)
{
    fb::Transaction& tr = DM->TeknikTS->tr();
    qint64 last = 0;
    if (progress) {
        fb::RowScan gen(tr, QStringLiteral("SELECT GEN_ID(GEN_SERVIS_OTOMATIK, 0) FROM RDB$DATABASE"));
        if (gen.next())
            last = gen.integer(0);
        while (gen.next()) {
        }
    }
    fb::RowScan scan(tr, CallScanSql(column));
    double done = 0;
    qint64 read = 0;
    while (scan.next()) {
        count(scan.isNull(0), scan.bytes(0), stateOf(scan.bytes(1)));
        if (progress && (++read & 2047) == 0 && last > 0) {
            done = std::max(done, std::clamp(double(scan.integer(2)) / double(last), 0.0, 1.0));
            progress(done);
        }
    }
    if (progress)
        progress(1.0);
}

// The generator's last call number: how far the calls' numbers reach.
qint64 lastCallNumber(fb::Transaction& tr)
{
    fb::RowScan gen(tr, QStringLiteral("SELECT GEN_ID(GEN_SERVIS_OTOMATIK, 0) FROM RDB$DATABASE"));
    qint64 last = 0;
    if (gen.next())
        last = gen.integer(0);
    while (gen.next()) {
    }
    return last;
}

// The calls not carried over, cut by their numbers into parts of one
// statement each (the primary key's range), each taken by whichever reader
// is free. The first part also takes the numbers below the first, the last
// the numbers above the generator's. How far the parts have been read is kept
// for the gauge.
class CallParts
{
public:
    CallParts(const QString& column, qint64 last, qint64 width) : sql_(CallScanSql(column))
    {
        const qint64 count = last > 0 ? std::clamp<qint64>((last + width - 1) / std::max<qint64>(1, width), 1, 64) : 1;
        for (qint64 i = 0; i <= count; ++i)
            bounds_.push_back(1 + std::max<qint64>(0, last) * i / count);
    }

    int count() const { return int(bounds_.size()) - 1; }
    qint64 from(int part) const { return bounds_[size_t(part)]; }
    qint64 to(int part) const { return bounds_[size_t(part) + 1]; }
    QString sql(int part) const
    {
        QString sql = sql_;
        if (part > 0)
            sql += QStringLiteral(" AND OTOMATIK>=") + QString::number(from(part));
        if (part < count() - 1)
            sql += QStringLiteral(" AND OTOMATIK<") + QString::number(to(part));
        return sql;
    }

    // The next part nobody has taken; -1 when none is left or the pass stops.
    int take()
    {
        if (stopped_)
            return -1;
        const int part = next_++;
        return part < count() ? part : -1;
    }
    void stop() { stopped_ = true; }
    bool stopped() const { return stopped_; }

    // Numbers read through, and the share of all numbers that makes.
    void advance(qint64 numbers) { covered_ += numbers; }
    double done() const
    {
        const qint64 total = bounds_.back() - bounds_.front();
        return total > 0 ? std::clamp(double(covered_.load()) / double(total), 0.0, 1.0) : 0.0;
    }

private:
    QString sql_;
    std::vector<qint64> bounds_;
    std::atomic<int> next_{0};
    std::atomic<qint64> covered_{0};
    std::atomic<bool> stopped_{false};
};

// The calls of the parts a reader takes, counted by their code as the
// database compares it (blanks at the end aside): by the codes of a table
// made beforehand (the customers'; the calls of other codes count only in
// all), or by every code met. Each reader has its own, so that readers on
// several threads share nothing but the parts.
struct CodeTally
{
    explicit CodeTally(const TextSlots* known = nullptr) : known(known)
    {
        if (known)
            counts.resize(size_t(known->size()));
    }

    const TextSlots* known;
    TextSlots met{1024};
    std::vector<StateCounts> counts;
    qint64 all = 0;

    qsizetype slotOf(std::string_view code)
    {
        if (known)
            return known->find(code);
        const qsizetype slot = met.insert(code);
        if (size_t(slot) == counts.size())
            counts.emplace_back();
        return slot;
    }

    // Reads parts on the transaction until none is left; tick, when given, is
    // called every few thousand calls (on the reader's own thread).
    void readParts(fb::Transaction& tr, CallParts& parts, const std::function<void()>& tick = {})
    {
        // Calls of one customer often come one after another.
        qsizetype lastSlot = -1;
        std::string lastCode;
        bool haveLast = false;
        for (int part; (part = parts.take()) >= 0;) {
            fb::RowScan scan(tr, parts.sql(part));
            const qint64 to = parts.to(part);
            qint64 at = parts.from(part);
            qint64 read = 0;
            while (scan.next()) {
                ++all;
                const int state = stateOf(scan.bytes(1));
                if (state && !scan.isNull(0)) {
                    const std::string_view code = viewOf(withoutEndBlanks(scan.bytes(0)));
                    if (!haveLast || code != lastCode) {
                        lastSlot = slotOf(code);
                        lastCode.assign(code);
                        haveLast = true;
                    }
                    if (lastSlot >= 0)
                        ++counts[size_t(lastSlot)].at(state);
                }
                if ((++read & 2047) == 0) {
                    if (parts.stopped())
                        return;
                    const qint64 number = std::clamp(scan.integer(2), at, to);
                    parts.advance(number - at);
                    at = number;
                    if (tick)
                        tick();
                }
            }
            parts.advance(to - at);
            if (tick)
                tick();
        }
    }

    // Adds the counts of a tally by every code met to this one's codes.
    void add(const CodeTally& other)
    {
        all += other.all;
        other.met.each([&](std::string_view code, qsizetype from) {
            const qsizetype slot = known ? known->find(code) : slotOf(code);
            if (slot >= 0)
                counts[size_t(slot)] += other.counts[size_t(from)];
        });
    }
};

// A second reader of the parts, on a thread and an attachment of its own, so
// that the calls are read while the customers are and, on a machine with more
// than one processor, by two at once. An attachment that cannot be made
// leaves every part to the window's own reader; an error while reading stops
// both and is raised again by finish().
class HelperReader
{
public:
    HelperReader(const fb::ConnectParams& params, CallParts& parts)
        : parts_(parts), thread_([this, params] { run(params); })
    {
    }
    ~HelperReader()
    {
        parts_.stop();
        if (thread_.joinable())
            thread_.join();
    }
    HelperReader(const HelperReader&) = delete;
    HelperReader& operator=(const HelperReader&) = delete;

    // Waits until the helper is done, calling meanwhile a few times a second.
    const CodeTally& finish(const std::function<void()>& meanwhile)
    {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            while (!wake_.wait_for(lock, std::chrono::milliseconds(30), [this] { return done_; })) {
                lock.unlock();
                if (meanwhile)
                    meanwhile();
                lock.lock();
            }
        }
        thread_.join();
        if (error_)
            std::rethrow_exception(error_);
        return tally_;
    }

private:
    void run(const fb::ConnectParams& params)
    {
        try {
            fb::Connection connection;
            bool attached = false;
            try {
                connection.attach(params);
                attached = true;
            } catch (const fb::Error&) {
            }
            if (attached) {
                fb::Transaction tr(connection, fb::Transaction::Mode::ReadOnly);
                tally_.readParts(tr, parts_);
            }
        } catch (...) {
            error_ = std::current_exception();
            parts_.stop();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
        wake_.notify_all();
    }

    CallParts& parts_;
    CodeTally tally_;
    std::exception_ptr error_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    // Last: the thread starts once everything above is in place.
    std::thread thread_;
};

// LIKE for a pattern with wildcards: % any run, _ one character.
bool likeMatch(const QChar* v, qsizetype vn, const QChar* p, qsizetype pn)
{
    qsizetype vi = 0, pi = 0;
    qsizetype starP = -1, starV = 0;
    while (vi < vn) {
        if (pi < pn && p[pi] == QLatin1Char('%')) {
            starP = pi++;
            starV = vi;
        } else if (pi < pn && (p[pi] == QLatin1Char('_') || p[pi] == v[vi])) {
            ++pi;
            ++vi;
        } else if (starP >= 0) {
            pi = starP + 1;
            vi = ++starV;
        } else {
            return false;
        }
    }
    while (pi < pn && p[pi] == QLatin1Char('%'))
        ++pi;
    return pi == pn;
}

const QString kNotCarried = QStringLiteral("DURUM<>") + QuotedStr(QStringLiteral("6"));

} // namespace

// ------------------------------------------------------------------ counts

qint64 StateCounts::of(const QString& durum) const
{
    const auto s = CountedState(durum);
    return s ? at(*s) : 0;
}

qint64 StateCounts::total() const
{
    qint64 t = 0;
    for (qint64 v : n)
        t += v;
    return t;
}

StateCounts& StateCounts::operator+=(const StateCounts& other)
{
    for (size_t i = 0; i < n.size(); ++i)
        n[i] += other.n[i];
    return *this;
}

std::optional<int> CountedState(const QString& durum)
{
    const QString d = CompareKey(durum);
    if (d.size() != 1 || d[0] < QLatin1Char('1') || d[0] > QLatin1Char('5'))
        return std::nullopt;
    return d[0].unicode() - '0';
}

// ----------------------------------------------------------------- figures

int StarRating(qint64 total, double step)
{
    if (total <= 0)
        return 0;
    const double t = static_cast<double>(total);
    for (int k = 1; k <= 4; ++k)
        if (t <= k * step)
            return k;
    return 5;
}

double RatingStep(qint64 all)
{
    return static_cast<double>(all) / 5.0;
}

double Percent(qint64 part, qint64 all)
{
    if (all <= 0)
        return 0.0;
    const double base = static_cast<double>(all) / 100.0;
    return static_cast<double>(part) / base;
}

QString DecimalText(double value)
{
    if (!std::isfinite(value) || value == 0.0)
        return QStringLiteral("0");
    // Fifteen significant digits, rounded: d.dddddddddddddde[+-]x.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    const QString s = QString::fromLatin1(buf);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    QString digits = s.left(e).remove(QLatin1Char('.'));
    const int exponent = s.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    QString out;
    if (exponent >= -4 && exponent < 15) {
        if (exponent >= 0) {
            QString whole = digits.left(exponent + 1);
            while (whole.size() < exponent + 1)
                whole += QLatin1Char('0');
            const QString frac = digits.mid(exponent + 1);
            out = frac.isEmpty() ? whole : whole + QLatin1Char(',') + frac;
        } else {
            out = QStringLiteral("0,") + QString(-exponent - 1, QLatin1Char('0')) + digits;
        }
    } else {
        out = digits.left(1);
        if (digits.size() > 1)
            out += QLatin1Char(',') + digits.mid(1);
        out += QLatin1Char('E') + QString::number(exponent);
    }
    return value < 0 ? QLatin1Char('-') + out : out;
}

QString ThousandsText(qint64 value)
{
    return FormatFloat(QStringLiteral(",0"), static_cast<double>(value));
}

QString OverallSuccessText(qint64 completed, qint64 base)
{
    if (base <= 0)
        return QStringLiteral("% 0");
    return QStringLiteral("% ") + FormatFloat(QStringLiteral(",0.00"), Percent(completed, base));
}

bool SqlLike(const QString& value, const QString& pattern)
{
    return likeMatch(value.constData(), value.size(), pattern.constData(), pattern.size());
}

QString ContainsPattern(const QString& name)
{
    return QStringLiteral("%") + name + QStringLiteral("%");
}

QString CompareKey(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == QLatin1Char(' '))
        --n;
    return text.left(n);
}

// -------------------------------------------------------------- personnel

PersonnelSummary SummarizePersonnel(const QStringList& staff, const QVector<TextCounts>& calls,
                                    const Progress& progress)
{
    PersonnelSummary sum;
    sum.all = allOf(calls);
    // The distinct staff texts exactly as stored, each with its counts.
    QHash<QString, StateCounts> exact;
    for (const TextCounts& c : calls)
        if (!c.isNull)
            exact[c.text] += c.counts;
    QVector<std::pair<QString, StateCounts>> texts;
    texts.reserve(exact.size());
    for (auto it = exact.cbegin(); it != exact.cend(); ++it)
        texts.push_back({it.key(), it.value()});

    const double step = RatingStep(sum.all);
    sum.rows.reserve(staff.size());
    int done = 0;
    const double rowsTotal = std::max<qsizetype>(1, staff.size());
    for (const QString& name : staff) {
        PersonnelRow row;
        row.name = name;
        const bool plain = !name.contains(QLatin1Char('%')) && !name.contains(QLatin1Char('_'));
        const QString pattern = ContainsPattern(name);
        for (const auto& [text, counts] : texts)
            if (plain ? text.contains(name) : SqlLike(text, pattern))
                row.counts += counts;
        const qint64 t = row.counts.total();
        row.percent = Percent(t, sum.all);
        row.rating = StarRating(t, step);
        sum.sums += row.counts;
        sum.rows.push_back(row);
        if (progress)
            progress(double(++done) / rowsTotal);
    }
    return sum;
}

// --------------------------------------------------------------- customers

QString CustomerListSql()
{
    return QStringLiteral("SELECT CARI_KODU, ADI, SOYADI, OTOMATIK FROM CARI");
}

CustomerSummary SummarizeCustomers(const QVector<QString>& names, const QVector<StateCounts>& callsOf, qint64 all,
                                   const Progress& progress)
{
    CustomerSummary sum;
    sum.all = all;
    const double step = RatingStep(sum.all);
    sum.rows.resize(names.size());
    const qsizetype total = std::max<qsizetype>(1, names.size());
    // A few steps are enough for the gauge: the rows take little time.
    const qsizetype every = std::max<qsizetype>(1, total / 50);
    for (qsizetype i = 0; i < names.size(); ++i) {
        CustomerRow& row = sum.rows[i];
        row.name = names[i];
        if (i < callsOf.size())
            row.counts = callsOf[i];
        row.rating = StarRating(row.counts.total(), step);
        if (progress && ((i + 1) % every == 0 || i + 1 == names.size()))
            progress(double(i + 1) / double(total));
    }
    return sum;
}

// ---------------------------------------------------------------- problems

ProblemSummary SummarizeProblems(const QStringList& problems, const QVector<TextCounts>& calls,
                                 const Progress& progress)
{
    ProblemSummary sum;
    const QHash<QString, TextCounts> byProblem = byCompareKey(calls);
    sum.rows.reserve(problems.size());
    int done = 0;
    const double rowsTotal = std::max<qsizetype>(1, problems.size());
    for (const QString& problem : problems) {
        ProblemRow row;
        row.problem = problem;
        const auto it = byProblem.constFind(CompareKey(problem));
        if (it != byProblem.cend()) {
            row.counts = it->counts;
            // Every call that is neither carried over (left out already) nor
            // in service, unknown states included.
            row.counted = it->all() - it->counts.at(5);
        }
        row.success = Percent(row.counts.at(3), row.counted);
        row.successText = row.counted > 0 ? DecimalText(row.success) : QStringLiteral("0");
        sum.rows.push_back(row);
        if (progress)
            progress(double(++done) / rowsTotal);
    }
    // Over every call, those without a problem of the table included.
    TextCounts overall;
    for (const TextCounts& c : calls)
        add(overall, c);
    sum.base = overall.all() - overall.counts.at(2);
    sum.completed = overall.counts.at(3);
    sum.overallText = OverallSuccessText(sum.completed, sum.base);
    return sum;
}

// ------------------------------------------------------------------ details

QString PersonnelDetailSql(const QString& staffName, const QString& fromDate, const QString& toDate)
{
    return QStringLiteral("SELECT * FROM SERVIS WHERE SERVIS_ELAMANI LIKE ") + QuotedStr(ContainsPattern(staffName)) +
           QStringLiteral(" and ") + kNotCarried + QStringLiteral(" AND TARIH>=") + QuotedStr(fromDate) +
           QStringLiteral(" AND TARIH<=") + QuotedStr(toDate);
}

QString CustomerDetailSql(const QString& customerCode)
{
    return QStringLiteral("SELECT * FROM SERVIS WHERE CARI_KODU=") + QuotedStr(customerCode) + QStringLiteral(" and ") +
           kNotCarried;
}

StateCounts CountStates(const TDataSet* dataSet)
{
    StateCounts c;
    if (!dataSet || !dataSet->Active())
        return c;
    const TField* f = dataSet->FindField(QStringLiteral("DURUM"));
    if (!f)
        return c;
    for (int r = 0; r < dataSet->RecordCount(); ++r)
        if (const auto s = CountedState(dataSet->CellValue(r, f->Index()).toString()))
            ++c.at(*s);
    return c;
}

// ----------------------------------------------- on the data module's datasets

QString CallScanSql(const QString& column)
{
    return QStringLiteral("SELECT ") + column + QStringLiteral(", DURUM, OTOMATIK FROM SERVIS WHERE ") + kNotCarried;
}

QVector<TextCounts> CountCalls(const QString& column, const Progress& progress)
{
    QVector<TextCounts> texts;
    TextSlots numbers;
    // The place in texts of each text's number.
    std::vector<qsizetype> textOf;
    qsizetype nullSlot = -1;
    // Calls of one text often come one after another.
    qsizetype lastSlot = -1;
    std::string lastText;
    passOverCalls(column, progress, [&](bool isNull, QByteArrayView bytes, int state) {
        qsizetype slot;
        if (isNull) {
            if (nullSlot < 0) {
                nullSlot = texts.size();
                texts.push_back(TextCounts{QString(), true, {}, 0});
            }
            slot = nullSlot;
        } else {
            const std::string_view text = viewOf(bytes);
            if (lastSlot >= 0 && text == lastText) {
                slot = lastSlot;
            } else {
                const qsizetype number = numbers.insert(text);
                if (number == qsizetype(textOf.size())) {
                    // A text met for the first time.
                    textOf.push_back(texts.size());
                    texts.push_back(TextCounts{fb::DecodeText(bytes), false, {}, 0});
                }
                slot = textOf[size_t(number)];
                lastSlot = slot;
                lastText.assign(text);
            }
        }
        tally(texts[slot], state);
    });
    return texts;
}

namespace {

// Opens a table afresh (closed first when open).
void reopen(TIBTable* t)
{
    if (t->Active())
        t->Close();
    t->Open();
}

QStringList columnOf(TIBTable* t, const QString& field)
{
    QStringList values;
    const int c = t->FieldByName(field)->Index();
    values.reserve(t->RecordCount());
    for (int r = 0; r < t->RecordCount(); ++r)
        values << t->CellValue(r, c).toString();
    return values;
}

} // namespace

namespace {

// The progress of the pass over the calls, then of the rows.
Progress callsPart(const Progress& progress)
{
    if (!progress)
        return {};
    return [progress](double done) { progress(0.9 * done); };
}

Progress rowsPart(const Progress& progress)
{
    if (!progress)
        return {};
    return [progress](double done) { progress(0.9 + 0.1 * done); };
}

} // namespace

PersonnelSummary RunPersonnelSummary(const std::function<void(int)>& started, const Progress& progress)
{
    TIBTable* t = DM->ElamanTB;
    reopen(t);
    const QStringList staff = columnOf(t, QStringLiteral("ELEMAN"));
    t->Close();
    if (started)
        started(staff.size());
    const QVector<TextCounts> calls = CountCalls(QStringLiteral("SERVIS_ELAMANI"), callsPart(progress));
    return SummarizePersonnel(staff, calls, rowsPart(progress));
}

namespace {

// The customers read for the summary, in the order they are stored: each with
// its place in the order of the customer table's index (ADI, SOYADI,
// OTOMATIK) as a sort key, its code as the calls hold it and its name, all
// kept as bytes in a few large buffers rather than a string each.
struct CustomerList
{
    struct Entry
    {
        quint32 keyAt = 0, keyLength = 0;
        quint32 codeAt = 0, codeLength = 0;
        quint32 nameAt = 0, nameLength = 0;
        bool hasCode = false;
    };
    std::vector<Entry> entries;
    std::string keys;
    std::string codes;
    std::string names;

    std::string_view key(const Entry& e) const { return std::string_view(keys).substr(e.keyAt, e.keyLength); }
    std::string_view code(const Entry& e) const { return std::string_view(codes).substr(e.codeAt, e.codeLength); }
    QByteArrayView name(const Entry& e) const
    {
        return QByteArrayView(names.data() + e.nameAt, qsizetype(e.nameLength));
    }

    // The entries' places in the order of their keys. The first eight bytes
    // of each key, compared as a number, settle most comparisons without
    // reading the key itself.
    std::vector<quint32> ordered() const
    {
        struct Item
        {
            quint64 head;
            quint32 entry;
        };
        std::vector<Item> items(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const std::string_view k = key(entries[i]);
            quint64 head = 0;
            for (size_t b = 0; b < 8; ++b)
                head = (head << 8) | (b < k.size() ? uchar(k[b]) : 0u);
            items[i] = Item{head, quint32(i)};
        }
        std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
            if (a.head != b.head)
                return a.head < b.head;
            return key(entries[a.entry]) < key(entries[b.entry]);
        });
        std::vector<quint32> order(items.size());
        for (size_t i = 0; i < items.size(); ++i)
            order[i] = items[i].entry;
        return order;
    }
};

// A name column's part of the key: NULL before every text, as the index
// keeps it, then the text's Turkish sort key.
void appendNameKey(std::string& key, const fb::RowScan& scan, int column)
{
    if (scan.isNull(column)) {
        key.push_back('\0');
        return;
    }
    key.push_back('\1');
    AppendTurkishSortKey1254(key, scan.bytes(column));
}

// The row number's part: its bytes compare as the numbers do.
void appendNumberKey(std::string& key, qint64 number)
{
    const quint32 u = quint32(qint32(number)) ^ 0x80000000u;
    for (int shift = 24; shift >= 0; shift -= 8)
        key.push_back(char((u >> shift) & 0xFF));
}

CustomerList readCustomers()
{
    CustomerList list;
    fb::RowScan scan(DM->TeknikTS->tr(), CustomerListSql());
    while (scan.next()) {
        CustomerList::Entry e;
        e.keyAt = quint32(list.keys.size());
        appendNameKey(list.keys, scan, 1);
        appendNameKey(list.keys, scan, 2);
        appendNumberKey(list.keys, scan.integer(3));
        e.keyLength = quint32(list.keys.size() - e.keyAt);
        // A customer without a code has no calls: NULL equals nothing.
        e.hasCode = !scan.isNull(0);
        const QByteArrayView code = withoutEndBlanks(scan.bytes(0));
        e.codeAt = quint32(list.codes.size());
        e.codeLength = quint32(code.size());
        list.codes.append(code.data(), size_t(code.size()));
        // ADI, a blank, SOYADI; a missing part as an empty text.
        e.nameAt = quint32(list.names.size());
        list.names.append(scan.bytes(1).data(), size_t(scan.bytes(1).size()));
        list.names.push_back(' ');
        list.names.append(scan.bytes(2).data(), size_t(scan.bytes(2).size()));
        e.nameLength = quint32(list.names.size() - e.nameAt);
        list.entries.push_back(e);
    }
    return list;
}

} // namespace

CustomerSummary RunCustomerSummary(const std::function<void(int)>& started, const Progress& progress,
                                   qint64 callsPerPart)
{
    if (DM->CariTb->Active())
        DM->CariTb->Close();
    fb::Transaction& tr = DM->TeknikTS->tr();
    CallParts parts(QStringLiteral("CARI_KODU"), lastCallNumber(tr), callsPerPart);
    // A second reader starts on the calls at once, while the customers are read.
    std::optional<HelperReader> helper;
    if (parts.count() > 1)
        helper.emplace(DM->TeknikDB->ConnectionParams(), parts);

    // The customers as they are stored, put in the order of the customer
    // table's index here: the database need not sort them.
    const CustomerList customers = readCustomers();
    const auto& entries = customers.entries;
    const std::vector<quint32> order = customers.ordered();
    if (started)
        started(int(entries.size()));
    // Each distinct code (as the database compares: blanks at the end aside)
    // counted once, whatever the number of customers that share it.
    TextSlots codes(entries.size());
    std::vector<qsizetype> customerSlot(entries.size(), -1);
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].hasCode)
            customerSlot[i] = codes.insert(customers.code(entries[i]));

    // The calls, read by this reader too until no part is left.
    const Progress calls = callsPart(progress);
    double shown = 0;
    auto report = [&] {
        const double done = parts.done();
        if (calls && done > shown) {
            shown = done;
            calls(done);
        }
    };
    report();
    CodeTally tally(&codes);
    tally.readParts(tr, parts, report);
    if (helper)
        tally.add(helper->finish(report));
    if (calls && shown < 1.0)
        calls(1.0);

    // Each customer's calls by its code, in the order of the index; a
    // customer without a code has no calls: NULL equals nothing.
    QVector<QString> names(qsizetype(entries.size()));
    QVector<StateCounts> callsOf(qsizetype(entries.size()));
    for (size_t at = 0; at < order.size(); ++at) {
        const quint32 i = order[at];
        names[qsizetype(at)] = fb::DecodeText(customers.name(entries[i]));
        if (customerSlot[i] >= 0)
            callsOf[qsizetype(at)] = tally.counts[size_t(customerSlot[i])];
    }
    return SummarizeCustomers(names, callsOf, tally.all, rowsPart(progress));
}

QStringList CustomerCallSql(qint64 callsPerPart)
{
    const CallParts parts(QStringLiteral("CARI_KODU"), lastCallNumber(DM->TeknikTS->tr()), callsPerPart);
    QStringList sql;
    for (int part = 0; part < parts.count(); ++part)
        sql << parts.sql(part);
    return sql;
}

ProblemSummary RunProblemSummary(const std::function<void(int)>& started, const Progress& progress)
{
    TIBTable* t = DM->SorunTB;
    reopen(t);
    const QStringList problems = columnOf(t, QStringLiteral("SORUN"));
    t->Close();
    if (started)
        started(problems.size());
    const QVector<TextCounts> calls = CountCalls(QStringLiteral("SORUN"), callsPart(progress));
    return SummarizeProblems(problems, calls, rowsPart(progress));
}

} // namespace statrules
