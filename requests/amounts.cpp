/*
 * Computes a service request's amounts and writes them into the request row. A changed quantity or
 * unit price rewrites its line total. A change to a line total or to the fee rewrites the grand
 * total from all five stored line totals plus the fee. Only a row that is being edited is written.
 */
#include "requests/amounts.h"

#include "data/dataset.h"

#include <cmath>

namespace {

bool isEmptyValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

QString lineField(const char* prefix, int line)
{
    return QLatin1String(prefix) + QString::number(line);
}

} // namespace

double RoundHalfEven(double value)
{
    const double lower = std::floor(value);
    const double diff = value - lower;
    if (diff > 0.5)
        return lower + 1.0;
    if (diff < 0.5)
        return lower;
    // On exactly half the even neighbour wins: 2.5 gives 2 and 3.5 gives 4. For -2.5, lower is -3
    // and fmod gives -1, so the result is -2.
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

double RequestLineTotal(const QVariant& quantity, const QVariant& unitPrice)
{
    const qlonglong q = isEmptyValue(quantity) ? 0 : quantity.toLongLong();
    if (q < 1)
        return 0.0;
    const double p = isEmptyValue(unitPrice) ? 0.0 : unitPrice.toDouble();
    // The test uses the rounded price but the product does not. A price of 0.5 rounds to 0 and
    // gives 0, while 0.6 rounds to 1 and with quantity 3 gives 1.8.
    if (RoundHalfEven(p) < 1.0)
        return 0.0;
    return static_cast<double>(q) * p;
}

double RequestGrandTotal(const QVariantList& lineTotals, const QVariant& fee)
{
    double sum = 0.0;
    for (const QVariant& v : lineTotals)
        sum += isEmptyValue(v) ? 0.0 : v.toDouble();
    sum += isEmptyValue(fee) ? 0.0 : fee.toDouble();
    return sum;
}

namespace {

void writeGrandTotal(TDataSet* request)
{
    QVariantList lines;
    for (int n = 1; n <= kRequestPartLines; ++n)
        lines << request->FieldByName(lineField("YTUTAR", n))->Value();
    request->FieldByName(QStringLiteral("GENEL_TOPLAM"))
        ->SetAsFloat(RequestGrandTotal(lines, request->FieldByName(QStringLiteral("SERVIS_UCRETI"))->Value()));
}

} // namespace

void FollowRequestAmounts(TDataSet* request, const QString& fieldName)
{
    if (!request || !request->Editing())
        return;
    // Upper-cased so that a field name in any letter case matches.
    const QString f = fieldName.toUpper();
    for (int n = 1; n <= kRequestPartLines; ++n) {
        if (f == lineField("YADET", n) || f == lineField("YBIRIM", n)) {
            const double total = RequestLineTotal(request->FieldByName(lineField("YADET", n))->Value(),
                                                  request->FieldByName(lineField("YBIRIM", n))->Value());
            request->FieldByName(lineField("YTUTAR", n))->SetAsFloat(total);
            // Called after YTUTARn is written, so the grand total already reads the new line
            // value.
            writeGrandTotal(request);
            return;
        }
    }
    bool source = f == QLatin1String("SERVIS_UCRETI");
    for (int n = 1; n <= kRequestPartLines && !source; ++n)
        source = f == lineField("YTUTAR", n);
    if (source)
        writeGrandTotal(request);
}
