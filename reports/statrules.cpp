#include "reports/statrules.h"

#include "data/dataset.h"
#include "data/dm.h"
#include "data/fb.h"
#include "data/fbscan.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>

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

// Hashes byte texts, and looks a view up without making a string of it.
struct BytesHash
{
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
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
    return QStringLiteral("SELECT CARI_KODU, ADI, SOYADI FROM CARI ORDER BY ") +
           DM->TeknikDB->OrderByForIndex(QStringLiteral("CARI_IDX1"));
}

CustomerSummary SummarizeCustomers(const QVector<CustomerKey>& customers, const QVector<StateCounts>& callsOf,
                                   qint64 all, const Progress& progress)
{
    CustomerSummary sum;
    sum.all = all;
    const double step = RatingStep(sum.all);
    sum.rows.reserve(customers.size());
    int done = 0;
    const double rowsTotal = std::max<qsizetype>(1, customers.size());
    for (qsizetype i = 0; i < customers.size(); ++i) {
        CustomerRow row;
        row.name = customers[i].name;
        if (i < callsOf.size())
            row.counts = callsOf[i];
        row.rating = StarRating(row.counts.total(), step);
        sum.rows.push_back(row);
        if (progress)
            progress(double(++done) / rowsTotal);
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
    std::unordered_map<std::string, qsizetype, BytesHash, std::equal_to<>> tallies;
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
                auto it = tallies.find(text);
                if (it == tallies.end()) {
                    it = tallies.emplace(std::string(text), texts.size()).first;
                    texts.push_back(TextCounts{fb::DecodeText(bytes), false, {}, 0});
                }
                slot = it->second;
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

CustomerSummary RunCustomerSummary(const std::function<void(int)>& started, const Progress& progress)
{
    if (DM->CariTb->Active())
        DM->CariTb->Close();
    // The customers in the order of the customer table, only the columns the
    // report shows, and each code's bytes as the calls hold it.
    QVector<CustomerKey> customers;
    std::vector<std::optional<std::string>> codes;
    {
        fb::RowScan scan(DM->TeknikTS->tr(), CustomerListSql());
        QByteArray name;
        while (scan.next()) {
            name.clear();
            name.append(scan.bytes(1));
            name.append(' ');
            name.append(scan.bytes(2));
            customers.push_back({fb::DecodeText(scan.bytes(0)), fb::DecodeText(name)});
            // A customer without a code has no calls: NULL equals nothing.
            if (scan.isNull(0))
                codes.push_back(std::nullopt);
            else
                codes.push_back(std::string(viewOf(withoutEndBlanks(scan.bytes(0)))));
        }
    }
    if (started)
        started(customers.size());
    // Each distinct code (as the database compares: blanks at the end aside)
    // counted once, whatever the number of customers that share it.
    std::unordered_map<std::string_view, qsizetype, BytesHash, std::equal_to<>> slotOf;
    slotOf.reserve(codes.size());
    std::vector<qsizetype> customerSlot(codes.size(), -1);
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i])
            customerSlot[i] = slotOf.emplace(*codes[i], static_cast<qsizetype>(slotOf.size())).first->second;
    std::vector<StateCounts> tallies(slotOf.size());
    qint64 all = 0;
    passOverCalls(QStringLiteral("CARI_KODU"), callsPart(progress), [&](bool isNull, QByteArrayView bytes, int state) {
        ++all;
        if (isNull || !state)
            return;
        const auto it = slotOf.find(viewOf(withoutEndBlanks(bytes)));
        if (it != slotOf.end())
            ++tallies[static_cast<size_t>(it->second)].at(state);
    });
    QVector<StateCounts> callsOf(customers.size());
    for (size_t i = 0; i < customerSlot.size(); ++i)
        if (customerSlot[i] >= 0)
            callsOf[static_cast<qsizetype>(i)] = tallies[static_cast<size_t>(customerSlot[i])];
    return SummarizeCustomers(customers, callsOf, all, rowsPart(progress));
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
