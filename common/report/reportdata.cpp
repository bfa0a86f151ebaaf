// Rows for reports: plain rows, and the rows of a dataset read without moving
// its cursor, with the derived columns its caller hands.
#include "common/report/reportengine.h"

#include "common/core/utils.h"
#include "data/dataset.h"

#include <QDate>
#include <QPointer>

#include <vector>

ReportDataSet ReportDataSet::FromRows(const QString& name, const QStringList& columns, const QList<QVariantList>& rows)
{
    // The rows are copied once into a shared immutable list held by both lambdas, so the set stays
    // valid after the caller's list is gone and copies of the ReportDataSet share it.
    auto data = std::make_shared<const QList<QVariantList>>(rows);
    ReportDataSet ds;
    ds.name = name;
    ds.columns = columns;
    ds.rowCount = [data] { return int(data->size()); };
    ds.value = [data](int row, int col) {
        // A row or column outside the data, including a column past the end of a shorter row,
        // reads as an empty QVariant.
        if (row < 0 || row >= data->size() || col < 0 || col >= (*data)[row].size())
            return QVariant();
        return (*data)[row][col];
    };
    return ds;
}

QString DateInWords(const QDate& date)
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1 %2 %3 %4")
        .arg(date.day())
        .arg(MonthNameTr(date.month(), false))
        .arg(date.year())
        .arg(DayNameTr(date, true));
}

namespace {

ReportDataSet dataSetRows(const QString& name, TDataSet* dataSet, int onlyRow,
                          const QList<ReportDerivedColumn>& derivedColumns)
{
    ReportDataSet ds;
    ds.name = name;
    // The lambdas hold a QPointer, so once the dataset is destroyed they report no rows and empty
    // values instead of reading it.
    QPointer<TDataSet> source(dataSet);
    if (!dataSet) {
        ds.rowCount = [] { return 0; };
        ds.value = [](int, int) { return QVariant(); };
        return ds;
    }
    const int fieldCount = dataSet->FieldCount();
    ds.columns = dataSet->FieldNames();
    // The caller's derived columns: the field each reads, and how.
    struct Derived
    {
        int field;
        std::function<QVariant(const QVariant&)> make;
    };
    auto derived = std::make_shared<std::vector<Derived>>();
    for (const ReportDerivedColumn& c : derivedColumns) {
        TField* f = dataSet->FindField(c.field);
        // A derived column is skipped when its field is missing, it has no function, or its name
        // matches a field or an earlier column case-insensitively; kept ones follow all fields, so
        // column fieldCount + k is the k-th kept one.
        if (!f || !c.make || dataSet->FindField(c.name) || ds.columns.contains(c.name, Qt::CaseInsensitive))
            continue;
        derived->push_back({f->Index(), c.make});
        ds.columns.append(c.name);
    }
    if (onlyRow >= 0) {
        ds.rowCount = [source, onlyRow] { return source && onlyRow < source->RecordCount() ? 1 : 0; };
    } else {
        ds.rowCount = [source] { return source ? source->RecordCount() : 0; };
    }
    ds.value = [source, fieldCount, derived, onlyRow](int row, int col) -> QVariant {
        if (!source)
            return QVariant();
        // In single-row mode row 0 maps to onlyRow and any other row to -1; with onlyRow 4,
        // value(0, c) reads record 4.
        if (onlyRow >= 0)
            row = row == 0 ? onlyRow : -1;
        if (col < fieldCount)
            return source->CellValue(row, col);
        const size_t k = size_t(col - fieldCount);
        if (k >= derived->size())
            return QVariant();
        const Derived& d = (*derived)[k];
        return d.make(source->CellValue(row, d.field));
    };
    return ds;
}

} // namespace

ReportDataSet ReportDataFromDataSet(const QString& name, TDataSet* dataSet, const QList<ReportDerivedColumn>& derived)
{
    return dataSetRows(name, dataSet, -1, derived);
}

ReportDataSet ReportDataFromCurrentRow(const QString& name, TDataSet* dataSet,
                                       const QList<ReportDerivedColumn>& derived)
{
    // RecNo counts from 1, hence the minus one; -2 marks a missing, inactive or empty dataset,
    // which still gets its columns but a row count of 0.
    const int row = dataSet && dataSet->Active() && !dataSet->IsEmpty() ? dataSet->RecNo() - 1 : -2;
    if (row < 0) {
        ReportDataSet ds = dataSetRows(name, dataSet, -1, derived);
        ds.rowCount = [] { return 0; };
        return ds;
    }
    return dataSetRows(name, dataSet, row, derived);
}
