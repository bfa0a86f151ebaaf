// The rules of a service call without a window, on the data module's datasets
// over a real database: the customer's count when a new call is saved, and the
// carry-over of a call, through both of its ways (the day's list, a call found
// by its number).
#include <QtTest>

#include "data/dm.h"
#include "fixture.h"
#include "servicecalls/callrules.h"
#include "servicecalls/devir.h"

namespace {

QVariant nullInt()
{
    return QVariant(QMetaType(QMetaType::Int));
}

} // namespace

class TestCallRules : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        fx.setUp({"INSERT INTO CARI (OTOMATIK, CARI_KODU, ADI, SERVIS_SAYISI, SON_TARIH) "
                  "VALUES (10, 'A1', 'AYŞE', 7, '01.03.2008')",
                  "INSERT INTO CARI (OTOMATIK, CARI_KODU, ADI, SERVIS_SAYISI) VALUES (11, 'B2', 'BERK', NULL)",
                  "INSERT INTO CARI (OTOMATIK, CARI_KODU, ADI, SERVIS_SAYISI, SON_TARIH) "
                  "VALUES (12, 'C3', 'CEM', 0, '10.03.2008')"});
    }
    void cleanup() { fx.tearDown(); }

    void customerCount_data();
    void customerCount();
    void countsOfTwoSavesAdd();
    void carryOver_data();
    void carryOver();
    void carryOverOfAVanishedCall();

private:
    QString countsText()
    {
        QStringList out;
        for (int id : {10, 11, 12}) {
            const QVariant n = fx.db().scalar(QString("SELECT SERVIS_SAYISI FROM CARI WHERE OTOMATIK = %1").arg(id));
            const QDateTime d =
                fx.db().scalar(QString("SELECT SON_TARIH FROM CARI WHERE OTOMATIK = %1").arg(id)).toDateTime();
            out << (n.isNull() ? QString("-") : n.toString()) + "@" +
                       (d.isValid() ? d.toString("dd.MM.yyyy") : QString("-"));
        }
        return out.join(' ');
    }

    Fixture fx;
};

void TestCallRules::customerCount_data()
{
    QTest::addColumn<QVariant>("customer");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("ran");
    QTest::addColumn<QString>("after"); // count@last date of customers 10, 11, 12
    QTest::newRow("count 7 raised") << QVariant(10) << QDate(2008, 3, 5) << true << "8@05.03.2008 -@- 0@10.03.2008";
    QTest::newRow("empty count taken as 0")
        << QVariant(11) << QDate(2008, 3, 5) << true << "7@01.03.2008 1@05.03.2008 0@10.03.2008";
    // The call's date is the last date, also when an earlier day is entered.
    QTest::newRow("earlier day") << QVariant(12) << QDate(2008, 3, 5) << true << "7@01.03.2008 -@- 1@05.03.2008";
    QTest::newRow("no customer") << nullInt() << QDate(2008, 3, 5) << false << "7@01.03.2008 -@- 0@10.03.2008";
    QTest::newRow("no value") << QVariant() << QDate(2008, 3, 5) << false << "7@01.03.2008 -@- 0@10.03.2008";
    QTest::newRow("customer gone") << QVariant(99) << QDate(2008, 3, 5) << true << "7@01.03.2008 -@- 0@10.03.2008";
}

void TestCallRules::customerCount()
{
    QFETCH(QVariant, customer);
    QFETCH(QDate, date);
    QFETCH(bool, ran);
    QFETCH(QString, after);
    bool result = false;
    fx.dm()->RunAsUnit([&] { result = CountNewCall(fx.dm()->ServisQR, customer, date); });
    QCOMPARE(result, ran);
    QCOMPARE(countsText(), after);
}

void TestCallRules::countsOfTwoSavesAdd()
{
    // Two saves in one unit, as two calls of one customer: each adds one.
    fx.dm()->RunAsUnit([&] {
        CountNewCall(fx.dm()->ServisQR, 10, QDate(2008, 3, 5));
        CountNewCall(fx.dm()->ServisQR, 10, QDate(2008, 3, 6));
    });
    QCOMPARE(countsText(), QString("9@06.03.2008 -@- 0@10.03.2008"));
}

void TestCallRules::carryOver_data()
{
    QTest::addColumn<bool>("fromList"); // the day's list, or a call found by its number
    QTest::addColumn<QString>("durum");
    QTest::addColumn<QString>("sonuc");
    QTest::newRow("list, waiting call") << true << "1"
                                        << "";
    QTest::newRow("list, carried again") << true << "6"
                                         << "YARIM KALDI";
    QTest::newRow("by number, waiting call") << false << "1"
                                             << "";
    QTest::newRow("by number, apostrophes kept") << false << "1"
                                                 << "O'NUN 'İŞİ'";
}

void TestCallRules::carryOver()
{
    QFETCH(bool, fromList);
    QFETCH(QString, durum);
    QFETCH(QString, sonuc);
    fx.db().exec({"INSERT INTO SERVIS (OTOMATIK, CARI_ID, CARI_KODU, ADI, SOYADI, TELEFON, ADRES, SERVIS_SAYSIS, "
                  "SORUN, SAAT, SONUC, ACIKLAMA, SERVIS_ELAMANI, TARIH, KAYIT_ZAMANI, DURUM, SERVIS_EKLEYEN) "
                  "VALUES (500, 10, 'A1', 'AYŞE', 'ÇELİK', '0312', 'ATATÜRK BLV.', 7, 'YAZICI', '10:00', " +
                  QuotedStr(sonuc) + ", 'ZİL YOK', 'AHMET , ZEYNEP', '05.03.2008', '04.03.2008 09:15', '" + durum +
                  "', 'KAYITÇI')"});
    const QDate target(2008, 3, 7);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    TIBTable* t = fx.dm()->ServisTB;
    t->Filter = "TARIH='05.03.2008'";
    t->Filtered = true;
    t->Open();
    QCOMPARE(t->RecordCount(), 1);
    if (fromList) {
        CarryOverTableRow(t, target);
    } else {
        QVariantMap source = CarryOverValues(t);
        QVERIFY(CarryOverById(500, source, target));
    }
    // Committed: the source carried over, a waiting copy on the new date with
    // the copied columns (not who entered it), and no count raised.
    QCOMPARE(fx.db().scalar("SELECT DURUM FROM SERVIS WHERE OTOMATIK = 500").toString(), QString("6"));
    QCOMPARE(fx.db().scalar("SELECT DEVIR_TARIHI FROM SERVIS WHERE OTOMATIK = 500").toDateTime(),
             QDateTime(target, QTime(0, 0)));
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM SERVIS").toInt(), 2);
    const QString copy = "FROM SERVIS WHERE OTOMATIK <> 500";
    QCOMPARE(fx.db().scalar("SELECT TARIH " + copy).toDateTime(), QDateTime(target, QTime(0, 0)));
    QCOMPARE(fx.db().scalar("SELECT DURUM " + copy).toString(), QString("1"));
    QVERIFY(fx.db().scalar("SELECT DEVIR_TARIHI " + copy).isNull());
    QVERIFY(fx.db().scalar("SELECT SERVIS_EKLEYEN " + copy).toString().isEmpty());
    QVERIFY(fx.db().scalar("SELECT KAYIT_ZAMANI " + copy).toDateTime() >= before);
    QCOMPARE(kCarryOverColumns.size(), 12);
    for (const QString& c : kCarryOverColumns)
        QCOMPARE(fx.db().scalar("SELECT " + c + " " + copy).toString(),
                 fx.db().scalar("SELECT " + c + " FROM SERVIS WHERE OTOMATIK = 500").toString());
    QCOMPARE(fx.db().scalar("SELECT SONUC " + copy).toString(), sonuc);
    QCOMPARE(countsText(), QString("7@01.03.2008 -@- 0@10.03.2008"));
    // The day's list shows the source as stored at once; the other way
    // leaves re-reading the list to its window.
    QCOMPARE(t->FieldByName("DURUM")->AsString(), QString(fromList ? "6" : durum));
    QCOMPARE(t->State(), DSState::Browse);
}

void TestCallRules::carryOverOfAVanishedCall()
{
    QVariantMap source;
    source["CARI_KODU"] = "A1";
    QVERIFY(!CarryOverById(777, source, QDate(2008, 3, 7)));
    QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM SERVIS").toInt(), 0);
}

QTEST_MAIN(TestCallRules)
#include "tst_callrules.moc"
