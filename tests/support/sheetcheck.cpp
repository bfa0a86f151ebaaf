/*
 * Drives a headless LibreOffice to turn a written workbook into other files and reads them back.
 * runLibreOffice runs one conversion, with a profile inside the caller's temporary folder, a UTF-8
 * C locale and a given output folder. ConvertWorkbook reads the single file named after the
 * workbook. ReadWorkbook asks for CSV of every sheet, finds each sheet's file in LibreOffice's log
 * and parses it with ParseCsv. Each call has a QTemporaryDir of its own, which removes the work
 * folder when the call returns.
 */
#include "sheetcheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

QString LibreOfficeProgram()
{
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!p.isEmpty())
            return p;
    }
    return {};
}

// Walks the text once with a quoted flag. Inside quotes, a doubled quote gives one quote character
// and a single quote ends the quoting. Outside quotes, commas end cells and \n, \r or \r\n end
// rows. Example: a,"b""c" followed by \r\n gives one row {a, b"c}.
QList<QStringList> ParseCsv(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    // any marks that the current row has begun, so a last line without a line break still counts,
    // even a lone "" or a trailing comma. An empty line in the middle gives a row with one empty
    // cell.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    cell.append(c);
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell.append(c);
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            row.append(cell);
            cell.clear();
            any = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            row.append(cell);
            rows.append(row);
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell.append(c);
            any = true;
        }
    }
    // Text that ends without a line break closes its last row here; text ending in a line break
    // adds nothing more.
    if (any || !cell.isEmpty()) {
        row.append(cell);
        rows.append(row);
    }
    return rows;
}

namespace {

// Runs one conversion into the folder out; the output log in *log.
bool runLibreOffice(const QString& path, const QString& convertTo, const QString& work, const QString& out,
                    QString* log, QString* error, int timeoutSeconds)
{
    const QString program = LibreOfficeProgram();
    if (program.isEmpty()) {
        *error = QStringLiteral("LibreOffice is not installed");
        return false;
    }
    // The profile lives under work and is given as a file URL, as -env:UserInstallation expects,
    // so the conversion does not use the user's own LibreOffice profile.
    const QString profile = QDir(work).filePath(QStringLiteral("profile"));
    QDir().mkpath(out);
    QProcess lo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fixed C.UTF-8 locale keeps the written text and numbers independent of the machine's
    // language settings.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // The tests' own Qt platform choice is not passed on to LibreOffice.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    lo.setProcessEnvironment(env);
    // Merged channels put messages and errors into one log, which ReadWorkbook searches for the
    // sheet files and which the error texts quote.
    lo.setProcessChannelMode(QProcess::MergedChannels);
    lo.start(program, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                       QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                       QStringLiteral("--convert-to"), convertTo, QStringLiteral("--outdir"), out, path});
    if (!lo.waitForStarted(30000)) {
        *error = QStringLiteral("LibreOffice did not start");
        return false;
    }
    // The limit is in seconds: 180 becomes 180000 ms. A run that is still going is killed and
    // given five more seconds to end.
    if (!lo.waitForFinished(timeoutSeconds * 1000)) {
        lo.kill();
        lo.waitForFinished(5000);
        *error = QStringLiteral("LibreOffice timed out");
        return false;
    }
    *log = QString::fromUtf8(lo.readAll());
    // A finished run counts as success whatever its exit code; the callers judge the outcome by
    // the files they find in out.
    return true;
}

} // namespace

bool ConvertWorkbook(const QString& path, const QString& format, QByteArray* content, QString* error,
                     int timeoutSeconds)
{
    QTemporaryDir work;
    if (!work.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString out = work.filePath(QStringLiteral("out"));
    QString log;
    if (!runLibreOffice(path, format, work.path(), out, &log, error, timeoutSeconds))
        return false;
    // The output is named after the input's complete base name with the format as extension:
    // report.data.xlsx converted to html is looked for as report.data.html in out.
    QFile f(QDir(out).filePath(QFileInfo(path).completeBaseName() + QLatin1Char('.') + format));
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("LibreOffice wrote nothing: %1").arg(log);
        return false;
    }
    *content = f.readAll();
    return true;
}

bool ReadWorkbook(const QString& path, QList<SheetText>* sheets, QString* error, int timeoutSeconds)
{
    // Cleared first, so a failure leaves no sheets from an earlier call. Sheets read before a
    // missing file stay in the list when false is returned.
    sheets->clear();
    QTemporaryDir work;
    if (!work.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString out = work.filePath(QStringLiteral("out"));
    QString log;
    // Separator, quote, UTF-8, first line, -, -, don't quote all, -, cells as
    // shown, no formulas, keep blanks, every sheet.
    if (!runLibreOffice(path,
                        QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1"),
                        work.path(), out, &log, error, timeoutSeconds))
        return false;
    // "Writing sheet <name> -> <file>" per sheet, in workbook order.
    static const QRegularExpression line(QStringLiteral("^Writing sheet (.*) -> (.*)$"),
                                         QRegularExpression::MultilineOption);
    auto it = line.globalMatch(log);
    while (it.hasNext()) {
        const auto m = it.next();
        // The path is the second capture. With MultilineOption, $ matches before \n, so a \r or
        // trailing spaces can end up in it, and trimmed removes them.
        QFile f(m.captured(2).trimmed());
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("missing output %1").arg(f.fileName());
            return false;
        }
        // The first capture becomes the sheet's name, and the sheets keep the order of the log's
        // lines.
        sheets->append({m.captured(1), ParseCsv(QString::fromUtf8(f.readAll()))});
    }
    if (sheets->isEmpty()) {
        // A single-sheet conversion may name no sheet.
        const QString single = QDir(out).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".csv"));
        QFile f(single);
        if (f.open(QIODevice::ReadOnly))
            sheets->append({QString(), ParseCsv(QString::fromUtf8(f.readAll()))});
    }
    if (sheets->isEmpty()) {
        *error = QStringLiteral("LibreOffice wrote nothing: %1").arg(log);
        return false;
    }
    return true;
}
