// The spreadsheet writer: workbooks are read back by LibreOffice and compared
// cell by cell.
#include "common/core/xlswriter.h"
#include "common/report/datasetxls.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "sheetcheck.h"
#include "testdb.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Repeats the pattern until there are at least length characters, then cuts to exactly length. For
// example, length 5 with "ab" builds "ababab" and returns "ababa".
QString longText(int length, const QString& pattern)
{
    QString s;
    while (s.size() < length)
        s += pattern;
    s.truncate(length);
    return s;
}

// Returns a pointer into sheets that stays valid only while that list is unchanged, or nullptr
// when no sheet has the name.
const SheetText* findSheet(const QList<SheetText>& sheets, const QString& name)
{
    for (const SheetText& s : sheets)
        if (s.name == name)
            return &s;
    return nullptr;
}

QString cell(const SheetText& sheet, int row, int col)
{
    // A row or column past what the read-back holds counts as an empty cell, so a short row
    // compares as empty instead of indexing past its end.
    if (row >= sheet.rows.size() || col >= sheet.rows[row].size())
        return QString();
    return sheet.rows[row][col];
}

// The label is both the data tag and the text written in the first column. The value is handed to
// the writer, and shown is the text expected back from the spreadsheet.
struct CellCase
{
    const char* label;
    QVariant value;
    QString shown;
};

// One row per case: label, value. Strings with 8-bit and 16-bit characters
// longer than a record force the string table to continue inside a string.
QList<CellCase> cellCases()
{
    // The cases are written in this order, so case i lands on row i + 1 of the first sheet, below
    // the title row.
    return {
        {"text", QStringLiteral("Servis"), QStringLiteral("Servis")},
        {"turkish letters", QStringLiteral("ŞEYMA ĞÜLÜŞ İĞNE ıi çÇ öÖ üÜ"),
         QStringLiteral("ŞEYMA ĞÜLÜŞ İĞNE ıi çÇ öÖ üÜ")},
        {"markup characters", QStringLiteral("<b>a & \"b\" 'c'</b>"), QStringLiteral("<b>a & \"b\" 'c'</b>")},
        {"integer", 42, QStringLiteral("42")},
        {"negative long integer", qlonglong(-70000), QStringLiteral("-70000")},
        {"amount", 1234.5, QStringLiteral("1,234.50")},
        {"large amount rounded", 1234567.891, QStringLiteral("1,234,567.89")},
        {"negative amount", -15.25, QStringLiteral("-15.25")},
        {"date", QDate(2024, 3, 5), QStringLiteral("05.03.2024")},
        {"date-time at midnight", QDateTime(QDate(2008, 3, 5), QTime(0, 0)), QStringLiteral("05.03.2008")},
        {"date with time of day", QDateTime(QDate(2024, 12, 31), QTime(14, 30)), QStringLiteral("31.12.2024 14:30")},
        {"the empty date before 1900", QDate(1899, 12, 30), QString()},
        {"date-time before 1900", QDateTime(QDate(1899, 12, 30), QTime(0, 0)), QString()},
        {"first day of 1900 as text", QDate(1900, 1, 1), QStringLiteral("01.01.1900")},
        {"memo with line breaks", QStringLiteral("Birinci satır\r\nİkinci satır\nÜçüncü"),
         QStringLiteral("Birinci satır\nİkinci satır\nÜçüncü")},
        {"memo of 1000 characters", longText(1000, QStringLiteral("Arıza: ekran görüntü vermiyor; ")),
         longText(1000, QStringLiteral("Arıza: ekran görüntü vermiyor; "))},
        {"16-bit text over a record", longText(6000, QStringLiteral("şğı-")), longText(6000, QStringLiteral("şğı-"))},
        {"8-bit text over a record", longText(9000, QStringLiteral("abcçöü ")),
         longText(9000, QStringLiteral("abcçöü "))},
        {"repeated text", QStringLiteral("Servis"), QStringLiteral("Servis")},
        {"yes", true, QStringLiteral("Evet")},
        {"null", QVariant(), QString()},
        {"empty text", QString(), QString()},
    };
}

} // namespace

class TestXls : public QObject
{
    Q_OBJECT

private:
    // Holds every workbook the tests write, and is removed together with the test object.
    QTemporaryDir dir_;
    // The first workbook, written and read back once in initTestCase and then shared by the tests
    // that follow.
    QList<SheetText> cells_;
    // The error text from reading the shared workbook, shown when that read fails.
    QString cellsError_;

private slots:
    void initTestCase()
    {
        PrepareTestEnvironment();
        QVERIFY(dir_.isValid());
        // A QSKIP in initTestCase skips every test of the class, since they all read workbooks
        // back through LibreOffice.
        if (LibreOfficeProgram().isEmpty())
            QSKIP("LibreOffice (libreoffice-calc-nogui) is needed to read the workbooks back");
        XlsWriter w;
        w.addSheet(QStringLiteral("Hücreler"), {QStringLiteral("Durum"), QStringLiteral("Değer")});
        // Each case becomes one row: its label, then its value.
        for (const CellCase& c : cellCases())
            w.addRow({QString::fromUtf8(c.label), c.value});
        using K = XlsWriter::Kind;
        // Four kinds are given for five titles. The fifth column, "Oto", gets no kind, and the
        // cases below call it automatic.
        w.addSheet(QStringLiteral("Türler"),
                   {QStringLiteral("Metin"), QStringLiteral("Sayı"), QStringLiteral("Tutar"), QStringLiteral("Tarih"),
                    QStringLiteral("Oto")},
                   {K::Text, K::Number, K::Amount, K::Date});
        // A ten-digit integer in a text column, an integer in an amount column and a date-time in
        // a date column. Each is read back by columnKinds.
        w.addRow({5321234567LL, 1234.5, 1000, QDateTime(QDate(2024, 3, 5), QTime(9, 5)), 7});
        w.addRow({QDate(2024, 3, 5), QStringLiteral("yok"), 0.5, QStringLiteral("05.03.2024"), 2.25});
        // 1899-12-30 is the date shown empty. The row's last value checks that cells after empty
        // ones are still written.
        w.addRow({QDate(1899, 12, 30), 1, 2, QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 3});
        const QString path = dir_.filePath(QStringLiteral("hucreler.xls"));
        w.save(path);
        // A failed read stops initTestCase, and with it the whole class.
        if (!ReadWorkbook(path, &cells_, &cellsError_))
            QFAIL(qPrintable(cellsError_));
    }

    void sheetsKeepTheirNamesAndTitles()
    {
        QCOMPARE(cells_.size(), 2);
        QCOMPARE(cells_[0].name, QStringLiteral("Hücreler"));
        QCOMPARE(cells_[1].name, QStringLiteral("Türler"));
        QCOMPARE(cells_[0].rows.value(0), QStringList({QStringLiteral("Durum"), QStringLiteral("Değer")}));
        // One row per case, plus the title row.
        QCOMPARE(cells_[0].rows.size(), cellCases().size() + 1);
    }

    void cellValues_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown");
        const QList<CellCase> cases = cellCases();
        // The row is i + 1 because row 0 holds the titles.
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(cases[i].label) << i + 1 << cases[i].shown;
    }

    void cellValues()
    {
        QFETCH(int, row);
        QFETCH(QString, shown);
        const SheetText* sheet = findSheet(cells_, QStringLiteral("Hücreler"));
        QVERIFY(sheet);
        // The first column must repeat the label, which confirms the row belongs to this case
        // before its value is compared.
        QCOMPARE(cell(*sheet, row, 0), QString::fromUtf8(QTest::currentDataTag()));
        const QString got = cell(*sheet, row, 1);
        // Comparing sizes first reports a length difference as two numbers, which is easier to
        // read than a diff of strings 6000 or 9000 characters long.
        QCOMPARE(got.size(), shown.size());
        QCOMPARE(got, shown);
    }

    void columnKinds_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("shown");
        // 5321234567 is too large for a 32-bit integer. In a text column it must come back as its
        // plain digits.
        QTest::newRow("number as text") << 1 << 0 << QStringLiteral("5321234567");
        QTest::newRow("float in a number column") << 1 << 1 << QStringLiteral("1234.5");
        // An amount column formats even an integer with grouping and two decimals: 1000 becomes
        // "1,000.00".
        QTest::newRow("integer in an amount column") << 1 << 2 << QStringLiteral("1,000.00");
        QTest::newRow("date-time in a date column") << 1 << 3 << QStringLiteral("05.03.2024 09:05");
        QTest::newRow("integer in an automatic column") << 1 << 4 << QStringLiteral("7");
        QTest::newRow("date in a text column") << 2 << 0 << QStringLiteral("05.03.2024");
        QTest::newRow("text in a number column") << 2 << 1 << QStringLiteral("yok");
        QTest::newRow("fraction in an amount column") << 2 << 2 << QStringLiteral("0.50");
        // A string that looks like a date stays the same string in a date column rather than being
        // turned into a date.
        QTest::newRow("text in a date column stays text") << 2 << 3 << QStringLiteral("05.03.2024");
        QTest::newRow("float in an automatic column") << 2 << 4 << QStringLiteral("2.25");
        QTest::newRow("empty date in a text column") << 3 << 0 << QString();
        QTest::newRow("empty date in a date column") << 3 << 3 << QString();
        QTest::newRow("the row goes on after it") << 3 << 4 << QStringLiteral("3");
    }

    void columnKinds()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, shown);
        const SheetText* sheet = findSheet(cells_, QStringLiteral("Türler"));
        QVERIFY(sheet);
        QCOMPARE(cell(*sheet, row, col), shown);
    }

    // Titles in the bold font, data in the plain one; amounts and dates are
    // number cells with their formats, not texts.
    void titlesBoldNumbersAsNumbers()
    {
        XlsWriter w;
        w.addSheet(QStringLiteral("Biçim"),
                   {QStringLiteral("Başlık"), QStringLiteral("Tutar"), QStringLiteral("Tarih")});
        w.addRow({QStringLiteral("veri"), 1234.5, QDate(2024, 3, 5)});
        // The second argument, true, marks the row as bold. Its date-time cell is checked for bold
        // below.
        w.addRow({QStringLiteral("kalın"), 2, QDateTime(QDate(2024, 3, 5), QTime(14, 30))}, true);
        const QString path = dir_.filePath(QStringLiteral("bicim.xls"));
        w.save(path);
        QByteArray html;
        QString error;
        // Converting to HTML exposes each cell's font tags and its underlying value in the sdval
        // attribute.
        QVERIFY2(ConvertWorkbook(path, QStringLiteral("html"), &html, &error), qPrintable(error));
        const QString text = QString::fromUtf8(html);
        auto cellOf = [&text](const QString& shown) {
            // The pattern matches a td's attributes, any opening tags after it and then the shown
            // text, and returns that whole stretch so a check can look for <b> or sdval in it. The
            // first matching cell in the page wins.
            const QRegularExpression re(QStringLiteral("<td([^>]*)>(<[^>]*>)*") + QRegularExpression::escape(shown) +
                                        QStringLiteral("<"));
            const auto m = re.match(text);
            return m.hasMatch() ? m.captured(0) : QString();
        };
        for (const QString& title :
             {QStringLiteral("Başlık"), QStringLiteral("Tutar"), QStringLiteral("Tarih"), QStringLiteral("kalın")})
            QVERIFY2(cellOf(title).contains(QStringLiteral("<b>")),
                     qPrintable(title + QLatin1Char(' ') + cellOf(title)));
        // The plain row must be found first; otherwise a cell that matched nothing would pass as
        // not bold.
        QVERIFY(!cellOf(QStringLiteral("veri")).isEmpty());
        QVERIFY(!cellOf(QStringLiteral("veri")).contains(QStringLiteral("<b>")));
        // The amount is a number cell holding 1234.5, shown as "1,234.50" only by its format.
        QVERIFY2(cellOf(QStringLiteral("1,234.50")).contains(QStringLiteral("sdval=\"1234.5\"")),
                 qPrintable(cellOf(QStringLiteral("1,234.50"))));
        // Dates are day numbers counted from 1899-12-30, so 2024-03-05 is 45356, and 14:30 adds
        // 14.5 / 24 ≈ 0.6041666667.
        QVERIFY(cellOf(QStringLiteral("05.03.2024")).contains(QStringLiteral("sdval=\"45356\"")));
        QVERIFY(cellOf(QStringLiteral("05.03.2024 14:30")).contains(QStringLiteral("sdval=\"45356.6041666667\"")));
        QVERIFY(cellOf(QStringLiteral("05.03.2024 14:30")).contains(QStringLiteral("<b>")));
    }

    // 70,000 rows with as many different texts: a string table of many records,
    // and a second sheet that repeats the titles.
    void rowsContinueOnAFurtherSheet()
    {
        XlsWriter w;
        const QStringList titles = {QStringLiteral("Sıra"), QStringLiteral("Müşteri"), QStringLiteral("Tutar")};
        w.addSheet(QStringLiteral("Liste"), titles);
        const int total = 70000;
        // Each row has a different text, so the string table grows with every row.
        for (int i = 1; i <= total; ++i)
            w.addRow({i, QStringLiteral("Müşteri Şahin %1").arg(i), i * 1.5});
        QCOMPARE(w.sheetCount(), 2);
        // The first sheet is full at kMaxRowsPerSheet rows, its title row included.
        QCOMPARE(w.rowCount(0), XlsWriter::kMaxRowsPerSheet);
        // The first sheet takes kMaxRowsPerSheet - 1 data rows, and the rest go to the second
        // sheet, which has its own title row. With 65536 rows per sheet that is 70000 - 65535 + 1
        // = 4466 rows.
        QCOMPARE(w.rowCount(1), total - (XlsWriter::kMaxRowsPerSheet - 1) + 1);
        const QString path = dir_.filePath(QStringLiteral("buyuk.xls"));
        w.save(path);

        QList<SheetText> sheets;
        QString error;
        QVERIFY2(ReadWorkbook(path, &sheets, &error, 300), qPrintable(error));
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets[0].name, QStringLiteral("Liste"));
        // The second sheet takes the first sheet's name with " (2)" added.
        QCOMPARE(sheets[1].name, QStringLiteral("Liste (2)"));
        QCOMPARE(sheets[0].rows.size(), 65536);
        QCOMPARE(sheets[1].rows.size(), total - 65535 + 1);
        QCOMPARE(sheets[0].rows[0], titles);
        QCOMPARE(sheets[1].rows[0], titles);
        // Every data row, in order, across both sheets.
        int expected = 1;
        for (const SheetText& s : sheets) {
            // expected keeps counting across both sheets, so a row that is lost, doubled or
            // reordered at the sheet break fails here.
            for (int r = 1; r < s.rows.size(); ++r, ++expected) {
                const QStringList& row = s.rows[r];
                if (row.size() != 3 || row[0] != QString::number(expected) ||
                    row[1] != QStringLiteral("Müşteri Şahin %1").arg(expected))
                    QFAIL(qPrintable(
                        QStringLiteral("row %1 of %2 is %3").arg(r).arg(s.name, row.join(QLatin1Char('|')))));
            }
        }
        QCOMPARE(expected - 1, total);
        // The last row is i = 70000, and 70000 × 1.5 = 105000. Row 2 of the first sheet is i = 2,
        // giving 3.
        QCOMPARE(sheets[1].rows.last()[2], QStringLiteral("105,000.00"));
        QCOMPARE(sheets[0].rows[2][2], QStringLiteral("3.00"));
    }

    void sheetNames_data()
    {
        QTest::addColumn<QStringList>("wanted");
        QTest::addColumn<QStringList>("names");
        // Each of / : [ ] * ? becomes an underscore.
        QTest::newRow("forbidden characters")
            << QStringList{QStringLiteral("a/b:c[1]*?")} << QStringList{QStringLiteral("a_b_c_1___")};
        // Names clash regardless of case, so the second one gets " (2)" while keeping its own
        // spelling.
        QTest::newRow("same name twice") << QStringList{QStringLiteral("Servis"), QStringLiteral("servis")}
                                         << QStringList{QStringLiteral("Servis"), QStringLiteral("servis (2)")};
        // Names are cut to 31 characters, so the kept part ends with "Dönemi", whose last letter
        // is the 31st character.
        QTest::newRow("too long") << QStringList{QStringLiteral("Müşteri Raporları Aralık Dönemi Listesi")}
                                  << QStringList{QStringLiteral("Müşteri Raporları Aralık Dönemi")};
        // An empty name is replaced by a default name.
        QTest::newRow("empty") << QStringList{QString()} << QStringList{QStringLiteral("Sayfa1")};
    }

    void sheetNames()
    {
        QFETCH(QStringList, wanted);
        QFETCH(QStringList, names);
        XlsWriter w;
        // Only a name is given, with no titles.
        for (const QString& n : wanted)
            w.addSheet(n);
        QStringList got;
        for (int i = 0; i < w.sheetCount(); ++i)
            got.append(w.sheetName(i));
        QCOMPARE(got, names);
        // Every resulting name must fit in 31 characters.
        for (const QString& n : got)
            QVERIFY(n.size() <= 31);
    }

    void longTextIsCutToTheCellLimit()
    {
        XlsWriter w;
        w.addSheet(QStringLiteral("Uzun"));
        // 40000 characters, more than one cell may hold.
        w.addRow({longText(40000, QStringLiteral("ab"))});
        const QString path = dir_.filePath(QStringLiteral("uzun.xls"));
        w.save(path);
        QList<SheetText> sheets;
        QString error;
        QVERIFY2(ReadWorkbook(path, &sheets, &error), qPrintable(error));
        const QString cell = sheets.value(0).rows.value(0).value(0);
        // The cut text is exactly kMaxCellText long, with the mark included.
        QCOMPARE(cell.size(), XlsWriter::kMaxCellText);
        // The cut shows: the text ends with the mark, after the text's own start.
        QVERIFY(cell.endsWith(XlsWriter::CutMark()));
        QVERIFY(cell.startsWith(longText(100, QStringLiteral("ab"))));
        // The writer counts how many texts it had to cut.
        QCOMPARE(w.cutTexts(), 1);
    }

    void writeFailuresLeaveNoFile()
    {
        XlsWriter w;
        w.addSheet(QStringLiteral("X"), {QStringLiteral("A")});
        w.addRow({1});
        // The folders in this path do not exist, so save must throw XlsError and leave nothing at
        // the path.
        const QString path = dir_.filePath(QStringLiteral("yok/klasor/dosya.xls"));
        QVERIFY_THROWS_EXCEPTION(XlsError, w.save(path));
        QVERIFY(!QFile::exists(path));

        // An existing file is left as it was when the new content cannot be made.
        const QString existing = dir_.filePath(QStringLiteral("var.xls"));
        {
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("eski");
        }
        XlsWriter tooWide;
        QVariantList row;
        // Indexes 0 through kMaxColumns give kMaxColumns + 1 values, one more than a row may have,
        // so addRow throws.
        for (int i = 0; i <= XlsWriter::kMaxColumns; ++i)
            row.append(i);
        QVERIFY_THROWS_EXCEPTION(XlsError, tooWide.addRow(row));
        QFile f(existing);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The 4 bytes written before are still all the file holds.
        QCOMPARE(f.readAll(), QByteArray("eski"));
    }

    void replacesAnExistingFile()
    {
        const QString path = dir_.filePath(QStringLiteral("yenisi.xls"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The old file is 100000 bytes, larger than the new workbook, so a leftover tail of
            // old bytes would break the read-back.
            f.write(QByteArray(100000, 'x'));
        }
        XlsWriter w;
        w.addSheet(QStringLiteral("Yeni"));
        w.addRow({QStringLiteral("içerik")});
        w.save(path);
        QList<SheetText> sheets;
        QString error;
        QVERIFY2(ReadWorkbook(path, &sheets, &error), qPrintable(error));
        QCOMPARE(sheets.value(0).rows.value(0).value(0), QStringLiteral("içerik"));
    }

    // A dataset of the real database: the chosen columns in the chosen order,
    // every row, the cursor left where it was.
    void exportsADataSet()
    {
        TestDb db;
        db.exec({QStringLiteral("INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI, TARIH, GENEL_TOPLAM, "
                                "ARIZANIN_TANIMI, TESLIM_TARIHI) VALUES (101, 'C1', 'ŞÜKRÜ', 'IŞIK', '05.03.2024', "
                                "1234.5, 'Açılmıyor' || ASCII_CHAR(10) || 'Fan sesi var', NULL)"),
                 QStringLiteral("INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI, TARIH, GENEL_TOPLAM) VALUES "
                                "(102, 'C2', 'AYŞE', 'ÖZGÜR', '31.12.2023', 0)"),
                 QStringLiteral("INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI, TARIH, GENEL_TOPLAM) VALUES "
                                "(103, 'C3', 'İSMAİL', 'ĞÜNEŞ', '01.01.2024', 99.99)")});
        auto dm = db.connect();
        TIBQuery* q = DM->TeknikQR;
        q->SetSQL(QStringLiteral("select * from TEKNIK order by FORM_NO"));
        q->Open();
        QCOMPARE(q->RecordCount(), 3);
        // The cursor is moved to row 2 so the test can see that the export puts it back.
        q->SetRecNo(2);
        const QString path = dir_.filePath(QStringLiteral("teknik.xls"));
        ExportDataSetXls(q,
                         {{QStringLiteral("FORM_NO"), QStringLiteral("Form No")},
                          {QStringLiteral("ADI"), QStringLiteral("Adı")},
                          {QStringLiteral("SOYADI"), QStringLiteral("Soyadı")},
                          {QStringLiteral("TARIH"), QStringLiteral("Tarih")},
                          {QStringLiteral("GENEL_TOPLAM"), QStringLiteral("Genel Toplam")},
                          {QStringLiteral("ARIZANIN_TANIMI"), QStringLiteral("Arızanın Tanımı")},
                          {QStringLiteral("TESLIM_TARIHI"), QStringLiteral("Teslim Tarihi")}},
                         QStringLiteral("Teknik Servis"), path);
        // The cursor is back on row 2 after every row has been read.
        QCOMPARE(q->RecNo(), 2);

        QList<SheetText> sheets;
        QString error;
        QVERIFY2(ReadWorkbook(path, &sheets, &error), qPrintable(error));
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets[0].name, QStringLiteral("Teknik Servis"));
        // Amounts get grouping and two decimals, and the line break stored with ASCII_CHAR(10)
        // stays a line break. The NULL TESLIM_TARIHI and the unset ARIZANIN_TANIMI come back as
        // empty cells.
        const QList<QStringList> expected = {
            {QStringLiteral("Form No"), QStringLiteral("Adı"), QStringLiteral("Soyadı"), QStringLiteral("Tarih"),
             QStringLiteral("Genel Toplam"), QStringLiteral("Arızanın Tanımı"), QStringLiteral("Teslim Tarihi")},
            {QStringLiteral("101"), QStringLiteral("ŞÜKRÜ"), QStringLiteral("IŞIK"), QStringLiteral("05.03.2024"),
             QStringLiteral("1,234.50"), QStringLiteral("Açılmıyor\nFan sesi var"), QString()},
            {QStringLiteral("102"), QStringLiteral("AYŞE"), QStringLiteral("ÖZGÜR"), QStringLiteral("31.12.2023"),
             QStringLiteral("0.00"), QString(), QString()},
            {QStringLiteral("103"), QStringLiteral("İSMAİL"), QStringLiteral("ĞÜNEŞ"), QStringLiteral("01.01.2024"),
             QStringLiteral("99.99"), QString(), QString()},
        };
        // The title row plus the three records, with no extra rows.
        QCOMPARE(sheets[0].rows.size(), expected.size());
        for (int r = 0; r < expected.size(); ++r)
            for (int c = 0; c < expected[r].size(); ++c)
                QCOMPARE(cell(sheets[0], r, c), expected[r][c]);

        // An unknown field name makes the export throw XlsError, and no file is left at the path.
        QVERIFY_THROWS_EXCEPTION(XlsError,
                                 ExportDataSetXls(q, {{QStringLiteral("YOK_BOYLE"), QString()}}, QStringLiteral("X"),
                                                  dir_.filePath(QStringLiteral("hata.xls"))));
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("hata.xls"))));
    }
};

QTEST_MAIN(TestXls)
#include "tst_xls.moc"
