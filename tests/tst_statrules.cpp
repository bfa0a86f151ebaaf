// The counting rules of the statistics windows, without windows: ratings,
// percentages and footers as text, the database's LIKE, and the grouped
// counts compared with one statement per staff member, customer, problem and
// state on a database holding every awkward case.
#include <QtTest>

#include "common/core/win1254.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/fb.h"
#include "reports/statrules.h"
#include "statliteral.h"
#include "testdb.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace statrules;

namespace {

// A call: customer code, state, staff text, problem, date.
QString call(const QString& code, const QString& durum, const QString& staff, const QString& sorun,
             const QString& date = QStringLiteral("01.03.2024"))
{
    auto lit = [](const QString& v) { return v.isNull() ? QStringLiteral("NULL") : QuotedStr(v); };
    return QStringLiteral("INSERT INTO SERVIS (CARI_KODU, DURUM, SERVIS_ELAMANI, SORUN, TARIH) VALUES (%1, %2, %3, %4, "
                          "'%5')")
        .arg(lit(code), lit(durum), lit(staff), lit(sorun), date);
}

const QString kNull;

// Every awkward case at once: every state, carried-over calls, unknown and
// missing states, calls with two staff, a staff name inside another, names
// with an apostrophe and with wildcards, texts that differ only in end blanks
// or in letter case, calls of no customer and of no problem.
QStringList awkwardShop()
{
    QStringList s = {
        "INSERT INTO PERSONEL (ELEMAN) VALUES ('ALİ')",
        "INSERT INTO PERSONEL (ELEMAN) VALUES ('ALİ KAYA')",
        "INSERT INTO PERSONEL (ELEMAN) VALUES ('AYŞE DEMİR')",
        "INSERT INTO PERSONEL (ELEMAN) VALUES ('O''NEIL')",
        "INSERT INTO PERSONEL (ELEMAN) VALUES ('A_Ş')",
        "INSERT INTO PERSONEL (ELEMAN) VALUES ('ZEKİ BOŞ')",
        "INSERT INTO PERSONEL (ELEMAN) VALUES ('KAYA ')",
        "INSERT INTO PERSONEL (ELEMAN) VALUES (NULL)",
        "INSERT INTO SORUN (SORUN) VALUES ('YAZICI')",
        "INSERT INTO SORUN (SORUN) VALUES ('AĞ')",
        "INSERT INTO SORUN (SORUN) VALUES ('FORMAT''LAMA')",
        "INSERT INTO SORUN (SORUN) VALUES ('SADECE SERVİSDE')",
        "INSERT INTO SORUN (SORUN) VALUES ('HİÇ YOK')",
        "INSERT INTO CARI (CARI_KODU, ADI, SOYADI) VALUES ('C1', 'AHMET', 'YILMAZ')",
        "INSERT INTO CARI (CARI_KODU, ADI, SOYADI) VALUES ('C2', 'BURAK', 'ÖZ')",
        "INSERT INTO CARI (CARI_KODU, ADI, SOYADI) VALUES ('O''3', 'CEMİL', 'O''NEIL')",
        "INSERT INTO CARI (CARI_KODU, ADI, SOYADI) VALUES ('C4', 'DENİZ', NULL)",
        "INSERT INTO CARI (CARI_KODU, ADI, SOYADI) VALUES ('c1', 'ELİF', 'KÜÇÜK')",
    };
    const QStringList states = {"1", "2", "3", "4", "5", "6"};
    // Every state for the plain cases.
    for (const QString& d : states) {
        s << call("C1", d, "ALİ", "YAZICI");
        s << call("C1", d, "ALİ KAYA , AYŞE DEMİR", "AĞ");
        s << call("C2", d, "AYŞE DEMİR", "YAZICI");
        s << call("O'3", d, "O'NEIL", "FORMAT'LAMA");
    }
    s << call("C2", "3", "ALİ KAYA", "YAZICI") << call("C2", "3", "ALİ KAYA", "YAZICI");
    s << call("C2", "2", "AYŞE DEMİR", "AĞ");
    // Blanks at the end: equal for codes and problems, not for LIKE.
    s << call("C1 ", "3", "ALİ ", "YAZICI ") << call("C2", "4", "KAYA", "AĞ  ");
    // Letter case counts.
    s << call("c1", "3", "ali", "yazıcı");
    // A wildcard name: A_Ş matches "AYŞ..." as well as itself.
    s << call("C4", "1", "A_Ş", "AĞ") << call("C4", "5", "AXŞ", "AĞ");
    // Unknown and missing states, missing staff, problem and customer.
    s << call("C1", "7", "ALİ", "YAZICI") << call("C1", "", "ALİ", "AĞ") << call("C1", kNull, "ALİ", "AĞ");
    s << call(kNull, "3", kNull, kNull) << call("YOK", "1", "ZEKİ BOŞ", "BİLİNMEYEN");
    s << call("C2", "5", "AYŞE DEMİR", "SADECE SERVİSDE") << call("C2", "5", "ALİ", "SADECE SERVİSDE");
    // Numbered outside what the generator handed out.
    s << "INSERT INTO SERVIS (OTOMATIK, CARI_KODU, DURUM, SERVIS_ELAMANI, SORUN) VALUES (999999, 'C2', '2', 'ALİ', "
         "'AĞ')"
      << "INSERT INTO SERVIS (OTOMATIK, CARI_KODU, DURUM, SERVIS_ELAMANI, SORUN) VALUES (-7, 'C4', '4', 'ALİ', 'AĞ')";
    return s;
}

} // namespace

class TestStatRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareTestEnvironment(); }

    void rating_data();
    void rating();
    void decimalText_data();
    void decimalText();
    void thousandsAndOverall_data();
    void thousandsAndOverall();
    void likeAsTheDatabase_data();
    void likeAsTheDatabase();

    void personnelAsOneStatementEach();
    void customersAsOneStatementEach_data();
    void customersAsOneStatementEach();
    void customersInTheIndexOrder_data();
    void customersInTheIndexOrder();
    void problemsAsOneStatementEach();
    void twoStaffCountForBothAndCarriedOverNowhere();
    void problemSuccessBases();
    void noCallsAtAll();
    void progressMovesWhileTheCallsAreRead();
    void detailCountsFollowTheList();
};

// ----------------------------------------------------------------- figures

void TestStatRules::rating_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("all");
    QTest::addColumn<int>("stars");
    // S = all / 5; the bounds are inclusive on the upper side.
    QTest::newRow("no call") << qint64(0) << qint64(10) << 0;
    QTest::newRow("one call") << qint64(1) << qint64(10) << 1;
    QTest::newRow("exactly S") << qint64(2) << qint64(10) << 1;
    QTest::newRow("S plus one") << qint64(3) << qint64(10) << 2;
    QTest::newRow("exactly 2S") << qint64(4) << qint64(10) << 2;
    QTest::newRow("2S plus one") << qint64(5) << qint64(10) << 3;
    QTest::newRow("exactly 4S") << qint64(8) << qint64(10) << 4;
    QTest::newRow("4S plus one") << qint64(9) << qint64(10) << 5;
    QTest::newRow("exactly 5S") << qint64(10) << qint64(10) << 5;
    // A step that is no whole number: S = 1.4.
    QTest::newRow("S=1.4, 1") << qint64(1) << qint64(7) << 1;
    QTest::newRow("S=1.4, 2") << qint64(2) << qint64(7) << 2;
    QTest::newRow("S=1.4, 5S") << qint64(7) << qint64(7) << 5;
    QTest::newRow("a fifth of 100,000") << qint64(20000) << qint64(100000) << 1;
    QTest::newRow("a fifth of 100,000 plus one") << qint64(20001) << qint64(100000) << 2;
    QTest::newRow("no calls at all") << qint64(0) << qint64(0) << 0;
}

void TestStatRules::rating()
{
    QFETCH(qint64, total);
    QFETCH(qint64, all);
    QFETCH(int, stars);
    QCOMPARE(StarRating(total, RatingStep(all)), stars);
}

void TestStatRules::decimalText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("one third of the calls") << Percent(1, 3) << "33,3333333333333";
    QTest::newRow("two thirds") << Percent(2, 3) << "66,6666666666667";
    QTest::newRow("all") << Percent(7, 7) << "100";
    QTest::newRow("an eighth") << Percent(1, 8) << "12,5";
    QTest::newRow("a seventh") << Percent(1, 7) << "14,2857142857143";
    QTest::newRow("none") << Percent(0, 9) << "0";
    QTest::newRow("no calls at all") << Percent(0, 0) << "0";
    QTest::newRow("one in 100,000") << Percent(1, 100000) << "0,001";
    QTest::newRow("one in a million") << Percent(1, 1000000) << "0,0001";
    QTest::newRow("one in ten million") << Percent(1, 10000000) << "1E-5";
    QTest::newRow("one in three million") << Percent(1, 3000000) << "3,33333333333333E-5";
    QTest::newRow("large") << 1234567.5 << "1234567,5";
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "0";
    QTest::newRow("inf") << std::numeric_limits<double>::infinity() << "0";
}

void TestStatRules::decimalText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(DecimalText(value), text);
}

void TestStatRules::thousandsAndOverall_data()
{
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << ThousandsText(0) << "0";
    QTest::newRow("999") << ThousandsText(999) << "999";
    QTest::newRow("1.234") << ThousandsText(1234) << "1.234";
    QTest::newRow("1.000.000") << ThousandsText(1000000) << "1.000.000";
    QTest::newRow("300.000") << ThousandsText(300000) << "300.000";
    QTest::newRow("overall a third") << OverallSuccessText(1, 3) << "% 33,33";
    QTest::newRow("overall two thirds") << OverallSuccessText(2, 3) << "% 66,67";
    QTest::newRow("overall all of many") << OverallSuccessText(12345, 12345) << "% 100,00";
    QTest::newRow("overall without base") << OverallSuccessText(0, 0) << "% 0";
}

void TestStatRules::thousandsAndOverall()
{
    QFETCH(QString, got);
    QFETCH(QString, expected);
    QCOMPARE(got, expected);
}

void TestStatRules::likeAsTheDatabase_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    const QList<std::pair<QString, QString>> cases = {
        {"ALİ KAYA , AYŞE DEMİR", "%ALİ%"},
        {"ALİ KAYA , AYŞE DEMİR", "%AYŞE DEMİR%"},
        {"ALİ KAYA , AYŞE DEMİR", "%KAYA , AYŞE%"},
        {"ALİ KAYA", "%ALI%"},
        {"ali", "%ALİ%"},
        {"ALİ ", "%ALİ %"},
        {"ALİ", "%ALİ %"},
        {"ALİ ", "%ALİ%"},
        {"AYŞE", "%A_Ş%"},
        {"AXŞ", "%A_Ş%"},
        {"AŞ", "%A_Ş%"},
        {"A_Ş", "%A_Ş%"},
        {"O'NEIL", "%O'NEIL%"},
        {"", "%%"},
        {"X", "%%"},
        {"ABC", "%"},
        {"ABC", "A%C"},
        {"ABXC", "A%C"},
        {"ABC", "A%B"},
        {"AAB", "%A%A%B"},
        {"AB", "%A%A%B"},
        {"KAYA", "%KAYA %"},
        {"ZEKİ BOŞ", "%ZEKİ BOŞ%"},
        {"100%", "%0%%"},
    };
    for (const auto& [v, p] : cases)
        QTest::newRow(qPrintable(v + " LIKE " + p)) << v << p;
}

void TestStatRules::likeAsTheDatabase()
{
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    static TestDb db;
    const bool database =
        db.scalar("SELECT COUNT(*) FROM RDB$DATABASE WHERE " + QuotedStr(value) + " LIKE " + QuotedStr(pattern))
            .toInt() == 1;
    QCOMPARE(SqlLike(value, pattern), database);
}

// ------------------------------------------------ grouped against one by one

namespace {

struct Shop
{
    TestDb db;
    std::unique_ptr<TDM> dm;
    explicit Shop(const QStringList& seed)
    {
        db.exec(seed);
        dm = db.connect();
    }
};

} // namespace

void TestStatRules::personnelAsOneStatementEach()
{
    Shop shop(awkwardShop());
    literal::Counter counter(shop.dm->TeknikTS->tr());
    const PersonnelSummary expected = literal::Personnel(counter);
    int started = -1;
    double last = 0;
    const PersonnelSummary got =
        RunPersonnelSummary([&](int rows) { started = rows; }, [&](double done) { last = done; });
    QCOMPARE(started, 8);
    QCOMPARE(last, 1.0);
    QCOMPARE(got.all, expected.all);
    QCOMPARE(got.rows.size(), expected.rows.size());
    for (int i = 0; i < got.rows.size(); ++i) {
        const PersonnelRow& g = got.rows[i];
        const PersonnelRow& e = expected.rows[i];
        QCOMPARE(g.name, e.name);
        for (int s = 1; s <= 5; ++s)
            QVERIFY2(g.counts.at(s) == e.counts.at(s), qPrintable(QString("%1, state %2: %3 instead of %4")
                                                                      .arg(g.name)
                                                                      .arg(s)
                                                                      .arg(g.counts.at(s))
                                                                      .arg(e.counts.at(s))));
        QCOMPARE(DecimalText(g.percent), DecimalText(e.percent));
        QCOMPARE(g.rating, e.rating);
    }
    QCOMPARE(got.sums, expected.sums);
    // One statement for the staff, one for the counts; the other way needs
    // one for all calls and five per staff member.
    QCOMPARE(counter.statements(), 1 + 1 + 5 * 8);
    QVERIFY(!shop.dm->ServisQR->Active());
    QVERIFY(!shop.dm->ElamanTB->Active());
}

void TestStatRules::customersAsOneStatementEach_data()
{
    // The calls read in one statement, or in parts of a few numbers each by
    // two readers at once (the calls numbered below and above the
    // generator's range in the first and the last part).
    QTest::addColumn<qint64>("callsPerPart");
    QTest::newRow("one part") << qint64(20000);
    QTest::newRow("parts of three numbers") << qint64(3);
}

void TestStatRules::customersAsOneStatementEach()
{
    QFETCH(qint64, callsPerPart);
    Shop shop(awkwardShop());
    literal::Counter counter(shop.dm->TeknikTS->tr());
    const CustomerSummary expected = literal::Customers(counter);
    int started = -1;
    QList<double> steps;
    const CustomerSummary got =
        RunCustomerSummary([&](int rows) { started = rows; }, [&](double done) { steps << done; }, callsPerPart);
    QCOMPARE(started, 5);
    // The pass over the calls fills nine tenths, each customer a share of the
    // rest.
    const QList<double> expectedSteps = {0.9, 0.92, 0.94, 0.96, 0.98, 1.0};
    if (callsPerPart > 100)
        QCOMPARE(steps.size(), expectedSteps.size());
    QVERIFY(steps.size() >= expectedSteps.size());
    QVERIFY(std::is_sorted(steps.begin(), steps.end()));
    const qsizetype tail = steps.size() - expectedSteps.size();
    for (int i = 0; i < expectedSteps.size(); ++i)
        QVERIFY2(qFuzzyCompare(steps[tail + i], expectedSteps[i]), qPrintable(QString::number(steps[tail + i])));
    for (qsizetype i = 0; i < tail; ++i)
        QVERIFY(steps[i] > 0.0 && steps[i] < 0.9);
    QCOMPARE(got.all, expected.all);
    QCOMPARE(got.rows.size(), expected.rows.size());
    for (int i = 0; i < got.rows.size(); ++i) {
        QCOMPARE(got.rows[i].name, expected.rows[i].name);
        QCOMPARE(got.rows[i].counts, expected.rows[i].counts);
        QCOMPARE(got.rows[i].rating, expected.rows[i].rating);
    }
    // The code 'C1 ' of a call is the customer C1's; 'c1' is another customer.
    QCOMPARE(got.rows[0].name, QString("AHMET YILMAZ"));
    QCOMPARE(got.rows[0].counts.at(3), 3);
    QCOMPARE(got.rows[4].name, QString("ELİF KÜÇÜK"));
    QCOMPARE(got.rows[4].counts.at(3), 1);
    QVERIFY(!shop.dm->CariTb->Active());
    QVERIFY(!shop.dm->CariQR->Active());
}

void TestStatRules::customersInTheIndexOrder_data()
{
    // Stored in a random order: names over the Turkish letters and their
    // other cases and accents, every other character the column holds,
    // blanks at the end, empty and missing names, the same name several
    // times (then the surname decides, then the row's number).
    QTest::addColumn<QString>("letters");
    QTest::addColumn<int>("seed");
    QTest::newRow("Turkish letters") << QStringLiteral("aAıIiİçÇsSşŞuUüÜoOöÖgGğĞâÂäÄeEß '") << 17;
    QTest::newRow("every character") << QString() << 1254;
}

void TestStatRules::customersInTheIndexOrder()
{
    // The summary sorts the customers itself, as the customer table's index
    // orders them: the rows come exactly as the database reads them in that
    // order, each with its own calls.
    QFETCH(QString, letters);
    QFETCH(int, seed);
    QString chars = letters;
    if (chars.isEmpty()) {
        QByteArray bytes;
        for (int b = 32; b < 256; ++b)
            if (b != 0x7F)
                bytes += char(b);
        chars = win1254::decode(bytes);
    }
    QRandomGenerator rnd{quint32(seed)};
    auto name = [&](int maxLength) -> QString {
        if (rnd.bounded(12) == 0)
            return QString();
        QString v;
        const int length = rnd.bounded(0, maxLength + 1);
        for (int k = 0; k < length; ++k)
            v += chars[rnd.bounded(chars.size())];
        if (rnd.bounded(6) == 0)
            v += QStringLiteral("  ");
        return v;
    };
    auto literal = [](const QString& v) { return v.isNull() ? QStringLiteral("NULL") : QuotedStr(v); };
    const int count = 1500;
    QStringList firstNames;
    for (int i = 0; i < 60; ++i)
        firstNames << name(4);
    QList<int> numbers;
    for (int i = 1; i <= count; ++i)
        numbers << i;
    std::shuffle(numbers.begin(), numbers.end(), rnd);
    QStringList seedRows;
    for (int i : numbers) {
        // Many customers share a first name; a few share the surname too.
        const QString adi = rnd.bounded(3) ? firstNames[rnd.bounded(firstNames.size())] : name(5);
        const QString soyadi = rnd.bounded(4) ? name(3) : QStringLiteral("AYNI");
        seedRows << QString("INSERT INTO CARI (OTOMATIK, CARI_KODU, ADI, SOYADI) VALUES (%1, 'K%1', %2, %3)")
                        .arg(i)
                        .arg(literal(adi), literal(soyadi));
        // Customer i has i % 4 completed calls and i % 3 waiting.
        for (int k = 0; k < i % 4; ++k)
            seedRows << call(QString("K%1").arg(i), "3", "ALİ", "AĞ");
        for (int k = 0; k < i % 3; ++k)
            seedRows << call(QString("K%1").arg(i), "1", "ALİ", "AĞ");
    }
    Shop shop(seedRows);

    TIBQuery* q = shop.dm->CariQR;
    q->SetSQL("SELECT CARI_KODU, ADI, SOYADI FROM CARI ORDER BY " + shop.dm->TeknikDB->OrderByForIndex("CARI_IDX1"));
    q->Open();
    QStringList expectedNames;
    QList<int> expectedNumbers;
    for (int r = 0; r < q->RecordCount(); ++r) {
        expectedNames << q->CellValue(r, 1).toString() + QLatin1Char(' ') + q->CellValue(r, 2).toString();
        expectedNumbers << q->CellValue(r, 0).toString().mid(1).toInt();
    }
    q->Close();
    QCOMPARE(expectedNames.size(), count);

    const CustomerSummary got = RunCustomerSummary({}, {}, 100);
    QCOMPARE(got.rows.size(), count);
    for (int r = 0; r < count; ++r) {
        QVERIFY2(got.rows[r].name == expectedNames[r],
                 qPrintable(QString("row %1: '%2' instead of '%3'").arg(r).arg(got.rows[r].name, expectedNames[r])));
        const int i = expectedNumbers[r];
        QVERIFY2(got.rows[r].counts.at(3) == i % 4 && got.rows[r].counts.at(1) == i % 3,
                 qPrintable(QString("row %1: the calls of another customer than K%2").arg(r).arg(i)));
    }
    QCOMPARE(got.all, qint64(count / 4 * (0 + 1 + 2 + 3) + count / 3 * (0 + 1 + 2)));
}

void TestStatRules::problemsAsOneStatementEach()
{
    Shop shop(awkwardShop());
    literal::Counter counter(shop.dm->TeknikTS->tr());
    const ProblemSummary expected = literal::Problems(counter);
    const ProblemSummary got = RunProblemSummary();
    QCOMPARE(got.rows.size(), expected.rows.size());
    for (int i = 0; i < got.rows.size(); ++i) {
        const ProblemRow& g = got.rows[i];
        const ProblemRow& e = expected.rows[i];
        QCOMPARE(g.problem, e.problem);
        QCOMPARE(g.counted, e.counted);
        for (int s : {1, 2, 3, 4})
            QCOMPARE(g.counts.at(s), e.counts.at(s));
        QCOMPARE(g.successText, e.successText);
    }
    QCOMPARE(got.base, expected.base);
    QCOMPARE(got.completed, expected.completed);
    QCOMPARE(got.overallText, expected.overallText);
    QCOMPARE(counter.statements(), 1 + 5 * 5 + 2);
}

void TestStatRules::twoStaffCountForBothAndCarriedOverNowhere()
{
    Shop shop({
        "INSERT INTO PERSONEL (ELEMAN) VALUES ('ALİ')",
        "INSERT INTO PERSONEL (ELEMAN) VALUES ('ALİ KAYA')",
        "INSERT INTO PERSONEL (ELEMAN) VALUES ('AYŞE')",
        "INSERT INTO PERSONEL (ELEMAN) VALUES ('BOŞTA')",
        call("C1", "3", "ALİ KAYA , AYŞE", "X"),
        call("C1", "1", "AYŞE", "X"),
        call("C1", "6", "ALİ KAYA , AYŞE", "X"),
        call("C1", "6", "BOŞTA", "X"),
    });
    const PersonnelSummary sum = RunPersonnelSummary();
    QCOMPARE(sum.all, 2);
    QCOMPARE(sum.rows.size(), 4);
    // Sorted by name: ALİ, ALİ KAYA, AYŞE, BOŞTA.
    const PersonnelRow& ali = sum.rows[0];
    const PersonnelRow& aliKaya = sum.rows[1];
    const PersonnelRow& ayse = sum.rows[2];
    const PersonnelRow& bosta = sum.rows[3];
    QCOMPARE(aliKaya.counts.at(3), 1);
    QCOMPARE(aliKaya.counts.total(), 1);
    // "ALİ" is part of "ALİ KAYA": credited with that call too.
    QCOMPARE(ali.counts.total(), 1);
    QCOMPARE(ayse.counts.at(3), 1);
    QCOMPARE(ayse.counts.at(1), 1);
    QCOMPARE(DecimalText(ayse.percent), QString("100"));
    QCOMPARE(DecimalText(aliKaya.percent), QString("50"));
    QCOMPARE(ayse.rating, 5);
    // Carried-over calls count nowhere.
    QCOMPARE(bosta.counts.total(), 0);
    QCOMPARE(DecimalText(bosta.percent), QString("0"));
    QCOMPARE(bosta.rating, 0);
    QCOMPARE(sum.sums.total(), 4);
}

void TestStatRules::problemSuccessBases()
{
    Shop shop({
        "INSERT INTO SORUN (SORUN) VALUES ('A')",
        "INSERT INTO SORUN (SORUN) VALUES ('B')",
        "INSERT INTO SORUN (SORUN) VALUES ('C')",
        // A: two completed of three counted calls; a carried-over one and one
        // in service are not counted.
        call("C1", "3", "X", "A"),
        call("C1", "3", "X", "A"),
        call("C1", "1", "X", "A"),
        call("C1", "6", "X", "A"),
        call("C1", "5", "X", "A"),
        // B: only in service.
        call("C1", "5", "X", "B"),
        call("C1", "5", "X", "B"),
        // C: one completed and one cancelled.
        call("C1", "3", "X", "C"),
        call("C1", "2", "X", "C"),
    });
    const ProblemSummary sum = RunProblemSummary();
    QCOMPARE(sum.rows[0].counted, 3);
    QCOMPARE(sum.rows[0].successText, QString("66,6666666666667"));
    QCOMPARE(sum.rows[1].counted, 0);
    QCOMPARE(sum.rows[1].successText, QString("0"));
    // The cancelled call halves C's success ...
    QCOMPARE(sum.rows[2].counted, 2);
    QCOMPARE(sum.rows[2].successText, QString("50"));
    // ... but the overall base leaves it out and counts those in service:
    // 3 completed of 7 (3 + 1 waiting + 3 in service).
    QCOMPARE(sum.base, 7);
    QCOMPARE(sum.completed, 3);
    QCOMPARE(sum.overallText, QString("% 42,86"));
}

void TestStatRules::noCallsAtAll()
{
    Shop shop({"INSERT INTO PERSONEL (ELEMAN) VALUES ('ALİ')", "INSERT INTO SORUN (SORUN) VALUES ('A')",
               "INSERT INTO CARI (CARI_KODU, ADI, SOYADI) VALUES ('C1', 'AHMET', 'YILMAZ')",
               call("C1", "6", "ALİ", "A"), call("C1", "2", "ALİ", "A")});
    shop.db.exec({"DELETE FROM SERVIS WHERE DURUM='2'"});
    const PersonnelSummary p = RunPersonnelSummary();
    QCOMPARE(p.all, 0);
    QCOMPARE(DecimalText(p.rows[0].percent), QString("0"));
    QCOMPARE(p.rows[0].rating, 0);
    const CustomerSummary c = RunCustomerSummary();
    QCOMPARE(c.rows[0].rating, 0);
    const ProblemSummary s = RunProblemSummary();
    QCOMPARE(s.rows[0].successText, QString("0"));
    QCOMPARE(s.overallText, QString("% 0"));
}

void TestStatRules::progressMovesWhileTheCallsAreRead()
{
    Shop shop({"INSERT INTO PERSONEL (ELEMAN) VALUES ('ALİ')",
               "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 10000) DO BEGIN "
               "INSERT INTO SERVIS (CARI_KODU, DURUM, SERVIS_ELAMANI) VALUES ('C1', '3', 'ALİ'); I = I + 1; END END"});
    QList<double> steps;
    const PersonnelSummary sum = RunPersonnelSummary({}, [&](double done) { steps << done; });
    QCOMPARE(sum.rows[0].counts.at(3), 10000);
    // Several steps while the calls are read, in order, before the pass ends
    // at nine tenths; the staff row then fills the gauge.
    QVERIFY2(steps.size() >= 5, qPrintable(QString::number(steps.size())));
    QVERIFY(std::is_sorted(steps.begin(), steps.end()));
    QVERIFY(steps[0] > 0.0 && steps[0] < 0.5);
    QVERIFY(steps[steps.size() - 3] < 0.9);
    QVERIFY(qFuzzyCompare(steps[steps.size() - 2], 0.9));
    QCOMPARE(steps.last(), 1.0);
}

void TestStatRules::detailCountsFollowTheList()
{
    Shop shop({
        call("C1", "1", "ALİ", "X", "01.03.2024"),
        call("C1", "2", "ALİ KAYA", "X", "02.03.2024"),
        call("C1", "3", "ALİ", "X", "03.03.2024"),
        call("C1", "4", "ALİ", "X", "04.03.2024"),
        call("C1", "5", "ALİ", "X", "04.03.2024"),
        call("C1", "6", "ALİ", "X", "04.03.2024"),
        call("C1", "3", "ALİ", "X", "05.03.2024"),
        call("C1", "3", "VELİ", "X", "03.03.2024"),
    });
    TIBQuery* q = shop.dm->ServisQR;
    q->SetSQL(PersonnelDetailSql("ALİ", "02.03.2024", "04.03.2024"));
    q->Open();
    QCOMPARE(q->RecordCount(), 4); // İptal, Tamam, Olumsuz, Servisde
    const StateCounts c = CountStates(q);
    QCOMPARE(c.at(1), 0);
    QCOMPARE(c.at(2), 1);
    QCOMPARE(c.at(3), 1);
    QCOMPARE(c.at(4), 1);
    q->Close();
    // The same counts as one statement per state.
    literal::Counter counter(shop.dm->TeknikTS->tr());
    for (int s : {1, 2, 3, 4})
        QCOMPARE(counter.count("SELECT Count(*) FROM SERVIS WHERE SERVIS_ELAMANI LIKE '%ALİ%' and DURUM='" +
                               QString::number(s) + "' AND TARIH>='02.03.2024' AND TARIH<='04.03.2024'"),
                 c.at(s));
    // A quote in the name cannot end the literal.
    q->SetSQL(PersonnelDetailSql("O'NEIL", "01.03.2024", "05.03.2024"));
    q->Open();
    QCOMPARE(q->RecordCount(), 0);
    q->Close();
    q->SetSQL(CustomerDetailSql("C1' OR ''='"));
    q->Open();
    QCOMPARE(q->RecordCount(), 0);
    q->Close();
    q->SetSQL(CustomerDetailSql("C1"));
    q->Open();
    QCOMPARE(q->RecordCount(), 7);
    q->Close();
}

QTEST_MAIN(TestStatRules)
#include "tst_statrules.moc"
