/*
 * Resolves every wanted column to a field index, title and kind before any row is read, so an
 * unknown field throws XlsError with nothing written; then feeds each record's values, by row
 * number through CellValue, to one XlsWriter and saves it.
 */
#include "common/report/datasetxls.h"

#include "data/dataset.h"

void ExportDataSetXls(TDataSet* ds, const QList<XlsDataSetColumn>& wanted, const QString& sheetName,
                      const QString& path)
{
    if (!ds)
        throw XlsError(QStringLiteral("Veri kümesi yok."));
    QList<XlsDataSetColumn> columns = wanted;
    // An empty list means every field in field order, titled by its name.
    if (columns.isEmpty())
        for (int i = 0; i < ds->FieldCount(); ++i)
            columns.append({ds->Fields(i)->FieldName(), ds->Fields(i)->FieldName(), XlsWriter::Kind::Auto});
    QList<int> index;
    QStringList titles;
    QList<XlsWriter::Kind> kinds;
    for (const XlsDataSetColumn& c : columns) {
        TField* f = ds->FindField(c.field);
        if (!f)
            throw XlsError(QStringLiteral("%1: alan bulunamadı.").arg(c.field));
        index.append(f->Index());
        titles.append(c.title.isEmpty() ? c.field : c.title);
        kinds.append(c.kind);
    }
    XlsWriter w;
    w.addSheet(sheetName, titles, kinds);
    const int rows = ds->RecordCount();
    QVariantList values;
    for (int r = 0; r < rows; ++r) {
        values.clear();
        for (int i : index)
            values.append(ds->CellValue(r, i));
        w.addRow(values);
    }
    w.save(path);
}
