#pragma once
// Reads written spreadsheets back through LibreOffice: every sheet converted to
// CSV (UTF-8, cells as shown, en-US number display), parsed into rows of cell
// texts. LibreOffice runs headless with a private profile and a time limit.
#include <QList>
#include <QString>
#include <QStringList>

struct SheetText
{
    QString name;            // the sheet's name
    QList<QStringList> rows; // cell texts, trailing empty cells kept as CSV gives them
};

// The path of the LibreOffice program, empty when none is installed.
QString LibreOfficeProgram();

// Converts every sheet of the workbook. Returns false with a reason when
// LibreOffice fails, times out or writes nothing. Sheets come in workbook order.
bool ReadWorkbook(const QString& path, QList<SheetText>* sheets, QString* error, int timeoutSeconds = 180);

// Converts the workbook with LibreOffice to another format ("html", "xlsx"...)
// and returns the written file's content.
bool ConvertWorkbook(const QString& path, const QString& format, QByteArray* content, QString* error,
                     int timeoutSeconds = 180);

// Parses CSV text (comma separated, double quotes, quoted line breaks).
QList<QStringList> ParseCsv(const QString& text);
