#pragma once
// A dataset's rows written to a spreadsheet file.
#include "common/core/xlswriter.h"

class TDataSet;

// One column of a dataset written by ExportDataSetXls.
struct XlsDataSetColumn
{
    QString field;
    QString title;
    XlsWriter::Kind kind = XlsWriter::Kind::Auto;
};

// Writes the chosen columns of every row of the dataset, in its order and
// without moving its cursor, to one sheet (continued on further sheets past
// 65,536 rows) with the titles bold on top. Empty columns: every field, titled
// by its name. Throws XlsError (also for an unknown field).
void ExportDataSetXls(TDataSet* dataSet, const QList<XlsDataSetColumn>& columns, const QString& sheetName,
                      const QString& path);
