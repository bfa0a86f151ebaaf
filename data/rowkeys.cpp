/*
 * Takes a plain single-table select apart and orders key values, so that rows can be read onward
 * from a given key. SplitSelect finds the top-level SELECT, FROM, WHERE and ORDER BY through scan
 * and refuses any statement it cannot split exactly. Compare and CompareKeys order values with
 * NULLs first, dates as dates, numbers as numbers and texts by their Windows-1254 bytes or Turkish
 * order. Continuation turns a key and its values into a series of conditions with parameters, one
 * per key column.
 */
#include "data/rowkeys.h"

#include "common/core/turkishorder.h"
#include "common/core/win1254.h"

#include <QDateTime>
#include <QRegularExpression>

namespace rowkeys {

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Where each keyword stands at the top level of the statement (outside texts
// and parentheses): its position, or -1.
struct TopLevel
{
    QList<QPair<QString, int>> words; // upper-case word and its position
    bool balanced = true;
};

// Walks the statement once, skipping quoted texts and counting parentheses; only words at depth 0
// are kept, upper-cased, with the position where each starts.
TopLevel scan(const QString& sql)
{
    TopLevel t;
    int depth = 0;
    bool quoted = false;
    for (int i = 0; i < sql.size();) {
        const QChar c = sql.at(i);
        if (quoted) {
            if (c == QLatin1Char('\'')) {
                // A doubled quote inside a text is a quote character, not the text's end.
                if (i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('\'')) {
                    i += 2;
                    continue;
                }
                quoted = false;
            }
            ++i;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            quoted = true;
            ++i;
            continue;
        }
        if (c == QLatin1Char('"'))
            return {{}, false}; // quoted names: not ours to take apart
        if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
            continue;
        }
        if (c == QLatin1Char(')')) {
            --depth;
            ++i;
            continue;
        }
        // Digits count as word characters too, so a number such as 10 is kept as a word.
        if (isWordChar(c) && (i == 0 || !isWordChar(sql.at(i - 1)))) {
            int j = i;
            while (j < sql.size() && isWordChar(sql.at(j)))
                ++j;
            if (depth == 0)
                t.words.append({sql.mid(i, j - i).toUpper(), i});
            i = j;
            continue;
        }
        ++i;
    }
    // An unclosed text or parenthesis, or a stray closing one, leaves the statement unbalanced and
    // so refused.
    t.balanced = depth == 0 && !quoted;
    return t;
}

bool isIdentifier(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    return re.match(s).hasMatch();
}

} // namespace

std::optional<SelectParts> SplitSelect(const QString& sqlText)
{
    const QString sql = sqlText.trimmed();
    const TopLevel t = scan(sql);
    // The statement must start with SELECT at the top level; a select wrapped in parentheses has
    // no top-level words and is refused.
    if (!t.balanced || t.words.isEmpty() || t.words.first().first != QLatin1String("SELECT"))
        return std::nullopt;
    int from = -1, where = -1, order = -1;
    for (int k = 1; k < t.words.size(); ++k) {
        const QString& w = t.words[k].first;
        // These words right after SELECT change which rows come back, so such statements are not
        // split.
        if (k == 1 && (w == QLatin1String("FIRST") || w == QLatin1String("SKIP") || w == QLatin1String("DISTINCT")))
            return std::nullopt;
        if (w == QLatin1String("GROUP") || w == QLatin1String("HAVING") || w == QLatin1String("UNION") ||
            w == QLatin1String("JOIN") || w == QLatin1String("ROWS") || w == QLatin1String("PLAN") ||
            w == QLatin1String("FOR") || w == QLatin1String("WITH"))
            return std::nullopt;
        // Only the first FROM counts; WHERE is taken only after FROM and before ORDER, and ORDER
        // only when BY follows it.
        if (w == QLatin1String("FROM") && from < 0)
            from = k;
        else if (w == QLatin1String("WHERE") && from >= 0 && where < 0 && order < 0)
            where = k;
        else if (w == QLatin1String("ORDER") && from >= 0 && order < 0 && k + 1 < t.words.size() &&
                 t.words[k + 1].first == QLatin1String("BY"))
            order = k;
    }
    if (from < 0)
        return std::nullopt;
    SelectParts p;
    // 6 and 4 are the lengths of SELECT and FROM, so columns and table are the texts between the
    // keywords.
    const int selectEnd = t.words[0].second + 6;
    const int fromPos = t.words[from].second;
    p.columns = sql.mid(selectEnd, fromPos - selectEnd).trimmed();
    const int tableEnd = where >= 0 ? t.words[where].second : order >= 0 ? t.words[order].second : sql.size();
    // The table part must be one plain name: a comma list, an alias or a join leaves spaces and
    // fails isIdentifier.
    p.table = sql.mid(fromPos + 4, tableEnd - fromPos - 4).trimmed().toUpper();
    if (p.columns.isEmpty() || !isIdentifier(p.table))
        return std::nullopt;
    if (where >= 0) {
        const int condStart = t.words[where].second + 5;
        const int condEnd = order >= 0 ? t.words[order].second : sql.size();
        p.where = sql.mid(condStart, condEnd - condStart).trimmed();
        if (p.where.isEmpty())
            return std::nullopt;
    }
    if (order >= 0) {
        const int byEnd = t.words[order + 1].second + 2;
        // Each ORDER BY item must be a single name with an optional ASC; DESC or NULLS FIRST makes
        // it fail. Example: "ORDER BY kod, ad asc" gives KOD and AD.
        const QStringList items = sql.mid(byEnd).split(QLatin1Char(','));
        for (QString item : items) {
            QStringList parts = item.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (parts.size() == 2 && parts[1].compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0)
                parts.removeLast();
            if (parts.size() != 1 || !isIdentifier(parts[0]))
                return std::nullopt;
            p.orderBy << parts[0].toUpper();
        }
    }
    return p;
}

// NULL or invalid values sort before all others and equal each other; a date on either side
// compares both as dates, and two numbers compare as doubles when either one is a double.
int Compare(const QVariant& a, const QVariant& b, bool turkish)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull ? 0 : aNull ? -1 : 1;
    const int ta = a.metaType().id();
    const int tb = b.metaType().id();
    if (ta == QMetaType::QDateTime || tb == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : y < x ? 1 : 0;
    }
    const auto numeric = [](int t) {
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double || t == QMetaType::UInt ||
               t == QMetaType::ULongLong || t == QMetaType::Short;
    };
    if (numeric(ta) && numeric(tb)) {
        if (ta == QMetaType::Double || tb == QMetaType::Double) {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : y < x ? 1 : 0;
        }
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : y < x ? 1 : 0;
    }
    if (turkish)
        return TurkishCompare(a.toString(), b.toString());
    // The shorter text is padded with blanks, so "AB" equals "AB  ", while "AB" sorts before "AB!"
    // because the blank 0x20 is less than 0x21; bytes compare unsigned, so letters above 0x7F come
    // after ASCII.
    const QByteArray x = win1254::encode(a.toString());
    const QByteArray y = win1254::encode(b.toString());
    const qsizetype n = std::max(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char cx = i < x.size() ? static_cast<unsigned char>(x.at(i)) : 0x20;
        const unsigned char cy = i < y.size() ? static_cast<unsigned char>(y.at(i)) : 0x20;
        if (cx != cy)
            return cx < cy ? -1 : 1;
    }
    return 0;
}

// Only the common length is compared, so lists that agree on it are equal; a column without a
// turkish flag compares by bytes.
int CompareKeys(const QVariantList& a, const QVariantList& b, const std::vector<bool>& turkish)
{
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        if (const int c = Compare(a[i], b[i], i < static_cast<qsizetype>(turkish.size()) && turkish[i]))
            return c;
    return 0;
}

// Step j keeps the first j key columns at their values (IS NULL for a NULL) and moves past column
// j, so the steps run from the last column to the first. Key [KOD, AD] at ("A", NULL) going
// forward gives "KOD = ? AND AD IS NOT NULL" with "A", then "KOD > ?" with "A". at needs a value
// for each key column.
std::vector<Step> Continuation(const QStringList& key, const QVariantList& at, bool forward, bool inclusive)
{
    std::vector<Step> steps;
    const auto isNull = [](const QVariant& v) { return !v.isValid() || v.isNull(); };
    for (int j = static_cast<int>(key.size()) - 1; j >= 0; --j) {
        QStringList prefix;
        QVector<QVariant> params;
        for (int i = 0; i < j; ++i) {
            if (isNull(at[i])) {
                prefix << key[i] + QStringLiteral(" IS NULL");
            } else {
                prefix << key[i] + QStringLiteral(" = ?");
                params << at[i];
            }
        }
        const QVariant& v = at[j];
        auto add = [&](const QString& own, bool withValue) {
            QStringList all = prefix;
            if (!own.isEmpty())
                all << own;
            Step s{all.join(QStringLiteral(" AND ")), params};
            if (withValue)
                s.params << v;
            steps.push_back(std::move(s));
        };
        if (forward) {
            // Inclusive applies only to the last column: ">=" there, or, for a NULL, no condition
            // of its own beyond the equal prefix.
            const bool self = inclusive && j == key.size() - 1;
            if (isNull(v))
                add(self ? QString() : key[j] + QStringLiteral(" IS NOT NULL"), false);
            else
                add(key[j] + (self ? QStringLiteral(" >= ?") : QStringLiteral(" > ?")), true);
        } else if (!isNull(v)) {
            // Descending, the nulls come last.
            add(key[j] + QStringLiteral(" < ?"), true);
            // After the smaller values come the rows with this column NULL; when the value at this
            // column is NULL, nothing is added for this column.
            add(key[j] + QStringLiteral(" IS NULL"), false);
        }
    }
    return steps;
}

} // namespace rowkeys
