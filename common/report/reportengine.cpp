#include "common/report/reportengine.h"

#include "common/core/utils.h"
#include "common/core/win1254.h"
#include "common/core/xlswriter.h"
#include "data/dataset.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <kainjow/mustache.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <vector>

namespace {

namespace mst = kainjow::mustache;
using MData = mst::data;

// Stand-ins for page numbers in the rendered text, replaced page by page.
const QChar kPageToken(0xE001);
const QChar kPagesToken(0xE002);
// Typed values for the workbook: begin, kind, raw value, separator, shown text, end.
const QChar kMarkBegin(0xE010);
const QChar kMarkSeparator(0xE012);
const QChar kMarkEnd(0xE011);

// The unit of PaintPage: 1/96 inch.
constexpr qreal kDpi = 96.0;

// Documents without a paint device are laid out at this resolution (that of
// the screen, as the text engine sees it). A paint device of our own would fix
// it, but makes reading and laying out long documents several times slower.
qreal layoutDpi()
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchY());
    return 100;
}

QString escapeHtml(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            out += QLatin1String("<br>");
            break;
        case '\n':
            out += QLatin1String("<br>");
            break;
        default:
            // The engine's own marks never come from the data.
            if (c.unicode() >= 0xE000 && c.unicode() <= 0xE0FF)
                break;
            out += c;
        }
    }
    return out;
}

QString amountText(double v)
{
    static const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    return tr.toString(v, 'f', 2);
}

bool isIntegral(int type)
{
    return type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong ||
           type == QMetaType::ULongLong || type == QMetaType::Long || type == QMetaType::ULong ||
           type == QMetaType::Short || type == QMetaType::UShort;
}

// A value as the page shows it (escaped HTML); with typed, numbers and dates are
// wrapped in markers that keep the raw value for the workbook.
QString formatValue(const QVariant& v, bool typed)
{
    if (!v.isValid() || v.isNull())
        return QString();
    const int type = v.userType();
    QString shown;
    QChar kind;
    QString raw;
    if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
        const QDateTime dt = type == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        if (!dt.isValid())
            return QString();
        const bool timed = dt.time().isValid() && dt.time() != QTime(0, 0);
        shown = dt.toString(timed ? QStringLiteral("dd.MM.yyyy hh:mm") : QStringLiteral("dd.MM.yyyy"));
        kind = QLatin1Char('D');
        raw = dt.toString(Qt::ISODate);
    } else if (type == QMetaType::Double || type == QMetaType::Float) {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return QString();
        shown = amountText(d);
        kind = QLatin1Char('F');
        raw = QString::number(d, 'g', 17);
    } else if (isIntegral(type)) {
        shown = v.toString();
        kind = QLatin1Char('I');
        raw = shown;
    } else if (type == QMetaType::Bool) {
        return v.toBool() ? QStringLiteral("Evet") : QStringLiteral("Hayır");
    } else {
        return escapeHtml(v.toString());
    }
    if (!typed)
        return shown;
    return QString(kMarkBegin) + kind + raw + kMarkSeparator + shown + kMarkEnd;
}

// ------------------------------------------------------------ rendering

struct Source
{
    ReportDataSet data;
    QHash<QString, int> columnIndex; // upper-case name
    int rows = 0;
    MData list{MData::type::list};
};

struct RenderInput
{
    std::vector<std::unique_ptr<Source>> sources;
    QHash<QString, int> sourceIndex; // upper-case name
    QHash<QString, QVariant> values; // upper-case name
    std::function<QVariant(const QString&)> callback;
    bool typed = false;
};

// Name look-up for the template: the rows being walked (innermost first), the
// datasets, page numbers, variables. Values are formatted when first asked for
// and live as long as the row that gave them.
class Context : public mst::basic_context<std::string>
{
public:
    explicit Context(RenderInput& in) : in_(in), false_(false), true_(true) {}

    void push(const MData* item) override
    {
        auto f = std::make_unique<Frame>();
        f->item = item;
        for (size_t s = 0; s < in_.sources.size(); ++s) {
            const auto& rows = in_.sources[s]->list;
            if (!rows.is_non_empty_list())
                continue;
            const auto& v = rows.list_value();
            if (item >= &v.front() && item <= &v.back()) {
                f->source = int(s);
                f->row = int(item - &v.front());
                break;
            }
        }
        frames_.push_back(std::move(f));
    }

    void pop() override { frames_.pop_back(); }

    const MData* get(const std::string& name) const override
    {
        if (name == ".")
            return frames_.empty() ? nullptr : frames_.back()->item;
        const QString written = QString::fromUtf8(name.data(), qsizetype(name.size())).trimmed();
        const QString key = written.toUpper();
        for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
            Frame& f = **it;
            if (f.source < 0)
                continue;
            const Source& src = *in_.sources[f.source];
            const int col = src.columnIndex.value(key, -1);
            if (col >= 0)
                return store(f.cache, formatValue(src.data.value(f.row, col), in_.typed));
            if (key == QLatin1String("_SIRA"))
                return store(f.cache, formatValue(f.row + 1, in_.typed));
            if (key == QLatin1String("_TEK"))
                return f.row % 2 == 0 ? &true_ : &false_;
            if (key == QLatin1String("_CIFT"))
                return f.row % 2 == 1 ? &true_ : &false_;
            if (key == QLatin1String("_ILK"))
                return f.row == 0 ? &true_ : &false_;
            if (key == QLatin1String("_SON"))
                return f.row == src.rows - 1 ? &true_ : &false_;
        }
        const int s = in_.sourceIndex.value(key, -1);
        if (s >= 0)
            return &in_.sources[s]->list;
        if (key == QLatin1String("PAGE"))
            return storeGlobal(key, QString(kPageToken));
        if (key == QLatin1String("PAGES"))
            return storeGlobal(key, QString(kPagesToken));
        if (key == QLatin1String("SAYFA"))
            return storeGlobal(key, kPageToken + QStringLiteral(" / ") + kPagesToken);
        if (key.endsWith(QLatin1String("_SAYI"))) {
            const int c = in_.sourceIndex.value(key.chopped(5), -1);
            if (c >= 0)
                return storeGlobal(key, formatValue(in_.sources[c]->rows, in_.typed));
        }
        const auto cached = globals_.constFind(key);
        if (cached != globals_.cend())
            return cached.value();
        QVariant v = in_.values.value(key);
        if (!v.isValid() && in_.callback)
            v = in_.callback(written);
        if (!v.isValid()) {
            if (key == QLatin1String("BUGUN"))
                v = QDate::currentDate();
            else if (key == QLatin1String("BUGUN_YAZI"))
                v = DateInWords(QDate::currentDate());
        }
        return storeGlobal(key, formatValue(v, in_.typed));
    }

    const MData* get_partial(const std::string&) const override { return nullptr; }

private:
    struct Frame
    {
        const MData* item = nullptr;
        int source = -1;
        int row = -1;
        std::deque<MData> cache;
    };

    const MData* store(std::deque<MData>& cache, const QString& text) const
    {
        if (text.isEmpty())
            return &false_;
        cache.emplace_back(text.toStdString());
        return &cache.back();
    }

    const MData* storeGlobal(const QString& key, const QString& text) const
    {
        const MData* d = store(globalValues_, text);
        globals_.insert(key, d);
        return d;
    }

    RenderInput& in_;
    mutable std::vector<std::unique_ptr<Frame>> frames_;
    mutable std::deque<MData> globalValues_;
    mutable QHash<QString, const MData*> globals_;
    const MData false_;
    const MData true_;
};

QString translateError(const QString& message)
{
    static const std::pair<const char*, const char*> words[] = {
        {"Unclosed tag", "Kapanmamış etiket"},
        {"Invalid set delimiter tag", "Geçersiz ayraç etiketi"},
        {"Unopened section", "Açılmamış bölüm"},
        {"Unclosed section", "Kapanmamış bölüm"},
    };
    QString m = message;
    for (const auto& [en, tr] : words)
        if (m.startsWith(QLatin1String(en)))
            return QString::fromUtf8(tr) + m.mid(qsizetype(std::strlen(en)));
    return m;
}

// Sections must close in the order they opened; the library tells only that a
// section is unclosed, so crossed sections are found here, at the closing tag.
void checkSections(const QString& templ)
{
    if (templ.contains(QLatin1String("{{=")))
        return; // other delimiters: left to the library
    static const QRegularExpression tag(QStringLiteral("\\{\\{\\s*([#^/])\\s*([^}]*?)\\s*\\}\\}"));
    struct Open
    {
        QString name;
        int line;
    };
    std::vector<Open> open;
    auto lineAt = [&templ](qsizetype pos) { return 1 + int(QStringView(templ).left(pos).count(QLatin1Char('\n'))); };
    for (auto it = tag.globalMatch(templ); it.hasNext();) {
        const auto m = it.next();
        const QString name = m.captured(2);
        if (m.captured(1) != QLatin1String("/")) {
            open.push_back({name, lineAt(m.capturedStart())});
            continue;
        }
        if (open.empty())
            throw ReportError(QStringLiteral("Açılmamış bölüm \"%1\"").arg(name), lineAt(m.capturedStart()));
        if (open.back().name != name)
            throw ReportError(QStringLiteral("Bölüm \"%1\" kapanmadan \"%2\" kapatılmış").arg(open.back().name, name),
                              lineAt(m.capturedStart()));
        open.pop_back();
    }
    if (!open.empty())
        throw ReportError(QStringLiteral("Kapanmamış bölüm \"%1\"").arg(open.back().name), open.back().line);
}

// Renders the template; throws ReportError with the template line.
QString renderTemplate(const QString& templ, RenderInput& in)
{
    checkSections(templ);
    const std::string text = templ.toStdString();
    mst::mustache tmpl(text);
    auto fail = [&text](const std::string& raw) {
        QString message = QString::fromStdString(raw);
        int line = 0;
        static const QRegularExpression at(QStringLiteral("^(.*) at (\\d+)$"));
        const auto m = at.match(message);
        if (m.hasMatch()) {
            const size_t pos = std::min<size_t>(m.captured(2).toULongLong(), text.size());
            line = 1 + int(std::count(text.begin(), text.begin() + qsizetype(pos), '\n'));
            message = m.captured(1);
        }
        throw ReportError(translateError(message), line > 0 ? line : 1);
    };
    if (!tmpl.is_valid())
        fail(tmpl.error_message());
    // Values arrive escaped already.
    tmpl.set_custom_escape([](const std::string& s) { return s; });
    for (auto& src : in.sources) {
        src->rows = src->data.rowCount ? std::max(0, src->data.rowCount()) : 0;
        src->list = MData(MData::type::list);
        for (int r = 0; r < src->rows; ++r)
            src->list.push_back(MData(MData::type::object));
    }
    Context ctx(in);
    const std::string out = tmpl.render(ctx);
    if (!tmpl.is_valid())
        fail(tmpl.error_message());
    return QString::fromStdString(out);
}

// ------------------------------------------------------------ the layout's parts

// Cuts the first <div class="...name..."> with its content out of the HTML.
QString takeDiv(QString& html, const QString& className)
{
    const QRegularExpression open(QStringLiteral("<div\\b[^>]*\\bclass\\s*=\\s*[\"']?[^\"'>]*\\b%1\\b[^>]*>")
                                      .arg(QRegularExpression::escape(className)),
                                  QRegularExpression::CaseInsensitiveOption);
    const auto m = open.match(html);
    if (!m.hasMatch())
        return QString();
    static const QRegularExpression tag(QStringLiteral("<(/?)div\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    int depth = 1;
    qsizetype end = html.size();
    auto it = tag.globalMatch(html, m.capturedEnd());
    while (it.hasNext()) {
        const auto t = it.next();
        depth += t.captured(1).isEmpty() ? 1 : -1;
        if (depth == 0) {
            end = t.capturedEnd();
            break;
        }
    }
    const QString div = html.mid(m.capturedStart(), end - m.capturedStart());
    html.remove(m.capturedStart(), end - m.capturedStart());
    return div;
}

QString styleSheets(const QString& html)
{
    static const QRegularExpression style(QStringLiteral("<style\\b[^>]*>(.*?)</style\\s*>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    QString css;
    auto it = style.globalMatch(html);
    while (it.hasNext())
        css += it.next().captured(1) + QLatin1Char('\n');
    return css;
}

QString metaContent(const QString& html, const QString& name)
{
    static const QRegularExpression meta(QStringLiteral("<meta\\b([^>]*)>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attr(QStringLiteral("([\\w-]+)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"));
    auto it = meta.globalMatch(html);
    while (it.hasNext()) {
        QHash<QString, QString> attrs;
        auto a = attr.globalMatch(it.next().captured(1));
        while (a.hasNext()) {
            const auto m = a.next();
            attrs.insert(m.captured(1).toLower(), m.captured(2) + m.captured(3) + m.captured(4));
        }
        if (attrs.value(QStringLiteral("name")).compare(name, Qt::CaseInsensitive) == 0)
            return attrs.value(QStringLiteral("content")).trimmed();
    }
    return QString();
}

QPageLayout pageLayoutOf(const QString& html)
{
    QPageSize size(QPageSize::A4);
    const QString s = metaContent(html, QStringLiteral("page-size")).toUpper();
    static const QRegularExpression custom(QStringLiteral("^(\\d+(?:[.,]\\d+)?)\\s*X\\s*(\\d+(?:[.,]\\d+)?)$"));
    if (s == QLatin1String("A3"))
        size = QPageSize(QPageSize::A3);
    else if (s == QLatin1String("A5"))
        size = QPageSize(QPageSize::A5);
    else if (s == QLatin1String("A6"))
        size = QPageSize(QPageSize::A6);
    else if (s == QLatin1String("B5"))
        size = QPageSize(QPageSize::B5);
    else if (s == QLatin1String("LETTER"))
        size = QPageSize(QPageSize::Letter);
    else if (s == QLatin1String("LEGAL"))
        size = QPageSize(QPageSize::Legal);
    else if (const auto m = custom.match(s); m.hasMatch()) {
        const double w = QString(m.captured(1)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        const double h = QString(m.captured(2)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        if (w >= 20 && h >= 20 && w <= 2000 && h <= 2000)
            size = QPageSize(QSizeF(w, h), QPageSize::Millimeter);
    }
    const QPageLayout::Orientation orientation =
        metaContent(html, QStringLiteral("page-orientation"))
                    .compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0
            ? QPageLayout::Landscape
            : QPageLayout::Portrait;
    QList<double> m;
    for (const QString& part : metaContent(html, QStringLiteral("page-margins"))
                                   .split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double v = QString(part).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok && v >= 0 && v <= 100)
            m.append(v);
    }
    QMarginsF margins(12, 12, 12, 12); // left, top, right, bottom
    if (m.size() == 1)
        margins = QMarginsF(m[0], m[0], m[0], m[0]);
    else if (m.size() == 2 || m.size() == 3)
        margins = QMarginsF(m[1], m[0], m[1], m.size() == 3 ? m[2] : m[0]);
    else if (m.size() >= 4)
        margins = QMarginsF(m[3], m[0], m[1], m[2]);
    QPageLayout layout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    layout.setMargins(margins);
    return layout;
}

QString replacePageTokens(QString html, int page, int pages)
{
    html.replace(kPageToken, QString::number(page));
    html.replace(kPagesToken, QString::number(pages));
    return html;
}

QString withoutMarks(const QString& text)
{
    // Keeps the shown part of every typed value.
    QString out;
    out.reserve(text.size());
    bool skipping = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == kMarkBegin)
            skipping = true;
        else if (c == kMarkSeparator)
            skipping = false;
        else if (c == kMarkEnd)
            continue;
        else if (!skipping)
            out += c;
    }
    return out;
}

// An empty block right after a frame: the layout gives it no true place.
bool isTrailingBlock(const QTextBlock& b)
{
    if (!b.text().isEmpty())
        return false;
    const QTextBlock prev = b.previous();
    if (!prev.isValid())
        return false;
    return QTextCursor(prev).currentFrame() != QTextCursor(b).currentFrame();
}

} // namespace

// ------------------------------------------------------------ public helpers

ReportError::ReportError(const QString& message, int line)
    : std::runtime_error(
          (line > 0 ? QStringLiteral("Rapor şablonunda hata (satır %1): %2").arg(line).arg(message) : message)
              .toStdString()),
      line_(line), detail_(message)
{
}

ReportDataSet ReportDataSet::FromRows(const QString& name, const QStringList& columns, const QList<QVariantList>& rows)
{
    auto data = std::make_shared<const QList<QVariantList>>(rows);
    ReportDataSet ds;
    ds.name = name;
    ds.columns = columns;
    ds.rowCount = [data] { return int(data->size()); };
    ds.value = [data](int row, int col) {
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
    const int row = dataSet && dataSet->Active() && !dataSet->IsEmpty() ? dataSet->RecNo() - 1 : -2;
    if (row < 0) {
        ReportDataSet ds = dataSetRows(name, dataSet, -1, derived);
        ds.rowCount = [] { return 0; };
        return ds;
    }
    return dataSetRows(name, dataSet, row, derived);
}

// ------------------------------------------------------------ the report

namespace {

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

std::vector<BlockPlace> blockPlaces(const QTextDocument* doc, qreal* maxHeight)
{
    std::vector<BlockPlace> places;
    *maxHeight = 0;
    const QAbstractTextDocumentLayout* lay = doc->documentLayout();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (!b.layout() || b.length() <= 1)
            continue;
        const QRectF r = lay->blockBoundingRect(b);
        places.push_back({r, b});
        *maxHeight = std::max(*maxHeight, r.height());
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const BlockPlace& a, const BlockPlace& b) { return a.rect.top() < b.rect.top(); });
    return places;
}

struct TableSpan
{
    qreal top = 0;
    qreal headerBottom = 0; // 0 when no header rows
    qreal bottom = 0;
};

} // namespace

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
    QPageLayout pageLayout = pageLayoutOf(QString());
    qreal dpi = 96;
    std::unique_ptr<QTextDocument> body;
    std::vector<Page> pages;
    std::vector<TableSpan> tables;
    mutable std::vector<BlockPlace> bodyPlaces; // filled when first asked for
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
        const QString text = replacePageTokens(bandHtml(div), page, pageCount);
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

    RenderInput input(bool typed) const
    {
        RenderInput in;
        in.typed = typed;
        for (const ReportDataSet& ds : dataSets) {
            auto src = std::make_unique<Source>();
            src->data = ds;
            for (int c = 0; c < ds.columns.size(); ++c)
                src->columnIndex.insert(ds.columns[c].toUpper(), c);
            in.sourceIndex.insert(ds.name.toUpper(), int(in.sources.size()));
            in.sources.push_back(std::move(src));
        }
        for (auto it = variables.values.cbegin(); it != variables.values.cend(); ++it)
            in.values.insert(it.key().toUpper(), it.value());
        in.callback = variables.callback;
        return in;
    }

    void paginate();
};

void TReport::Private::paginate()
{
    pages.clear();
    tables.clear();
    QAbstractTextDocumentLayout* lay = body->documentLayout();
    const qreal docHeight = lay->documentSize().height();
    const QRectF area = content();
    const qreal bodyHeight = std::max(area.height() - headerHeight - footerHeight, area.height() / 4);

    std::vector<Break> breaks;
    qreal prevBottom = 0;
    bool first = true;
    bool forceNext = false;
    auto cellBlocks = [&](const QTextTableCell& cell, qreal* top, qreal* bottom) {
        bool any = false;
        QTextBlock b = body->findBlock(cell.firstPosition());
        for (; b.isValid() && b.position() <= cell.lastPosition(); b = b.next()) {
            if (b.length() <= 1 && isTrailingBlock(b))
                continue;
            const QRectF r = lay->blockBoundingRect(b);
            if (!any) {
                *top = r.top();
                *bottom = r.bottom();
                any = true;
            } else {
                *top = std::min(*top, r.top());
                *bottom = std::max(*bottom, r.bottom());
            }
        }
        return any;
    };

    for (auto it = body->rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* frame = it.currentFrame()) {
            const bool forced =
                forceNext || (frame->frameFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
            forceNext = frame->frameFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter;
            QTextTable* table = qobject_cast<QTextTable*>(frame);
            if (!table) {
                qreal top = prevBottom, bottom = prevBottom;
                QTextBlock b = body->findBlock(frame->firstPosition());
                for (; b.isValid() && b.position() <= frame->lastPosition(); b = b.next())
                    bottom = std::max(bottom, lay->blockBoundingRect(b).bottom());
                if (!first)
                    breaks.push_back({prevBottom, prevBottom, forced, -1});
                Q_UNUSED(top);
                prevBottom = bottom;
                first = false;
                continue;
            }
            const int rows = table->rows();
            const int cols = table->columns();
            if (rows == 0)
                continue;
            std::vector<qreal> top(rows, 1e12), bottom(rows, -1e12);
            std::vector<bool> joined(rows, false); // row r and r + 1 share a cell
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < cols; ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    if (!cell.isValid() || cell.row() != r || cell.column() != c)
                        continue;
                    const int last = r + std::max(1, cell.rowSpan()) - 1;
                    for (int k = r; k < last && k < rows; ++k)
                        joined[k] = true;
                    qreal t = 0, b = 0;
                    if (!cellBlocks(cell, &t, &b))
                        continue;
                    top[r] = std::min(top[r], t);
                    bottom[std::min(last, rows - 1)] = std::max(bottom[std::min(last, rows - 1)], b);
                }
            }
            // Rows without content of their own take their neighbours' edges.
            for (int r = 0; r < rows; ++r) {
                if (top[r] > 1e11)
                    top[r] = r > 0 ? bottom[r - 1] : prevBottom;
                if (bottom[r] < -1e11)
                    bottom[r] = top[r];
            }
            const QTextTableFormat fmt = table->format();
            const qreal deco = std::max<qreal>(fmt.cellPadding(), 0) + 2 * std::max<qreal>(fmt.border(), 0) +
                               std::max<qreal>(fmt.cellSpacing(), 0);
            auto boundary = [&](int r) { return (bottom[r] + top[r + 1]) / 2; };
            TableSpan span;
            span.top = std::max(prevBottom, top[0] - deco);
            span.bottom = bottom[rows - 1] + deco;
            const int headerRows = std::min(fmt.headerRowCount(), rows);
            if (headerRows > 0 && headerRows < rows)
                span.headerBottom = boundary(headerRows - 1);
            const int index = int(tables.size());
            tables.push_back(span);
            if (!first)
                breaks.push_back({prevBottom, prevBottom, forced, -1});
            for (int r = std::max(headerRows, 0); r + 1 < rows; ++r) {
                if (joined[r])
                    continue;
                const qreal at = boundary(r);
                // Without a repeated header the next page starts a little higher,
                // so the row keeps the line above it.
                const qreal resume = span.headerBottom > 0 ? at : (bottom[r] + at) / 2;
                breaks.push_back({at, resume, false, span.headerBottom > 0 ? index : -1});
            }
            prevBottom = std::max(prevBottom, span.bottom);
            first = false;
            continue;
        }
        const QTextBlock b = it.currentBlock();
        // Empty blocks next to tables get no true place from the layout; an
        // empty block carries nothing to print anyway.
        if (!b.isValid() || !b.layout() || b.length() <= 1)
            continue;
        const QRectF r = lay->blockBoundingRect(b);
        if (r.top() < prevBottom - 0.5)
            continue;
        const QTextFormat::PageBreakFlags policy = b.blockFormat().pageBreakPolicy();
        const bool forced = forceNext || (policy & QTextFormat::PageBreak_AlwaysBefore);
        forceNext = policy & QTextFormat::PageBreak_AlwaysAfter;
        if (!first)
            breaks.push_back({r.top(), r.top(), forced, -1});
        const QTextLayout* tl = b.layout();
        for (int i = 0; i + 1 < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            const qreal y = r.top() + line.y() + line.height();
            breaks.push_back({y, y, false, -1});
        }
        prevBottom = std::max(prevBottom, r.bottom());
        first = false;
    }
    std::stable_sort(breaks.begin(), breaks.end(), [](const Break& a, const Break& b) { return a.at < b.at; });

    // Line ends anywhere: the last resort inside something taller than a page,
    // gathered when first needed.
    std::vector<qreal> lineEnds;
    bool haveLineEnds = false;
    auto gatherLineEnds = [&] {
        haveLineEnds = true;
        for (QTextBlock b = body->begin(); b.isValid(); b = b.next()) {
            if (!b.layout() || b.length() <= 1)
                continue;
            const QRectF r = lay->blockBoundingRect(b);
            for (int i = 0; i < b.layout()->lineCount(); ++i) {
                const QTextLine line = b.layout()->lineAt(i);
                lineEnds.push_back(r.top() + line.y() + line.height());
            }
        }
        std::sort(lineEnds.begin(), lineEnds.end());
    };

    auto tableBodyAt = [this](qreal y) {
        for (size_t t = 0; t < tables.size(); ++t)
            if (tables[t].headerBottom > 0 && y > tables[t].headerBottom + 0.5 && y < tables[t].bottom - 0.5)
                return int(t);
        return -1;
    };

    const qreal end = std::max<qreal>(docHeight, 0);
    qreal start = 0;
    int repeat = -1; // the table whose header heads the next page
    constexpr qreal eps = 0.5;
    while (true) {
        Page page;
        qreal avail = bodyHeight;
        if (repeat >= 0) {
            const TableSpan& t = tables[size_t(repeat)];
            const qreal h = t.headerBottom - t.top;
            if (h > 0 && h < bodyHeight / 2) {
                page.slices.push_back({t.top, t.headerBottom});
                avail -= h;
            }
        }
        const qreal limit = start + avail;
        const Break* chosen = nullptr;
        const Break* forced = nullptr;
        for (const Break& b : breaks) {
            if (b.at <= start + eps)
                continue;
            if (b.at > limit)
                break;
            if (b.forced && b.at < end - eps) {
                forced = &b;
                break;
            }
            chosen = &b;
        }
        if (!forced && limit >= end - eps) {
            if (end - start > eps || pages.empty() || page.slices.size() > 0)
                page.slices.push_back({start, std::max(start, end)});
            pages.push_back(std::move(page));
            break;
        }
        if (forced)
            chosen = forced;
        qreal cut, resume;
        if (chosen) {
            cut = chosen->at;
            resume = std::max(start + eps, chosen->resume);
            repeat = chosen->table;
        } else {
            if (!haveLineEnds)
                gatherLineEnds();
            auto le = std::upper_bound(lineEnds.begin(), lineEnds.end(), limit);
            cut = limit;
            if (le != lineEnds.begin() && *(le - 1) > start + eps)
                cut = *(le - 1);
            resume = cut;
            repeat = tableBodyAt(cut);
        }
        page.slices.push_back({start, cut});
        pages.push_back(std::move(page));
        start = resume;
    }
}

TReport::TReport() : d(std::make_unique<Private>()) {}
TReport::~TReport() = default;

void TReport::LoadFromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(
            QStringLiteral("Rapor dosyası okunamıyor: %1\n%2").arg(QDir::toNativeSeparators(path), f.errorString()));
    QByteArray bytes = f.readAll();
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
    RenderInput in = d->input(false);
    QString html = renderTemplate(d->templ, in);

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

void TReport::PaintPage(QPainter* painter, int page) const
{
    if (!d->prepared || page < 0 || page >= PageCount())
        return;
    const QRectF paper = d->paper();
    const QRectF area = d->content();
    const int pages = PageCount();
    painter->save();
    painter->scale(kDpi / d->dpi, kDpi / d->dpi);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    auto drawBand = [&](QTextDocument* doc, qreal y) {
        if (!doc)
            return;
        painter->save();
        painter->translate(area.left(), y);
        doc->drawContents(painter,
                          QRectF(-area.left(), 0, paper.width(), doc->documentLayout()->documentSize().height() + 1));
        painter->restore();
    };
    drawBand(d->band(d->headerHtml, page + 1, pages), area.top());
    qreal y = area.top() + d->headerHeight;
    for (const Slice& s : d->pages[size_t(page)].slices) {
        painter->save();
        painter->translate(area.left(), y - s.top);
        d->body->drawContents(painter, QRectF(-area.left(), s.top, paper.width(), s.bottom - s.top));
        painter->restore();
        y += s.bottom - s.top;
    }
    drawBand(d->band(d->footerHtml, page + 1, pages), area.bottom() - d->footerHeight);
    painter->restore();
}

QString TReport::PageText(int page) const
{
    if (!d->prepared || page < 0 || page >= PageCount())
        return QString();
    struct Piece
    {
        qreal y;
        qreal x;
        QString text;
    };
    std::vector<Piece> pieces;
    auto collect = [&pieces](const std::vector<BlockPlace>& blocks, qreal maxHeight, qreal from, qreal to,
                             qreal shift) {
        auto first = std::lower_bound(blocks.begin(), blocks.end(), from - maxHeight - 1,
                                      [](const BlockPlace& p, qreal y) { return p.rect.top() < y; });
        for (auto it = first; it != blocks.end() && it->rect.top() <= to; ++it) {
            const QTextBlock& b = it->block;
            const QRectF& r = it->rect;
            if (r.bottom() < from)
                continue;
            for (int i = 0; i < b.layout()->lineCount(); ++i) {
                const QTextLine line = b.layout()->lineAt(i);
                const qreal mid = r.top() + line.y() + line.height() / 2;
                if (mid < from || mid >= to)
                    continue;
                QString t = b.text().mid(line.textStart(), line.textLength());
                t.remove(QChar::LineSeparator);
                t.remove(QChar::ObjectReplacementCharacter);
                t = t.trimmed();
                if (!t.isEmpty())
                    pieces.push_back({r.top() + line.y() + shift, r.left() + line.x(), t});
            }
        }
    };
    const int pages = PageCount();
    const QRectF area = d->content();
    qreal maxHeight = 0;
    if (const QTextDocument* h = d->band(d->headerHtml, page + 1, pages)) {
        const auto places = blockPlaces(h, &maxHeight);
        collect(places, maxHeight, 0, 1e12, area.top());
    }
    if (d->bodyPlaces.empty() && d->body)
        d->bodyPlaces = blockPlaces(d->body.get(), &d->bodyMaxHeight);
    qreal y = area.top() + d->headerHeight;
    for (const Slice& s : d->pages[size_t(page)].slices) {
        collect(d->bodyPlaces, d->bodyMaxHeight, s.top, s.bottom, y - s.top);
        y += s.bottom - s.top;
    }
    if (const QTextDocument* f = d->band(d->footerHtml, page + 1, pages)) {
        const auto places = blockPlaces(f, &maxHeight);
        collect(places, maxHeight, 0, 1e12, area.bottom() - d->footerHeight);
    }
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        if (std::abs(a.y - b.y) > 2)
            return a.y < b.y;
        return a.x < b.x;
    });
    QString out;
    qreal lineY = -1e12;
    for (const Piece& p : pieces) {
        if (std::abs(p.y - lineY) > 2) {
            if (!out.isEmpty())
                out += QLatin1Char('\n');
            lineY = p.y;
        } else {
            out += QLatin1Char('\t');
        }
        out += p.text;
    }
    return out;
}

void TReport::PaintOn(QPrinter* printer) const
{
    if (!d->prepared)
        throw ReportError(QStringLiteral("Rapor hazırlanmadı."));
    QPainter painter;
    if (!painter.begin(printer))
        throw ReportError(QStringLiteral("Yazıcı kullanılamıyor."));
    const qreal scale = printer->resolution() / kDpi;
    int from = 0, to = PageCount() - 1;
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        from = std::max(0, printer->fromPage() - 1);
        to = std::min(to, printer->toPage() > 0 ? printer->toPage() - 1 : to);
    }
    for (int p = from; p <= to; ++p) {
        if (p > from)
            printer->newPage();
        painter.save();
        painter.scale(scale, scale);
        PaintPage(&painter, p);
        painter.restore();
    }
    painter.end();
}

void TReport::Print(QPrinter* printer) const
{
    printer->setPageLayout(d->pageLayout);
    printer->setFullPage(true);
    if (!d->title.isEmpty())
        printer->setDocName(d->title);
    PaintOn(printer);
}

namespace {

void commitFile(QSaveFile& file, const QString& path)
{
    if (!file.commit())
        throw ReportError(
            QStringLiteral("Dosya yazılamıyor: %1\n%2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

void openFile(QSaveFile& file, const QString& path)
{
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(
            QStringLiteral("Dosya yazılamıyor: %1\n%2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace

void TReport::ExportPdf(const QString& path) const
{
    if (!d->prepared)
        throw ReportError(QStringLiteral("Rapor hazırlanmadı."));
    QSaveFile file(path);
    openFile(file, path);
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(d->pageLayout);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setTitle(d->title);
        writer.setCreator(ApplicationTitle());
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            throw ReportError(QStringLiteral("PDF dosyası oluşturulamadı: %1").arg(QDir::toNativeSeparators(path)));
        }
        const qreal scale = writer.resolution() / kDpi;
        for (int p = 0; p < PageCount(); ++p) {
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
    const QString t = text.trimmed();
    if (t.size() > 3 && t.front() == kMarkBegin && t.back() == kMarkEnd && t.count(kMarkBegin) == 1) {
        const QChar kind = t[1];
        const qsizetype sep = t.indexOf(kMarkSeparator);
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
    QString shown = withoutMarks(text);
    shown.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    shown.replace(QChar::LineSeparator, QLatin1Char('\n'));
    shown.remove(QChar::ObjectReplacementCharacter);
    shown = shown.trimmed();
    if (shown.isEmpty())
        return QVariant();
    return shown;
}

QString rangeText(QTextDocument* doc, int from, int to)
{
    QTextCursor c(doc);
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    return c.selectedText();
}

} // namespace

void TReport::ExportXls(const QString& path) const
{
    RenderInput in = d->input(true);
    QString html = renderTemplate(d->templ, in);
    QString header = takeDiv(html, QStringLiteral("page-header"));
    takeDiv(html, QStringLiteral("page-footer"));
    html.remove(kPageToken);
    html.remove(kPagesToken);
    header.remove(kPageToken);
    header.remove(kPagesToken);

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
            for (const QString& line : withoutMarks(h.toPlainText()).split(QLatin1Char('\n')))
                if (!line.trimmed().isEmpty())
                    w.addRow({line.trimmed()}, true);
        }
        QTextDocument doc;
        doc.setDefaultStyleSheet(styleSheets(html));
        doc.setHtml(html);
        for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
            if (QTextTable* t = qobject_cast<QTextTable*>(it.currentFrame())) {
                const int headerRows = t->format().headerRowCount();
                for (int r = 0; r < t->rows(); ++r) {
                    QVariantList values;
                    QStringList texts;
                    for (int c = 0; c < t->columns(); ++c) {
                        const QTextTableCell cell = t->cellAt(r, c);
                        QVariant v;
                        if (cell.isValid() && cell.row() == r && cell.column() == c)
                            v = cellValue(rangeText(&doc, cell.firstPosition(), cell.lastPosition()));
                        values.append(v);
                        texts.append(v.toString());
                    }
                    while (!values.isEmpty() && !values.back().isValid())
                        values.removeLast();
                    if (values.isEmpty())
                        continue;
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
        throw ReportError(QString::fromUtf8(e.what()));
    }
}

// ------------------------------------------------------------ entry points

namespace {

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
    auto report = std::make_unique<TReport>();
    report->LoadFromFile(layoutPath);
    report->SetDataSets(dataSets);
    report->SetVariables(variables);
    report->ExportXls(targetPath);
}
