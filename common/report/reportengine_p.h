#pragma once
// Inside the report engine: what its parts share (rendering, the layout's
// parts, pagination and painting, output, dataset rows). Not for use outside
// common/report.
#include "common/report/reportengine.h"

#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QRectF>
#include <QTextBlock>
#include <QTextDocument>

#include <map>
#include <memory>
#include <vector>

namespace rpt {

// Stand-ins for page numbers in the rendered text, replaced page by page.
inline constexpr QChar kPageToken(u'\uE001');
inline constexpr QChar kPagesToken(u'\uE002');
// Typed values for the workbook: begin, kind, raw value, separator, shown text, end.
inline constexpr QChar kMarkBegin(u'\uE010');
inline constexpr QChar kMarkSeparator(u'\uE012');
inline constexpr QChar kMarkEnd(u'\uE011');

// The unit of PaintPage: 1/96 inch.
constexpr qreal kDpi = 96.0;

// ------------------------------------------------- rendering (reportrender.cpp)

// Renders the template over the datasets and variables; throws ReportError
// with the template line. With typed, numbers and dates carry marks that keep
// their raw value for the workbook.
QString renderReport(const QString& templ, const QList<ReportDataSet>& dataSets, const ReportVariables& variables,
                     bool typed);

// --------------------------------------------- the layout's parts (reportlayout.cpp)

// The resolution documents without a paint device are laid out at.
qreal layoutDpi();
// Cuts the first <div class="...name..."> with its content out of the HTML.
QString takeDiv(QString& html, const QString& className);
// The text of every <style> of the HTML.
QString styleSheets(const QString& html);
// Paper size, orientation and margins of the layout's <meta> lines.
QPageLayout pageLayoutOf(const QString& html);
QString replacePageTokens(QString html, int page, int pages);
// The text with only the shown part of every typed value.
QString withoutMarks(const QString& text);

// ---------------------------------------- pagination and painting (reportpages.cpp)

struct Slice
{
    qreal top;
    qreal bottom;
};

struct Page
{
    std::vector<Slice> slices;
};

struct Break
{
    qreal at;     // where the page ends
    qreal resume; // where the next page's body starts (<= at)
    bool forced;
    int table; // a table whose body continues, -1 for none
};

// A block with text and its place in the document, for finding the text of a
// stretch of the document without walking all of it.
struct BlockPlace
{
    QRectF rect;
    QTextBlock block;
};

struct TableSpan
{
    qreal top = 0;
    qreal headerBottom = 0; // 0 when no header rows
    qreal bottom = 0;
};

// An empty block right after a frame: the layout gives it no true place.
bool isTrailingBlock(const QTextBlock& b);
// The blocks with text of a document by their top, and the tallest height.
std::vector<BlockPlace> blockPlaces(const QTextDocument* doc, qreal* maxHeight);

} // namespace rpt

struct TReport::Private
{
    QString fileName;
    QString templ;
    QString title;
    QList<ReportDataSet> dataSets;
    ReportVariables variables;

    bool prepared = false;
    QString html;       // rendered, as one page
    QString headerHtml; // with page tokens
    QString footerHtml;
    QString css;
    QPageLayout pageLayout = rpt::pageLayoutOf(QString());
    qreal dpi = 96;
    std::unique_ptr<QTextDocument> body;
    std::vector<rpt::Page> pages;
    std::vector<rpt::TableSpan> tables;
    mutable std::vector<rpt::BlockPlace> bodyPlaces; // filled when first asked for
    mutable qreal bodyMaxHeight = 0;
    qreal headerHeight = 0;
    qreal footerHeight = 0;
    mutable std::map<QString, std::unique_ptr<QTextDocument>> bands;

    qreal pxPerMm() const { return dpi / 25.4; }

    QRectF paper() const
    {
        const QSizeF mm = pageLayout.fullRect(QPageLayout::Millimeter).size();
        return QRectF(0, 0, mm.width() * pxPerMm(), mm.height() * pxPerMm());
    }
    QRectF content() const
    {
        const QMarginsF m = pageLayout.margins(QPageLayout::Millimeter);
        const qreal k = pxPerMm();
        return paper().adjusted(m.left() * k, m.top() * k, -m.right() * k, -m.bottom() * k);
    }

    void setUp(QTextDocument& doc, const QString& text, qreal width)
    {
        doc.setDocumentMargin(0);
        doc.setUseDesignMetrics(true);
        QFont f = QGuiApplication::font();
        f.setPointSizeF(9);
        doc.setDefaultFont(f);
        doc.setDefaultStyleSheet(css);
        doc.setHtml(text);
        doc.setTextWidth(width);
    }

    QString bandHtml(const QString& div) const
    {
        return QStringLiteral("<html><head><meta charset=\"utf-8\"><style>%1</style></head><body>%2</body></html>")
            .arg(css, div);
    }

    QTextDocument* band(const QString& div, int page, int pageCount) const
    {
        if (div.isEmpty())
            return nullptr;
        // The result is valid until the next call: long reports keep only a
        // few bands.
        const QString text = rpt::replacePageTokens(bandHtml(div), page, pageCount);
        auto it = bands.find(text);
        if (it == bands.end()) {
            if (bands.size() >= 16)
                bands.clear();
            auto doc = std::make_unique<QTextDocument>();
            const_cast<Private*>(this)->setUp(*doc, text, content().width());
            it = bands.emplace(text, std::move(doc)).first;
        }
        return it->second.get();
    }

    void paginate();
};
