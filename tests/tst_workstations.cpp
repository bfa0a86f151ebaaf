// Several workstations on one embedded database file: separate processes see
// each other's saves at once through the change events.
#include <QtTest>

#include "data/dm.h"
#include "peer.h"
#include "testdb.h"

class TestWorkstations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareTestEnvironment(); }
    void otherProcessSaveRefreshesOpenTable();
    void ownSaveReachesOtherProcess();
};

void TestWorkstations::otherProcessSaveRefreshesOpenTable()
{
    TestDb db;
    db.exec({"INSERT INTO CARI (CARI_KODU, ADI) VALUES ('B1', 'BERK')",
             "INSERT INTO CARI (CARI_KODU, ADI) VALUES ('Z1', 'ZEYNEP')"});
    auto dm = db.connect();
    dm->CariTb->Open();
    QVERIFY(dm->CariTb->Locate("CARI_KODU", "Z1"));
    // Both attach the file at once: the embedded engine is shared.
    QString out;
    QVERIFY2(Peer::run({"insert-customer", db.path(), "U1"}, &out), qPrintable(out));
    QTRY_COMPARE(dm->CariTb->RecordCount(), 3);
    QCOMPARE(dm->CariTb->FieldByName("CARI_KODU")->AsString(), QString("Z1"));
    QVERIFY(dm->CariTb->Locate("CARI_KODU", "U1"));
    QCOMPARE(dm->CariTb->FieldByName("ADI")->AsString(), QString("UZAK İSTASYON"));
}

void TestWorkstations::ownSaveReachesOtherProcess()
{
    TestDb db;
    db.exec({"INSERT INTO CARI (CARI_KODU, ADI) VALUES ('M1', 'MERT')"});
    auto dm = db.connect();
    Peer watcher({"watch", db.path(), "CariTb", "20"});
    QVERIFY(!watcher.waitLine("READY 1 CUR M1").isEmpty());
    dm->CariTb->Open();
    dm->CariTb->Append();
    dm->CariTb->FieldByName("CARI_KODU")->SetAsString("A1");
    dm->CariTb->FieldByName("ADI")->SetAsString("ALİ");
    dm->CariTb->Post();
    // The other workstation re-reads and stays on its customer.
    const QString first = watcher.waitLine("ROWS");
    QVERIFY2(first == "ROWS 2 CUR M1", qPrintable(first + " / " + watcher.errors()));
    // While this one edits, the other's save leaves it alone.
    dm->CariTb->Edit();
    dm->CariTb->FieldByName("ADI")->SetAsString("ALİ RIZA");
    QVERIFY(Peer::run({"insert-customer", db.path(), "X9"}));
    QCOMPARE(watcher.waitLine("ROWS"), QString("ROWS 3 CUR M1"));
    QTest::qWait(200);
    QCOMPARE(dm->CariTb->RecordCount(), 2);
    QCOMPARE(dm->CariTb->State(), DSState::Edit);
}

QTEST_MAIN(TestWorkstations)
#include "tst_workstations.moc"
