// Which rows changed: every row carries a version number from one generator,
// deleted rows leave their key in a log, and open datasets bring in just the
// rows that changed.
#include <QtTest>

#include "data/dbcreate.h"
#include "data/dm.h"
#include "data/fb.h"
#include "testdb.h"

class TestChanges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareTestEnvironment(); }

    // --- the database
    void rowVersionsRiseWithEveryChange();
    void deletionsLoggedAndPruned();
    void upgradedRowsGetVersionWhenChanged();
};

void TestChanges::rowVersionsRiseWithEveryChange()
{
    TestDb db;
    db.exec({"INSERT INTO CARI (CARI_KODU, ADI) VALUES ('A1', 'ALİ')"});
    const int inserted = db.scalar("SELECT DEGISIM_NO FROM CARI WHERE CARI_KODU = 'A1'").toInt();
    QVERIFY(inserted > 0);
    // A number given by the program is not kept: the database gives its own.
    db.exec({"UPDATE CARI SET ADI = 'ALİ RIZA', DEGISIM_NO = 1 WHERE CARI_KODU = 'A1'"});
    const int updated = db.scalar("SELECT DEGISIM_NO FROM CARI WHERE CARI_KODU = 'A1'").toInt();
    QVERIFY2(updated > inserted, qPrintable(QString("%1 after %2").arg(updated).arg(inserted)));
    // One generator for every table: the numbers order changes across tables.
    db.exec({"INSERT INTO SERVIS (CARI_KODU, DURUM) VALUES ('A1', '1')",
             "INSERT INTO PERSONEL (ELEMAN) VALUES ('EMRE')", "INSERT INTO SORUN (SORUN) VALUES ('X')",
             "INSERT INTO SONUC (SONUC) VALUES ('Y')", "INSERT INTO TEKNIK (FORM_NO) VALUES (7)"});
    int last = updated;
    for (const char* table : {"SERVIS", "PERSONEL", "SORUN", "SONUC", "TEKNIK"}) {
        const int n = db.scalar(QString("SELECT DEGISIM_NO FROM %1").arg(table)).toInt();
        QVERIFY2(n > last, table);
        last = n;
    }
    // An update that changes nothing still counts as a change.
    db.exec({"UPDATE SORUN SET SORUN = SORUN"});
    QVERIFY(db.scalar("SELECT DEGISIM_NO FROM SORUN").toInt() > last);
}

void TestChanges::deletionsLoggedAndPruned()
{
    TestDb db;
    db.exec({"INSERT INTO CARI (OTOMATIK, CARI_KODU) VALUES (41, 'A1')",
             "INSERT INTO SERVIS (OTOMATIK, CARI_KODU) VALUES (42, 'A1')"});
    const int before = db.scalar("SELECT MAX(DEGISIM_NO) FROM SERVIS").toInt();
    db.exec({"DELETE FROM CARI WHERE OTOMATIK = 41", "DELETE FROM SERVIS WHERE OTOMATIK = 42"});
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM SILINEN_KAYIT").toInt(), 2);
    QCOMPARE(db.scalar("SELECT OTOMATIK FROM SILINEN_KAYIT WHERE TABLO = 'CARI'").toInt(), 41);
    const int cariDeleted = db.scalar("SELECT DEGISIM_NO FROM SILINEN_KAYIT WHERE TABLO = 'CARI'").toInt();
    const int servisDeleted = db.scalar("SELECT DEGISIM_NO FROM SILINEN_KAYIT WHERE TABLO = 'SERVIS'").toInt();
    QVERIFY(cariDeleted > before);
    QVERIFY(servisDeleted > cariDeleted);
    QCOMPARE(db.scalar("SELECT GEN_ID(GEN_SILINEN_SINIR, 0) FROM RDB$DATABASE").toInt(), 0);

    // A million numbers later the old entries go, and the limit below which
    // entries may be missing rises with them.
    db.exec({"SET GENERATOR GEN_DEGISIM TO 2000000", "INSERT INTO SORUN (OTOMATIK, SORUN) VALUES (43, 'S')"});
    db.exec({"DELETE FROM SORUN WHERE OTOMATIK = 43"});
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM SILINEN_KAYIT").toInt(), 1);
    QCOMPARE(db.scalar("SELECT TABLO FROM SILINEN_KAYIT").toString(), QString("SORUN"));
    const int limit = db.scalar("SELECT GEN_ID(GEN_SILINEN_SINIR, 0) FROM RDB$DATABASE").toInt();
    const int sorunDeleted = db.scalar("SELECT DEGISIM_NO FROM SILINEN_KAYIT").toInt();
    QCOMPARE(limit, sorunDeleted - 1000000);
    QVERIFY(limit >= servisDeleted);
}

void TestChanges::upgradedRowsGetVersionWhenChanged()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.gdb");
    QFile f(QStringLiteral(KOVANET_SOURCE_DIR "/tests/data/schema_v1.sql"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    dbcreate::CreateDatabase(path, QString::fromUtf8(f.readAll()));
    {
        fb::Connection con;
        con.attach({path});
        fb::Transaction tr(con);
        fb::Statement::executeImmediate(tr, "INSERT INTO CARI (CARI_KODU, ADI) VALUES ('E1', 'ESKİ')");
        fb::Statement::executeImmediate(tr, "INSERT INTO CARI (CARI_KODU, ADI) VALUES ('E2', 'ESKİ')");
        tr.commit();
    }
    {
        TDM dm;
        dm.TeknikDB->DatabaseName = path;
        dm.TeknikDB->Open();
        dm.TeknikDB->Close();
    }
    // Rows that were there keep their values and have no number until they
    // change.
    QCOMPARE(ScalarOf(path, "SELECT COUNT(*) FROM CARI WHERE DEGISIM_NO IS NULL").toInt(), 2);
    fb::Connection con;
    con.attach({path});
    fb::Transaction tr(con);
    fb::Statement::executeImmediate(tr, "UPDATE CARI SET ADI = 'YENİ' WHERE CARI_KODU = 'E1'");
    fb::Statement::executeImmediate(tr, "DELETE FROM CARI WHERE CARI_KODU = 'E2'");
    tr.commit();
    con.detach();
    QVERIFY(ScalarOf(path, "SELECT DEGISIM_NO FROM CARI WHERE CARI_KODU = 'E1'").toInt() > 0);
    QCOMPARE(ScalarOf(path, "SELECT COUNT(*) FROM SILINEN_KAYIT WHERE TABLO = 'CARI'").toInt(), 1);
}

QTEST_MAIN(TestChanges)
#include "tst_changes.moc"
