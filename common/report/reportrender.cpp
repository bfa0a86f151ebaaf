// Rendering: a layout's Mustache template over the datasets and variables,
// values formatted as the page shows them.
#include "common/report/reportengine_p.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <kainjow/mustache.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

using namespace rpt;

namespace {

namespace mst = kainjow::mustache;
using MData = mst::data;

// Turns text into page HTML: the five markup characters become entities, and each line break
// becomes one "<br>", whether it is written as "\r\n", a lone "\r" or "\n".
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
            // A "\r\n" pair is consumed as one break, so it yields a single "<br>", not two.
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

// Two decimals in the Turkish locale, with "." grouping thousands and "," before the decimals:
// 1234.5 gives "1.234,50". The locale is built once and reused.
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
        // A bare date counts as midnight, so it is shown without a time, and its raw form is the
        // ISO date-time at 00:00.
        const QDateTime dt = type == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        if (!dt.isValid())
            return QString();
        // A time is shown only when it is not midnight; a date-time at exactly 00:00 shows as a
        // date alone.
        const bool timed = dt.time().isValid() && dt.time() != QTime(0, 0);
        shown = dt.toString(timed ? QStringLiteral("dd.MM.yyyy hh:mm") : QStringLiteral("dd.MM.yyyy"));
        kind = QLatin1Char('D');
        raw = dt.toString(Qt::ISODate);
    } else if (type == QMetaType::Double || type == QMetaType::Float) {
        const double d = v.toDouble();
        // NaN and infinities show as nothing, not as whatever text the amount format would make of
        // them.
        if (!std::isfinite(d))
            return QString();
        shown = amountText(d);
        kind = QLatin1Char('F');
        // Seventeen significant digits keep the exact double for the workbook, while the page
        // shows two decimals: 1234.5 gives raw "1234.5" and shown "1.234,50".
        raw = QString::number(d, 'g', 17);
    } else if (isIntegral(type)) {
        shown = v.toString();
        kind = QLatin1Char('I');
        raw = shown;
    } else if (type == QMetaType::Bool) {
        // Booleans return the fixed words, unmarked even when typed; the words need no escaping.
        return v.toBool() ? QStringLiteral("Evet") : QStringLiteral("Hayır");
    } else {
        // Every other type, strings included, is escaped here, so values reach the page already
        // escaped; renderTemplate turns the library's own escaping off for that reason.
        return escapeHtml(v.toString());
    }
    if (!typed)
        return shown;
    // Typed form: begin mark, kind letter (D, F or I), raw value, separator, shown text, end mark.
    // A float 2.5 gives kMarkBegin "F2.5" kMarkSeparator "2,50" kMarkEnd.
    return QString(kMarkBegin) + kind + raw + kMarkSeparator + shown + kMarkEnd;
}

// One dataset as the template sees it. list holds one empty object per row; the objects carry no
// values and only give each row an address that Context::push maps back to a row number, while
// cell values come from data through Context::get.
struct Source
{
    ReportDataSet data;
    QHash<QString, int> columnIndex; // upper-case name
    int rows = 0;
    MData list{MData::type::list};
};

// All one render needs: the datasets in the given order with an index from upper-cased name to
// position, the variables by upper-cased name, the fallback callback, and whether values get the
// typed marks.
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
    // false_ and true_ are shared answers for flags and empty values, so these need no storage per
    // row.
    explicit Context(RenderInput& in) : in_(in), false_(false), true_(true) {}

    // Runs on entering a section item. The item is looked for inside each dataset's row list by
    // address; the list's storage is contiguous, so the offset from its front is the row number.
    // Items that are no dataset row keep source -1 and are skipped by get.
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
        // Frames are held by unique_ptr, so each frame and its cache keep their address while
        // frames_ grows.
        frames_.push_back(std::move(f));
    }

    void pop() override { frames_.pop_back(); }

    // Resolves a tag name in this order: walked rows from innermost outward (a column, then _SIRA,
    // _TEK, _CIFT, _ILK, _SON), dataset names, PAGE, PAGES, SAYFA, names ending in _SAYI, then
    // variables. Names are trimmed and compared upper-cased.
    const MData* get(const std::string& name) const override
    {
        if (name == ".")
            return frames_.empty() ? nullptr : frames_.back()->item;
        const QString written = QString::fromUtf8(name.data(), qsizetype(name.size())).trimmed();
        const QString key = written.toUpper();
        // Each row frame answers _SIRA and the flags itself, so these always refer to the
        // innermost row; a column name the inner dataset lacks falls through to outer rows.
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
            // Compared with the dataset's row count, so in a one-row dataset the row is both _ILK
            // and _SON.
            if (key == QLatin1String("_SON"))
                return f.row == src.rows - 1 ? &true_ : &false_;
        }
        const int s = in_.sourceIndex.value(key, -1);
        // A dataset name gives its row list, so {{#NAME}} repeats once per row and is skipped for
        // an empty dataset.
        if (s >= 0)
            return &in_.sources[s]->list;
        if (key == QLatin1String("PAGE"))
            return storeGlobal(key, QString(kPageToken));
        if (key == QLatin1String("PAGES"))
            return storeGlobal(key, QString(kPagesToken));
        if (key == QLatin1String("SAYFA"))
            return storeGlobal(key, kPageToken + QStringLiteral(" / ") + kPagesToken);
        // "_SAYI" is chopped off and the rest must name a dataset: a dataset X of 7 rows makes
        // X_SAYI give 7. An unknown prefix falls through to the variables.
        if (key.endsWith(QLatin1String("_SAYI"))) {
            const int c = in_.sourceIndex.value(key.chopped(5), -1);
            if (c >= 0)
                return storeGlobal(key, formatValue(in_.sources[c]->rows, in_.typed));
        }
        // Each variable is resolved once per render; later uses of the name, empty results
        // included, come from here.
        const auto cached = globals_.constFind(key);
        if (cached != globals_.cend())
            return cached.value();
        QVariant v = in_.values.value(key);
        // The callback gets the name as written in the template (trimmed, original case), not the
        // upper-cased key.
        if (!v.isValid() && in_.callback)
            v = in_.callback(written);
        if (!v.isValid() && ReportCommonValues) {
            // Asked once per report, when a layout names a value that neither
            // the report nor its maker gives.
            if (!commonRead_) {
                commonRead_ = true;
                common_ = ReportCommonValues();
            }
            for (auto it = common_.cbegin(); it != common_.cend() && !v.isValid(); ++it)
                if (it.key().compare(key, Qt::CaseInsensitive) == 0)
                    v = it.value();
        }
        // BUGUN and BUGUN_YAZI apply only when no source above gives that name, so a report
        // variable of the same name wins.
        if (!v.isValid()) {
            if (key == QLatin1String("BUGUN"))
                v = QDate::currentDate();
            else if (key == QLatin1String("BUGUN_YAZI"))
                v = DateInWords(QDate::currentDate());
        }
        // A name nothing gives is stored empty, which store answers with false_, so a section over
        // it is skipped.
        return storeGlobal(key, formatValue(v, in_.typed));
    }

    // Partials are not supported: every partial name resolves to nothing.
    const MData* get_partial(const std::string&) const override { return nullptr; }

private:
    struct Frame
    {
        const MData* item = nullptr;
        int source = -1;
        int row = -1;
        std::deque<MData> cache;
    };

    // Empty text is answered with false_ instead of a stored empty string, so a section over an
    // empty value is not entered.
    const MData* store(std::deque<MData>& cache, const QString& text) const
    {
        if (text.isEmpty())
            return &false_;
        cache.emplace_back(text.toStdString());
        return &cache.back();
    }

    // Values not tied to a row live in globalValues_ for the whole render and are found again by
    // key through globals_.
    const MData* storeGlobal(const QString& key, const QString& text) const
    {
        const MData* d = store(globalValues_, text);
        globals_.insert(key, d);
        return d;
    }

    RenderInput& in_;
    // mutable because the library's get is const, yet lookups cache their answers.
    mutable std::vector<std::unique_ptr<Frame>> frames_;
    mutable std::deque<MData> globalValues_;
    mutable QHash<QString, const MData*> globals_;
    mutable bool commonRead_ = false;
    mutable QVariantMap common_;
    const MData false_;
    const MData true_;
};

// Replaces a known English message start with Turkish and keeps the rest: "Unclosed section"
// followed by " x" becomes "Kapanmamış bölüm x". Other messages pass unchanged.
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

// How deep layouts may nest. The text layout's time doubles with every level
// of tables inside tables (20 levels take half a minute, thousands overflow the
// stack), and the template library recurses once per section level.
constexpr int kMaxTableNesting = 12;
// At most 64 sections open at once; checkSections refuses the 65th.
constexpr int kMaxSectionNesting = 64;

// Refuses a page whose tables nest deeper than the text layout can bear. An
// unclosed table counts as open to the end; a section repeating an unclosed
// table nests it once per row.
void checkTableNesting(const QString& html)
{
    // Matches the start of an opening or closing table tag, in any case, with spaces allowed after
    // "<" and "/"; group 1 is the slash.
    static const QRegularExpression tag(QStringLiteral("<\\s*(/?)\\s*table\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    int depth = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedLength(1) > 0) {
            // A stray closing tag cannot push the depth below zero, so it earns no extra nesting
            // later.
            depth = std::max(0, depth - 1);
            continue;
        }
        // With the limit of 12, the thirteenth table open at once throws.
        if (++depth > kMaxTableNesting)
            throw ReportError(QStringLiteral("Rapor sayfasında tablolar çok derin iç içe: en çok %1 kat olabilir. "
                                             "Rapor şablonunu düzeltin.")
                                  .arg(kMaxTableNesting));
    }
}

// Sections must close in the order they opened; the library tells only that a
// section is unclosed, so crossed sections are found here, at the closing tag.
void checkSections(const QString& templ)
{
    // The regex below knows only {{ }} delimiters; after a set-delimiter tag, tags written with
    // other delimiters could not be read.
    if (templ.contains(QLatin1String("{{=")))
        return; // other delimiters: left to the library
    // Matches {{#name}}, {{^name}} and {{/name}}; group 1 is the sign, group 2 the name without
    // surrounding spaces.
    static const QRegularExpression tag(QStringLiteral("\\{\\{\\s*([#^/])\\s*([^}]*?)\\s*\\}\\}"));
    struct Open
    {
        QString name;
        int line;
    };
    std::vector<Open> open;
    // One-based line of a position: the newlines before it, plus one.
    auto lineAt = [&templ](qsizetype pos) { return 1 + int(QStringView(templ).left(pos).count(QLatin1Char('\n'))); };
    for (auto it = tag.globalMatch(templ); it.hasNext();) {
        const auto m = it.next();
        const QString name = m.captured(2);
        if (m.captured(1) != QLatin1String("/")) {
            if (open.size() >= size_t(kMaxSectionNesting))
                throw ReportError(
                    QStringLiteral("Bölümler çok derin iç içe: en çok %1 kat olabilir").arg(kMaxSectionNesting),
                    lineAt(m.capturedStart()));
            open.push_back({name, lineAt(m.capturedStart())});
            continue;
        }
        if (open.empty())
            throw ReportError(QStringLiteral("Açılmamış bölüm \"%1\"").arg(name), lineAt(m.capturedStart()));
        // For "{{#a}}{{#b}}{{/a}}" this throws at {{/a}}, naming b as still open.
        if (open.back().name != name)
            throw ReportError(QStringLiteral("Bölüm \"%1\" kapanmadan \"%2\" kapatılmış").arg(open.back().name, name),
                              lineAt(m.capturedStart()));
        open.pop_back();
    }
    // Of several unclosed sections, the innermost is named, with the line it opened on.
    if (!open.empty())
        throw ReportError(QStringLiteral("Kapanmamış bölüm \"%1\"").arg(open.back().name), open.back().line);
}

// Renders the template; throws ReportError with the template line.
QString renderTemplate(const QString& templ, RenderInput& in)
{
    // Runs before parsing so crossed sections get this precise message, not the library's.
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
    // Row lists are rebuilt each render to hold exactly rowCount() empty objects; no rowCount
    // function, or a negative count, gives none.
    for (auto& src : in.sources) {
        src->rows = src->data.rowCount ? std::max(0, src->data.rowCount()) : 0;
        src->list = MData(MData::type::list);
        for (int r = 0; r < src->rows; ++r)
            src->list.push_back(MData(MData::type::object));
    }
    // Made after the lists are built, because push finds rows by the addresses of these items.
    Context ctx(in);
    const std::string out = tmpl.render(ctx);
    if (!tmpl.is_valid())
        fail(tmpl.error_message());
    QString html = QString::fromStdString(out);
    // Checked on the output, not the template, since a section repeats its tables once per row.
    checkTableNesting(html);
    return html;
}

} // namespace

// Datasets, columns and variables are indexed by upper-cased name, so templates may write them in
// any case; of names differing only in case, the one inserted last wins.
QString rpt::renderReport(const QString& templ, const QList<ReportDataSet>& dataSets, const ReportVariables& variables,
                          bool typed)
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
    return renderTemplate(templ, in);
}
