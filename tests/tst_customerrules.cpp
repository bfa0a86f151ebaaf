// The rules of the customer windows without a window, on the data module's
// datasets over a real database: the customer search's begins-with, by halving
// over rows in the database's order and by walking any rows, and the customer
// code change's statements.
#include <QtTest>

#include "common/core/utils.h"
#include "common/core/win1254.h"
#include "data/dm.h"
#include "fixture.h"
#include "masterdata/customercode.h"
#include "masterdata/customersearch.h"

#include <QRandomGenerator>
#include <QSet>

namespace {

// The customers in the order of the column, as the customer search reads them.
TIBQuery* customersBy(const QString& column)
{
    TIBQuery* q = DM->CariQR;
    q->Close();
    q->SetSQL("SELECT * FROM CARI ORDER BY " + column);
    q->Open();
    return q;
}

QString valueOfRow(const QString& field, int row)
{
    return row < 0 ? QString("-") : DM->CariQR->CellValue(row, DM->CariQR->FieldByName(field)->Index()).toString();
}

// The row the search must land on, by walking the rows in the order read. A
// name is read as the database compares names, as if followed by blanks.
int firstBeginning(const QString& field, const QString& text)
{
    TDataSet* q = DM->CariQR;
    const int c = q->FieldByName(field)->Index();
    const bool name = field == "ADI" || field == "SOYADI";
    for (int r = 0; r < q->RecordCount(); ++r) {
        const QVariant v = q->CellValue(r, c);
        if (v.isNull())
            continue;
        const QString value = name ? v.toString().leftJustified(text.size(), ' ') : v.toString();
        if (TurkishUpper(value).startsWith(TurkishUpper(text)))
            return r;
    }
    return -1;
}

// Cards, calls and requests holding the code, as committed.
QString committed(TestDb& db, const QString& code)
{
    QStringList out;
    for (const char* table : {"CARI", "SERVIS", "TEKNIK"})
        out << db.scalar(QString("SELECT COUNT(*) FROM %1 WHERE CARI_KODU = %2").arg(table, QuotedStr(code)))
                   .toString();
    return out.join('/');
}

} // namespace

class TestCustomerRules : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        fx.setUp({
            "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K05', 'ZEYNEP', 'KAYA', '02125320011')",
            "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K01', 'AHMET', 'YILMAZ', '05321112233')",
            "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K03', 'AYŞE', 'DEMİR', '05441234567')",
            "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K02', 'AHU', 'ÇELİK', '03125555555')",
            "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K04', 'ALİ', 'ÖZTÜRK', '05329998877')",
            "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K06', 'ÇAĞRI', 'ŞAHİN', '02161111111')",
            "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K07', 'O''NEIL', 'D''ARCY', '05001110000')",
            "INSERT INTO CARI (CARI_KODU, ADI, SOYADI) VALUES ('K08', NULL, 'İNCE')",
            "INSERT INTO SERVIS (CARI_KODU, ADI, TARIH) VALUES ('K01', 'AHMET', '05.03.2008')",
            "INSERT INTO SERVIS (CARI_KODU, ADI, TARIH) VALUES ('K01', 'AHMET', '06.03.2008')",
            "INSERT INTO SERVIS (CARI_KODU, ADI, TARIH) VALUES ('K02', 'AHU', '06.03.2008')",
            "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI) VALUES (1, 'K01', 'AHMET')",
            "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI) VALUES (2, 'K07', 'O''NEIL')",
        });
    }
    void cleanup() { fx.tearDown(); }

    void beginsWith_data();
    void beginsWith();
    void beginsWithMatchesTheRowsWalkedInOrder_data();
    void beginsWithMatchesTheRowsWalkedInOrder();
    void codeInUse_data();
    void codeInUse();
    void codeChange_data();
    void codeChange();
    void codeChangeWithoutItsCardUndoesAll();

private:
    Fixture fx;
};

void TestCustomerRules::beginsWith_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found"); // the column's value there; "-": none
    QTest::newRow("name") << "ADI"
                          << "a"
                          << "AHMET";
    QTest::newRow("name, two letters") << "ADI"
                                       << "ay"
                                       << "AYŞE";
    QTest::newRow("dotted İ from i") << "ADI"
                                     << "ali"
                                     << "ALİ";
    QTest::newRow("Turkish first letter") << "ADI"
                                          << "ça"
                                          << "ÇAĞRI";
    QTest::newRow("apostrophe") << "ADI"
                                << "o'"
                                << "O'NEIL";
    QTest::newRow("no match") << "ADI"
                              << "ayx"
                              << "-";
    QTest::newRow("not held by Windows-1254") << "ADI"
                                              << "Ж"
                                              << "-";
    QTest::newRow("surname, capital İ") << "SOYADI"
                                        << "in"
                                        << "İNCE";
    QTest::newRow("surname, apostrophe") << "SOYADI"
                                         << "d'a"
                                         << "D'ARCY";
    QTest::newRow("code") << "CARI_KODU"
                          << "k0"
                          << "K01";
    QTest::newRow("telephone") << "TELEFON"
                               << "0532"
                               << "05321112233";
    QTest::newRow("no such column") << "YOK"
                                    << "a"
                                    << "-";
    QTest::newRow("empty text") << "ADI"
                                << ""
                                << "-";
}

void TestCustomerRules::beginsWith()
{
    // By halving over the rows in the column's order, and by walking the same
    // rows from the first: the same row.
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QString, found);
    TIBQuery* q = customersBy(column == "YOK" ? QString("ADI") : column);
    const int ordered = FindBeginning(q, column, text, true);
    QCOMPARE(valueOfRow(column == "YOK" ? QString("ADI") : column, ordered), found);
    QCOMPARE(FindBeginning(q, column, text, false), ordered);
    // Nothing is read again and the cursor stays.
    QCOMPARE(q->RecNo(), 1);
    q->Close();
    QCOMPARE(FindBeginning(q, column, text, true), -1);
    QCOMPARE(FindBeginning(nullptr, column, text, false), -1);
}

void TestCustomerRules::beginsWithMatchesTheRowsWalkedInOrder_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("ADI") << "ADI";
    QTest::newRow("SOYADI") << "SOYADI";
    QTest::newRow("CARI_KODU") << "CARI_KODU";
    QTest::newRow("TELEFON") << "TELEFON";
}

void TestCustomerRules::beginsWithMatchesTheRowsWalkedInOrder()
{
    // Values made of letters with two cases (Turkish ones included), blanks,
    // digits and apostrophes; some empty, some null, some with trailing
    // blanks. Wherever the search lands must be the first row, in the order
    // read, that begins with the text without regard to case.
    QFETCH(QString, field);
    const int item = QStringList({"ADI", "SOYADI", "CARI_KODU", "TELEFON"}).indexOf(field);
    const QString letters = QStringLiteral("aAıIiİçÇşŞzZ 1'");
    QRandomGenerator rnd(4711 + item);
    QStringList rows;
    QSet<QString> codes;
    for (int i = 0; i < 600; ++i) {
        QString v;
        const int len = rnd.bounded(0, 7);
        for (int k = 0; k < len; ++k)
            v += letters[rnd.bounded(letters.size())];
        const bool null = rnd.bounded(20) == 0;
        // Codes are unique, compared as if padded with blanks.
        QString codeKey = v;
        while (codeKey.endsWith(' '))
            codeKey.chop(1);
        if (!null && codes.contains(codeKey))
            continue;
        codes.insert(codeKey);
        const QString lit = null ? QString("NULL") : QuotedStr(v);
        rows << QString("INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES (%1, %1, %1, %1)").arg(lit);
    }
    fx.db().exec({"DELETE FROM CARI"});
    fx.db().exec(rows);

    TIBQuery* q = customersBy(field);
    QVERIFY(q->RecordCount() > 400);

    QStringList texts;
    const QString upper = QStringLiteral("AIİÇŞZ 1'");
    for (QChar a : upper) {
        texts << QString(a);
        for (QChar b : upper) {
            texts << QString(a) + b;
            for (QChar c : QStringLiteral("AIİ "))
                texts << QString(a) + b + c;
        }
    }
    texts << "aı"
          << "iç"
          << "zzzzz"
          << "Ğ";
    int found = 0;
    for (const QString& t : texts) {
        const int expected = firstBeginning(field, t);
        found += expected >= 0;
        QCOMPARE(FindBeginning(q, field, t, true), expected);
    }
    // The texts reach both sides: many found, some not.
    QVERIFY(found > texts.size() / 4);
    QVERIFY(found < texts.size());
}

void TestCustomerRules::codeInUse_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("used");
    QTest::newRow("a card's code") << "K01" << true;
    QTest::newRow("free") << "B2" << false;
    QTest::newRow("other letter case") << "k01" << false;
    QTest::newRow("only in calls") << "C9" << false;
    QTest::newRow("apostrophe") << "O'1" << false;
    QTest::newRow("empty") << "" << false;
}

void TestCustomerRules::codeInUse()
{
    QFETCH(QString, code);
    QFETCH(bool, used);
    fx.db().exec({"INSERT INTO SERVIS (CARI_KODU, TARIH) VALUES ('C9', '05.03.2008')"});
    QCOMPARE(CustomerCodeInUse(fx.dm()->CariKodQR, code), used);
    QVERIFY(!fx.dm()->CariKodQR->Active());
}

void TestCustomerRules::codeChange_data()
{
    QTest::addColumn<QString>("oldCode");
    QTest::addColumn<QString>("newCode");
    QTest::addColumn<QString>("moved"); // cards/calls/requests
    QTest::newRow("cards, calls and requests") << "K01"
                                               << "B2"
                                               << "1/2/1";
    QTest::newRow("lower case kept") << "K02"
                                     << "b2x"
                                     << "1/1/0";
    QTest::newRow("apostrophes") << "K07"
                                 << "P'2"
                                 << "1/0/1";
    QTest::newRow("a card alone") << "K05"
                                  << "Z"
                                  << "1/0/0";
}

void TestCustomerRules::codeChange()
{
    QFETCH(QString, oldCode);
    QFETCH(QString, newCode);
    QFETCH(QString, moved);
    const QString others = committed(fx.db(), "K03") + " " + committed(fx.db(), "K04");
    fx.dm()->RunAsUnit([&] { RewriteCustomerCode(fx.dm()->CariKodQR, oldCode, newCode); });
    QCOMPARE(committed(fx.db(), newCode), moved);
    QCOMPARE(committed(fx.db(), oldCode), QString("0/0/0"));
    QCOMPARE(committed(fx.db(), "K03") + " " + committed(fx.db(), "K04"), others);
    // Nothing but the code changed.
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM CARI").toInt(), 8);
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM SERVIS").toInt(), 3);
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM TEKNIK").toInt(), 2);
}

void TestCustomerRules::codeChangeWithoutItsCardUndoesAll()
{
    // The card's code changed on another workstation meanwhile: the calls and
    // requests already rewritten are undone with it.
    fx.db().exec({"UPDATE CARI SET CARI_KODU = 'X1' WHERE CARI_KODU = 'K01'"});
    bool thrown = false;
    try {
        fx.dm()->RunAsUnit([&] { RewriteCustomerCode(fx.dm()->CariKodQR, "K01", "B2"); });
    } catch (const DataSetError& e) {
        thrown = true;
        QCOMPARE(QString::fromUtf8(e.what()),
                 QString("K01 kodlu cari kartı bulunamadı; başka bir iş istasyonunda değiştirilmiş ya da "
                         "silinmiş olabilir"));
    }
    QVERIFY(thrown);
    QCOMPARE(committed(fx.db(), "K01"), QString("0/2/1"));
    QCOMPARE(committed(fx.db(), "B2"), QString("0/0/0"));
    // Undone, not merely uncommitted: a later commit carries nothing.
    fx.dm()->TeknikTS->CommitRetaining();
    QCOMPARE(committed(fx.db(), "B2"), QString("0/0/0"));
}

QTEST_MAIN(TestCustomerRules)
#include "tst_customerrules.moc"
