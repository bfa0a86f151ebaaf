#pragma once
// The report engine. A layout file (any extension; the program keeps them in
// "Raporlar" beside the executable) is an HTML page written as a Mustache
// template. The engine renders it over named datasets and named variables,
// lays the result out on pages and draws them for the preview, the printer and
// PDF; it also writes the rendered HTML and an Excel workbook of it.
//
// What a layout may use:
//   {{#frDBDataSet1}} ... {{/frDBDataSet1}}   one pass per row of the dataset of
//                                             that name, in the dataset's order
//   {{^frDBDataSet1}} ... {{/frDBDataSet1}}   shown when the dataset has no row
//   {{ADI}}                                   a column of the current row
//   {{_SIRA}}                                 the row's number, from 1
//   {{#_TEK}}..{{/_TEK}}, {{#_CIFT}}..{{/_CIFT}}  odd and even rows
//   {{#_ILK}}..{{/_ILK}}, {{#_SON}}..{{/_SON}}    the first and the last row
//   {{frDBDataSet1_SAYI}}                     the number of rows
//   {{NAME}}                                  a variable; BUGUN (today,
//                                             dd.mm.yyyy) and BUGUN_YAZI (today
//                                             in words) are always there
//   {{#NAME}}..{{/NAME}}, {{^NAME}}..{{/NAME}}  shown when the value is (not) empty
// Names are matched without regard to letter case; unknown names render empty.
// Values are HTML-escaped: dates "dd.mm.yyyy" ("dd.mm.yyyy hh:mm" with a time
// of day), floating-point numbers as amounts "1.234,50", integers plain, line
// breaks as <br>.
//
// Pages:
//   <meta name="page-size" content="A4">          A3, A4, A5, A6, B5, Letter, Legal
//                                                 or "210x297" (mm); default A4
//   <meta name="page-orientation" content="landscape">   default portrait
//   <meta name="page-margins" content="15 12 15 12">     mm, 1 to 4 numbers in
//                                                 the CSS order; default 12
//   <div class="page-header">...</div>            drawn at the top of every page
//   <div class="page-footer">...</div>            drawn at the bottom of every page
//   {{PAGE}}, {{PAGES}}, {{SAYFA}}                page number, page count, "n / m"
//                                                 (in the header and footer)
//   <thead>                                       its rows are repeated on every
//                                                 page a table continues on
//   style="page-break-before: always"             on a paragraph or a table
// A table row is never split across pages, unless it is taller than a page.
// The <style> of the layout applies to the header and footer as well.
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <stdexcept>

class QPainter;
class QPrinter;
class QTextDocument;
class QWidget;
class TDataSet;

// A report that cannot be made: a template error (with its line, from 1), an
// unreadable layout, an unwritable target. what() is UTF-8 Turkish text, e.g.
// "Rapor şablonunda hata (satır 12): Kapanmamış bölüm "frDBDataSet1"".
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString& message, int line = 0);
    // The template line of the error; 0 when the error is not in the template.
    int line() const { return line_; }
    // The message without the line prefix.
    QString detail() const { return detail_; }

private:
    int line_;
    QString detail_;
};

// The rows that a report section walks. Values are read when the report is
// rendered, and only those the layout uses.
struct ReportDataSet
{
    QString name;
    QStringList columns;
    std::function<int()> rowCount;
    std::function<QVariant(int row, int column)> value;

    // Plain rows (each a list of values by column).
    static ReportDataSet FromRows(const QString& name, const QStringList& columns, const QList<QVariantList>& rows);
};

// A column computed from a field of the same row (the readable form of a
// coded value, a date in words): the caller names it, the field it reads and
// how. The engine itself knows no column's meaning.
struct ReportDerivedColumn
{
    QString name;
    QString field;
    std::function<QVariant(const QVariant& value)> make;
};

// The rows of a dataset, read through CellValue (the cursor never moves), every
// field by its name, then the derived columns given, each offered only when
// the dataset has its field and no field of the column's own name.
// The dataset must outlive the report's use of it.
ReportDataSet ReportDataFromDataSet(const QString& name, TDataSet* dataSet,
                                    const QList<ReportDerivedColumn>& derived = {});
// The same over the dataset's current row only (no row when it has none).
ReportDataSet ReportDataFromCurrentRow(const QString& name, TDataSet* dataSet,
                                       const QList<ReportDerivedColumn>& derived = {});

// Variables: the map first (keys in any case), then the callback (asked with
// the name as the layout writes it; an invalid QVariant means "not mine").
struct ReportVariables
{
    QVariantMap values;
    std::function<QVariant(const QString& name)> callback;
    // The names the callback answers, offered by the designer's field list.
    QStringList names;
};

// Values every report has (the shop's own details), asked once per report
// made when its layout names a value that neither the report's variables nor
// its datasets give; none when empty.
extern std::function<QVariantMap()> ReportCommonValues;

// "5 Mart 2024 Salı".
QString DateInWords(const QDate& date);

// A loaded layout, rendered and laid out on pages.
class TReport
{
public:
    TReport();
    ~TReport();
    TReport(const TReport&) = delete;
    TReport& operator=(const TReport&) = delete;

    // Reads the layout (UTF-8; Windows-1254 accepted). Throws ReportError.
    void LoadFromFile(const QString& path);
    // The file the layout came from (empty when set as text).
    QString FileName() const;
    void SetTemplate(const QString& text);
    QString Template() const;

    void SetDataSets(const QList<ReportDataSet>& dataSets);
    QList<ReportDataSet> DataSets() const;
    void SetVariables(const ReportVariables& variables);
    ReportVariables Variables() const;
    // The title of the preview window and of the print job.
    void SetTitle(const QString& title);
    QString Title() const;

    // Renders the template over the data and lays out the pages. Throws
    // ReportError for a template error; the previous result is then kept.
    void Prepare();
    bool Prepared() const;

    // The rendered HTML, page header and footer where the layout put them, as
    // one page ({{PAGE}} and {{PAGES}} are 1).
    QString Html() const;
    int PageCount() const;
    // Paper size, orientation and margins of the layout.
    QPageLayout PageLayout() const;
    // The text of a page, line by line from the top: header, body, footer.
    QString PageText(int page) const;

    // Draws one page. The painter's unit is 1/96 inch with the paper's top left
    // corner at the origin (scale the painter for other resolutions).
    void PaintPage(QPainter* painter, int page) const;
    // Prints on the printer, whose page layout it sets; honours the printer's
    // page range. The printer must not be active.
    void Print(QPrinter* printer) const;
    // Paints on a printer that the caller set up (the preview's printer).
    void PaintOn(QPrinter* printer) const;

    // The files are written through a temporary file renamed at the end: on
    // failure (ReportError) nothing is left behind.
    void ExportPdf(const QString& path) const;
    void ExportHtml(const QString& path) const;
    // A workbook of what the report shows: the header once, every table row as
    // a row of cells (table header rows bold), every paragraph as a row of one
    // cell. Numbers and dates stay numbers and dates. Renders the template
    // again. Throws ReportError.
    void ExportXls(const QString& path) const;

    // The layout's body document (for inspection).
    const QTextDocument* Document() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// What the windows call. Each throws ReportError (run it inside Msg::Guard, so
// the general error report shows what went wrong); none of them checks that the
// layout file exists, which the windows do with their own messages.

// Loads, prepares and shows the report in the preview window; returns when the
// window closes.
void ShowReportPreview(const QString& layoutPath, const QList<ReportDataSet>& dataSets,
                       const ReportVariables& variables = {}, const QString& title = QString(),
                       QWidget* parent = nullptr);
// Opens the layout in the designer; saving there writes the same file.
void DesignReport(const QString& layoutPath, const QList<ReportDataSet>& dataSets,
                  const ReportVariables& variables = {}, QWidget* parent = nullptr);
// Loads, prepares and writes the report.
void ExportReportHtml(const QString& layoutPath, const QList<ReportDataSet>& dataSets, const ReportVariables& variables,
                      const QString& targetPath);
void ExportReportPdf(const QString& layoutPath, const QList<ReportDataSet>& dataSets, const ReportVariables& variables,
                     const QString& targetPath);
void ExportReportXls(const QString& layoutPath, const QList<ReportDataSet>& dataSets, const ReportVariables& variables,
                     const QString& targetPath);
