#include "requests/requestsearch.h"

#include "common/core/utils.h"
#include "data/dataset.h"

#include <algorithm>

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
