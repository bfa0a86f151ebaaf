// Names in the Turkish alphabetical order: the database keeps the name columns
// in it, the program compares names by the same rule (TurkishCompare), and the
// customer search's begins-with finds its row by that rule, in the list as the
// database reads it.
#include <QtTest>

#include "common/core/turkishorder.h"
#include "common/core/win1254.h"
#include "data/dm.h"
#include "fixture.h"
#include "masterdata/customersearch.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {

// Names of the cases below, in one list.
const QStringList kNames = {"CEYLAN", "ÇINAR", "IŞIK",  "İNCE", "SEVİM",  "ŞAHİN",  "UYSAL",
                            "ÜNAL",   "GÜLER", "ĞAZAL", "OZAN", "ÖZTÜRK", "YAZICI", "İNTERNET",
                            "HAKAN",  "KAMİL", "KÂMİL", "kaan", "Ceren",  "ılık",   "DEMİR"};

// The values of a column in the order the dataset holds them.
QStringList columnOf(TDataSet* ds, const QString& column)
{
    QStringList out;
    const int c = ds->FieldByName(column)->Index();
    for (int r = 0; r < ds->RecordCount(); ++r)
        out << ds->CellValue(r, c).toString();
    return out;
}

QStringList queryColumn(const QString& sql, const QString& column)
{
    TIBQuery* q = DM->CariQR;
    q->Close();
    q->SetSQL(sql);
    q->Open();
    const QStringList out = columnOf(q, column);
    q->Close();
    return out;
}

// Every character the database can hold in a name but the control characters.
QString nameCharacters()
{
    QByteArray bytes;
    for (int b = 32; b < 256; ++b)
        bytes += char(b);
    QString chars = win1254::decode(bytes);
    chars.remove(QChar(0x7F));
    return chars;
}

QString withoutTrailingBlanks(QString s)
{
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

} // namespace

class TestTurkishOrder : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QStringList seed;
        int n = 0;
        for (const QString& name : kNames) {
            ++n;
            seed << QString("INSERT INTO CARI (CARI_KODU, ADI, SOYADI) VALUES ('K%1', %2, %2)")
                        .arg(n)
                        .arg(QuotedStr(name))
                 << QString("INSERT INTO PERSONEL (ELEMAN) VALUES (%1)").arg(QuotedStr(name))
                 << QString("INSERT INTO SORUN (SORUN) VALUES (%1)").arg(QuotedStr(name))
                 << QString("INSERT INTO SONUC (SONUC) VALUES (%1)").arg(QuotedStr(name));
        }
        fx.setUp(seed);
    }
    void cleanup() { fx.tearDown(); }

    void namesInOrder_data();
    void namesInOrder();
    void beginsWith_data();
    void beginsWith();
    void sameOrderAsTheDatabase();
    void searchStartsWhereTheDatabaseDoes();
    void codesKeepTheirCase();
    void sortKeysCompareAsTheNames_data();
    void sortKeysCompareAsTheNames();

private:
    Fixture fx;
};

void TestTurkishOrder::namesInOrder_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("C < Ç") << "CEYLAN"
                           << "ÇINAR";
    QTest::newRow("Ç < D") << "ÇINAR"
                           << "DEMİR";
    QTest::newRow("I < İ") << "IŞIK"
                           << "İNCE";
    QTest::newRow("S < Ş") << "SEVİM"
                           << "ŞAHİN";
    QTest::newRow("U < Ü") << "UYSAL"
                           << "ÜNAL";
    QTest::newRow("G < Ğ") << "GÜLER"
                           << "ĞAZAL";
    QTest::newRow("Ğ < H") << "ĞAZAL"
                           << "HAKAN";
    QTest::newRow("O < Ö") << "OZAN"
                           << "ÖZTÜRK";
    QTest::newRow("İ before Y") << "İNTERNET"
                                << "YAZICI";
    QTest::newRow("ı is I, before İ") << "ılık"
                                      << "İNCE";
    QTest::newRow("case only after the letters") << "kaan"
                                                 << "KAMİL";
    QTest::newRow("lower case first when alike") << "Ceren"
                                                 << "CEYLAN";
    QTest::newRow("accent only when alike") << "KAMİL"
                                            << "KÂMİL";
}

void TestTurkishOrder::namesInOrder()
{
    // The same order in the program's rule and in every list the database
    // reads by a name: customers by name and by surname, staff, problems,
    // results.
    QFETCH(QString, before);
    QFETCH(QString, after);
    QVERIFY(TurkishCompare(before, after) < 0);
    QVERIFY(TurkishCompare(after, before) > 0);

    struct List
    {
        TDataSet* ds;
        QString column;
    };
    for (const List& list : {List{DM->CariTb, "ADI"}, List{DM->ElamanTB, "ELEMAN"}, List{DM->SorunTB, "SORUN"},
                             List{DM->SonucTB, "SONUC"}}) {
        list.ds->Open();
        const QStringList names = columnOf(list.ds, list.column);
        list.ds->Close();
        QCOMPARE(names.size(), kNames.size());
        QVERIFY2(names.indexOf(before) < names.indexOf(after), qPrintable(list.column + ": " + names.join(',')));
    }
    const QStringList bySurname = queryColumn("SELECT * FROM CARI ORDER BY SOYADI", "SOYADI");
    QVERIFY(bySurname.indexOf(before) < bySurname.indexOf(after));
}

void TestTurkishOrder::beginsWith_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found"); // "-": none
    QTest::newRow("C") << "C"
                       << "Ceren";
    QTest::newRow("Ç") << "Ç"
                       << "ÇINAR";
    QTest::newRow("ç typed") << "çı"
                             << "ÇINAR";
    QTest::newRow("I, not İ") << "I"
                              << "ılık";
    QTest::newRow("IŞ") << "IŞ"
                        << "IŞIK";
    QTest::newRow("İ") << "İ"
                       << "İNCE";
    QTest::newRow("i typed is İ") << "int"
                                  << "İNTERNET";
    QTest::newRow("Ş") << "Ş"
                       << "ŞAHİN";
    QTest::newRow("S") << "SE"
                       << "SEVİM";
    QTest::newRow("Ü") << "Ü"
                       << "ÜNAL";
    QTest::newRow("U") << "U"
                       << "UYSAL";
    QTest::newRow("Ğ") << "Ğ"
                       << "ĞAZAL";
    QTest::newRow("case aside") << "KA"
                                << "kaan";
    QTest::newRow("accent aside") << "KAMİL"
                                  << "KAMİL";
    QTest::newRow("â is a") << "KÂM"
                            << "KAMİL";
    QTest::newRow("none after the last") << "ZZ"
                                         << "-";
    QTest::newRow("none between") << "ÇIZ"
                                  << "-";
}

void TestTurkishOrder::beginsWith()
{
    // The customer search over every customer in the order of the name: by
    // halving and by walking the rows, the same row, the first in the list
    // that begins with the text.
    QFETCH(QString, text);
    QFETCH(QString, found);
    for (const QString column : {"ADI", "SOYADI"}) {
        TIBQuery* q = DM->CariQR;
        q->Close();
        q->SetSQL("SELECT * FROM CARI ORDER BY " + column);
        q->Open();
        QVERIFY(q->FieldByName(column)->TurkishOrder());
        const int row = FindBeginning(q, column, text, true);
        QCOMPARE(row < 0 ? QString("-") : q->CellValue(row, q->FieldByName(column)->Index()).toString(), found);
        QCOMPARE(FindBeginning(q, column, text, false), row);
        q->Close();
    }
}

void TestTurkishOrder::sameOrderAsTheDatabase()
{
    // Random names over every character the column holds (letters of other
    // languages, signs, digits, blanks): sorted by TurkishCompare they come in
    // the database's order, and two compare equal only when the database
    // holds them as one (trailing blanks aside).
    const QString chars = nameCharacters();
    const QString letters = QStringLiteral("aAıIiİçÇsSşŞuUüÜâÂäÄßeE '-1");
    QRandomGenerator rnd(1254);
    QStringList rows;
    QStringList values;
    for (int i = 0; i < 3000; ++i) {
        QString v;
        const int len = rnd.bounded(0, 7);
        for (int k = 0; k < len; ++k) {
            const QString& from = rnd.bounded(2) ? letters : chars;
            v += from[rnd.bounded(from.size())];
        }
        values << v;
        rows << QString("INSERT INTO SORUN (SORUN) VALUES (%1)").arg(QuotedStr(v));
    }
    fx.db().exec({"DELETE FROM SORUN"});
    fx.db().exec(rows);
    TIBQuery* q = DM->CariQR;
    q->Close();
    q->SetSQL("SELECT SORUN, OTOMATIK FROM SORUN ORDER BY SORUN, OTOMATIK");
    q->Open();
    const QStringList database = columnOf(q, "SORUN");
    q->Close();
    QCOMPARE(database.size(), values.size());
    for (int i = 1; i < database.size(); ++i) {
        const int c = TurkishCompare(database[i - 1], database[i]);
        QVERIFY2(c <= 0, qPrintable(QString("'%1' after '%2'").arg(database[i - 1], database[i])));
        if (c == 0)
            QCOMPARE(withoutTrailingBlanks(database[i - 1]), withoutTrailingBlanks(database[i]));
    }
    // The program's own sort gives the same sequence.
    QStringList sorted = values;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return TurkishCompare(a, b) < 0; });
    for (int i = 0; i < sorted.size(); ++i)
        QCOMPARE(withoutTrailingBlanks(sorted[i]), withoutTrailingBlanks(database[i]));
    // Equal in the database's own comparison exactly when equal here.
    for (int i = 0; i < 200; ++i) {
        const QString a = database[rnd.bounded(database.size())];
        const QString b = database[rnd.bounded(database.size())];
        const int expected = fx.db()
                                 .scalar(QString("SELECT CASE WHEN CAST(%1 AS ISIM30) < CAST(%2 AS ISIM30) THEN -1 "
                                                 "WHEN CAST(%1 AS ISIM30) = CAST(%2 AS ISIM30) THEN 0 ELSE 1 END "
                                                 "FROM RDB$DATABASE")
                                             .arg(QuotedStr(a), QuotedStr(b)))
                                 .toInt();
        QCOMPARE(TurkishCompare(a, b), expected);
    }
}

void TestTurkishOrder::searchStartsWhereTheDatabaseDoes()
{
    // For texts of one to three letters: along the list in the database's
    // order, the values that begin with the text stand together, and the
    // first of them is the first row at or after TurkishSeekStart(text) in the
    // database.
    const QString letters = QStringLiteral("aAıIiİçÇsSşŞâÂäÄß ");
    QRandomGenerator rnd(90);
    QStringList rows;
    for (int i = 0; i < 800; ++i) {
        QString v;
        const int len = rnd.bounded(0, 5);
        for (int k = 0; k < len; ++k)
            v += letters[rnd.bounded(letters.size())];
        rows << QString("INSERT INTO SONUC (SONUC) VALUES (%1)").arg(QuotedStr(v));
    }
    fx.db().exec({"DELETE FROM SONUC"});
    fx.db().exec(rows);
    const QStringList list = queryColumn("SELECT SONUC, OTOMATIK FROM SONUC ORDER BY SONUC, OTOMATIK", "SONUC");

    const QStringList texts = {"A", "a", "I", "İ", "Ç", "Ş", "Â", "Ä", "AE", "ß", "SS", "Sİ", "IŞ", "ŞA", "A Ç", "ÇÇÇ"};
    int found = 0;
    for (const QString& text : texts) {
        int last = -1;
        int first = -1;
        for (int i = 0; i < list.size(); ++i) {
            const int c = TurkishComparePrefix(list[i], text);
            QVERIFY2(c >= last, qPrintable(text + ": falls at '" + list[i] + "'"));
            last = c;
            if (c == 0 && first < 0)
                first = i;
        }
        const QString start = TurkishSeekStart(text);
        QVERIFY(TurkishBeginsWith(start, text));
        const QVariant atStart =
            fx.db().scalar(QString("SELECT FIRST 1 SONUC FROM SONUC WHERE SONUC >= %1 ORDER BY SONUC, OTOMATIK")
                               .arg(QuotedStr(start)));
        if (first >= 0) {
            ++found;
            QCOMPARE(atStart.toString(), list[first]);
        } else {
            QVERIFY(atStart.isNull() || !TurkishBeginsWith(atStart.toString(), text));
        }
    }
    QVERIFY(found > texts.size() / 2);
}

void TestTurkishOrder::codesKeepTheirCase()
{
    // Customer codes are no names: two codes that differ in letter case only
    // are two customers, and codes keep the order of their bytes.
    fx.db().exec({"INSERT INTO CARI (CARI_KODU, ADI) VALUES ('ab1', 'X')",
                  "INSERT INTO CARI (CARI_KODU, ADI) VALUES ('AB1', 'X')",
                  "INSERT INTO CARI (CARI_KODU, ADI) VALUES ('ÇA', 'X')"});
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM CARI WHERE CARI_KODU = 'ab1'").toInt(), 1);
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM CARI WHERE CARI_KODU = 'AB1'").toInt(), 1);
    bool refused = false;
    try {
        fx.db().exec({"INSERT INTO CARI (CARI_KODU, ADI) VALUES ('AB1', 'Y')"});
    } catch (const std::exception&) {
        refused = true;
    }
    QVERIFY(refused);
    const QStringList codes = queryColumn("SELECT * FROM CARI WHERE ADI = 'X' ORDER BY CARI_KODU", "CARI_KODU");
    QCOMPARE(codes, QStringList({"AB1", "ab1", "ÇA"}));
}

namespace {

int keyOrder(const std::string& a, const std::string& b)
{
    const int c = a.compare(b);
    return (c > 0) - (c < 0);
}

std::string keyOf(const QString& text)
{
    std::string key;
    AppendTurkishSortKey(key, text);
    return key;
}

std::string keyOf1254(const QString& text)
{
    std::string key;
    AppendTurkishSortKey1254(key, win1254::encode(text));
    return key;
}

} // namespace

void TestTurkishOrder::sortKeysCompareAsTheNames_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("C < Ç") << "CEYLAN"
                           << "ÇINAR";
    QTest::newRow("I < İ") << "IŞIK"
                           << "İNCE";
    QTest::newRow("ı is I") << "ılık"
                            << "ILIK";
    QTest::newRow("a text before its longer form") << "ALİ"
                                                   << "ALİ KAYA";
    QTest::newRow("blank before letters") << "ALİ KAYA"
                                          << "ALİK";
    QTest::newRow("case only after the letters") << "kaan"
                                                 << "KAMİL";
    QTest::newRow("lower case first when alike") << "Ceren"
                                                 << "CEREN";
    QTest::newRow("the first case difference decides") << "aB"
                                                       << "Ab";
    QTest::newRow("accent only when alike") << "KAMİL"
                                            << "KÂMİL";
    QTest::newRow("ä as ae") << "ä"
                             << "ae";
    QTest::newRow("ä before af") << "äz"
                                 << "af";
    QTest::newRow("ß as ss") << "ß"
                             << "ss";
    QTest::newRow("blanks at the end do not count") << "ALİ"
                                                    << "ALİ   ";
    QTest::newRow("empty") << ""
                           << " ";
    QTest::newRow("empty before a blank inside") << ""
                                                 << " A";
    QTest::newRow("digits before letters") << "9"
                                           << "A";
    QTest::newRow("signs after letters") << "Z"
                                         << "{";
}

void TestTurkishOrder::sortKeysCompareAsTheNames()
{
    // A name's sort key, made from the text or from the bytes the database
    // holds, orders as TurkishCompare does, both ways round; keys of two
    // columns one after the other compare as the first column and then the
    // second.
    QFETCH(QString, a);
    QFETCH(QString, b);
    const int expected = TurkishCompare(a, b);
    QCOMPARE(keyOrder(keyOf(a), keyOf(b)), expected);
    QCOMPARE(keyOrder(keyOf(b), keyOf(a)), -expected);
    QCOMPARE(keyOrder(keyOf1254(a), keyOf1254(b)), expected);
    QCOMPARE(keyOf1254(a), keyOf(a));
    for (const QString& second : {QString("ZZ"), QString("")}) {
        std::string ka = keyOf(a), kb = keyOf(b);
        AppendTurkishSortKey(ka, QStringLiteral("A"));
        AppendTurkishSortKey(kb, second);
        QCOMPARE(keyOrder(ka, kb), expected ? expected : TurkishCompare(QStringLiteral("A"), second));
    }

    // Random texts over every character the database holds.
    const QString chars = nameCharacters();
    const QString letters = QStringLiteral("aAıIiİçÇsSşŞuUüÜâÂäÄßeE '-1");
    QRandomGenerator rnd(quint32(qHash(a + b)));
    auto text = [&] {
        QString v;
        const int len = rnd.bounded(0, 6);
        for (int k = 0; k < len; ++k) {
            const QString& from = rnd.bounded(2) ? letters : chars;
            v += from[rnd.bounded(from.size())];
        }
        return v;
    };
    for (int i = 0; i < 500; ++i) {
        const QString x = text(), y = text();
        QVERIFY2(keyOrder(keyOf1254(x), keyOf1254(y)) == TurkishCompare(x, y), qPrintable(x + " / " + y));
    }
}

QTEST_MAIN(TestTurkishOrder)
#include "tst_turkishorder.moc"
