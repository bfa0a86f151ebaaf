/*
 * Turns the rows of a GridRowSource into what a grid shows: rows filtered by per-column
 * conditions, sorted by the group columns and then the sort columns, split into nested groups and
 * flattened into lines of group headers, rows and footers, with summaries, captions and filter
 * texts for display. Filtering, sorting and grouping all compare integers rather than values,
 * using a per-column Index that is built lazily and cached; it gives every row the rank of its
 * distinct value, numbers first and then texts in Turkish collation order. The setters only store
 * settings, so Arrange must run after any of them before lines, groups or summaries are read.
 * RowsChanged must run whenever the source's data changes, because it drops the cached indexes
 * together with the collapsed groups, whose keys are built from ranks.
 */
#include "common/ui/gridarranger.h"

#include "common/core/codes.h"
#include "common/core/utils.h"
#include "data/dataset.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// NaN marks "no number"; it must be tested with std::isnan because NaN never compares equal, not
// even to itself.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
constexpr qint64 kMsPerDay = 86400000;

const QCollator& TurkishCollator()
{
    // Built once on first use and reused; the collator is case-sensitive, and IndexOf additionally
    // breaks any tie between distinct texts.
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Turkish, QLocale::Turkey));
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    return collator;
}

const QLocale& TurkishLocale()
{
    static const QLocale tr = [] {
        QLocale l(QLocale::Turkish, QLocale::Turkey);
        // No group separators, so PlainNumber's fallback prints like "1234,50".
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return tr;
}

bool IsNull(const QVariant& v)
{
    // Both an invalid QVariant and a typed null count as no value.
    return !v.isValid() || v.isNull();
}

bool IsDateKind(GridKind k)
{
    return k == GridKind::Date || k == GridKind::DateTime;
}

bool IsTextKind(GridKind k)
{
    return k == GridKind::Text || k == GridKind::Memo;
}

QDateTime ToDateTime(const QVariant& v)
{
    // A QDate becomes midnight of that day, so date and date-time values share one code path.
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

// The number a stored value sorts by; NaN when it has none. Dates count in
// milliseconds from the start of the Julian calendar (days alone for a Date).
double SortNumber(const ReportColumn& col, const QVariant& v)
{
    if (IsNull(v))
        return kNone;
    if (IsDateKind(col.kind)) {
        const QDateTime dt = ToDateTime(v);
        if (!dt.isValid())
            return kNone;
        // Whole days are scaled to milliseconds so both kinds share one scale; a Date column
        // ignores the time of day, so two values on the same day get the same number and hence the
        // same rank.
        const double day = double(dt.date().toJulianDay()) * double(kMsPerDay);
        return col.kind == GridKind::Date ? day : day + dt.time().msecsSinceStartOfDay();
    }
    const int type = v.metaType().id();
    if (type == QMetaType::QString || type == QMetaType::QByteArray) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? d : kNone;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : kNone;
}

// Inverse of SortNumber for date kinds, so Min and Max come back as dates; the result is a
// QDateTime for Date columns as well. Worked example: day 2460000 plus 3600000 ms splits into
// Julian day 2460000 at 01:00.
QVariant FromSortNumber(const ReportColumn& col, double d)
{
    if (IsDateKind(col.kind)) {
        const qint64 ms = qint64(d);
        return QDateTime(QDate::fromJulianDay(ms / kMsPerDay), QTime::fromMSecsSinceStartOfDay(int(ms % kMsPerDay)));
    }
    return d;
}

QString OneLine(QString s)
{
    // The "\r\n" pair is replaced first so it becomes one marker rather than two.
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" ¶ "));
    s.replace(QLatin1Char('\n'), QStringLiteral(" ¶ "));
    s.replace(QLatin1Char('\r'), QStringLiteral(" ¶ "));
    return s;
}

QString PlainNumber(double d)
{
    // Whole numbers below 1e15 in magnitude print with no decimals ("42"); any other value gets
    // two decimals with a Turkish comma ("3,50").
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return TurkishLocale().toString(d, 'f', 2);
}

// "AH%" -> ^AH.*$ on the Turkish upper case.
QRegularExpression LikePattern(const QString& pattern)
{
    // '%' matches any run and '_' matches one character; every other character is escaped. The
    // ^...$ anchors require the whole text to match, and the subject must also be Turkish upper
    // case, as PassByRank supplies it.
    QString re = QStringLiteral("^");
    for (QChar c : TurkishUpper(pattern)) {
        if (c == QLatin1Char('%'))
            re += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(c));
    }
    re += QLatin1Char('$');
    return QRegularExpression(re, QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

// ------------------------------------------------------------------ columns

ReportColumn ReportColumn::Make(const QString& name, const QString& title, GridKind kind, int width,
                                const QString& format)
{
    ReportColumn c;
    c.name = name;
    c.title = title;
    c.kind = kind;
    c.width = width;
    c.format = format;
    return c;
}

ReportColumn ReportColumn::Coded(const QString& name, const QString& title, GridKind kind, int width,
                                 const QStringList& captions)
{
    // Captions are what Option and BitSet columns show and what ParseGridValue matches typed names
    // against.
    ReportColumn c = Make(name, title, kind, width);
    c.captions = captions;
    return c;
}

Qt::Alignment ReportColumn::EffectiveAlignment() const
{
    // An explicitly set alignment wins; otherwise the alignment follows the column kind.
    if (alignment)
        return alignment;
    switch (kind) {
    case GridKind::Number:
    case GridKind::Amount:
        return Qt::AlignRight | Qt::AlignVCenter;
    case GridKind::Date:
    case GridKind::DateTime:
    case GridKind::Option:
    case GridKind::Progress:
    case GridKind::Rating:
        return Qt::AlignCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

bool ReportColumn::IsNumeric() const
{
    return kind == GridKind::Number || kind == GridKind::Amount || kind == GridKind::Progress ||
           kind == GridKind::Rating;
}

QString ReportColumn::DisplayText(const QVariant& value) const
{
    // A custom text function overrides everything, including how nulls are shown.
    if (text)
        return text(value);
    if (IsNull(value))
        return QString();
    switch (kind) {
    case GridKind::Text:
        return value.toString();
    case GridKind::Memo:
        return OneLine(value.toString());
    case GridKind::Number:
    case GridKind::Progress:
    case GridKind::Rating: {
        const double d = SortNumber(*this, value);
        // A value that does not read as a number is shown as stored rather than left blank.
        if (std::isnan(d))
            return value.toString();
        return format.isEmpty() ? PlainNumber(d) : FormatFloat(format, d);
    }
    case GridKind::Amount: {
        const double d = SortNumber(*this, value);
        if (std::isnan(d))
            return value.toString();
        // Amounts default to the ",0.00" format, whereas plain numbers default to PlainNumber.
        return FormatFloat(format.isEmpty() ? QStringLiteral(",0.00") : format, d);
    }
    case GridKind::Date:
    case GridKind::DateTime: {
        const QDateTime dt = ToDateTime(value);
        if (!dt.isValid())
            return QString();
        // Precedence: the column's own format, then day precision for Date, then minutes for
        // DateTime.
        const QString f = !format.isEmpty()        ? format
                          : kind == GridKind::Date ? QStringLiteral("dd.MM.yyyy")
                                                   : QStringLiteral("dd.MM.yyyy hh:mm");
        return dt.toString(f);
    }
    case GridKind::Option:
        return codes::OptionCaption(value, captions);
    case GridKind::BitSet:
        return codes::BitSetCaptions(value, captions);
    }
    // Reached only for a kind that the switch above does not list.
    return value.toString();
}

// ------------------------------------------------------------------ texts

QString FilterOpText(FilterOp op)
{
    switch (op) {
    case FilterOp::Equal:
        return QStringLiteral("eşittir");
    case FilterOp::NotEqual:
        return QStringLiteral("eşit değildir");
    case FilterOp::Less:
        return QStringLiteral("küçüktür");
    case FilterOp::LessOrEqual:
        return QStringLiteral("küçük veya eşittir");
    case FilterOp::Greater:
        return QStringLiteral("büyüktür");
    case FilterOp::GreaterOrEqual:
        return QStringLiteral("büyük veya eşittir");
    case FilterOp::Like:
        return QStringLiteral("benzerdir");
    case FilterOp::NotLike:
        return QStringLiteral("benzer değildir");
    case FilterOp::Empty:
        return QStringLiteral("boştur");
    case FilterOp::NotEmpty:
        return QStringLiteral("boş değildir");
    }
    return QString();
}

QString FilterOpSymbol(FilterOp op)
{
    switch (op) {
    case FilterOp::Equal:
        return QStringLiteral("=");
    case FilterOp::NotEqual:
        return QStringLiteral("<>");
    case FilterOp::Less:
        return QStringLiteral("<");
    case FilterOp::LessOrEqual:
        return QStringLiteral("<=");
    case FilterOp::Greater:
        return QStringLiteral(">");
    case FilterOp::GreaterOrEqual:
        return QStringLiteral(">=");
    case FilterOp::Like:
        return QStringLiteral("benzer");
    case FilterOp::NotLike:
        return QStringLiteral("benzemez");
    case FilterOp::Empty:
        return QStringLiteral("boş");
    case FilterOp::NotEmpty:
        return QStringLiteral("boş değil");
    }
    return QString();
}

QString GridSummaryText(GridSummary summary)
{
    switch (summary) {
    case GridSummary::Sum:
        return QStringLiteral("Toplam");
    case GridSummary::Min:
        return QStringLiteral("En düşük");
    case GridSummary::Max:
        return QStringLiteral("En yüksek");
    case GridSummary::Count:
        return QStringLiteral("Sayı");
    case GridSummary::Average:
        return QStringLiteral("Ortalama");
    case GridSummary::None:
        return QStringLiteral("Yok");
    }
    return QString();
}

QVariant ParseGridValue(const ReportColumn& column, const QString& typed)
{
    // Blank input parses to null for every kind; Text and Memo return the typed text untrimmed.
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return QVariant();
    switch (column.kind) {
    case GridKind::Text:
    case GridKind::Memo:
        return typed;
    case GridKind::Number:
    case GridKind::Amount:
    case GridKind::Progress:
    case GridKind::Rating: {
        // Letters and blanks after the digits ("TL", "%") are no part of it.
        QString s = text;
        // Trailing non-digits such as units are cut off: "1.250,00 TL" becomes "1.250,00". Leading
        // characters are kept.
        while (!s.isEmpty() && !s.back().isDigit())
            s.chop(1);
        s.remove(QLatin1Char(' '));
        // A comma marks Turkish decimals: "1.250,00" becomes "1250.00", which reads as 1250.
        // Without a comma, dots count as thousand separators when there are several, or one
        // followed by exactly three digits: "1.000" gives 1000 while "1.5" stays 1.5.
        if (s.contains(QLatin1Char(','))) {
            s.remove(QLatin1Char('.'));
            s.replace(QLatin1Char(','), QLatin1Char('.'));
        } else if (s.count(QLatin1Char('.')) > 1 ||
                   (s.count(QLatin1Char('.')) == 1 && s.size() - s.indexOf(QLatin1Char('.')) == 4)) {
            // "1.000" and "1.234.567": dots between thousands.
            s.remove(QLatin1Char('.'));
        }
        bool ok = false;
        const double d = s.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case GridKind::Date:
    case GridKind::DateTime: {
        // Date-time patterns are tried before the date-only pattern; a bare date becomes midnight.
        for (const QString& f : {QStringLiteral("d.M.yyyy H:mm"), QStringLiteral("d.M.yyyy H:mm:ss")}) {
            const QDateTime dt = QDateTime::fromString(text, f);
            if (dt.isValid())
                return dt;
        }
        const QDate d = QDate::fromString(text, QStringLiteral("d.M.yyyy"));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
        return QVariant();
    }
    case GridKind::Option: {
        // Captions match Turkish-case-insensitively and yield their index; otherwise a typed
        // integer is taken as the code itself.
        const QString folded = TurkishUpper(text);
        for (int i = 0; i < column.captions.size(); ++i)
            if (TurkishUpper(column.captions[i]) == folded)
                return i;
        bool ok = false;
        const int v = text.toInt(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    case GridKind::BitSet: {
        // A plain integer is taken as the bit mask; otherwise a comma-separated list of captions
        // is accepted. With captions A, B, C, "a, c" gives 1 | 4 = 5, and any unknown part rejects
        // the whole entry.
        bool ok = false;
        const qlonglong v = text.toLongLong(&ok);
        if (ok)
            return v;
        qlonglong bits = 0;
        for (const QString& part : text.split(QLatin1Char(','))) {
            const QString folded = TurkishUpper(part.trimmed());
            int found = -1;
            for (int i = 0; i < column.captions.size() && found < 0; ++i)
                if (TurkishUpper(column.captions[i]) == folded)
                    found = i;
            if (found < 0)
                return QVariant();
            bits |= qlonglong(1) << found;
        }
        return bits;
    }
    }
    return QVariant();
}

// ------------------------------------------------------------------ index

// The distinct values of one column: every source row's rank (0: no value),
// a row holding each rank's value, whether each rank draws nothing, and the
// number each row sorts and sums by.
struct GridArranger::Index
{
    // One entry per source row: the rank of that row's value, 0 when it has none.
    std::vector<int> rank;
    // Indexed by rank: a source row holding that value, -1 for rank 0.
    std::vector<int> representative;
    std::vector<char> empty;
    // Per row, NaN when there is no number; left empty for Text and Memo columns, which
    // SummaryAllowed keeps away from Sum, Average, Min and Max.
    std::vector<double> number;
};

GridArranger::GridArranger() = default;
GridArranger::~GridArranger() = default;

void GridArranger::SetColumns(const QList<ReportColumn>& columns)
{
    // Sort, grouping, filters and summaries refer to columns by index, so they are dropped with
    // the old columns.
    columns_ = columns;
    sort_.clear();
    groups_.clear();
    filters_.clear();
    summaries_.clear();
    RowsChanged();
}

int GridArranger::ColumnByName(const QString& name) const
{
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void GridArranger::SetSource(const GridRowSource* source)
{
    source_ = source;
    RowsChanged();
}

void GridArranger::RowsChanged()
{
    // Every cached index, the collapsed group keys and the arranged order, groups and lines are
    // cleared, so Arrange must run again before any of them is read.
    indexes_.clear();
    indexes_.resize(columns_.size());
    collapsed_.clear();
    ordered_.clear();
    groups_list_.clear();
    lines_.clear();
}

// Although const, this fills the mutable cache on first use for a column; the returned reference
// stays valid until RowsChanged.
const GridArranger::Index& GridArranger::IndexOf(int column) const
{
    if (indexes_.size() != size_t(columns_.size()))
        indexes_.resize(columns_.size());
    std::unique_ptr<Index>& slot = indexes_[column];
    if (slot)
        return *slot;
    auto idx = std::make_unique<Index>();
    const ReportColumn& col = columns_[column];
    // With no source every column has zero rows.
    const int n = source_ ? source_->RowCount() : 0;
    idx->rank.assign(n, 0);
    // Rank 0 is reserved for no value: it has no representative row and always counts as empty.
    idx->representative.push_back(-1);
    idx->empty.push_back(1);

    // Numbers (and dates, and codes that read as numbers) first, then texts.
    std::vector<std::pair<double, int>> numbers;
    QHash<QString, int> textIds;
    QStringList texts;
    std::vector<int> textOf(n, -1);
    const bool textual = IsTextKind(col.kind);
    const bool wantNumbers = !textual;
    if (wantNumbers)
        idx->number.assign(n, kNone);
    numbers.reserve(textual ? 0 : n);
    for (int r = 0; r < n; ++r) {
        const QVariant v = source_->Value(r, column);
        if (IsNull(v))
            continue;
        // Readable numbers get numeric ranks. For a date column an unreadable value stays at rank
        // 0; for other non-text kinds it falls through and ranks as text after every number.
        if (!textual) {
            const double d = SortNumber(col, v);
            if (!std::isnan(d)) {
                idx->number[r] = d;
                numbers.emplace_back(d, r);
                continue;
            }
            if (IsDateKind(col.kind))
                continue;
        }
        const QString s = v.toString();
        // An empty string counts as no value, rank 0.
        if (s.isEmpty())
            continue;
        auto it = textIds.constFind(s);
        if (it == textIds.cend()) {
            it = textIds.insert(s, static_cast<int>(texts.size()));
            texts.append(s);
        }
        textOf[r] = it.value();
    }

    // Pairs sort by value and then by row, so equal values share one rank whose representative is
    // their lowest row. Worked example: values 5, 3, 5 in rows 0, 1, 2 give ranks 2, 1, 2 and
    // representatives -1, 1, 0.
    std::sort(numbers.begin(), numbers.end());
    int rank = 0;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i == 0 || numbers[i].first != numbers[i - 1].first) {
            ++rank;
            idx->representative.push_back(numbers[i].second);
        }
        idx->rank[numbers[i].second] = rank;
    }

    if (!texts.isEmpty()) {
        const QCollator& collator = TurkishCollator();
        std::vector<QCollatorSortKey> keys;
        keys.reserve(texts.size());
        for (const QString& s : texts)
            keys.push_back(collator.sortKey(s));
        std::vector<int> order(texts.size());
        std::iota(order.begin(), order.end(), 0);
        // Collation keys are computed once per distinct text; texts that collate equal are still
        // ordered by plain comparison, so each keeps its own rank.
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = keys[a].compare(keys[b]);
            if (c != 0)
                return c < 0;
            return texts[a] < texts[b];
        });
        std::vector<int> rankOfText(texts.size());
        // Text ranks continue after the numeric ones: with two numeric ranks, texts "b" and "a"
        // get ranks 4 and 3.
        for (int i = 0; i < int(order.size()); ++i)
            rankOfText[order[i]] = rank + 1 + i;
        idx->representative.resize(rank + 1 + texts.size(), -1);
        for (int r = 0; r < n; ++r) {
            if (textOf[r] < 0)
                continue;
            const int k = rankOfText[textOf[r]];
            idx->rank[r] = k;
            if (idx->representative[k] < 0)
                idx->representative[k] = r;
        }
    }

    // Which values draw nothing: a number or a date always draws something.
    idx->empty.resize(idx->representative.size(), 0);
    // Numeric and date columns without a custom text function never mark a rank empty; for any
    // other column, emptiness is judged by the representative's shown text, with Text and Memo
    // using the raw string.
    const bool drawsAlways = !col.text && (col.IsNumeric() || IsDateKind(col.kind));
    for (size_t k = 1; k < idx->representative.size() && !drawsAlways; ++k) {
        const QVariant v = source_->Value(idx->representative[k], column);
        const QString shown = textual && !col.text ? v.toString() : col.DisplayText(v);
        idx->empty[k] = shown.trimmed().isEmpty() ? 1 : 0;
    }

    slot = std::move(idx);
    return *slot;
}

// ------------------------------------------------------------------ arrangement

void GridArranger::SetSort(const QList<SortKey>& keys)
{
    // Like SetGrouping, SetFilter and SetSummary, this only stores the setting; the rows change at
    // the next Arrange.
    sort_ = keys;
}

void GridArranger::SetGrouping(const QList<SortKey>& groups)
{
    groups_ = groups;
}

void GridArranger::SetFilter(int column, const ColumnFilter& filter)
{
    // An unset filter removes the column's entry, so HasFilter sees only active filters.
    if (filter.IsSet())
        filters_.insert(column, filter);
    else
        filters_.remove(column);
}

const ColumnFilter& GridArranger::Filter(int column) const
{
    // Unfiltered columns get a reference to one static empty filter, so callers always receive a
    // valid reference.
    static const ColumnFilter none;
    const auto it = filters_.constFind(column);
    return it == filters_.cend() ? none : it.value();
}

void GridArranger::ClearFilters()
{
    filters_.clear();
}

bool GridArranger::HasFilter() const
{
    return !filters_.isEmpty();
}

void GridArranger::SetSummary(int column, GridSummary summary)
{
    // None removes the entry, so HasSummary counts only real summaries.
    if (summary == GridSummary::None)
        summaries_.remove(column);
    else
        summaries_.insert(column, summary);
}

GridSummary GridArranger::Summary(int column) const
{
    return summaries_.value(column, GridSummary::None);
}

bool GridArranger::HasSummary() const
{
    return !summaries_.isEmpty();
}

void GridArranger::SetGroupFooters(bool on)
{
    groupFooters_ = on;
}

int GridArranger::CompareValues(int column, const QVariant& a, const QVariant& b) const
{
    // Nulls sort first. Non-text columns then compare as numbers when both values read as numbers,
    // and a number sorts before unreadable text; everything else falls back to Turkish collation.
    const bool an = IsNull(a), bn = IsNull(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const ReportColumn& col = columns_[column];
    if (!IsTextKind(col.kind)) {
        const double x = SortNumber(col, a), y = SortNumber(col, b);
        if (!std::isnan(x) && !std::isnan(y))
            return x < y ? -1 : (x > y ? 1 : 0);
        if (std::isnan(x) != std::isnan(y))
            return std::isnan(x) ? 1 : -1; // numbers before unreadable texts
    }
    return TurkishCollator().compare(a.toString(), b.toString());
}

std::vector<char> GridArranger::PassByRank(int column) const
{
    const Index& idx = IndexOf(column);
    const ReportColumn& col = columns_[column];
    const ColumnFilter& filter = Filter(column);
    // The filter is evaluated once per distinct value rather than once per row; the result is a
    // pass flag indexed by rank.
    const size_t ranks = idx.representative.size();
    std::vector<char> pass(ranks, 0);

    struct Prepared
    {
        FilterCondition cond;
        QRegularExpression like;
        QString folded;
    };
    QList<Prepared> prepared;
    for (const FilterCondition& c : filter.conditions) {
        // Like patterns and the folded comparison text are prepared once per condition, not once
        // per rank.
        Prepared p{c, {}, {}};
        if (c.op == FilterOp::Like || c.op == FilterOp::NotLike)
            p.like = LikePattern(c.value.toString());
        if (IsTextKind(col.kind))
            p.folded = TurkishUpper(c.value.toString());
        prepared.append(p);
    }

    for (size_t k = 0; k < ranks; ++k) {
        const QVariant v = k == 0 ? QVariant() : source_->Value(idx.representative[k], column);
        const bool empty = idx.empty[k];
        // With any set, conditions are ORed starting from false; otherwise they are ANDed starting
        // from true. So a filter with no conditions passes everything in AND mode and nothing in
        // OR mode.
        bool result = !filter.any;
        for (const Prepared& p : prepared) {
            bool ok = false;
            switch (p.cond.op) {
            case FilterOp::Empty:
                ok = empty;
                break;
            case FilterOp::NotEmpty:
                ok = !empty;
                break;
            case FilterOp::Like:
            case FilterOp::NotLike: {
                // Like matches the text the grid shows, upper-cased, so formatted numbers and
                // captions are matched as displayed.
                const bool m = p.like.match(TurkishUpper(col.DisplayText(v))).hasMatch();
                ok = p.cond.op == FilterOp::Like ? m : !m;
                break;
            }
            case FilterOp::Equal:
            case FilterOp::NotEqual: {
                bool same;
                // Rank 0 equals only a null condition value; text columns compare Turkish upper
                // case for exact equality, and other kinds use CompareValues.
                if (k == 0)
                    same = IsNull(p.cond.value);
                else if (IsTextKind(col.kind))
                    same = TurkishUpper(v.toString()) == p.folded;
                else
                    same = !IsNull(p.cond.value) && CompareValues(column, v, p.cond.value) == 0;
                ok = p.cond.op == FilterOp::Equal ? same : !same;
                break;
            }
            default: {
                // Ordering conditions never pass a row without a value or a null bound, so blanks
                // pass NotEqual but fail Less.
                if (k == 0 || IsNull(p.cond.value)) {
                    ok = false;
                    break;
                }
                const int c = CompareValues(column, v, p.cond.value);
                ok = p.cond.op == FilterOp::Less          ? c < 0
                     : p.cond.op == FilterOp::LessOrEqual ? c <= 0
                     : p.cond.op == FilterOp::Greater     ? c > 0
                                                          : c >= 0;
                break;
            }
            }
            result = filter.any ? (result || ok) : (result && ok);
        }
        pass[k] = result ? 1 : 0;
    }
    return pass;
}

void GridArranger::Arrange()
{
    const int n = source_ ? source_->RowCount() : 0;
    if (indexes_.size() != size_t(columns_.size()))
        indexes_.resize(columns_.size());

    // Filter.
    ordered_.clear();
    ordered_.reserve(n);
    std::vector<std::pair<const std::vector<int>*, std::vector<char>>> tests;
    // Each test pairs a column's row ranks with its pass table, making each row's check two
    // lookups; filters on out-of-range columns are ignored.
    for (auto it = filters_.cbegin(); it != filters_.cend(); ++it)
        if (it.key() >= 0 && it.key() < columns_.size())
            tests.emplace_back(&IndexOf(it.key()).rank, PassByRank(it.key()));
    for (int r = 0; r < n; ++r) {
        bool pass = true;
        for (const auto& t : tests)
            if (!t.second[(*t.first)[r]]) {
                pass = false;
                break;
            }
        if (pass)
            ordered_.push_back(r);
    }

    // Sort: the group columns first, then the sort columns, then the order
    // in which the rows came.
    struct Key
    {
        const int* rank;
        bool descending;
    };
    std::vector<Key> keys;
    QList<int> used;
    // A column that is both grouped and sorted is keyed once, in its group direction.
    for (const SortKey& k : groups_)
        if (k.column >= 0 && k.column < columns_.size() && !used.contains(k.column)) {
            keys.push_back({IndexOf(k.column).rank.data(), k.descending});
            used.append(k.column);
        }
    for (const SortKey& k : sort_)
        if (k.column >= 0 && k.column < columns_.size() && !used.contains(k.column)) {
            keys.push_back({IndexOf(k.column).rank.data(), k.descending});
            used.append(k.column);
        }
    if (!keys.empty()) {
        // Ties fall back to the source row index, so equal keys keep the source order even though
        // std::sort is not stable.
        std::sort(ordered_.begin(), ordered_.end(), [&keys](int a, int b) {
            for (const Key& k : keys) {
                const int x = k.rank[a], y = k.rank[b];
                if (x != y)
                    return k.descending ? x > y : x < y;
            }
            return a < b;
        });
    }

    // Groups are cut from the sorted order and lines are built from the groups, so this order is
    // required.
    BuildGroups();
    BuildLines();
}

QString GridArranger::GroupKey(int group) const
{
    QString key;
    // The walk goes from the group up to the root, prepending each step, so the outermost level
    // comes first, e.g. "2:5/4:1/". Because keys use ranks, they stay meaningful only until the
    // indexes are rebuilt.
    for (int g = group; g >= 0; g = groups_list_[g].parent) {
        const Group& gr = groups_list_[g];
        key.prepend(QStringLiteral("%1:%2/").arg(gr.column).arg(IndexOf(gr.column).rank[gr.row]));
    }
    return key;
}

void GridArranger::BuildGroups()
{
    groups_list_.clear();
    QList<SortKey> levels;
    for (const SortKey& k : groups_)
        if (k.column >= 0 && k.column < columns_.size())
            levels.append(k);
    if (levels.isEmpty() || ordered_.empty())
        return;

    // The order is sorted by group columns first, so each group is a contiguous run of equal rank
    // inside its parent's range. Recursion stores the groups in display order, each one followed
    // by its subgroups.
    std::function<void(int, int, int, int)> split = [&](int level, int begin, int end, int parent) {
        const int column = levels[level].column;
        const std::vector<int>& rank = IndexOf(column).rank;
        int start = begin;
        while (start < end) {
            int stop = start + 1;
            const int k = rank[ordered_[start]];
            while (stop < end && rank[ordered_[stop]] == k)
                ++stop;
            Group g;
            g.level = level;
            g.column = column;
            g.begin = start;
            g.end = stop;
            g.parent = parent;
            // The run's first row stands for the whole group in its caption and its key.
            g.row = ordered_[start];
            const int id = static_cast<int>(groups_list_.size());
            groups_list_.push_back(g);
            // Set after push_back because GroupKey reads this entry; a group whose key is not in
            // the collapsed set starts expanded, and state survives re-arranging.
            groups_list_[id].expanded = !collapsed_.contains(GroupKey(id));
            if (level + 1 < levels.size())
                split(level + 1, start, stop, id);
            start = stop;
        }
    };
    split(0, 0, static_cast<int>(ordered_.size()), -1);
}

namespace {

void EmitLines(const std::vector<GridArranger::Group>& groups, const std::vector<int>& ordered, int levels,
               bool footers, bool expandAll, std::vector<GridArranger::Line>& out)
{
    using Line = GridArranger::Line;
    using Kind = GridArranger::LineKind;
    out.clear();
    // Without grouping, each filtered row becomes one Row line at level 0.
    if (groups.empty()) {
        out.reserve(ordered.size());
        for (int r : ordered)
            out.push_back(Line{Kind::Row, 0, r});
        return;
    }
    // Room for every row, one header per group and one footer per group when footers are on.
    out.reserve(ordered.size() + groups.size() * (footers ? 2 : 1));
    // Groups are in display order (each followed by its subgroups); a stack of
    // open groups closes each one when the next group is not inside it.
    std::vector<int> open;
    auto close = [&](int untilLevel) {
        // Pops open groups at the next group's level or deeper, innermost first, emitting their
        // footers; the final close(0) flushes the remaining ones.
        while (!open.empty() && groups[open.back()].level >= untilLevel) {
            const int g = open.back();
            open.pop_back();
            // A collapsed group gets a header but no footer unless everything is being expanded.
            if (footers && (expandAll || groups[g].expanded))
                out.push_back(Line{Kind::GroupFooter, quint8(groups[g].level), g});
        }
    };
    // A group is hidden when any ancestor is collapsed.
    auto visible = [&](int g) {
        for (int p = groups[g].parent; p >= 0; p = groups[p].parent)
            if (!expandAll && !groups[p].expanded)
                return false;
        return true;
    };
    for (int g = 0; g < int(groups.size()); ++g) {
        const auto& gr = groups[g];
        close(gr.level);
        // Hidden groups are never opened, so they emit neither a header nor a footer.
        if (!visible(g)) {
            continue;
        }
        out.push_back(Line{Kind::GroupHeader, quint8(gr.level), g});
        open.push_back(g);
        // Only innermost groups list rows, at level equal to the number of group levels. Worked
        // example: one level, G0 expanded and G1 collapsed gives G0 header, its rows, G0 footer,
        // then only the G1 header.
        if (gr.level == levels - 1 && (expandAll || gr.expanded))
            for (int i = gr.begin; i < gr.end; ++i)
                out.push_back(Line{Kind::Row, quint8(levels), ordered[i]});
    }
    close(0);
}

} // namespace

void GridArranger::BuildLines()
{
    int levels = 0;
    for (const SortKey& k : groups_)
        if (k.column >= 0 && k.column < columns_.size())
            ++levels;
    // Uses each group's stored state; ExpandedLines builds the same list as if every group were
    // open, without changing that state.
    EmitLines(groups_list_, ordered_, levels, groupFooters_, false, lines_);
}

std::vector<GridArranger::Line> GridArranger::ExpandedLines() const
{
    int levels = 0;
    for (const SortKey& k : groups_)
        if (k.column >= 0 && k.column < columns_.size())
            ++levels;
    std::vector<Line> out;
    EmitLines(groups_list_, ordered_, levels, groupFooters_, true, out);
    return out;
}

void GridArranger::SetExpanded(int group, bool expanded)
{
    // Out-of-range groups are ignored.
    if (group < 0 || group >= int(groups_list_.size()))
        return;
    groups_list_[group].expanded = expanded;
    // The key records the state, so it outlasts the next Arrange.
    const QString key = GroupKey(group);
    if (expanded)
        collapsed_.remove(key);
    else
        collapsed_.insert(key);
    BuildLines();
}

void GridArranger::SetAllExpanded(bool expanded)
{
    // Expanding all clears every key; collapsing all records the key of each group.
    collapsed_.clear();
    for (int g = 0; g < int(groups_list_.size()); ++g) {
        groups_list_[g].expanded = expanded;
        if (!expanded)
            collapsed_.insert(GroupKey(g));
    }
    BuildLines();
}

// ------------------------------------------------------------------ values

QVariant GridArranger::Value(int row, int column) const
{
    // Out-of-range rows or columns, or a missing source, give null instead of reaching the source.
    if (!source_ || row < 0 || row >= source_->RowCount() || column < 0 || column >= columns_.size())
        return QVariant();
    return source_->Value(row, column);
}

QVariant GridArranger::PassValue(int row, int column) const
{
    if (!source_ || row < 0 || row >= source_->RowCount() || column < 0 || column >= columns_.size())
        return QVariant();
    return source_->PassValue(row, column);
}

QString GridArranger::Text(int row, int column) const
{
    if (column < 0 || column >= columns_.size())
        return QString();
    return columns_[column].DisplayText(Value(row, column));
}

int GridArranger::GroupRowCount(int group) const
{
    if (group < 0 || group >= int(groups_list_.size()))
        return 0;
    // The count is of rows left after filtering.
    return groups_list_[group].end - groups_list_[group].begin;
}

QString GridArranger::GroupCaption(int group) const
{
    if (group < 0 || group >= int(groups_list_.size()))
        return QString();
    const Group& g = groups_list_[group];
    // The caption takes the first row's text, with "(Boş)" when blank; e.g. "Şehir : Ankara (12
    // kayıt)".
    QString value = Text(g.row, g.column);
    if (value.trimmed().isEmpty())
        value = QStringLiteral("(Boş)");
    return QStringLiteral("%1 : %2 (%3 kayıt)").arg(columns_[g.column].title, value).arg(g.end - g.begin);
}

bool GridArranger::SummaryAllowed(int column, GridSummary summary) const
{
    if (column < 0 || column >= columns_.size())
        return false;
    const ReportColumn& col = columns_[column];
    switch (summary) {
    case GridSummary::None:
    case GridSummary::Count:
        return true;
    case GridSummary::Sum:
    case GridSummary::Average:
        return col.IsNumeric();
    case GridSummary::Min:
    case GridSummary::Max:
        return col.IsNumeric() || IsDateKind(col.kind);
    }
    return false;
}

QVariant GridArranger::SummaryOver(int column, int begin, int end) const
{
    const GridSummary s = Summary(column);
    // A summary the column does not allow yields null, which SummaryTextOf shows as "-".
    if (s == GridSummary::None || !SummaryAllowed(column, s))
        return QVariant();
    const Index& idx = IndexOf(column);
    // Count counts rows whose value draws something, so blank rows are not counted.
    if (s == GridSummary::Count) {
        int count = 0;
        for (int i = begin; i < end; ++i)
            if (!idx.empty[idx.rank[ordered_[i]]])
                ++count;
        return count;
    }
    double sum = 0, lo = 0, hi = 0;
    int count = 0;
    for (int i = begin; i < end; ++i) {
        // The number vector is filled here, because SummaryAllowed excludes text kinds from these
        // summaries.
        const double d = idx.number[ordered_[i]];
        if (std::isnan(d))
            continue;
        if (count == 0) {
            lo = hi = d;
        } else {
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        sum += d;
        ++count;
    }
    // With no numeric rows, Sum gives 0 and the other summaries give null.
    if (count == 0)
        return s == GridSummary::Sum ? QVariant(0.0) : QVariant();
    const ReportColumn& col = columns_[column];
    switch (s) {
    case GridSummary::Sum:
        return sum;
    case GridSummary::Average:
        // The average covers only rows that have a number: 2, blank and 4 give 3.
        return sum / count;
    case GridSummary::Min:
        return FromSortNumber(col, lo);
    case GridSummary::Max:
        return FromSortNumber(col, hi);
    default:
        return QVariant();
    }
}

QVariant GridArranger::SummaryValue(int column) const
{
    // Covers all rows that passed the filter, across every group.
    return SummaryOver(column, 0, static_cast<int>(ordered_.size()));
}

QVariant GridArranger::GroupSummaryValue(int group, int column) const
{
    if (group < 0 || group >= int(groups_list_.size()))
        return QVariant();
    return SummaryOver(column, groups_list_[group].begin, groups_list_[group].end);
}

QString GridArranger::SummaryTextOf(int column, const QVariant& value) const
{
    const GridSummary s = Summary(column);
    if (s == GridSummary::None)
        return QString();
    QString shown;
    if (IsNull(value))
        shown = QStringLiteral("-");
    else if (s == GridSummary::Count)
        shown = QString::number(value.toInt());
    else {
        // A copy without the custom text function, with Progress and Rating treated as Number, so
        // the summary shows as a plain formatted number; Min and Max of date columns come back as
        // dates and use the date format.
        ReportColumn plain = columns_[column];
        plain.text = nullptr;
        if (plain.kind == GridKind::Progress || plain.kind == GridKind::Rating)
            plain.kind = GridKind::Number;
        shown = plain.DisplayText(value);
    }
    return GridSummaryText(s) + QStringLiteral(": ") + shown;
}

QString GridArranger::SummaryText(int column) const
{
    return SummaryTextOf(column, SummaryValue(column));
}

QString GridArranger::GroupSummaryText(int group, int column) const
{
    return SummaryTextOf(column, GroupSummaryValue(group, column));
}

QList<GridArranger::Distinct> GridArranger::DistinctValues(int column) const
{
    QList<Distinct> out;
    if (column < 0 || column >= columns_.size() || !source_)
        return out;
    const Index& idx = IndexOf(column);
    // Ranks are visited in order, numbers before texts, skipping empty ones; ranks that show the
    // same text appear once, with the first such value.
    QSet<QString> seen;
    for (size_t k = 1; k < idx.representative.size(); ++k) {
        if (idx.empty[k])
            continue;
        const QVariant v = source_->Value(idx.representative[k], column);
        const QString t = columns_[column].DisplayText(v);
        if (seen.contains(t))
            continue;
        seen.insert(t);
        out.append(Distinct{v, t});
    }
    return out;
}

QString GridArranger::ColumnFilterText(int column) const
{
    const ColumnFilter& f = Filter(column);
    if (!f.IsSet() || column < 0 || column >= columns_.size())
        return QString();
    QStringList parts;
    // Each condition reads like "[Tutar] >= '100'"; several conditions are bracketed and joined
    // with "veya" for any or "ve" otherwise.
    const QString title = QStringLiteral("[%1]").arg(columns_[column].title);
    for (const FilterCondition& c : f.conditions) {
        if (c.op == FilterOp::Empty || c.op == FilterOp::NotEmpty)
            parts.append(title + QLatin1Char(' ') + FilterOpSymbol(c.op));
        else
            parts.append(QStringLiteral("%1 %2 '%3'").arg(title, FilterOpSymbol(c.op), c.shown));
    }
    if (parts.size() == 1)
        return parts.first();
    return QLatin1Char('(') + parts.join(f.any ? QStringLiteral(" veya ") : QStringLiteral(" ve ")) + QLatin1Char(')');
}

QString GridArranger::FilterText() const
{
    QStringList parts;
    for (int c = 0; c < columns_.size(); ++c) {
        const QString t = ColumnFilterText(c);
        if (!t.isEmpty())
            parts.append(t);
    }
    // Filtered columns are always joined with "ve", since a row must pass every column's filter.
    return parts.join(QStringLiteral(" ve "));
}
