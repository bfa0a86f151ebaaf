// Output: PDF and HTML files of a prepared report, the workbook of what it
// shows, and the one-call exports the windows use.
#include "common/report/reportengine_p.h"

#include "common/core/utils.h"
#include "common/core/xlswriter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>

using namespace rpt;

namespace {

// If the save cannot be committed, throws ReportError with the native path and Qt's error text;
// the target file keeps its old content.
void commitFile(QSaveFile& file, const QString& path)
{
    if (!file.commit())
        throw ReportError(
            QStringLiteral("Dosya yazılamıyor: %1\n%2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

// A QSaveFile writes into a temporary file, so nothing replaces the target until the commit.
void openFile(QSaveFile& file, const QString& path)
{
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(
            QStringLiteral("Dosya yazılamıyor: %1\n%2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace

void TReport::ExportPdf(const QString& path) const
{
    // Pages and the page layout exist only once the report is prepared.
    if (!d->prepared)
        throw ReportError(QStringLiteral("Rapor hazırlanmadı."));
    QSaveFile file(path);
    openFile(file, path);
    {
        // The writer and painter live in this scope so the PDF is complete before the file is
        // committed.
        QPdfWriter writer(&file);
        writer.setPageLayout(d->pageLayout);
        // Margins are zeroed because PaintPage draws the whole paper, margins included, from the
        // page's corner.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setTitle(d->title);
        writer.setCreator(ApplicationTitle());
        QPainter painter;
        if (!painter.begin(&writer)) {
            // Discards the temporary file, so a failed PDF leaves the target untouched.
            file.cancelWriting();
            throw ReportError(QStringLiteral("PDF dosyası oluşturulamadı: %1").arg(QDir::toNativeSeparators(path)));
        }
        // PaintPage works in 1/96 inch, so a writer at 1200 dpi gives a scale of 12.5.
        const qreal scale = writer.resolution() / kDpi;
        for (int p = 0; p < PageCount(); ++p) {
            // The writer already has its first page open, so a new page is started only before
            // each later page.
            if (p > 0)
                writer.newPage();
            painter.save();
            painter.scale(scale, scale);
            PaintPage(&painter, p);
            painter.restore();
        }
        painter.end();
    }
    commitFile(file, path);
}

void TReport::ExportHtml(const QString& path) const
{
    if (!d->prepared)
        throw ReportError(QStringLiteral("Rapor hazırlanmadı."));
    QString html = Html();
    // The bytes are written as UTF-8, so an HTML without a charset gets a UTF-8 meta. It goes
    // right after <head>, or at the very start when there is no head.
    static const QRegularExpression charset(QStringLiteral("<meta\\b[^>]*charset"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression head(QStringLiteral("<head\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    if (!charset.match(html).hasMatch()) {
        const auto m = head.match(html);
        if (m.hasMatch())
            html.insert(m.capturedEnd(), QStringLiteral("<meta charset=\"utf-8\">"));
        else
            html.prepend(QStringLiteral("<meta charset=\"utf-8\">\n"));
    }
    QSaveFile file(path);
    openFile(file, path);
    const QByteArray bytes = html.toUtf8();
    // On a short write the error text is read first, then the temporary file is discarded, so the
    // target is not replaced.
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw ReportError(QStringLiteral("Dosya yazılamıyor: %1\n%2").arg(QDir::toNativeSeparators(path), why));
    }
    commitFile(file, path);
}

namespace {

// A cell's value: a single typed value becomes a number or a date, anything
// else its shown text.
QVariant cellValue(const QString& text)
{
    // Only a cell holding exactly one typed value, with nothing else around it once trimmed,
    // becomes a number or a date. The smallest such value is four characters: begin, kind,
    // separator, end.
    const QString t = text.trimmed();
    if (t.size() > 3 && t.front() == kMarkBegin && t.back() == kMarkEnd && t.count(kMarkBegin) == 1) {
        const QChar kind = t[1];
        const qsizetype sep = t.indexOf(kMarkSeparator);
        // The raw value runs from after the kind character up to the separator.
        const QString raw = t.mid(2, sep - 2);
        if (kind == QLatin1Char('I')) {
            bool ok = false;
            const qlonglong v = raw.toLongLong(&ok);
            if (ok)
                return v;
        } else if (kind == QLatin1Char('F')) {
            bool ok = false;
            const double v = raw.toDouble(&ok);
            if (ok)
                return v;
        } else if (kind == QLatin1Char('D')) {
            const QDateTime v = QDateTime::fromString(raw, Qt::ISODate);
            if (v.isValid())
                return v;
        }
    }
    // Other cells keep only their shown text. Qt's paragraph and line separators become newlines,
    // and object replacement characters (inline objects) are dropped.
    QString shown = withoutMarks(text);
    shown.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    shown.replace(QChar::LineSeparator, QLatin1Char('\n'));
    shown.remove(QChar::ObjectReplacementCharacter);
    shown = shown.trimmed();
    // An empty cell gives an invalid QVariant, which the row loop treats as a blank.
    if (shown.isEmpty())
        return QVariant();
    return shown;
}

QString rangeText(QTextDocument* doc, int from, int to)
{
    // Selects from one position to the other; selectedText gives paragraph breaks as U+2029, which
    // cellValue turns into newlines.
    QTextCursor c(doc);
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    return c.selectedText();
}

} // namespace

void TReport::ExportXls(const QString& path) const
{
    // Renders afresh with typed marks instead of using the prepared HTML, so this export works
    // without Prepare.
    QString html = renderReport(d->templ, d->dataSets, d->variables, true);
    QString header = takeDiv(html, QStringLiteral("page-header"));
    takeDiv(html, QStringLiteral("page-footer"));
    html.remove(kPageToken);
    html.remove(kPagesToken);
    header.remove(kPageToken);
    header.remove(kPagesToken);

    // The sheet is named after the title, else the file's base name, else "Rapor".
    QString sheet = d->title;
    if (sheet.isEmpty())
        sheet = QFileInfo(d->fileName).completeBaseName();
    if (sheet.isEmpty())
        sheet = QStringLiteral("Rapor");
    XlsWriter w;
    try {
        w.addSheet(sheet);
        if (!header.isEmpty()) {
            QTextDocument h;
            h.setHtml(header);
            // Each non-blank header line becomes its own row, flagged as a header row.
            for (const QString& line : withoutMarks(h.toPlainText()).split(QLatin1Char('\n')))
                if (!line.trimmed().isEmpty())
                    w.addRow({line.trimmed()}, true);
        }
        QTextDocument doc;
        doc.setDefaultStyleSheet(styleSheets(html));
        doc.setHtml(html);
        // Walks only the root frame's top-level items. A table gives one row per table row,
        // another frame gives one value, and a loose block gives one value.
        for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
            if (QTextTable* t = qobject_cast<QTextTable*>(it.currentFrame())) {
                const int headerRows = t->format().headerRowCount();
                for (int r = 0; r < t->rows(); ++r) {
                    QVariantList values;
                    QStringList texts;
                    for (int c = 0; c < t->columns(); ++c) {
                        const QTextTableCell cell = t->cellAt(r, c);
                        QVariant v;
                        // A position covered by a span reports the spanning cell, whose row or
                        // column differs; such positions stay blank so the columns line up.
                        if (cell.isValid() && cell.row() == r && cell.column() == c)
                            v = cellValue(rangeText(&doc, cell.firstPosition(), cell.lastPosition()));
                        values.append(v);
                        texts.append(v.toString());
                    }
                    // Trailing blanks are trimmed and a row with nothing left is skipped, while
                    // blanks in the middle stay.
                    while (!values.isEmpty() && !values.back().isValid())
                        values.removeLast();
                    if (values.isEmpty())
                        continue;
                    // Titles to repeat are set only when the table has exactly one header row;
                    // blank cells give empty strings.
                    if (r < headerRows && headerRows == 1)
                        w.setContinuationTitles(texts);
                    w.addRow(values, r < headerRows);
                }
            } else if (QTextFrame* f = it.currentFrame()) {
                const QVariant v = cellValue(rangeText(&doc, f->firstPosition(), f->lastPosition()));
                if (v.isValid())
                    w.addRow({v});
            } else {
                const QTextBlock b = it.currentBlock();
                const QVariant v = cellValue(b.text());
                if (v.isValid())
                    w.addRow({v});
            }
        }
        w.save(path);
    } catch (const XlsError& e) {
        // XlsWriter errors are rethrown as ReportError, so callers catch a single type.
        throw ReportError(QString::fromUtf8(e.what()));
    }
}

namespace {

// Loads, feeds and prepares the report in that order; the caller owns the returned report.
std::unique_ptr<TReport> loadAndPrepare(const QString& layoutPath, const QList<ReportDataSet>& dataSets,
                                        const ReportVariables& variables)
{
    auto report = std::make_unique<TReport>();
    report->LoadFromFile(layoutPath);
    report->SetDataSets(dataSets);
    report->SetVariables(variables);
    report->Prepare();
    return report;
}

} // namespace

void ExportReportHtml(const QString& layoutPath, const QList<ReportDataSet>& dataSets, const ReportVariables& variables,
                      const QString& targetPath)
{
    loadAndPrepare(layoutPath, dataSets, variables)->ExportHtml(targetPath);
}

void ExportReportPdf(const QString& layoutPath, const QList<ReportDataSet>& dataSets, const ReportVariables& variables,
                     const QString& targetPath)
{
    loadAndPrepare(layoutPath, dataSets, variables)->ExportPdf(targetPath);
}

void ExportReportXls(const QString& layoutPath, const QList<ReportDataSet>& dataSets, const ReportVariables& variables,
                     const QString& targetPath)
{
    // The workbook renders on its own, so no Prepare is called here.
    auto report = std::make_unique<TReport>();
    report->LoadFromFile(layoutPath);
    report->SetDataSets(dataSets);
    report->SetVariables(variables);
    report->ExportXls(targetPath);
}
