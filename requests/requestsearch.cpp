#include "requests/requestsearch.h"

#include "common/core/utils.h"
#include "common/core/win1254.h"
#include "data/dataset.h"
#include "data/rowkeys.h"

#include <algorithm>
#include <functional>

int FindRequestRow(const TDataSet* dataSet, const QString& column, const QString& text, int from)
{
    if (!dataSet || !dataSet->Active() || text.isEmpty())
        return -1;
    const TField* field = dataSet->FindField(column);
    if (!field)
        return -1;
    const int fi = field->Index();
    const int count = dataSet->RecordCount();
    if (field->DataType() == FieldType::Integer) {
        // A number matches whole: "1" finds form 1, not 12.
        bool ok = false;
        const qlonglong wanted = text.trimmed().toLongLong(&ok);
        if (!ok)
            return -1;
        for (int r = std::max(0, from); r < count; ++r) {
            const QVariant v = dataSet->CellValue(r, fi);
            if (v.isValid() && !v.isNull() && v.toLongLong() == wanted)
                return r;
        }
        return -1;
    }
    const QString folded = TurkishUpper(text);
    const qsizetype n = folded.size();
    for (int r = std::max(0, from); r < count; ++r) {
        const QVariant v = dataSet->CellValue(r, fi);
        if (!v.isValid() || v.isNull())
            continue;
        // Only the first characters are folded, nothing is copied.
        const QString value = v.toString();
        if (value.size() < n)
            continue;
        qsizetype i = 0;
        while (i < n && TurkishUpperChar(value.at(i)) == folded.at(i))
            ++i;
        if (i == n)
            return r;
    }
    return -1;
}

bool IsDigitsOnly(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

namespace {

// The key of the first request in the list's order whose column begins with
// the text as the starts-with search reads it; empty when none. integer: the
// column holds whole numbers (a form number matches whole).
QVariantList FirstRequestKey(const KeyQuestions& ask, bool integer, const QString& column, const QString& text)
{
    if (integer) {
        bool ok = false;
        const qlonglong wanted = text.trimmed().toLongLong(&ok);
        if (!ok || wanted > 2147483647LL || wanted < -2147483648LL)
            return {};
        return ask.firstKeyWhere(column + QStringLiteral(" = ?"), {static_cast<int>(wanted)});
    }
    QVariantList first;
    // Every case variant of the text that occurs (looked for depth first
    // by walking the column's index, each step asking only whether a row
    // begins so) has its first request; the first of them in the list's
    // order is the one.
    const QString folded = TurkishUpper(text);
    const QString condition = column + QStringLiteral(" STARTING WITH ?");
    auto exists = [&](const QString& prefix) { return !ask.keysWhere(condition, {prefix}, 1, column).empty(); };
    // The first request of a variant: among a few, the least key; among
    // many, the first met walking the list's own order, which is near
    // (the column's index left aside: through it the database would
    // gather every one of them before taking the first).
    constexpr int kFew = 200;
    auto firstOf = [&](const QString& prefix) {
        const std::vector<QVariantList> keys = ask.keysWhere(condition, {prefix}, kFew + 1, column);
        if (static_cast<int>(keys.size()) > kFew)
            return ask.firstKeyWhere(column + QStringLiteral(" || '' STARTING WITH ?"), {prefix});
        QVariantList least;
        for (const QVariantList& k : keys)
            if (least.isEmpty() || ask.compareKeys(k, least) < 0)
                least = k;
        return least;
    };
    std::function<void(int, const QString&)> search = [&](int pos, const QString& prefix) {
        const QString variants = TurkishCaseVariants(folded.at(pos));
        for (QChar v : variants) {
            const QString p = prefix + v;
            const bool last = pos + 1 == folded.size();
            if (!last && variants.size() == 1) {
                search(pos + 1, p);
                return;
            }
            if (!last) {
                if (exists(p))
                    search(pos + 1, p);
                continue;
            }
            const QVariantList key = firstOf(p);
            if (!key.isEmpty() && (first.isEmpty() || ask.compareKeys(key, first) < 0))
                first = key;
        }
    };
    search(0, QString());
    return first;
}

// The column's kind when the text can be looked for in it at all.
bool Searchable(TDataSet* dataSet, const QString& column, const QString& text, bool* integer)
{
    if (!dataSet || !dataSet->Active() || !dataSet->Keyed() || text.isEmpty())
        return false;
    const TField* field = dataSet->FindField(column);
    if (!field)
        return false;
    *integer = field->DataType() == FieldType::Integer;
    return *integer || win1254::representable(text);
}

} // namespace

bool SeekRequest(TDataSet* dataSet, const QString& column, const QString& text)
{
    bool integer = false;
    if (!Searchable(dataSet, column, text, &integer))
        return false;
    const QVariantList first = FirstRequestKey(dataSet->Questions(), integer, column, text);
    if (first.isEmpty())
        return false;
    dataSet->SeekKey(first);
    return true;
}

bool SeekRequestInBackground(TDataSet* dataSet, const QList<QPair<QString, QString>>& searches)
{
    struct Search
    {
        bool integer;
        QString column, text;
    };
    std::vector<Search> newestFirst;
    for (auto it = searches.rbegin(); it != searches.rend(); ++it) {
        bool integer = false;
        if (Searchable(dataSet, it->first, it->second, &integer))
            newestFirst.push_back({integer, it->first, it->second});
    }
    if (newestFirst.empty())
        return false;
    dataSet->SeekInBackground([newestFirst](const KeyQuestions& ask) {
        for (const Search& s : newestFirst) {
            const QVariantList key = FirstRequestKey(ask, s.integer, s.column, s.text);
            if (!key.isEmpty())
                return key;
        }
        return QVariantList();
    });
    return true;
}

int RequestStartsWith::Find(const TDataSet* dataSet, const QString& column, const QString& text)
{
    const QString folded = TurkishUpper(text);
    const bool textColumn = column != QLatin1String("FORM_NO");
    const bool longer = textColumn && valid_ && folded.startsWith(lastText_);
    if (longer && lastRow_ < 0)
        return -1;
    const int row = FindRequestRow(dataSet, column, text, longer ? lastRow_ : 0);
    lastText_ = folded;
    lastRow_ = row;
    valid_ = textColumn;
    return row;
}
