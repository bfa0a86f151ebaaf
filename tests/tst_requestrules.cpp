// The rules of a service request without a window: the line total and its
// rounding, the grand total followed in the request's row as the amounts
// change (on the data module's TeknikTB over a real database), and the
// request search's starts-with.
#include <QtTest>

#include "data/dm.h"
#include "fixture.h"
#include "requests/amounts.h"
#include "requests/requestsearch.h"

#include <cmath>

namespace {

QVariant nullValue()
{
    return QVariant(QMetaType(QMetaType::Int));
}

} // namespace

class TestRequestRules : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Seeds six requests. In FORM_NO order they are 1, 7, 12, 120, 512 and 600, which the row
        // indexes expected below rely on. Form 120 has no TARIH or GENEL_TOPLAM, 512 holds doubled
        // quotes (SQL for one apostrophe), and 600 has a NULL ADI so searches must step over an
        // empty name. No seed uses FORM_NO 900, which amounts() appends.
        fx.setUp({"INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI, TELEFON, TARIH, GENEL_TOPLAM) "
                  "VALUES (1, 'K1', 'MEHMET', 'DEMİR', '02161234567', '05.03.2008', 1234.6)",
                  "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI, TELEFON, TARIH, GENEL_TOPLAM) "
                  "VALUES (12, 'AH7', 'AHMET', 'YILMAZ', '05321112233', '06.03.2008', 50)",
                  "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI, TELEFON) "
                  "VALUES (120, 'K2', 'AHU', 'KAYILIK', '05551234567')",
                  "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI) VALUES (512, 'D''A', 'JAN', 'D''ARK')",
                  "INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI) VALUES (7, 'İ1', 'İLKER', 'ŞAHİN')",
                  "INSERT INTO TEKNIK (FORM_NO, ADI, SOYADI) VALUES (600, NULL, 'ÇETİN')"});
    }
    // Runs after every test function and data row, so each one starts again from the six seeded
    // requests.
    void cleanup() { fx.tearDown(); }

    void roundHalfEven_data();
    void roundHalfEven();
    void amounts_data();
    void amounts();
    void grandTotal_data();
    void grandTotal();
    void otherFieldsAndBrowsingChangeNothing();
    void findRequestRow_data();
    void findRequestRow();
    void startsWithAsTyped_data();
    void startsWithAsTyped();

private:
    // The requests in form-number order.
    TIBQuery* requests()
    {
        // Reuses the data module's TeknikQR. It is closed, given the ordered statement and opened
        // again, so the rows come in the fixed order that findRequestRow_data and
        // startsWithAsTyped_data count on.
        TIBQuery* q = fx.dm()->TeknikQR;
        q->Close();
        q->SetSQL("SELECT * FROM TEKNIK ORDER BY FORM_NO");
        q->Open();
        return q;
    }
    int formNoOfRow(int row)
    {
        // Maps "not found" (-1) to -1 and any other row to that row's FORM_NO. The expected
        // columns can then name requests by form number instead of by row index.
        return row < 0 ? -1
                       : fx.dm()->TeknikQR->CellValue(row, fx.dm()->TeknikQR->FieldByName("FORM_NO")->Index()).toInt();
    }

    Fixture fx;
};

void TestRequestRules::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    // Ties go to the even neighbour (0.5 to 0, 1.5 to 2, 2.5 to 2), and 0.51 or 0.49 are not ties.
    // The negative rows check the same rule mirrored around zero.
    QTest::newRow("0,5 to 0") << 0.5 << 0.0;
    QTest::newRow("1,5 to 2") << 1.5 << 2.0;
    QTest::newRow("2,5 to 2") << 2.5 << 2.0;
    QTest::newRow("0,51 up") << 0.51 << 1.0;
    QTest::newRow("0,49 down") << 0.49 << 0.0;
    QTest::newRow("-0,5 to 0") << -0.5 << 0.0;
    QTest::newRow("-1,5 to -2") << -1.5 << -2.0;
    QTest::newRow("-2,5 to -2") << -2.5 << -2.0;
    QTest::newRow("whole") << 7.0 << 7.0;
}

void TestRequestRules::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(double, rounded);
    QCOMPARE(RoundHalfEven(value), rounded);
}

void TestRequestRules::amounts_data()
{
    // Quantity, unit price and fee as the inputs store them (empty: null).
    QTest::addColumn<QVariant>("quantity");
    // The line and total columns give what RequestLineTotal and RequestGrandTotal must return, and
    // what YTUTAR2 and GENEL_TOPLAM must hold after saving.
    QTest::addColumn<QVariant>("price");
    QTest::addColumn<QVariant>("fee");
    QTest::addColumn<double>("line");
    QTest::addColumn<double>("total");
    const QVariant none = nullValue();
    // 2 x 150.25 = 300.5 for the line, plus the fee of 40 gives 340.5.
    QTest::newRow("2 x 150,25 + 40") << QVariant(2) << QVariant(150.25) << QVariant(40.0) << 300.5 << 340.5;
    QTest::newRow("quantity 0") << QVariant(0) << QVariant(150.0) << none << 0.0 << 0.0;
    // A missing, zero or negative quantity zeroes the line only. The fee still counts, so the
    // total here is 10.
    QTest::newRow("quantity empty") << none << QVariant(150.0) << QVariant(10.0) << 0.0 << 10.0;
    QTest::newRow("quantity negative") << QVariant(-3) << QVariant(150.0) << none << 0.0 << 0.0;
    // Price 0.50 rounds half to even to 0 and the line is 0. Price 0.51 rounds to 1, so the line
    // counts and uses the unrounded price: 3 x 0.51 = 1.53. Price 2.5 rounds to 2, which is still
    // at least 1, so 1 x 2.5 = 2.5.
    QTest::newRow("price 0,50") << QVariant(3) << QVariant(0.5) << none << 0.0 << 0.0;
    QTest::newRow("price 0,51") << QVariant(3) << QVariant(0.51) << none << 1.53 << 1.53;
    QTest::newRow("price 1,50") << QVariant(3) << QVariant(1.5) << none << 4.5 << 4.5;
    QTest::newRow("price 2,5 rounds to even, not below 1") << QVariant(1) << QVariant(2.5) << none << 2.5 << 2.5;
    QTest::newRow("price empty") << QVariant(4) << none << QVariant(25.5) << 0.0 << 25.5;
    QTest::newRow("price negative") << QVariant(2) << QVariant(-5.0) << QVariant(7.0) << 0.0 << 7.0;
    // A negative fee is not clamped: 100 - 30 = 70.
    QTest::newRow("fee negative") << QVariant(1) << QVariant(100.0) << QVariant(-30.0) << 100.0 << 70.0;
    QTest::newRow("many decimals") << QVariant(3) << QVariant(1.123456789012345) << none << 3.370370367037035
                                   << 3.370370367037035;
    QTest::newRow("thousands typed") << QVariant(2) << QVariant(1234.5) << none << 2469.0 << 2469.0;
    // 1000 x 123456789012.5 = 123456789012500, plus a fee of 1000000 gives 123456790012500.
    QTest::newRow("very large") << QVariant(1000) << QVariant(123456789012.5) << QVariant(1000000.0)
                                << 123456789012500.0 << 123456790012500.0;
    // 2147483647 is the largest 32-bit int. Times 999999999999 it gives 2147483646997852516353,
    // far past any integer column, so the total must stay a finite double.
    QTest::newRow("largest quantity") << QVariant(2147483647) << QVariant(999999999999.0) << none
                                      << 2147483646997852516353.0 << 2147483646997852516353.0;
}

void TestRequestRules::amounts()
{
    // The rule itself, then the rule on a new request of the data module as
    // the amounts are typed into its second line and the fee, then saved.
    QFETCH(QVariant, quantity);
    QFETCH(QVariant, price);
    QFETCH(QVariant, fee);
    QFETCH(double, line);
    QFETCH(double, total);
    QCOMPARE(RequestLineTotal(quantity, price), line);
    // Puts the line in the second of five slots, with the other slots invalid or null. This
    // expects empty lines to add nothing, so the total is the line plus the fee.
    QCOMPARE(RequestGrandTotal({QVariant(), line, nullValue(), QVariant(), QVariant()}, fee), total);

    TIBTable* t = fx.dm()->TeknikTB;
    t->Open();
    // Appends a new request as form 900. The quantity, price and fee are then set in that order,
    // and FollowRequestAmounts is called after each one, as it would be for each typed input.
    t->Append();
    t->FieldByName("FORM_NO")->SetAsInteger(900);
    const QList<std::pair<QString, QVariant>> typed = {
        {"YADET2", quantity}, {"YBIRIM2", price}, {"SERVIS_UCRETI", fee}};
    for (const auto& [field, value] : typed) {
        t->FieldByName(field)->SetValue(value);
        FollowRequestAmounts(t, field);
    }
    QCOMPARE(t->FieldByName("YTUTAR2")->AsFloat(), line);
    QCOMPARE(t->FieldByName("GENEL_TOPLAM")->AsFloat(), total);
    QVERIFY(std::isfinite(t->FieldByName("GENEL_TOPLAM")->AsFloat()));
    // Lines never typed into stay empty.
    QVERIFY(t->FieldByName("YTUTAR1")->IsNull());
    // Posts through the data module's RunAsUnit. The values are then read back straight from the
    // database, to check that the stored row matches the edited fields.
    fx.dm()->RunAsUnit([t] { t->Post(); });
    QCOMPARE(fx.db().scalar("SELECT YTUTAR2 FROM TEKNIK WHERE FORM_NO = 900").toDouble(), line);
    QCOMPARE(fx.db().scalar("SELECT GENEL_TOPLAM FROM TEKNIK WHERE FORM_NO = 900").toDouble(), total);
    QVERIFY(fx.db().scalar("SELECT YTUTAR1 FROM TEKNIK WHERE FORM_NO = 900").isNull());
}

void TestRequestRules::grandTotal_data()
{
    // Which field changed; the lines' totals and the fee as they stand.
    QTest::addColumn<QString>("changed");
    QTest::addColumn<double>("expected");
    // Before each call the row holds YTUTAR1 = 10, YTUTAR3 = 1.5, YTUTAR5 = 100, a fee of 50 and
    // GENEL_TOPLAM = 0. A line total or the fee changing gives 10 + 1.5 + 100 + 50 = 161.5, and
    // the field name is matched without regard to case.
    QTest::newRow("a line total") << "YTUTAR3" << 161.5;
    QTest::newRow("the fee") << "SERVIS_UCRETI" << 161.5;
    QTest::newRow("the fifth line, lower case") << "ytutar5" << 161.5;
    // A quantity or unit price change first recomputes its line: YADET1 3 x YBIRIM1 10 = 30
    // replaces the stored 10, giving 30 + 1.5 + 100 + 50 = 181.5.
    QTest::newRow("a quantity: its line first") << "YADET1" << 181.5;
    QTest::newRow("a unit price") << "YBIRIM1" << 181.5;
    // Fields outside the amounts leave GENEL_TOPLAM at the 0 set before the call.
    QTest::newRow("not an amount") << "ADI" << 0.0;
    QTest::newRow("no sixth line") << "YTUTAR6" << 0.0;
}

void TestRequestRules::grandTotal()
{
    QFETCH(QString, changed);
    QFETCH(double, expected);
    TIBTable* t = fx.dm()->TeknikTB;
    t->Open();
    t->Append();
    t->FieldByName("YTUTAR1")->SetAsFloat(10);
    t->FieldByName("YADET1")->SetAsInteger(3);
    t->FieldByName("YBIRIM1")->SetAsFloat(10);
    t->FieldByName("YTUTAR3")->SetAsFloat(1.5);
    t->FieldByName("YTUTAR5")->SetAsFloat(100);
    t->FieldByName("SERVIS_UCRETI")->SetAsFloat(50);
    t->FieldByName("GENEL_TOPLAM")->SetAsFloat(0);
    FollowRequestAmounts(t, changed);
    QCOMPARE(t->FieldByName("GENEL_TOPLAM")->AsFloat(), expected);
    // Discards the appended row so nothing is posted and the next data row starts from the seeds.
    t->Cancel();
}

void TestRequestRules::otherFieldsAndBrowsingChangeNothing()
{
    // A request only being looked at keeps its stored totals.
    TIBTable* t = fx.dm()->TeknikTB;
    t->Open();
    // Form 1 was seeded with GENEL_TOPLAM 1234.6 and no line totals. The table stays in Browse, so
    // neither call may start an edit or recompute anything.
    QVERIFY(t->Locate("FORM_NO", 1));
    FollowRequestAmounts(t, "SERVIS_UCRETI");
    FollowRequestAmounts(t, "YADET1");
    QCOMPARE(t->State(), DSState::Browse);
    QCOMPARE(t->FieldByName("GENEL_TOPLAM")->AsFloat(), 1234.6);
    QVERIFY(t->FieldByName("YTUTAR1")->IsNull());
    // A null table must simply be accepted without failing.
    FollowRequestAmounts(nullptr, "YADET1");
}

void TestRequestRules::findRequestRow_data()
{
    // Rows in form-number order: 1 MEHMET, 7 İLKER, 12 AHMET, 120 AHU,
    // 512 JAN, 600 (no name).
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("formNo"); // -1: none
    // Matching is case-insensitive, from row "from" onward, with that row included. "ah" from 0
    // finds AHMET at row 2, from 3 finds AHU at row 3, and from 4 finds nothing. A negative start
    // is taken as the first row.
    QTest::newRow("name") << "ADI"
                          << "ah" << 0 << 12;
    QTest::newRow("name, from past the first match") << "ADI"
                                                     << "ah" << 3 << 120;
    QTest::newRow("name, from past every match") << "ADI"
                                                 << "ah" << 4 << -1;
    QTest::newRow("name, from before the first row") << "ADI"
                                                     << "m" << -5 << 1;
    // Lower-case i matches the dotted capital İ of İLKER, while the dotless ı does not match it.
    QTest::newRow("dotted İ from i") << "ADI"
                                     << "il" << 0 << 7;
    QTest::newRow("dotless I is another letter") << "ADI"
                                                 << "ıl" << 0 << -1;
    QTest::newRow("longer than every value") << "ADI"
                                             << "AHUXXXXXXXXX" << 0 << -1;
    QTest::newRow("name, J") << "ADI"
                             << "j" << 0 << 512;
    QTest::newRow("walks over the empty name") << "ADI"
                                               << "z" << 0 << -1;
    QTest::newRow("surname with apostrophe") << "SOYADI"
                                             << "d'" << 0 << 512;
    QTest::newRow("surname, Turkish capital") << "SOYADI"
                                              << "ç" << 0 << 600;
    QTest::newRow("code") << "CARI_KODU"
                          << "k" << 0 << 1;
    QTest::newRow("telephone") << "TELEFON"
                               << "0555" << 0 << 120;
    // FORM_NO is compared as a whole number after trimming blanks, not by its first digits. "12"
    // finds 12 and not 120, "51" does not find 512, and "1A" is no number at all.
    QTest::newRow("form number whole") << "FORM_NO"
                                       << "12" << 0 << 12;
    QTest::newRow("form number with blanks") << "FORM_NO"
                                             << " 120 " << 0 << 120;
    QTest::newRow("form number, none equal") << "FORM_NO"
                                             << "51" << 0 << -1;
    QTest::newRow("form number, no number") << "FORM_NO"
                                            << "1A" << 0 << -1;
    QTest::newRow("no such column") << "YOK"
                                    << "A" << 0 << -1;
    // An empty text finds nothing rather than matching the first row.
    QTest::newRow("empty text") << "ADI"
                                << "" << 0 << -1;
}

void TestRequestRules::findRequestRow()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, formNo);
    TIBQuery* q = requests();
    QCOMPARE(formNoOfRow(FindRequestRow(q, column, text, from)), formNo);
    q->Close();
    // A closed query, and below it a null query, both give -1 rather than a row.
    QCOMPARE(FindRequestRow(q, column, "A"), -1);
    QCOMPARE(FindRequestRow(nullptr, column, "A"), -1);
}

void TestRequestRules::startsWithAsTyped_data()
{
    // Each text as typed after the one before, and the form number found.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("formNos"); // -1: none
    // One RequestStartsWith keeps what it found between calls. A longer text carries on from the
    // current match (AH stays on 12, AHU moves on to 120), and a miss stays a miss while typing
    // on.
    QTest::newRow("name, then further") << "ADI" << QStringList{"A", "AH", "AHU"} << QList<int>{12, 12, 120};
    QTest::newRow("no match, typing on") << "ADI" << QStringList{"M", "MX", "MXY"} << QList<int>{1, -1, -1};
    // Shortening the text, or starting a new beginning, searches again from the first row. "M"
    // after "AH" finds form 1 at row 0, before AHMET.
    QTest::newRow("back to a shorter text") << "ADI" << QStringList{"AHX", "AH", "AHU"} << QList<int>{-1, 12, 120};
    QTest::newRow("another beginning") << "ADI" << QStringList{"AH", "M"} << QList<int>{12, 1};
    // For FORM_NO each text must equal a form number: "1", "12" and "120" find exactly those
    // forms, and "1200" finds none.
    QTest::newRow("form number 120 then 1200")
        << "FORM_NO" << QStringList{"1", "12", "120", "1200"} << QList<int>{1, 12, 120, -1};
    QTest::newRow("form number shorter again") << "FORM_NO" << QStringList{"12", "1"} << QList<int>{12, 1};
}

void TestRequestRules::startsWithAsTyped()
{
    QFETCH(QString, column);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, formNos);
    TIBQuery* q = requests();
    RequestStartsWith search;
    QList<int> found;
    for (const QString& t : texts)
        found << formNoOfRow(search.Find(q, column, t));
    QCOMPARE(found, formNos);
    // After a reset the rows are walked from the first again.
    search.Reset();
    // Reset forgets the previous match, so the last text searched alone from the first row must
    // give the same form as it did at the end of typing.
    QCOMPARE(formNoOfRow(search.Find(q, column, texts.last())), formNos.last());
}

QTEST_MAIN(TestRequestRules)
#include "tst_requestrules.moc"
