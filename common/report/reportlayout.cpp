// The layout's parts: the page header and footer, its style sheets, its page
// settings, the page-number stand-ins and the workbook's marks.
#include "common/report/reportengine_p.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QPageSize>
#include <QRegularExpression>
#include <QScreen>

using namespace rpt;

// Documents without a paint device are laid out at this resolution (that of
// the screen, as the text engine sees it). A paint device of our own would fix
// it, but makes reading and laying out long documents several times slower.
qreal rpt::layoutDpi()
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchY());
    return 100;
}

// Cuts the first <div class="...name..."> with its content out of the HTML.
QString rpt::takeDiv(QString& html, const QString& className)
{
    // The class must contain the name as a whole word, so a class list such as "band page-header"
    // still matches "page-header". The name is escaped, the match ignores case and the attribute
    // may be quoted or bare.
    const QRegularExpression open(QStringLiteral("<div\\b[^>]*\\bclass\\s*=\\s*[\"']?[^\"'>]*\\b%1\\b[^>]*>")
                                      .arg(QRegularExpression::escape(className)),
                                  QRegularExpression::CaseInsensitiveOption);
    const auto m = open.match(html);
    if (!m.hasMatch())
        return QString();
    // Counts nested divs after the opening tag: each <div> raises the depth and each </div> lowers
    // it. The div ends at the close tag that brings the depth back to 0, so <div
    // class=x><div></div></div> ends at the second </div>.
    static const QRegularExpression tag(QStringLiteral("<(/?)div\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    int depth = 1;
    // Without a balancing close tag, the cut runs to the end of the HTML.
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
    // The cut text keeps its opening and closing tags, and it is removed from the caller's string,
    // so the body no longer shows the band.
    const QString div = html.mid(m.capturedStart(), end - m.capturedStart());
    html.remove(m.capturedStart(), end - m.capturedStart());
    return div;
}

QString rpt::styleSheets(const QString& html)
{
    // Non-greedy and dot-matches-all, so each style element's body is captured across lines up to
    // its own closing tag and not the last one in the file.
    static const QRegularExpression style(QStringLiteral("<style\\b[^>]*>(.*?)</style\\s*>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    QString css;
    auto it = style.globalMatch(html);
    while (it.hasNext())
        css += it.next().captured(1) + QLatin1Char('\n');
    return css;
}

namespace {

// Returns the trimmed content of the first meta tag whose name attribute matches in any case.
// Returns an empty string when no tag matches.
QString metaContent(const QString& html, const QString& name)
{
    static const QRegularExpression meta(QStringLiteral("<meta\\b([^>]*)>"), QRegularExpression::CaseInsensitiveOption);
    // A value may be double-quoted, single-quoted or bare, and only one of captures 2 to 4 is
    // filled, so joining them gives the value.
    static const QRegularExpression attr(QStringLiteral("([\\w-]+)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"));
    auto it = meta.globalMatch(html);
    while (it.hasNext()) {
        QHash<QString, QString> attrs;
        auto a = attr.globalMatch(it.next().captured(1));
        while (a.hasNext()) {
            const auto m = a.next();
            // Attribute names are lowercased so that Name= and NAME= are both found; a repeated
            // attribute keeps its last value.
            attrs.insert(m.captured(1).toLower(), m.captured(2) + m.captured(3) + m.captured(4));
        }
        if (attrs.value(QStringLiteral("name")).compare(name, Qt::CaseInsensitive) == 0)
            return attrs.value(QStringLiteral("content")).trimmed();
    }
    return QString();
}

} // namespace

QPageLayout rpt::pageLayoutOf(const QString& html)
{
    // Stays A4 unless the page-size meta names one of the listed sizes or a valid custom size.
    QPageSize size(QPageSize::A4);
    const QString s = metaContent(html, QStringLiteral("page-size")).toUpper();
    // After uppercasing, a custom size reads "width X height" in millimetres with a dot or comma
    // decimal, e.g. "210,5 x 297" gives 210.5 by 297 mm.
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
        // A custom size with either side outside 20 to 2000 mm is ignored, and A4 stays.
        if (w >= 20 && h >= 20 && w <= 2000 && h <= 2000)
            size = QPageSize(QSizeF(w, h), QPageSize::Millimeter);
    }
    // Only "landscape", in any case, turns the page; anything else, including a missing meta,
    // gives portrait.
    const QPageLayout::Orientation orientation =
        metaContent(html, QStringLiteral("page-orientation"))
                    .compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0
            ? QPageLayout::Landscape
            : QPageLayout::Portrait;
    // Splits on whitespace or semicolons and keeps only parts that parse as 0 to 100 mm, so "10;
    // x; 15" yields two values.
    QList<double> m;
    for (const QString& part : metaContent(html, QStringLiteral("page-margins"))
                                   .split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double v = QString(part).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok && v >= 0 && v <= 100)
            m.append(v);
    }
    // CSS shorthand order: one value sets all sides; two give top/bottom then left/right; three
    // give top, left/right, bottom; four give top, right, bottom, left. E.g. "10 20" gives left
    // 20, top 10, right 20, bottom 10. Values past the fourth are ignored.
    QMarginsF margins(12, 12, 12, 12); // left, top, right, bottom
    if (m.size() == 1)
        margins = QMarginsF(m[0], m[0], m[0], m[0]);
    else if (m.size() == 2 || m.size() == 3)
        margins = QMarginsF(m[1], m[0], m[1], m.size() == 3 ? m[2] : m[0]);
    else if (m.size() >= 4)
        margins = QMarginsF(m[3], m[0], m[1], m[2]);
    // Full-page mode lets setMargins take the meta's margins as given, with no clamping to the
    // paper's minimum margins.
    QPageLayout layout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    layout.setMargins(margins);
    return layout;
}

QString rpt::replacePageTokens(QString html, int page, int pages)
{
    html.replace(kPageToken, QString::number(page));
    html.replace(kPagesToken, QString::number(pages));
    return html;
}

QString rpt::withoutMarks(const QString& text)
{
    // Keeps the shown part of every typed value.
    QString out;
    out.reserve(text.size());
    // The kind and raw value lie between a begin mark and its separator, and they are dropped.
    // Text after the separator is the shown text and is kept; the end mark itself is dropped.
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
