#include "masterdata/customersearch.h"

#include "common/core/turkishorder.h"
#include "common/core/utils.h"
#include "common/core/win1254.h"
#include "data/dataset.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The letters whose Turkish upper case differs from themselves.
const QString kLowerLetters = QStringLiteral("abcdefghijklmnopqrstuvwxyz\u00e7\u011f\u0131\u00f6\u015f\u00fc");

int byteOf(QChar c)
{
    if (c.unicode() < 0x80)
        return c.unicode();
    return static_cast<unsigned char>(win1254::encode(QString(c)).at(0));
}

// The Windows-1254 bytes a letter may have in the data when compared without
// regard to case: the upper-case letter and every letter that upper-cases to
// it, in ascending byte order.
std::vector<int> caseVariants(QChar upper)
{
    std::vector<int> bytes{byteOf(upper)};
    for (QChar lower : kLowerLetters)
        if (lower != upper && TurkishUpperChar(lower) == upper)
            bytes.push_back(byteOf(lower));
    std::sort(bytes.begin(), bytes.end());
    bytes.erase(std::unique(bytes.begin(), bytes.end()), bytes.end());
    return bytes;
}

bool beginsWithFolded(const QString& value, const QString& folded)
{
    if (value.size() < folded.size())
        return false;
    for (qsizetype i = 0; i < folded.size(); ++i)
        if (TurkishUpperChar(value.at(i)) != folded.at(i))
            return false;
    return true;
}

// The rows of a dataset in the database's order of one text column: the
// byte order of Windows-1254 with a value compared as if padded with blanks,
// nulls before everything.
class OrderedColumn
{
public:
    OrderedColumn(const TDataSet* ds, int column, const QString& folded) : ds_(ds), column_(column), folded_(folded)
    {
        for (QChar c : folded)
            variants_.push_back(caseVariants(c));
    }

    int Find() const { return Search(0, 0, ds_->RecordCount()); }

private:
    // -1 for a null; a blank past the end of the value.
    int ByteAt(int row, int pos) const
    {
        const QVariant v = ds_->CellValue(row, column_);
        if (!v.isValid() || v.isNull())
            return -1;
        const QString s = v.toString();
        return pos < s.size() ? byteOf(s.at(pos)) : 0x20;
    }

    // The rows lo..hi-1 agree in their first pos bytes with a case variant
    // of the text; the variants of the next letter are tried in byte order,
    // so the first row found is the first in the order of the rows.
    int Search(int pos, int lo, int hi) const
    {
        if (pos == folded_.size()) {
            for (int r = lo; r < hi; ++r)
                if (beginsWithFolded(ds_->CellValue(r, column_).toString(), folded_))
                    return r;
            return -1;
        }
        for (int b : variants_[pos]) {
            int first = lo, count = hi - lo;
            while (count > 0) {
                const int step = count / 2;
                if (ByteAt(first + step, pos) < b) {
                    first += step + 1;
                    count -= step + 1;
                } else {
                    count = step;
                }
            }
            int last = first;
            count = hi - first;
            while (count > 0) {
                const int step = count / 2;
                if (ByteAt(last + step, pos) <= b) {
                    last += step + 1;
                    count -= step + 1;
                } else {
                    count = step;
                }
            }
            if (first < last) {
                const int found = Search(pos + 1, first, last);
                if (found >= 0)
                    return found;
            }
        }
        return -1;
    }

    const TDataSet* ds_;
    int column_;
    QString folded_;
    std::vector<std::vector<int>> variants_;
};

// The first of rows lo..hi-1, kept in the Turkish order of names, whose value
// begins with the text by that order's rule; -1 when none does. Nulls come
// first and begin with nothing.
int FindInTurkishOrder(const TDataSet* ds, int column, const QString& text)
{
    auto below = [&](int row) {
        const QVariant v = ds->CellValue(row, column);
        return !v.isValid() || v.isNull() || TurkishComparePrefix(v.toString(), text) < 0;
    };
    int first = 0, count = ds->RecordCount();
    while (count > 0) {
        const int step = count / 2;
        if (below(first + step)) {
            first += step + 1;
            count -= step + 1;
        } else {
            count = step;
        }
    }
    if (first < ds->RecordCount() && TurkishBeginsWith(ds->CellValue(first, column).toString(), text))
        return first;
    return -1;
}

} // namespace

bool SeekBeginning(TDataSet* dataSet, const QString& column, const QString& text)
{
    if (!dataSet || !dataSet->Active() || !dataSet->Keyed() || text.isEmpty() || !dataSet->FindField(column) ||
        !win1254::representable(text))
        return false;
    const TField* field = dataSet->FindField(column);
    const int keyColumn = static_cast<int>(dataSet->KeyNames().indexOf(column.toUpper()));
    if (field->TurkishOrder() && keyColumn == 0) {
        // A name column in the order of names: the names that begin with the
        // text stand together from TurkishSeekStart(text) on, so the first
        // row at or after it is the one, if it begins with the text.
        const QVariantList key = dataSet->FirstKeyWhere(column + QStringLiteral(" >= ?"), {TurkishSeekStart(text)});
        if (key.isEmpty() || !TurkishBeginsWith(key.at(0).toString(), text))
            return false;
        dataSet->SeekKey(key);
        return true;
    }
    const QString folded = TurkishUpper(text);
    const QString condition = column + QStringLiteral(" STARTING WITH ?");
    // The case variants of each letter in byte order, the prefixes that
    // occur tried depth first: the first complete one gives the first row in
    // the column's order. A letter with one form needs no look of its own.
    QVariantList found;
    std::function<bool(int, const QString&)> search = [&](int pos, const QString& prefix) {
        const QString variants = TurkishCaseVariants(folded.at(pos));
        for (QChar v : variants) {
            const QString p = prefix + v;
            const bool last = pos + 1 == folded.size();
            if (!last && variants.size() == 1)
                return search(pos + 1, p);
            const QVariantList key = dataSet->FirstKeyWhere(condition, {p});
            if (key.isEmpty())
                continue;
            if (last) {
                found = key;
                return true;
            }
            if (search(pos + 1, p))
                return true;
        }
        return false;
    };
    if (!search(0, QString()))
        return false;
    dataSet->SeekKey(found);
    return true;
}

int FindBeginning(const TDataSet* dataSet, const QString& column, const QString& text, bool ordered)
{
    if (!dataSet || !dataSet->Active() || text.isEmpty())
        return -1;
    const TField* field = dataSet->FindField(column);
    // A character that Windows-1254 cannot hold is in no stored value.
    if (!field || !win1254::representable(text))
        return -1;
    // A name column: by the Turkish order of names.
    if (field->TurkishOrder()) {
        if (ordered)
            return FindInTurkishOrder(dataSet, field->Index(), text);
        for (int r = 0, n = dataSet->RecordCount(); r < n; ++r) {
            const QVariant v = dataSet->CellValue(r, field->Index());
            if (v.isValid() && !v.isNull() && TurkishBeginsWith(v.toString(), text))
                return r;
        }
        return -1;
    }
    const QString folded = TurkishUpper(text);
    if (ordered)
        return OrderedColumn(dataSet, field->Index(), folded).Find();
    for (int r = 0, n = dataSet->RecordCount(); r < n; ++r) {
        const QVariant v = dataSet->CellValue(r, field->Index());
        if (v.isValid() && !v.isNull() && beginsWithFolded(v.toString(), folded))
            return r;
    }
    return -1;
}
