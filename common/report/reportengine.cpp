#include "common/report/reportengine.h"

#include "common/core/utils.h"
#include "common/core/win1254.h"
#include "common/report/reportengine_p.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

std::function<QVariantMap()> ReportCommonValues;

// The report itself: its layout, data and title, and preparing it. The parts
// of the work live beside: reportrender.cpp (the template), reportlayout.cpp
// (the layout's parts), reportpages.cpp (pages, painting, printing),
// reportoutput.cpp (files), reportdata.cpp (dataset rows).

using namespace rpt;

ReportError::ReportError(const QString& message, int line)
    : std::runtime_error(
          (line > 0 ? QStringLiteral("Rapor şablonunda hata (satır %1): %2").arg(line).arg(message) : message)
              .toStdString()),
      line_(line), detail_(message)
{
}

TReport::TReport() : d(std::make_unique<Private>()) {}
TReport::~TReport() = default;

void TReport::LoadFromFile(const QString& path)
{
    // Only a regular file of sane size: a layout that is a FIFO, a device or a
    // huge file is refused unread.
    QByteArray bytes;
    QString reason;
    switch (ReadSmallFile(path, &bytes, &reason)) {
    case SmallFile::Read:
        break;
    case SmallFile::Absent:
        reason = QStringLiteral("dosya yok");
        [[fallthrough]];
    default:
        throw ReportError(
            QStringLiteral("Rapor dosyası okunamıyor: %1\n%2").arg(QDir::toNativeSeparators(path), reason));
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = win1254::decode(bytes);
    d->fileName = path;
    d->templ = text;
}

QString TReport::FileName() const
{
    return d->fileName;
}

void TReport::SetTemplate(const QString& text)
{
    d->templ = text;
}

QString TReport::Template() const
{
    return d->templ;
}

void TReport::SetDataSets(const QList<ReportDataSet>& dataSets)
{
    d->dataSets = dataSets;
}

QList<ReportDataSet> TReport::DataSets() const
{
    return d->dataSets;
}

void TReport::SetVariables(const ReportVariables& variables)
{
    d->variables = variables;
}

ReportVariables TReport::Variables() const
{
    return d->variables;
}
void TReport::SetTitle(const QString& title)
{
    d->title = title;
}
QString TReport::Title() const
{
    return d->title;
}

void TReport::Prepare()
{
    QString html = renderReport(d->templ, d->dataSets, d->variables, false);

    d->dpi = layoutDpi();
    // Everything below is layout of a valid result: the old one is replaced.
    d->html = html;
    d->css = styleSheets(html);
    d->pageLayout = pageLayoutOf(html);
    d->headerHtml = takeDiv(html, QStringLiteral("page-header"));
    d->footerHtml = takeDiv(html, QStringLiteral("page-footer"));
    html.remove(kPageToken);
    html.remove(kPagesToken);
    d->bands.clear();
    d->bodyPlaces.clear();
    d->body = std::make_unique<QTextDocument>();
    d->setUp(*d->body, html, d->content().width());
    const QTextDocument* header = d->band(d->headerHtml, 1, 1);
    d->headerHeight = header ? header->documentLayout()->documentSize().height() : 0;
    const QTextDocument* footer = d->band(d->footerHtml, 1, 1);
    d->footerHeight = footer ? footer->documentLayout()->documentSize().height() : 0;
    d->paginate();
    d->prepared = true;
}

bool TReport::Prepared() const
{
    return d->prepared;
}

QString TReport::Html() const
{
    return replacePageTokens(d->html, 1, 1);
}
int TReport::PageCount() const
{
    return int(d->pages.size());
}
QPageLayout TReport::PageLayout() const
{
    return d->pageLayout;
}
const QTextDocument* TReport::Document() const
{
    return d->body.get();
}
