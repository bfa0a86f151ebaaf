#include "reports/statrules.h"

#include "data/dataset.h"
#include "data/dm.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace statrules {

namespace {

// The calls of one key: the counted states, and those in any other state that
// is not "6" (an unknown code), which count only in totals.
struct KeyCounts
{
    StateCounts counts;
    qint64 other = 0;
    qint64 all() const { return counts.total() + other; }
};

void addGroup(KeyCounts& k, const GroupCount& g)
{
    if (const auto s = CountedState(g.durum))
        k.counts.at(*s) += g.count;
    else
        k.other += g.count;
}

// The groups by the database's equality of their key (blanks at the end
// ignored); groups with a NULL key are left out.
QHash<QString, KeyCounts> byCompareKey(const QVector<GroupCount>& groups)
{
    QHash<QString, KeyCounts> map;
    map.reserve(groups.size());
    for (const GroupCount& g : groups) {
        if (!g.keyNull)
            addGroup(map[CompareKey(g.key)], g);
    }
    return map;
}

qint64 sumOf(const QVector<GroupCount>& groups)
{
    qint64 n = 0;
    for (const GroupCount& g : groups)
        n += g.count;
    return n;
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

QString PersonnelGroupSql()
{
    return QStringLiteral("SELECT SERVIS_ELAMANI, CHAR_LENGTH(SERVIS_ELAMANI), DURUM, COUNT(*) FROM SERVIS WHERE ") +
           kNotCarried + QStringLiteral(" GROUP BY SERVIS_ELAMANI, CHAR_LENGTH(SERVIS_ELAMANI), DURUM");
}

PersonnelSummary SummarizePersonnel(const QStringList& staff, const QVector<GroupCount>& groups,
                                    const Progress& progress)
{
    PersonnelSummary sum;
    sum.all = sumOf(groups);
    // The distinct staff texts exactly as stored (the groups keep texts that
    // differ in their end blanks apart), each with its counts.
    QHash<QString, KeyCounts> exact;
    for (const GroupCount& g : groups)
        if (!g.keyNull)
            addGroup(exact[g.key], g);
    QVector<std::pair<QString, StateCounts>> texts;
    texts.reserve(exact.size());
    for (auto it = exact.cbegin(); it != exact.cend(); ++it)
        texts.push_back({it.key(), it.value().counts});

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

QString CustomerGroupSql(const QString& within)
{
    return QStringLiteral("SELECT CARI_KODU, DURUM, COUNT(*) FROM SERVIS WHERE ") +
           (within.isEmpty() ? QString() : within + QStringLiteral(" AND ")) + kNotCarried +
           QStringLiteral(" GROUP BY CARI_KODU, DURUM");
}

QStringList OtomatikRanges(qint64 last, int parts)
{
    if (parts <= 1 || last < parts)
        return {QString()};
    QStringList ranges;
    qint64 from = 0;
    for (int i = 1; i <= parts; ++i) {
        const qint64 to = last * i / parts;
        if (i == 1)
            ranges << QStringLiteral("OTOMATIK<=%1").arg(to);
        else if (i == parts)
            ranges << QStringLiteral("OTOMATIK>%1").arg(from);
        else
            ranges << QStringLiteral("OTOMATIK>%1 AND OTOMATIK<=%2").arg(from).arg(to);
        from = to;
    }
    return ranges;
}

CustomerSummary SummarizeCustomers(const QVector<CustomerKey>& customers, const QVector<GroupCount>& groups,
                                   const Progress& progress)
{
    CustomerSummary sum;
    sum.all = sumOf(groups);
    const QHash<QString, KeyCounts> byCode = byCompareKey(groups);
    const double step = RatingStep(sum.all);
    sum.rows.reserve(customers.size());
    int done = 0;
    const double rowsTotal = std::max<qsizetype>(1, customers.size());
    for (const CustomerKey& c : customers) {
        CustomerRow row;
        row.name = c.name;
        const auto it = byCode.constFind(CompareKey(c.code));
        if (it != byCode.cend())
            row.counts = it->counts;
        row.rating = StarRating(row.counts.total(), step);
        sum.rows.push_back(row);
        if (progress)
            progress(double(++done) / rowsTotal);
    }
    return sum;
}

// ---------------------------------------------------------------- problems

QString ProblemGroupSql()
{
    return QStringLiteral("SELECT SORUN, DURUM, COUNT(*) FROM SERVIS WHERE ") + kNotCarried +
           QStringLiteral(" GROUP BY SORUN, DURUM");
}

ProblemSummary SummarizeProblems(const QStringList& problems, const QVector<GroupCount>& groups,
                                 const Progress& progress)
{
    ProblemSummary sum;
    const QHash<QString, KeyCounts> byProblem = byCompareKey(groups);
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
    KeyCounts overall;
    for (const GroupCount& g : groups)
        addGroup(overall, g);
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

QVector<GroupCount> ReadGroups(const QString& sql)
{
    TIBQuery* q = DM->ServisQR;
    if (q->Active())
        q->Close();
    q->SetSQL(sql);
    q->Open();
    QVector<GroupCount> groups;
    const int n = q->FieldCount();
    groups.reserve(q->RecordCount());
    for (int r = 0; r < q->RecordCount(); ++r) {
        GroupCount g;
        const QVariant key = q->CellValue(r, 0);
        g.keyNull = key.isNull();
        g.key = key.toString();
        g.durum = q->CellValue(r, n - 2).toString();
        g.count = q->CellValue(r, n - 1).toLongLong();
        groups.push_back(g);
    }
    q->Close();
    return groups;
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

PersonnelSummary RunPersonnelSummary(const std::function<void(int)>& started, const Progress& progress)
{
    TIBTable* t = DM->ElamanTB;
    reopen(t);
    const QStringList staff = columnOf(t, QStringLiteral("ELEMAN"));
    if (started)
        started(staff.size());
    const PersonnelSummary sum = SummarizePersonnel(staff, ReadGroups(PersonnelGroupSql()), progress);
    t->Close();
    return sum;
}

CustomerSummary RunCustomerSummary(const std::function<void(int)>& started, const Progress& progress)
{
    // The customers in the order of the customer table, only the columns the
    // report shows.
    if (DM->CariTb->Active())
        DM->CariTb->Close();
    TIBQuery* t = DM->CariQR;
    if (t->Active())
        t->Close();
    t->SetSQL(QStringLiteral("SELECT CARI_KODU, ADI, SOYADI FROM CARI ORDER BY ") +
              DM->TeknikDB->OrderByForIndex(QStringLiteral("CARI_IDX1")));
    t->Open();
    QVector<CustomerKey> customers;
    customers.reserve(t->RecordCount());
    for (int r = 0; r < t->RecordCount(); ++r)
        customers.push_back({t->CellValue(r, 0).toString(),
                             t->CellValue(r, 1).toString() + QLatin1Char(' ') + t->CellValue(r, 2).toString()});
    t->Close();
    if (started)
        started(customers.size());
    // The calls counted part by part (nine tenths of the work), then the rows.
    TIBQuery* q = DM->ServisQR;
    if (q->Active())
        q->Close();
    q->SetSQL(QStringLiteral("SELECT GEN_ID(GEN_SERVIS_OTOMATIK, 0) FROM RDB$DATABASE"));
    q->Open();
    const qint64 last = q->CellValue(0, 0).toLongLong();
    q->Close();
    const QStringList ranges = OtomatikRanges(last, kCustomerCountParts);
    QVector<GroupCount> groups;
    for (int i = 0; i < ranges.size(); ++i) {
        groups += ReadGroups(CustomerGroupSql(ranges[i]));
        if (progress)
            progress(0.9 * (i + 1) / ranges.size());
    }
    return SummarizeCustomers(customers, groups, [&progress](double done) {
        if (progress)
            progress(0.9 + 0.1 * done);
    });
}

ProblemSummary RunProblemSummary(const std::function<void(int)>& started, const Progress& progress)
{
    TIBTable* t = DM->SorunTB;
    reopen(t);
    const QStringList problems = columnOf(t, QStringLiteral("SORUN"));
    t->Close();
    if (started)
        started(problems.size());
    return SummarizeProblems(problems, ReadGroups(ProblemGroupSql()), progress);
}

} // namespace statrules
