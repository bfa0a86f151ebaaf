/*
 * Builds the report inputs for call lists. Derived columns turn the stored TARIH and DURUM into
 * words, a caption and a colour, and are attached to a calls dataset under a section name. The
 * day's variables give TARIH_YAZI even when the dataset has no rows.
 */
#include "servicecalls/calllist.h"

#include "common/core/codes.h"

#include <QDateTime>

QList<ReportDerivedColumn> CallListColumns()
{
    return {
        {QStringLiteral("TARIH_YAZI"), QStringLiteral("TARIH"),
         [](const QVariant& v) { return QVariant(DateInWords(v.toDateTime().date())); }},
        {QStringLiteral("DURUM_ADI"), QStringLiteral("DURUM"),
         [](const QVariant& v) { return QVariant(codes::CallStateCaptionOf(v.toString())); }},
        {QStringLiteral("DURUM_RENK"), QStringLiteral("DURUM"),
         [](const QVariant& v) { return QVariant(codes::CallStateHtmlColourOf(v.toString())); }},
    };
}

ReportDataSet CallListData(const QString& name, TDataSet* calls)
{
    return ReportDataFromDataSet(name, calls, CallListColumns());
}

ReportVariables CallListVariables(const QDate& day)
{
    ReportVariables v;
    v.values.insert(QStringLiteral("TARIH_YAZI"), DateInWords(day));
    return v;
}
