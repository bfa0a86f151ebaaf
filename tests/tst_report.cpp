// The report engine: rendering over datasets and variables, the page loop
// (headers, footers, page numbers, repeated table headers, unsplit rows), PDF,
// HTML and Excel output, the preview and the designer windows. (The layouts
// shipped in Raporlar are tested with the data their callers hand them: the
// call list in tst_servislist, the request in tst_istekprint.)
#include "common/core/utils.h"
#include "common/report/reportengine.h"
#include "common/report/reportpreview.h"
#include "common/ui/messages.h"
#include "common/ui/widgetutils.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "pdftext.h"
#include "sheetcheck.h"
#include "testdb.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>

namespace {

// A call list: page header, a table with a header row and two-line rows, a
// closing paragraph and a footer with the page numbers.
const QString kListLayout = QStringLiteral(R"(<html><head>
<meta name="page-size" content="A5">
<style>table { border-collapse: collapse; } td, th { padding: 2px; }</style>
</head><body>
<div class="page-header"><h3>Servis Listesi {{TARIH_YAZI}}</h3></div>
<table width="100%" border="1" cellspacing="0">
<thead><tr><th>No</th><th>Adı Soyadı</th><th>Tutar</th></tr></thead>
{{#frDBDataSet1}}
<tr><td>{{_SIRA}}</td><td>{{ADI}}<br>Satır {{_SIRA}} sonu</td><td align="right">{{TUTAR}}</td></tr>
{{/frDBDataSet1}}
</table>
<p>Toplam {{frDBDataSet1_SAYI}} kayıt</p>
<div class="page-footer"><p align="right">Sayfa {{SAYFA}}</p></div>
</body></html>)");

// Builds the dataset "frDBDataSet1" with the columns ADI and TUTAR. Row i holds the name with
// suffix i and the amount 1234.5 * i, so row 3 carries 3703.5, which renders as "3.703,50". A
// count of 0 gives a dataset with columns but no rows, which emptyDataSetRenders relies on.
ReportDataSet callRows(int count)
{
    QList<QVariantList> rows;
    // Numbering starts at 1 so that each name's suffix equals the row's _SIRA value. The two-page
    // test depends on this when it checks that both numbers in a row line agree.
    for (int i = 1; i <= count; ++i)
        rows.append({QStringLiteral("ŞÜKRÜ IŞIK İĞNECİ %1").arg(i), 1234.5 * i});
    return ReportDataSet::FromRows(QStringLiteral("frDBDataSet1"), {QStringLiteral("ADI"), QStringLiteral("TUTAR")},
                                   rows);
}

// Returns a report over kListLayout that is already prepared, so its page texts can be read at
// once. It comes as a unique_ptr so that preview forms can be handed the raw pointer through
// get().
std::unique_ptr<TReport> listReport(int rows)
{
    auto r = std::make_unique<TReport>();
    r->SetTemplate(kListLayout);
    r->SetDataSets({callRows(rows)});
    // The first braced member fills the values map with TARIH_YAZI. The other two members stay
    // empty, so no callback is set.
    r->SetVariables({{{QStringLiteral("TARIH_YAZI"), QStringLiteral("5 Mart 2024 Salı")}}, {}, {}});
    r->Prepare();
    return r;
}

// True only when there are at least two pages and the second page (index 1) shows a row name. Only
// row names contain "ŞÜKRÜ", so a second page holding just the closing paragraph or the footer
// does not count.
bool tableContinues(const TReport& r)
{
    return r.PageCount() >= 2 && r.PageText(1).contains(QStringLiteral("ŞÜKRÜ"));
}

// The smallest list whose table continues on a second page.
int rowsForTwoPages()
{
    // The static caches the result for the whole run, because every probe builds and prepares a
    // full report. A failed search returns 0 and does not cache it, so the next call searches
    // again.
    static int found = 0;
    if (found)
        return found;
    // This is a linear search from one row upward. The first count whose table reaches page two is
    // the smallest such count, and the two-page test relies on that when it checks that n - 1 rows
    // stay on one page.
    for (int n = 1; n < 500; ++n)
        if (tableContinues(*listReport(n)))
            return found = n;
    return 0;
}

// Builds a throwaway report and returns its HTML. The defaults give it no datasets and no
// variables. A ReportError thrown by Prepare passes straight to the caller.
QString render(const QString& templ, const QList<ReportDataSet>& data = {}, const ReportVariables& vars = {})
{
    TReport r;
    r.SetTemplate(templ);
    r.SetDataSets(data);
    r.SetVariables(vars);
    r.Prepare();
    return r.Html();
}

// Returns an empty string when the file cannot be opened, so a comparison of contents fails
// instead of throwing. The bytes are decoded as UTF-8.
QString readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// If the open fails, QVERIFY records the failure and returns from this helper only. The calling
// test then goes on running.
void writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// PageText separates lines with '\n' and table cells with '\t'. The tests take last() as the
// footer, so they depend on the page text having no trailing newline.
QStringList lines(const QString& text)
{
    return text.split(QLatin1Char('\n'));
}

} // namespace

// Each private slot is a Qt Test case, and a slot whose name ends in _data feeds rows to the test
// of the same name. QTEST_MAIN runs them in the order they are declared. All files the tests write
// go under the one temporary directory dir_.
class TestReport : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and is removed with it. Some file names are used more than
    // once, such as kodlama.frf for every row of layoutFiles, so writers truncate before writing.
    QTemporaryDir dir_;

    QString path(const QString& name) const { return dir_.filePath(name); }

private slots:
    // Runs once before any test. Every test that writes files needs dir_, so a directory that
    // could not be made stops the run here.
    void initTestCase()
    {
        PrepareTestEnvironment();
        QVERIFY(dir_.isValid());
    }

    // ------------------------------------------------------------ rendering

    void valuesAreFormatted_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("html");
        QTest::newRow("text") << QVariant(QStringLiteral("Servis")) << QStringLiteral("Servis");
        // All five markup characters must be escaped, the apostrophe included.
        QTest::newRow("markup escaped") << QVariant(QStringLiteral("<b>A & B</b> \"c\" 'd'"))
                                        << QStringLiteral("&lt;b&gt;A &amp; B&lt;/b&gt; &quot;c&quot; &#39;d&#39;");
        QTest::newRow("turkish letters") << QVariant(QStringLiteral("ŞĞÜİÖÇ şğüıöç"))
                                         << QStringLiteral("ŞĞÜİÖÇ şğüıöç");
        // A CR LF pair and a lone LF each become a single <br>. The pair must not turn into two
        // breaks.
        QTest::newRow("memo line breaks")
            << QVariant(QStringLiteral("bir\r\niki\nüç")) << QStringLiteral("bir<br>iki<br>üç");
        QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << QStringLiteral("05.03.2024");
        // A date-time at exactly midnight prints as a date only. The next row shows that any other
        // time adds HH:mm.
        QTest::newRow("date at midnight")
            << QVariant(QDateTime(QDate(2008, 3, 5), QTime(0, 0))) << QStringLiteral("05.03.2008");
        QTest::newRow("date with time") << QVariant(QDateTime(QDate(2024, 12, 31), QTime(9, 5)))
                                        << QStringLiteral("31.12.2024 09:05");
        // Doubles use '.' to group thousands, ',' for decimals and always two decimal places. So
        // 1234567.891 rounds down to "1.234.567,89".
        QTest::newRow("amount") << QVariant(1234.5) << QStringLiteral("1.234,50");
        QTest::newRow("large amount") << QVariant(1234567.891) << QStringLiteral("1.234.567,89");
        QTest::newRow("negative amount") << QVariant(-0.5) << QStringLiteral("-0,50");
        // Integers print without grouping, unlike doubles.
        QTest::newRow("integer") << QVariant(123456) << QStringLiteral("123456");
        QTest::newRow("long integer") << QVariant(qlonglong(-70000)) << QStringLiteral("-70000");
        // A null value renders as nothing.
        QTest::newRow("null") << QVariant() << QString();
    }

    void valuesAreFormatted()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, html);
        // The same value is read three ways: as the row field V inside the section "rows", as the
        // variable "v" written in lowercase against the map key "V", and in triple braces. All
        // three must give the same escaped text, so triple braces do not switch escaping off here.
        const QString templ = QStringLiteral("[{{#rows}}{{V}}{{/rows}}]|[{{v}}]|[{{{v}}}]");
        // One dataset row holds the value, and the variable map holds it too under the name V.
        const QString out =
            render(templ, {ReportDataSet::FromRows(QStringLiteral("rows"), {QStringLiteral("V")}, {{value}})},
                   {{{QStringLiteral("V"), value}}, {}, {}});
        QCOMPARE(out, QStringLiteral("[%1]|[%1]|[%1]").arg(html));
    }

    void variablesIgnoreLetterCase_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("expected");
        QTest::newRow("map key in other case")
            << QStringLiteral("{{personel}}|{{PERSONEL}}|{{Personel}}") << QStringLiteral("AHMET|AHMET|AHMET");
        // The callback's marks are X1, X4 and ST2. So x1 and X4 each give "X" and X2 gives
        // nothing, which makes "XX". Then st2 gives "X" and ST1 gives nothing, which makes "X".
        QTest::newRow("callback marks") << QStringLiteral("{{x1}}{{X2}}{{X4}}|{{st2}}{{ST1}}")
                                        << QStringLiteral("XX|X");
        // YOK reaches the callback and gets a null QVariant. x9 starts with X but is not a mark,
        // so it gets an empty string. Both render empty.
        QTest::newRow("unknown names render empty") << QStringLiteral("[{{YOK}}][{{x9}}]") << QStringLiteral("[][]");
        // A section over a non-empty string renders its body once. An inverted section over an
        // empty string ("BOS") renders its body.
        QTest::newRow("sections on values") << QStringLiteral("{{#TARARA}}({{tarara}}){{/TARARA}}{{^BOS}}boş{{/BOS}}")
                                            << QStringLiteral("(01.03.2024 - 31.03.2024)boş");
        // bekser is in the map as "3" and the callback would return "callback" for it. The
        // expected "3" shows that the map is consulted first.
        QTest::newRow("map before callback") << QStringLiteral("{{BEKSER}}") << QStringLiteral("3");
        // The section name and the field name are both matched regardless of case against
        // frDBDataSet1 and ADI from callRows(1).
        QTest::newRow("field names in any case")
            << QStringLiteral("{{#FRDBDATASET1}}{{adi}}{{/FRDBDATASET1}}") << QStringLiteral("ŞÜKRÜ IŞIK İĞNECİ 1");
    }

    void variablesIgnoreLetterCase()
    {
        QFETCH(QString, templ);
        QFETCH(QString, expected);
        // Collects every name that reaches the callback, so the checks after rendering can see
        // both which names were asked and how they were spelled.
        QStringList asked;
        ReportVariables vars;
        vars.values = {{QStringLiteral("Personel"), QStringLiteral("AHMET")},
                       {QStringLiteral("tarara"), QStringLiteral("01.03.2024 - 31.03.2024")},
                       {QStringLiteral("bekser"), QStringLiteral("3")},
                       {QStringLiteral("BOS"), QString()}};
        // URUN bits 1 and 8 ("PC" and "UPS"), SERVIS_TANIMI bit 2.
        vars.callback = [&asked](const QString& name) -> QVariant {
            asked.append(name);
            // Upper-casing the name here makes the callback's own lookups work whatever case the
            // layout writes.
            const QString n = name.toUpper();
            // "callback" differs from the map's "3" on purpose, so the rendered text shows which
            // of the two sources answered.
            if (n == QLatin1String("BEKSER"))
                return QStringLiteral("callback");
            static const QStringList marks = {QStringLiteral("X1"), QStringLiteral("X4"), QStringLiteral("ST2")};
            if (n.startsWith(QLatin1Char('X')) || n.startsWith(QLatin1String("ST")))
                return marks.contains(n) ? QStringLiteral("X") : QString();
            return QVariant();
        };
        // callRows(1) is only needed by the last data row. The other rows never open frDBDataSet1.
        QCOMPARE(render(templ, {callRows(1)}, vars), expected);
        // The callback hears the name as the layout writes it, and not for
        // names that the map or the rows answer.
        for (const QString& n : asked) {
            // Each asked name must appear in the template, in exactly that case, right after "{{",
            // "{{#" or "{{^".
            QVERIFY2(templ.contains(QStringLiteral("{{") + n) || templ.contains(QStringLiteral("{{#") + n) ||
                         templ.contains(QStringLiteral("{{^") + n),
                     qPrintable(n));
            // Names the map answers (bekser, personel) must never reach the callback.
            QVERIFY(n.toUpper() != QLatin1String("BEKSER") && n.toUpper() != QLatin1String("PERSONEL"));
        }
    }

    void rowsInOrderWithRowHelpers()
    {
        // _SIRA counts rows from 1. The _TEK section opens on odd rows and _CIFT on even ones, and
        // frDBDataSet1_SAYI gives the row count. Row 2, for example, renders as "2c:2.469,00",
        // since 2 × 1234.5 = 2469.
        const QString out =
            render(QStringLiteral(
                       "{{#frDBDataSet1}}{{_SIRA}}{{#_TEK}}t{{/_TEK}}{{#_CIFT}}c{{/_CIFT}}:{{TUTAR}};{{/frDBDataSet1}}"
                       "={{frDBDataSet1_SAYI}}"),
                   {callRows(4)});
        QCOMPARE(out, QStringLiteral("1t:1.234,50;2c:2.469,00;3t:3.703,50;4c:4.938,00;=4"));
    }

    // With zero rows the rows section renders nothing and the inverted section renders "Kayıt
    // yok". The table header row is still kept.
    void emptyDataSetRenders()
    {
        auto r = std::make_unique<TReport>();
        r->SetTemplate(
            QStringLiteral("<div class=\"page-header\">Başlık</div><table><thead><tr><th>Adı</th></tr></thead>"
                           "{{#frDBDataSet1}}<tr><td>{{ADI}}</td></tr>{{/frDBDataSet1}}</table>"
                           "{{^frDBDataSet1}}<p>Kayıt yok</p>{{/frDBDataSet1}}"
                           "<div class=\"page-footer\">{{SAYFA}}</div>"));
        r->SetDataSets({callRows(0)});
        r->Prepare();
        QCOMPARE(r->PageCount(), 1);
        // The lines come in order: page header, header cell, the paragraph, then the footer.
        // {{SAYFA}} renders as "page / total", so a single page shows "1 / 1".
        QCOMPARE(lines(r->PageText(0)), QStringList({QStringLiteral("Başlık"), QStringLiteral("Adı"),
                                                     QStringLiteral("Kayıt yok"), QStringLiteral("1 / 1")}));

        // Nothing at all is still one page.
        TReport blank;
        blank.SetTemplate(QString());
        blank.Prepare();
        QCOMPARE(blank.PageCount(), 1);
        QCOMPARE(blank.PageText(0), QString());
    }

    void templateErrorsNameTheirLine_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("detail");
        QTest::newRow("unclosed section")
            << QStringLiteral("<html>\n<body>\n{{#frDBDataSet1}}\n<p>{{ADI}}</p>\n</body>") << 3
            << QStringLiteral("Kapanmamış bölüm \"frDBDataSet1\"");
        // An unopened section is reported at the line of its closing tag.
        QTest::newRow("unopened section")
            << QStringLiteral("<p>\n{{/frDBDataSet1}}</p>") << 2 << QStringLiteral("Açılmamış bölüm \"frDBDataSet1\"");
        QTest::newRow("unclosed tag") << QStringLiteral("a\nb\nç\nİ {{ADI") << 4 << QStringLiteral("Kapanmamış etiket");
        QTest::newRow("crossed sections") << QStringLiteral("{{#A}}\n{{#B}}\n{{/A}}\n{{/B}}") << 3
                                          << QStringLiteral("Bölüm \"B\" kapanmadan \"A\" kapatılmış");
        QTest::newRow("section left open among others")
            << QStringLiteral("{{#A}}{{/A}}\n{{^B}}\n{{#C}}{{/C}}") << 2 << QStringLiteral("Kapanmamış bölüm \"B\"");
    }

    void templateErrorsNameTheirLine()
    {
        QFETCH(QString, templ);
        QFETCH(int, line);
        QFETCH(QString, detail);
        // A good report is prepared first so the test can check that a failed Prepare keeps the
        // earlier pages.
        auto report = listReport(3);
        const int pages = report->PageCount();
        const QString before = report->PageText(0);
        // SetTemplate accepts broken text without complaint. The error appears only when Prepare
        // runs.
        report->SetTemplate(templ);
        try {
            report->Prepare();
            QFAIL("no error");
        } catch (const ReportError& e) {
            QCOMPARE(e.line(), line);
            // Only the first 12 characters of the expected detail are compared, so the detail may
            // carry more text after that prefix.
            QVERIFY2(e.detail().startsWith(detail.left(12)), qPrintable(e.detail()));
            // what() is UTF-8 and wraps the line number and the detail in a fixed Turkish
            // sentence. The preview and designer tests depend on its "(satır N)" part.
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Rapor şablonunda hata (satır %1): %2").arg(line).arg(e.detail()));
        }
        // The last good result stays.
        QCOMPARE(report->PageCount(), pages);
        QCOMPARE(report->PageText(0), before);

        // A window command reports it through the general error report.
        Msg::Script script;
        // Guard runs the command and turns the ReportError into one Critical message. It does not
        // rethrow, since the test goes on after this call.
        Msg::Guard([&] { report->Prepare(); });
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown()[0].icon, QMessageBox::Critical);
        QVERIFY(script.shown()[0].text.contains(QStringLiteral("(satır %1)").arg(line)));
    }

    void pageSettings_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QSizeF>("paperMm");
        QTest::addColumn<QMarginsF>("marginsMm");
        // Without any meta tags the page is portrait A4 with 12 mm margins on every side.
        QTest::newRow("default") << QString() << QSizeF(210, 297) << QMarginsF(12, 12, 12, 12);
        QTest::newRow("landscape A4") << QStringLiteral("<meta name=\"page-orientation\" content=\"landscape\">")
                                      << QSizeF(297, 210) << QMarginsF(12, 12, 12, 12);
        // The attribute order and the quote style may vary. The margins are read as top, right,
        // bottom, left, so "10 8 20 5" becomes QMarginsF(left 5, top 10, right 8, bottom 20).
        QTest::newRow("A5 with margins")
            << QStringLiteral("<meta content='A5' name='page-size'><meta name=\"page-margins\" content=\"10 8 20 5\">")
            << QSizeF(148, 210) << QMarginsF(5, 10, 8, 20);
        // The attribute values here are unquoted. The size is read as width x height, and two
        // margin values mean top/bottom then left/right, so "6 4" gives QMarginsF(4, 6, 4, 6).
        QTest::newRow("custom size, two margins")
            << QStringLiteral("<meta name=page-size content=100x150><meta name=\"page-margins\" content=\"6 4\">")
            << QSizeF(100, 150) << QMarginsF(4, 6, 4, 6);
    }

    void pageSettings()
    {
        QFETCH(QString, head);
        QFETCH(QSizeF, paperMm);
        QFETCH(QMarginsF, marginsMm);
        TReport r;
        r.SetTemplate(QStringLiteral("<html><head>%1</head><body>x</body></html>").arg(head));
        r.Prepare();
        // fullRect is the whole sheet, margins included. The check allows just under 1 mm of
        // difference per side, while the margins must match exactly.
        const QSizeF got = r.PageLayout().fullRect(QPageLayout::Millimeter).size();
        QVERIFY2(qAbs(got.width() - paperMm.width()) < 1 && qAbs(got.height() - paperMm.height()) < 1,
                 qPrintable(QStringLiteral("%1x%2").arg(got.width()).arg(got.height())));
        QCOMPARE(r.PageLayout().margins(QPageLayout::Millimeter), marginsMm);
    }

    // ------------------------------------------------------------ pages

    // Every page has the page header, the table's header row and its number;
    // every row appears once, both of its lines on the same page.
    void twoPageListRepeatsHeadersAndNumbersPages()
    {
        // n is the smallest row count that reaches a second page. Requiring more than 5 makes sure
        // a page holds several rows, so the checks below mean something.
        const int n = rowsForTwoPages();
        QVERIFY(n > 5);
        auto r = listReport(n);
        QCOMPARE(r->PageCount(), 2);
        // The list is indexed by row number from 1 to n, and index 0 is unused. A value of -1
        // means the row has not yet been seen on any page.
        QList<int> pageOfRow(n + 1, -1);
        for (int p = 0; p < 2; ++p) {
            const QStringList l = lines(r->PageText(p));
            QCOMPARE(l.first(), QStringLiteral("Servis Listesi 5 Mart 2024 Salı"));
            // The table's header row is repeated at the top of each page, with its cells joined by
            // tabs.
            QCOMPARE(l.value(1), QStringLiteral("No\tAdı Soyadı\tTutar"));
            QCOMPARE(l.last(), QStringLiteral("Sayfa %1 / 2").arg(p + 1));
            for (int i = 0; i < l.size(); ++i) {
                // Matches only the first line of a row: its number, the name with the same number,
                // and an amount made of digits, dots and commas.
                static const QRegularExpression row(QStringLiteral("^(\\d+)\\tŞÜKRÜ IŞIK İĞNECİ (\\d+)\\t([\\d.,]+)$"));
                const auto m = row.match(l[i]);
                if (!m.hasMatch())
                    continue;
                const int k = m.captured(1).toInt();
                QCOMPARE(m.captured(2).toInt(), k);
                // A row found on two pages fails here.
                QCOMPARE(pageOfRow[k], -1);
                pageOfRow[k] = p;
                // The row's second line must come right after its first. This shows the row was
                // not split across a page break.
                QCOMPARE(l.value(i + 1), QStringLiteral("Satır %1 sonu").arg(k));
            }
        }
        for (int k = 1; k <= n; ++k)
            QVERIFY2(pageOfRow[k] >= 0, qPrintable(QString::number(k)));
        // In order: page 1 holds the first rows, page 2 the rest.
        QVERIFY(std::is_sorted(pageOfRow.begin() + 1, pageOfRow.end()));
        // The last row is on page 2, which agrees with how rowsForTwoPages chose n.
        QCOMPARE(pageOfRow[n], 1);
        QVERIFY(lines(r->PageText(1)).contains(QStringLiteral("Toplam %1 kayıt").arg(n)));
        // One row less, the table fits on the first page.
        QVERIFY(!tableContinues(*listReport(n - 1)));
    }

    void pdfPagesCarryTheSameText()
    {
        // Five more rows than the minimum must still fit on two pages.
        const int n = rowsForTwoPages() + 5;
        auto r = listReport(n);
        QCOMPARE(r->PageCount(), 2);
        const QString file = path(QStringLiteral("liste.pdf"));
        r->ExportPdf(file);
        const QStringList pages = PdfPageTexts(file);
        QCOMPARE(pages.size(), 2);
        QList<int> seen(n + 1, 0);
        for (int p = 0; p < 2; ++p) {
            // Each line is compared whole by contains(). So the name and its "Satır k sonu" line
            // must arrive as separate lines, and "…1" cannot match inside "…12".
            const QStringList runs = lines(pages[p]);
            QVERIFY2(runs.contains(QStringLiteral("Servis Listesi 5 Mart 2024 Salı")), qPrintable(pages[p]));
            QVERIFY(runs.contains(QStringLiteral("Adı Soyadı")));
            QVERIFY(runs.contains(QStringLiteral("Sayfa %1 / 2").arg(p + 1)));
            for (int k = 1; k <= n; ++k)
                if (runs.contains(QStringLiteral("ŞÜKRÜ IŞIK İĞNECİ %1").arg(k))) {
                    ++seen[k];
                    QVERIFY(runs.contains(QStringLiteral("Satır %1 sonu").arg(k)));
                    // The PDF page and the preview page with the same index must hold the same
                    // row. The trailing tab keeps row 1 from matching row 10.
                    QVERIFY(r->PageText(p).contains(QStringLiteral("ŞÜKRÜ IŞIK İĞNECİ %1\t").arg(k)));
                }
        }
        for (int k = 1; k <= n; ++k)
            QCOMPARE(seen[k], 1);
    }

    // Many pages: every page drawn and numbered, in the preview's text and in PDF.
    void longReportNumbersEveryPage()
    {
        // Twenty-five times the two-page row count must give at least 25 pages.
        auto r = listReport(rowsForTwoPages() * 25);
        const int pages = r->PageCount();
        QVERIFY(pages >= 25);
        const QString file = path(QStringLiteral("uzun.pdf"));
        r->ExportPdf(file);
        const QStringList pdf = PdfPageTexts(file);
        QCOMPARE(pdf.size(), pages);
        for (int p = 0; p < pages; ++p) {
            // Every page's footer carries the final total, including the first pages, which are
            // laid out before the total is known.
            const QString number = QStringLiteral("Sayfa %1 / %2").arg(p + 1).arg(pages);
            QCOMPARE(lines(r->PageText(p)).last(), number);
            QVERIFY2(lines(pdf[p]).contains(number), qPrintable(number));
            QVERIFY(lines(pdf[p]).contains(QStringLiteral("Adı Soyadı")));
        }
    }

    void forcedBreaksAndTallContent_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("minPages");
        QTest::addColumn<QStringList>("mustShow");
        // A style on a paragraph forces a new page before it.
        QTest::newRow("break before a paragraph")
            << QStringLiteral("<p>Bir</p><p style=\"page-break-before: always\">İki</p>") << 2
            << QStringList{QStringLiteral("Bir"), QStringLiteral("İki")};
        // A style on a table forces a new page after it.
        QTest::newRow("break after a table")
            << QStringLiteral("<table style=\"page-break-after: always\"><tr><td>Tablo</td></tr></table><p>Sonra</p>")
            << 2 << QStringList{QStringLiteral("Tablo"), QStringLiteral("Sonra")};
        // A row taller than a page must still be shown, cut between its lines.
        QString tall = QStringLiteral("<table border=1><thead><tr><th>Başlık</th></tr></thead><tr><td>");
        // 150 lines in one cell are more than a single A6 page can hold.
        for (int i = 1; i <= 150; ++i)
            tall += QStringLiteral("Uzun satır %1<br>").arg(i);
        tall += QStringLiteral("</td></tr></table>");
        QTest::newRow("row taller than a page")
            << tall << 2 << QStringList{QStringLiteral("Uzun satır 1"), QStringLiteral("Uzun satır 150")};
        QString para;
        for (int i = 1; i <= 150; ++i)
            para += QStringLiteral("Paragraf satırı %1<br>").arg(i);
        QTest::newRow("paragraph taller than a page")
            << QStringLiteral("<p>%1</p>").arg(para) << 2
            << QStringList{QStringLiteral("Paragraf satırı 1"), QStringLiteral("Paragraf satırı 150")};
    }

    void forcedBreaksAndTallContent()
    {
        QFETCH(QString, body);
        QFETCH(int, minPages);
        QFETCH(QStringList, mustShow);
        TReport r;
        // A6 is small, so a moderate amount of content is enough to spread across pages.
        r.SetTemplate(
            QStringLiteral("<html><head><meta name=\"page-size\" content=\"A6\"></head><body>%1</body></html>")
                .arg(body));
        r.Prepare();
        QVERIFY(r.PageCount() >= minPages);
        QStringList all;
        for (int p = 0; p < r.PageCount(); ++p)
            all += lines(r.PageText(p));
        // Each marker line appears exactly once across all pages.
        for (const QString& s : mustShow)
            QCOMPARE(all.count(s), 1);
        // Line by line, nothing lost or repeated (apart from a repeated header).
        all.removeAll(QStringLiteral("Başlık"));
        QStringList unique = all;
        unique.removeDuplicates();
        // If dropping duplicates leaves the same count, no line was printed twice when content was
        // cut between pages.
        QCOMPARE(unique.size(), all.size());
    }

    // ------------------------------------------------------------ files

    void htmlExport()
    {
        TReport r;
        // The header holds {{SAYFA}}, so the HTML export must fill in the page number as well.
        r.SetTemplate(QStringLiteral("<html><head><title>T</title></head><body>"
                                     "<div class=\"page-header\">Sayfa {{SAYFA}}</div>"
                                     "{{#frDBDataSet1}}<p>{{ADI}}</p>{{/frDBDataSet1}}</body></html>"));
        r.SetDataSets({ReportDataSet::FromRows(QStringLiteral("frDBDataSet1"), {QStringLiteral("ADI")},
                                               {{QStringLiteral("İĞNE & <Şiş>")}})});
        r.Prepare();
        const QString file = path(QStringLiteral("rapor.html"));
        r.ExportHtml(file);
        const QString html = readAll(file);
        // The charset is declared so that the Turkish letters read back correctly.
        QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        // The text is escaped exactly once. "&amp;" must not turn into "&amp;amp;".
        QVERIFY(html.contains(QStringLiteral("<p>İĞNE &amp; &lt;Şiş&gt;</p>")));
        // The exported HTML carries the page number with its total, the same as the preview does.
        QVERIFY(html.contains(QStringLiteral("Sayfa 1 / 1")));
        // The characters U+E001 and U+E002 must not reach the written file.
        QVERIFY(!html.contains(QChar(0xE001)) && !html.contains(QChar(0xE002)));
    }

    void previewCentredOverItsWindow_data()
    {
        QTest::addColumn<QRect>("owner");
        // The first owner sits well inside the screen. The second one, at the right edge, may push
        // the centred form off the screen, which triggers the fallback.
        QTest::newRow("in the middle") << QRect(60, 50, 640, 480);
        QTest::newRow("at the right edge") << QRect(500, 100, 300, 400);
    }

    void previewCentredOverItsWindow()
    {
        // The preview comes up over the window it was opened from, or in the
        // middle of the screen where it would not be whole there (not at the
        // screen's top edge).
        QFETCH(QRect, owner);
        QWidget window;
        window.setGeometry(owner);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto r = listReport(3);
        TReportPreviewForm form(r.get(), &window);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect area = form.screen()->availableGeometry();
        // Whichever case applies, the whole frame must lie within the screen's available area.
        QVERIFY(area.contains(form.frameGeometry()));
        // The expected position is computed the same way: centred on the owner's frame, or on the
        // screen when that rectangle would not fit.
        QRect expected(QPoint(), form.frameGeometry().size());
        expected.moveCenter(window.frameGeometry().center());
        if (!area.contains(expected)) // not whole there: in the middle of the screen
            expected.moveCenter(area.center());
        // The frame centre may be off by at most 2 pixels, measured as Manhattan distance.
        QVERIFY2((form.frameGeometry().center() - expected.center()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(form.frameGeometry().x()).arg(form.frameGeometry().y())));
        form.hide();
    }

    void unwritableTargetsLeaveNothing_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::newRow("pdf") << QStringLiteral("pdf");
        QTest::newRow("html") << QStringLiteral("html");
        QTest::newRow("xls") << QStringLiteral("xls");
    }

    void unwritableTargetsLeaveNothing()
    {
        QFETCH(QString, ext);
        auto r = listReport(3);
        // The folder "yok" is never created, so the target cannot be written.
        const QString missing = path(QStringLiteral("yok/rapor.") + ext);
        TReportPreviewForm form(r.get());
        // The same SaveTo call serves each extension, and it must throw a ReportError.
        QVERIFY_THROWS_EXCEPTION(ReportError, form.SaveTo(missing));
        // A failed save must not leave a partial file behind.
        QVERIFY(!QFile::exists(missing));

        // A layout error leaves an existing target as it was.
        const QString existing = path(QStringLiteral("eski.") + ext);
        writeFile(existing, QStringLiteral("eski içerik"));
        const QString layout = path(QStringLiteral("hatali.frf"));
        // The layout opens a section it never closes, so the error appears when the report is
        // prepared, before anything is written.
        writeFile(layout, QStringLiteral("{{#frDBDataSet1}}"));
        // Each free function loads the layout, prepares it and writes the target in one call.
        // Whichever format fails, the old content must survive.
        if (ext == QLatin1String("pdf"))
            QVERIFY_THROWS_EXCEPTION(ReportError, ExportReportPdf(layout, {callRows(2)}, {}, existing));
        else if (ext == QLatin1String("html"))
            QVERIFY_THROWS_EXCEPTION(ReportError, ExportReportHtml(layout, {callRows(2)}, {}, existing));
        else
            QVERIFY_THROWS_EXCEPTION(ReportError, ExportReportXls(layout, {callRows(2)}, {}, existing));
        QCOMPARE(readAll(existing), QStringLiteral("eski içerik"));
    }

    void layoutFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // Plain UTF-8 is read as it is, and X is filled in from the variables.
        QTest::newRow("utf-8") << QStringLiteral("<p>Şükrü {{X}}</p>").toUtf8() << QStringLiteral("<p>Şükrü 1</p>");
        // The three bytes before "<p>" must be dropped and must not appear as text.
        QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF<p>\xC4\xB0") << QStringLiteral("<p>İ");
        // Ş in Windows-1254 is 0xDE, ı is 0xFD.
        QTest::newRow("windows-1254") << QByteArray("<p>\xDE\x61\x68\xFDn {{X}}</p>")
                                      << QStringLiteral("<p>Şahın 1</p>");
    }

    void layoutFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        // Every data row rewrites the same file name. Truncate removes the previous row's bytes.
        const QString file = path(QStringLiteral("kodlama.frf"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        TReport r;
        r.LoadFromFile(file);
        QCOMPARE(r.FileName(), file);
        r.SetVariables({{{QStringLiteral("X"), 1}}, {}, {}});
        r.Prepare();
        // Html() returns the file's text with only the placeholders filled in. Nothing is wrapped
        // around it.
        QCOMPARE(r.Html(), expected);
        // A missing file throws, and the report's file name from the successful load above is not
        // under test after that.
        QVERIFY_THROWS_EXCEPTION(ReportError, r.LoadFromFile(path(QStringLiteral("yok.frf"))));
    }

    // A layout that is no regular file of sane size is refused unread.
    void hostileLayoutFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("1.5 GB file") << "huge";
        QTest::newRow("folder") << "folder";
    }

    void hostileLayoutFiles()
    {
        QFETCH(QString, kind);
        const QString file = path(QStringLiteral("dusman_%1.frf").arg(kind));
        if (kind == "fifo") {
            // Opening a FIFO for reading blocks until a writer appears. So the loader must refuse
            // it by file type, not try to read it.
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (kind == "zero") {
            // /dev/zero never ends, so reading the link to it would not stop.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
        } else if (kind == "huge") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 1536 MiB is 1.5 GiB. The test expects the file to be refused by its size before any
            // reading starts.
            QVERIFY(f.resize(1536LL * 1024 * 1024)); // sparse
        } else {
            // A folder with the layout's name must be refused as well.
            QVERIFY(QDir(dir_.path()).mkdir(QFileInfo(file).fileName()));
        }
        // The clock checks that every kind of file is refused within 5 seconds.
        QElapsedTimer clock;
        clock.start();
        TReport r;
        try {
            r.LoadFromFile(file);
            QFAIL("a hostile layout was read");
        } catch (const ReportError& e) {
            const QString text = QString::fromUtf8(e.what());
            // The error message names the file that was refused.
            QVERIFY2(text.contains(QFileInfo(file).fileName()), qPrintable(text));
        }
        QVERIFY(clock.elapsed() < 5000);
        // After a refusal the report's template is still empty.
        QVERIFY(r.Template().isEmpty());
    }

    // Tables inside tables: the text layout's time doubles with each level and
    // thousands of levels overflow its stack. Deep nesting is refused with a
    // clear error, also when a section repeats an unclosed table; ordinary
    // nesting still renders.
    void deepNestingRefused_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("error"); // empty: renders
        // Twenty thousand tables are opened and none is closed.
        QTest::newRow("20,000 nested tables")
            << QString("<table><tr><td>").repeated(20000) + QStringLiteral("x") << 0 << "tablolar çok derin";
        // Tags are matched regardless of case. Closing every table does not lower the depth that
        // was reached.
        QTest::newRow("closed 20,000 deep") << QString("<TABLE><tr><td>").repeated(20000) + QStringLiteral("x") +
                                                   QString("</td></tr></TABLE>").repeated(20000)
                                            << 0 << "tablolar çok derin";
        // Each of the 500 rows opens one more table and none is closed, so the nesting grows row
        // by row.
        QTest::newRow("a section repeating an unclosed table")
            << QStringLiteral("{{#rows}}<table><tr><td>{{V}}{{/rows}}") << 500 << "tablolar çok derin";
        // Nested sections are limited on their own and give a different message from nested
        // tables.
        QTest::newRow("20,000 nested sections")
            << QString("{{#rows}}").repeated(20000) + QString("{{/rows}}").repeated(20000) << 1 << "Bölümler çok derin";
        QTest::newRow("three levels render") << QString("<table><tr><td>").repeated(3) + QStringLiteral("{{v}}") +
                                                    QString("</td></tr></table>").repeated(3)
                                             << 1 << QString();
        // Five hundred tables side by side, none inside another, must still render.
        QTest::newRow("many tables side by side")
            << QStringLiteral("{{#rows}}<table><tr><td>{{V}}</td></tr></table>{{/rows}}") << 500 << QString();
    }

    void deepNestingRefused()
    {
        QFETCH(QString, templ);
        QFETCH(int, rows);
        QFETCH(QString, error);
        QList<QVariantList> data;
        // The rows hold the values 0 up to rows - 1 in the single column V.
        for (int i = 0; i < rows; ++i)
            data << QVariantList{i};
        TReport r;
        r.SetTemplate(templ);
        r.SetDataSets({ReportDataSet::FromRows(QStringLiteral("rows"), {QStringLiteral("V")}, data)});
        r.SetVariables({{{QStringLiteral("v"), 7}}, {}, {}});
        QElapsedTimer clock;
        clock.start();
        try {
            r.Prepare();
            // If no error was expected, the layout must render and give at least one page.
            QVERIFY2(error.isEmpty(), "deep nesting was laid out");
            QVERIFY(r.PageCount() >= 1);
        } catch (const ReportError& e) {
            // An error thrown when none was expected fails the row and shows the engine's own
            // message.
            QVERIFY2(!error.isEmpty(), e.what());
            QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
        }
        // Refused or rendered, each row must finish within 20 seconds.
        QVERIFY(clock.elapsed() < 20000);
    }

    void excelExportKeepsNumbersAndDates()
    {
        // Without the LibreOffice program the workbook cannot be read back, so the test is
        // skipped, not failed.
        if (LibreOfficeProgram().isEmpty())
            QSKIP("LibreOffice is needed to read the workbook back");
        TReport r;
        // The title becomes the sheet's name, as checked below.
        r.SetTitle(QStringLiteral("Servis Listesi"));
        r.SetTemplate(QStringLiteral(
            "<div class=\"page-header\"><b>Günün Servisleri</b></div>"
            "<table><thead><tr><th>Adı</th><th>Tutar</th><th>Tarih</th><th>Adet</th></tr></thead>"
            "{{#ds}}<tr><td>{{ADI}}</td><td>{{TUTAR}}</td><td>{{TARIH}}</td><td>{{ADET}} ad.</td></tr>{{/ds}}"
            "</table><p>Toplam {{ds_SAYI}}</p><div class=\"page-footer\">{{SAYFA}}</div>"));
        r.SetDataSets({ReportDataSet::FromRows(
            QStringLiteral("ds"),
            {QStringLiteral("ADI"), QStringLiteral("TUTAR"), QStringLiteral("TARIH"), QStringLiteral("ADET")},
            {{QStringLiteral("ŞÜKRÜ <Işık>"), 1234.5, QDate(2024, 3, 5), 2},
             {QStringLiteral("Ayşe\nÖz"), -7.25, QDateTime(QDate(2024, 3, 6), QTime(14, 30)), 10}})});
        // The data holds mixed types: a string with markup, a string with a line break, negative
        // amounts, plain dates and a date-time.
        const QString file = path(QStringLiteral("rapor.xls"));
        r.ExportXls(file);
        QList<SheetText> sheets;
        QString error;
        // ReadWorkbook fills sheets and sets error if it fails. The error text is shown when the
        // check fails.
        QVERIFY2(ReadWorkbook(file, &sheets, &error), qPrintable(error));
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets[0].name, QStringLiteral("Servis Listesi"));
        // The page header becomes the first row and the closing paragraph the last. The rows in
        // between are the table's header and its data rows.
        const QList<QStringList> expected = {
            {QStringLiteral("Günün Servisleri")},
            {QStringLiteral("Adı"), QStringLiteral("Tutar"), QStringLiteral("Tarih"), QStringLiteral("Adet")},
            // Amounts and dates are numbers with formats (shown in LibreOffice's
            // en-US way), the mixed cell is text.
            {QStringLiteral("ŞÜKRÜ <Işık>"), QStringLiteral("1,234.50"), QStringLiteral("05.03.2024"),
             QStringLiteral("2 ad.")},
            {QStringLiteral("Ayşe\nÖz"), QStringLiteral("-7.25"), QStringLiteral("06.03.2024 14:30"),
             QStringLiteral("10 ad.")},
            {QStringLiteral("Toplam 2")},
        };
        // With exactly five rows expected, the page footer and its number must not be exported.
        QCOMPARE(sheets[0].rows.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            for (int c = 0; c < expected[i].size(); ++c)
                QCOMPARE(sheets[0].rows[i].value(c), expected[i][c]);
    }

    // ------------------------------------------------------------ datasets

    void dataSetRowsThroughTheCursorlessReader()
    {
        TestDb db;
        // The first record's ADRES holds a CR LF pair, and the other two records leave ADRES
        // unset. The dates are in day.month.year form.
        db.exec({QStringLiteral("INSERT INTO SERVIS (CARI_KODU, ADI, SOYADI, ADRES, TARIH, KAYIT_ZAMANI, DURUM, SORUN) "
                                "VALUES ('C1', 'ŞÜKRÜ', 'IŞIK', 'Atatürk Cd. 5' || ASCII_CHAR(13) || ASCII_CHAR(10) || "
                                "'Kadıköy', '05.03.2024', '05.03.2024 14:30', '2', 'YAZICI <A4>')"),
                 QStringLiteral("INSERT INTO SERVIS (CARI_KODU, ADI, SOYADI, TARIH, KAYIT_ZAMANI, DURUM, SORUN) "
                                "VALUES ('C2', 'AYŞE', 'ÖZ', '05.03.2024', '05.03.2024 09:05', '1', 'AĞ')"),
                 QStringLiteral("INSERT INTO SERVIS (CARI_KODU, ADI, SOYADI, TARIH, KAYIT_ZAMANI, DURUM, SORUN) "
                                "VALUES ('C3', 'İSMAİL', 'ĞÜNEŞ', '06.03.2024', '06.03.2024 10:00', '6', 'EKRAN')")});
        auto dm = db.connect();
        TIBTable* t = DM->ServisTB;
        t->Open();
        QCOMPARE(t->RecordCount(), 3);
        // The cursor is moved to record 2 before the dataset is read. The checks at the end show
        // that reading left it there.
        t->SetRecNo(2);
        // Derived columns as a caller hands them: one over a field of the row,
        // one over a missing field, one named like a field of the row.
        const QList<ReportDerivedColumn> derived = {
            {QStringLiteral("DURUM_X"), QStringLiteral("DURUM"),
             [](const QVariant& v) { return QVariant(QStringLiteral("<%1>").arg(v.toString())); }},
            {QStringLiteral("YOK_X"), QStringLiteral("YOK"), [](const QVariant&) { return QVariant(1); }},
            {QStringLiteral("ADI"), QStringLiteral("SOYADI"), [](const QVariant&) { return QVariant(2); }},
        };
        // Building the dataset takes every field of the table plus the derived columns that
        // qualify.
        const ReportDataSet ds = ReportDataFromDataSet(QStringLiteral("frDBDataSet1"), t, derived);
        QVERIFY(ds.columns.contains(QStringLiteral("SERVIS_ELAMANI")));
        // A derived column over an existing field is added after all the table's own fields.
        QCOMPARE(ds.columns.last(), QStringLiteral("DURUM_X"));
        // A derived column whose source field does not exist is left out.
        QVERIFY(!ds.columns.contains(QStringLiteral("YOK_X")));
        // A derived column named like an existing field is not added a second time. The rendered
        // ADI still shows the field's own value, not 2.
        QCOMPARE(ds.columns.count(QStringLiteral("ADI")), 1);
        // The engine itself offers no readable forms of coded columns.
        QCOMPARE(ds.columns.size(), t->FieldCount() + 1);
        // Without derived columns, the columns are exactly the field names, in field order.
        QCOMPARE(ReportDataFromDataSet(QStringLiteral("frDBDataSet1"), t).columns, t->FieldNames());
        // The field names are written here in mixed case. DURUM_X wraps DURUM in angle brackets,
        // so its value must be escaped.
        const QString out =
            render(QStringLiteral("{{#frDBDataSet1}}{{ADI}} {{soyadi}}|{{TARIH}}|{{KAYIT_ZAMANI}}|{{DURUM}}:"
                                  "{{durum_x}}|{{SORUN}}|{{ADRES}}\n{{/frDBDataSet1}}"),
                   {ds});
        QStringList expected;
        const QHash<QString, QString> byName = {
            {QStringLiteral("ŞÜKRÜ"),
             QStringLiteral("ŞÜKRÜ IŞIK|05.03.2024|05.03.2024 14:30|2:&lt;2&gt;|YAZICI &lt;A4&gt;|"
                            "Atatürk Cd. 5<br>Kadıköy")},
            {QStringLiteral("AYŞE"), QStringLiteral("AYŞE ÖZ|05.03.2024|05.03.2024 09:05|1:&lt;1&gt;|AĞ|")},
            {QStringLiteral("İSMAİL"), QStringLiteral("İSMAİL ĞÜNEŞ|06.03.2024|06.03.2024 10:00|6:&lt;6&gt;|EKRAN|")},
        };
        // The dataset's own order.
        const int adi = t->FieldByName(QStringLiteral("ADI"))->Index();
        // The expected lines are listed in the order the dataset returns its rows, which need not
        // be the order the records were inserted.
        for (int row = 0; row < t->RecordCount(); ++row)
            expected.append(byName.value(t->CellValue(row, adi).toString()));
        QCOMPARE(out, expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        // Reading the rows must keep the record position and leave the table in browse state.
        QCOMPARE(t->RecNo(), 2);
        QCOMPARE(t->State(), DSState::Browse);
    }

    // ------------------------------------------------------------ windows

    void previewWindow()
    {
        const int n = rowsForTwoPages() * 2 + 3; // three pages
        auto r = listReport(n);
        r->SetTitle(QStringLiteral("İstek Formu"));
        QCOMPARE(r->PageCount(), 3);
        TReportPreviewForm form(r.get());
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("İstek Formu"));
        // The print preview widget has exactly as many pages as the report.
        QCOMPARE(form.Preview->pageCount(), 3);
        QCOMPARE(form.SayfaLb->text(), QStringLiteral("/ 3"));
        QCOMPARE(form.CurrentPage(), 1);
        // On the first page the previous-page button is disabled. On the last page the next-page
        // button is disabled.
        QVERIFY(!form.OncekiBtn->isEnabled());
        form.SonrakiBtn->click();
        QCOMPARE(form.CurrentPage(), 2);
        QCOMPARE(form.SayfaEdit->value(), 2);
        form.SonBtn->click();
        QCOMPARE(form.CurrentPage(), 3);
        QVERIFY(!form.SonrakiBtn->isEnabled());
        // Setting the spin box also moves the current page.
        form.SayfaEdit->setValue(1);
        QCOMPARE(form.CurrentPage(), 1);

        // Find: the row's page, any letter case; then from the next page on.
        QVERIFY(form.FindNext(QStringLiteral("ŞÜKRÜ IŞIK İĞNECİ %1\t").arg(n)));
        QCOMPARE(form.CurrentPage(), 3);
        // Searching starts after the current page and wraps around. From page 3 it therefore
        // reaches page 1, with the letter case ignored.
        QVERIFY(form.FindNext(QStringLiteral("sAYFA 1 / 3")));
        QCOMPARE(form.CurrentPage(), 1);
        Msg::Script script;
        form.BulEdit->setText(QStringLiteral("Olmayan metin"));
        form.BulBtn->click();
        QCOMPARE(script.shown().size(), 1);
        // When the text is not found, a single message is shown and the page stays where it was.
        QCOMPARE(script.shown()[0].text, QStringLiteral("Aranan metin bulunamadı."));
        QCOMPARE(form.CurrentPage(), 1);

        // Saving writes the three kinds of file.
        for (const QString& name : {QStringLiteral("o.pdf"), QStringLiteral("o.html"), QStringLiteral("o.xls")}) {
            form.SaveTo(path(name));
            // Each of the three formats produces a file of more than 100 bytes.
            QVERIFY(QFileInfo(path(name)).size() > 100);
        }
        QCOMPARE(PdfPageTexts(path(QStringLiteral("o.pdf"))).size(), 3);
        // The close button hides the form, which is still owned by this scope.
        form.KapatBtn->click();
        QVERIFY(!form.isVisible());
    }

    // The find box takes what every input takes: control characters are
    // dropped, a character the database cannot hold (so never in a report)
    // is refused with a warning naming it; what is shown is what is sought.
    void previewFindBoxGuarded_data()
    {
        QTest::addColumn<bool>("paste"); // false: typed as one key
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("named"); // as the warning names it; empty: none
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        // The typed character is refused, so the field keeps only "Say". The warning names the
        // character and its code point.
        QTest::newRow("emoji typed") << false << emoji << "Say"
                                     << "\"" + emoji + "\" (U+1F600)";
        // A paste that holds one refused character is refused as a whole. Even its valid letters
        // do not reach the field.
        QTest::newRow("Cyrillic pasted with text")
            << true << QString::fromUtf8("fa\xD0\x96") << "Say" << QString::fromUtf8("\"\xD0\x96\" (U+0416)");
        // NUL and line-break characters are dropped without any warning, and the rest of the paste
        // is kept.
        QTest::newRow("NUL and line break pasted") << true << QString("fa") + QChar(0) + "\r\n1"
                                                   << "Sayfa 1" << QString();
    }
    void previewFindBoxGuarded()
    {
        QFETCH(bool, paste);
        QFETCH(QString, input);
        QFETCH(QString, shown);
        QFETCH(QString, named);
        auto r = listReport(rowsForTwoPages() * 2 + 3); // three pages
        TReportPreviewForm form(r.get());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        Msg::Script script;
        form.BulEdit->setFocus();
        // Typing "Say" first gives the field a known prefix that every data row builds on.
        QTest::keyClicks(form.BulEdit, QStringLiteral("Say"));
        if (paste) {
            QApplication::clipboard()->setText(input);
            QTest::keyClick(form.BulEdit, Qt::Key_V, Qt::ControlModifier);
        } else {
            // The string arrives as the text of a single key press that has no key code.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, input);
            QApplication::sendEvent(form.BulEdit, &press);
        }
        QTest::qWait(20); // the warning comes once the key is handled
        QCOMPARE(form.BulEdit->text(), shown);
        if (named.isEmpty()) {
            QCOMPARE(script.shown().size(), 0);
        } else {
            QCOMPARE(script.shown().size(), 1);
            QCOMPARE(script.shown()[0].text,
                     named + QStringLiteral(" karakteri veritabanına kaydedilemez; yazılmadı."));
        }
        // Enter seeks what is shown: every page says "Sayfa".
        form.SonBtn->click();
        // Warnings from earlier in this test are cleared, so only the search counts below.
        script.clear();
        // From the last page the search wraps to page 1, which holds "Sayfa". The absence of any
        // message means the text was found.
        QTest::keyClick(form.BulEdit, Qt::Key_Return);
        QCOMPARE(script.shown().size(), 0);
        QCOMPARE(form.CurrentPage(), 1);
    }

    void showReportPreviewOpensAndReportsErrorsFirst()
    {
        const QString layout = path(QStringLiteral("onizleme.frf"));
        writeFile(layout, kListLayout);
        QString seenTitle;
        int seenPages = -1;
        // A zero-delay shot runs once the modal preview's event loop is running. It records what
        // the preview shows and rejects it, so ShowReportPreview returns.
        QTimer::singleShot(0, [&] {
            if (auto* f = qobject_cast<TReportPreviewForm*>(QApplication::activeModalWidget())) {
                seenTitle = f->windowTitle();
                seenPages = f->Preview->pageCount();
                f->reject();
            }
        });
        ShowReportPreview(layout, {callRows(3)}, {}, QStringLiteral("Servis Listesi"));
        QCOMPARE(seenTitle, QStringLiteral("Servis Listesi"));
        // Three rows fit on one page.
        QCOMPARE(seenPages, 1);

        writeFile(layout, QStringLiteral("ilk\n{{#frDBDataSet1}}"));
        bool opened = false;
        QTimer closer;
        // The timer polls every 50 ms. Any modal window that appears is recorded and closed, so
        // the test cannot hang.
        connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                opened = true;
                w->close();
            }
        });
        closer.start(50);
        try {
            ShowReportPreview(layout, {callRows(3)});
            QFAIL("no error");
        } catch (const ReportError& e) {
            // The layout error is thrown before any window opens, as opened = false confirms.
            QCOMPARE(e.line(), 2);
        }
        QVERIFY(!opened);
    }

    void designerPreviewsAsYouTypeAndSavesToTheFile()
    {
        const QString layout = path(QStringLiteral("tasarim.frf"));
        writeFile(layout, kListLayout);
        const int n = rowsForTwoPages();
        // The designer gets the file together with the data and variables it previews.
        TReportDesignerForm form(layout, {callRows(n)},
                                 {{{QStringLiteral("TARIH_YAZI"), QStringLiteral("bugün")}}, {}, {}});
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Rapor Tasarımı - tasarim.frf"));
        // ErrorLine 0 means the current text has no error.
        QCOMPARE(form.ErrorLine(), 0);
        QCOMPARE(form.Report().PageCount(), 2);
        QCOMPARE(form.Preview->pageCount(), 2);
        QVERIFY(!form.Modified());

        // A broken text shows its line and keeps the last good preview.
        QString broken = kListLayout;
        // Removing the closing tag leaves the section open, so the error points to the line of its
        // opening tag.
        broken.replace(QStringLiteral("{{/frDBDataSet1}}"), QString());
        form.SablonEdit->setPlainText(broken);
        QVERIFY(form.Modified());
        QVERIFY(form.windowTitle().endsWith(QLatin1String(" *")));
        // The opening line is one plus the number of newlines before the opening tag.
        const int openLine =
            1 +
            int(kListLayout.left(kListLayout.indexOf(QStringLiteral("{{#frDBDataSet1}}"))).count(QLatin1Char('\n')));
        // The preview updates after a delay, so the error line is polled, not read once.
        QTRY_COMPARE(form.ErrorLine(), openLine);
        QVERIFY(form.HataLb->text().contains(QStringLiteral("Satır %1").arg(openLine)));
        // The report still has the two pages of the last good text.
        QCOMPARE(form.Report().PageCount(), 2);

        // Going to the error puts the cursor on that line.
        form.SablonEdit->moveCursor(QTextCursor::End);
        // Activating the error link moves the cursor to the error line. blockNumber counts from 0,
        // hence the + 1.
        emit form.HataLb->linkActivated(QStringLiteral("#"));
        QCOMPARE(form.SablonEdit->textCursor().blockNumber() + 1, openLine);

        // A valid text previews again; the change is seen after the delay.
        QString shorter = kListLayout;
        // A new first header row is added, so the new text can be told apart in the preview.
        shorter.replace(QStringLiteral("<thead>"), QStringLiteral("<thead><tr><th colspan=3>Yeni başlık</th></tr>"));
        form.SablonEdit->setPlainText(shorter);
        QTRY_COMPARE(form.ErrorLine(), 0);
        QVERIFY(form.Report().PageText(0).contains(QStringLiteral("Yeni başlık")));
        QVERIFY(form.HataLb->text().isEmpty());

        // Saved, the file holds the text and the next report uses it at once.
        QVERIFY(form.Save());
        QVERIFY(!form.Modified());
        // The file holds exactly the editor text, with nothing added.
        QCOMPARE(readAll(layout), shorter);
        // A new report loads the saved file, which shows the change is on disk and not only in the
        // form.
        TReport next;
        next.LoadFromFile(layout);
        next.SetDataSets({callRows(1)});
        next.Prepare();
        QVERIFY(next.PageText(0).contains(QStringLiteral("Yeni başlık")));
        form.close();
    }

    void designerAsksBeforeDroppingChanges_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saved");
        QTest::newRow("yes saves") << int(QMessageBox::Yes) << true;
        QTest::newRow("no drops") << int(QMessageBox::No) << false;
    }

    void designerAsksBeforeDroppingChanges()
    {
        QFETCH(int, answer);
        QFETCH(bool, saved);
        const QString layout = path(QStringLiteral("soru.frf"));
        writeFile(layout, QStringLiteral("<p>eski</p>"));
        TReportDesignerForm form(layout, {}, {});
        form.show();
        form.SablonEdit->setPlainText(QStringLiteral("<p>yeni</p>"));
        Msg::Script script;
        // The scripted answer replies to the question, which comes up because the text was
        // changed.
        script.answer(QMessageBox::StandardButton(answer));
        form.KapatBtn->click();
        QCOMPARE(script.shown().size(), 1);
        // The question uses this fixed caption and the Question icon.
        QCOMPARE(script.shown()[0].caption, QStringLiteral(".:: ? ::."));
        QCOMPARE(script.shown()[0].icon, QMessageBox::Question);
        QVERIFY(!form.isVisible());
        // The file holds the new text only when the answer was Yes.
        QCOMPARE(readAll(layout), saved ? QStringLiteral("<p>yeni</p>") : QStringLiteral("<p>eski</p>"));

        // Unchanged, it closes without asking.
        TReportDesignerForm again(layout, {}, {});
        again.show();
        script.clear();
        again.KapatBtn->click();
        QVERIFY(script.shown().isEmpty());
        QVERIFY(!again.isVisible());
    }

    void designerSaveFailureIsReported()
    {
        const QString folder = path(QStringLiteral("silinecek"));
        QVERIFY(QDir().mkpath(folder));
        const QString layout = folder + QStringLiteral("/r.frf");
        writeFile(layout, QStringLiteral("<p>x</p>"));
        TReportDesignerForm form(layout, {}, {});
        form.SablonEdit->setPlainText(QStringLiteral("<p>y</p>"));
        // The folder is removed after the form has loaded the file, so the save has nowhere to
        // write.
        QVERIFY(QDir(folder).removeRecursively());
        Msg::Script script;
        // A failed save returns false, shows one Critical message, keeps the form marked modified
        // and creates no file.
        QVERIFY(!form.Save());
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown()[0].icon, QMessageBox::Critical);
        QVERIFY(script.shown()[0].text.startsWith(QStringLiteral("Rapor dosyası kaydedilemedi")));
        QVERIFY(form.Modified());
        QVERIFY(!QFile::exists(layout));
        // Closing then asks; a failed save keeps the window open.
        form.show();
        script.clear();
        // Answering Yes makes the form try to save again. That save fails, so the window stays
        // open.
        script.answer(QMessageBox::Yes);
        form.KapatBtn->click();
        QVERIFY(form.isVisible());
        // Answering No drops the change, and the window closes.
        script.answer(QMessageBox::No);
        form.KapatBtn->click();
        QVERIFY(!form.isVisible());
    }
};

// QTEST_MAIN creates the application and runs every slot. The moc include is needed because
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
