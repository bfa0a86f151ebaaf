// The database the program expects and the data module's rules, on real
// embedded databases.
#include <QtTest>

#include "data/dm.h"
#include "data/fb.h"
#include "data/fbpacked.h"
#include "testdb.h"

#include <cerrno>
#include <numeric>

class TestData : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once before the first test, so whatever PrepareTestEnvironment
    // sets up is in place for every test below.
    void initTestCase() { PrepareTestEnvironment(); }

    // --- the database
    void otomatikGivenDistinctNeverReused();
    void duplicateCustomerCodeRefused();
    void bareDateEqualsLiteral();
    void countOfNothingIsZero();
    // For each slot ending in _data, Qt Test runs the test of the same name once per row that slot
    // adds, and QFETCH reads that row's columns.
    void turkishTextRoundTrip_data();
    void turkishTextRoundTrip();
    void namedIndexesExist();
    void formNoLikeMatchesDecimalText();
    void statementTextWithNul();
    void errorsToldInTurkish_data();
    void errorsToldInTurkish();
    void realErrorsToldInTurkish();

    // --- datasets and the data module
    void tablesOpenInIndexOrder();
    void saveCommitsAtOnce();
    void newRowShowsOtomatikAfterSave();
    void refusedSaveStaysEditingAndCommitsNothing();
    void lockConflictFailsAtOnce();
    void eventRefreshesAndKeepsRow();
    void eventWhileEditingDoesNothing();
    void eventForClosedTableDoesNothing();
    void deletedCurrentRowGoesToFirst();
    void refreshKeepsFilterAndOrder();
    void memoReadLazilyAndSaved();
    void runAsUnitIsAllOrNothing();
    void queryStatementsAndCount();
    void fieldConversions();
    void packedRowsReadAsPlainRows_data();
    void packedRowsReadAsPlainRows();
    void packedRowsBrowse();
    void packedRowsReadInTheBackground_data();
    void packedRowsReadInTheBackground();
};

void TestData::otomatikGivenDistinctNeverReused()
{
    // Each test builds its own TestDb, and the row counts checked below assume it starts with no
    // rows in the tables used.
    TestDb db;
    auto dm = db.connect();
    TIBTable* t = dm->SorunTB;
    t->Open();
    QList<int> ids;
    for (const char* s : {"A", "B"}) {
        t->Append();
        t->FieldByName("SORUN")->SetAsString(QString::fromLatin1(s));
        t->Post();
        // OTOMATIK is read from the field right after Post, so the number given on save must
        // already be in the dataset's row without a reread.
        ids << t->FieldByName("OTOMATIK")->AsInteger();
    }
    QVERIFY(ids[0] > 0);
    QVERIFY(ids[1] != ids[0]);
    // Delete the last row, insert again: a new number.
    QVERIFY(t->Locate("OTOMATIK", ids[1]));
    t->Delete();
    t->Append();
    t->FieldByName("SORUN")->SetAsString("C");
    t->Post();
    const int again = t->FieldByName("OTOMATIK")->AsInteger();
    QVERIFY(again != ids[1]);
    QVERIFY(again != ids[0]);
    // Rows A and C remain: the deleted B is gone and the failed reuse would not show in this
    // count, only in the checks above.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM SORUN").toInt(), 2);
}

void TestData::duplicateCustomerCodeRefused()
{
    TestDb db;
    db.exec({"INSERT INTO CARI (CARI_KODU, ADI) VALUES ('A1', 'İLK')"});
    try {
        // Same CARI_KODU as the row above, so this second insert must throw; reaching QFAIL means
        // the database took a duplicate.
        db.exec({"INSERT INTO CARI (CARI_KODU, ADI) VALUES ('A1', 'İKİNCİ')"});
        QFAIL("duplicate code accepted");
    } catch (const fb::Error& e) {
        // The engine's text may name the constraint or just say unique, so either is accepted; the
        // message is printed on failure.
        QVERIFY2(e.message().contains("UQ_CARI_KODU") || e.message().contains("unique", Qt::CaseInsensitive),
                 qPrintable(e.message()));
        QCOMPARE(e.kind(), fb::ErrorKind::Duplicate);
    }
    // The refused insert leaves exactly the first row, with its ADI unchanged.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM CARI").toInt(), 1);
    QCOMPARE(db.scalar("SELECT ADI FROM CARI WHERE CARI_KODU = 'A1'").toString(), QString("İLK"));
}

// A NUL inside a literal does not end the statement: the text travels with
// its length.
void TestData::statementTextWithNul()
{
    TestDb db;
    db.exec({"INSERT INTO CARI (CARI_KODU, ADI) VALUES ('A1', 'AHMET')"});
    auto dm = db.connect();
    // QString keeps its length, so this is six characters with a NUL in the middle, not the text
    // "AH".
    const QString withNul = QStringLiteral("AH") + QChar(0) + QStringLiteral("MET");
    dm->CariQR->SetSQL("SELECT * FROM CARI WHERE ADI LIKE " + QuotedStr("%" + withNul + "%"));
    dm->CariQR->Open();
    // Cut at the NUL, the statement would end inside an open literal and fail; zero rows shows the
    // whole pattern, NUL included, reached the database and matched nothing.
    QCOMPARE(dm->CariQR->RecordCount(), 0);
    // The same search without the NUL finds the row, so the zero above comes from the NUL and not
    // from the shape of the query.
    dm->CariQR->SetSQL("SELECT * FROM CARI WHERE ADI LIKE " + QuotedStr(QString("%HME%")));
    dm->CariQR->Open();
    QCOMPARE(dm->CariQR->RecordCount(), 1);
    // An UPDATE carrying the NUL in its value must also run whole and touch exactly the one row.
    dm->CariKodQR->SetSQL("UPDATE CARI SET SOYADI = " + QuotedStr(withNul) + " WHERE CARI_KODU = 'A1'");
    dm->CariKodQR->ExecSQL();
    QCOMPARE(dm->CariKodQR->RowsAffected(), 1);
}

// The errors a shop meets are told by a Turkish sentence, with the engine's
// text beneath; any other error is the engine's text alone.
void TestData::errorsToldInTurkish_data()
{
    // Each status vector is built as the Firebird client builds one: argument kind, then value,
    // ending with isc_arg_end.
    QTest::addColumn<QVector<ISC_STATUS>>("status");
    QTest::addColumn<bool>("attaching");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("lead");
    // isc_arg_string entries carry a pointer cast to ISC_STATUS, so the text must outlive the
    // vector; static arrays give that.
    static const char table[] = "CARI";
    static const char key[] = "UQ_CARI_KODU";
    static const char host[] = "sunucu";
    static const char write[] = "write";
    static const char file[] = "/veri/Kovanet.gdb";
    static const char other[] = "bilinmeyen bir durum";
    using V = QVector<ISC_STATUS>;
    // Lock conflict, update conflict and deadlock all map to RowInUse with the same Turkish lead.
    QTest::newRow("lock conflict") << V{isc_arg_gds, isc_lock_conflict, isc_arg_end} << false
                                   << int(fb::ErrorKind::RowInUse) << "başka bir bilgisayarda değiştiriliyor";
    QTest::newRow("update conflict") << V{isc_arg_gds, isc_update_conflict, isc_arg_end} << false
                                     << int(fb::ErrorKind::RowInUse) << "başka bir bilgisayarda değiştiriliyor";
    QTest::newRow("deadlock") << V{isc_arg_gds, isc_deadlock, isc_arg_end} << false << int(fb::ErrorKind::RowInUse)
                              << "başka bir bilgisayarda değiştiriliyor";
    // A unique key violation carrying the key name and table name maps to Duplicate.
    QTest::newRow("duplicate value") << V{isc_arg_gds,    isc_unique_key_violation, isc_arg_string, ISC_STATUS(key),
                                          isc_arg_string, ISC_STATUS(table),        isc_arg_end}
                                     << false << int(fb::ErrorKind::Duplicate) << "zaten var";
    // A network error followed by a write error while not attaching means an open connection was
    // lost.
    QTest::newRow("connection lost while writing")
        << V{isc_arg_gds, isc_network_error, isc_arg_string, ISC_STATUS(host),
             isc_arg_gds, isc_net_write_err, isc_arg_end}
        << false << int(fb::ErrorKind::ConnectionLost) << "bağlantı koptu";
    QTest::newRow("connection shut down") << V{isc_arg_gds, isc_att_shutdown, isc_arg_end} << false
                                          << int(fb::ErrorKind::ConnectionLost) << "bağlantı koptu";
    // Unlike the row above, attaching is true and there is no write error; the same network code
    // is then expected as Unreachable.
    QTest::newRow("server unreachable at connect")
        << V{isc_arg_gds, isc_network_error, isc_arg_string, ISC_STATUS(host), isc_arg_end} << true
        << int(fb::ErrorKind::Unreachable) << "Veritabanına ulaşılamıyor";
    // An open I/O error with ENOENT from the operating system, raised while attaching, is told as
    // an unreachable database.
    QTest::newRow("file missing at connect") << V{isc_arg_gds,    isc_io_error,     isc_arg_string, ISC_STATUS("open"),
                                                  isc_arg_string, ISC_STATUS(file), isc_arg_gds,    isc_io_open_err,
                                                  isc_arg_unix,   ENOENT,           isc_arg_end}
                                             << true << int(fb::ErrorKind::Unreachable) << "Veritabanına ulaşılamıyor";
    // A write I/O error with ENOSPC, outside attaching, maps to DiskFull.
    QTest::newRow("disk full") << V{isc_arg_gds,    isc_io_error,     isc_arg_string, ISC_STATUS(write),
                                    isc_arg_string, ISC_STATUS(file), isc_arg_gds,    isc_io_write_err,
                                    isc_arg_unix,   ENOSPC,           isc_arg_end}
                               << false << int(fb::ErrorKind::DiskFull) << "Diskte yer kalmadı";
    // An empty lead means no Turkish sentence is expected: the error is the engine's text alone.
    QTest::newRow("anything else") << V{isc_arg_gds, isc_random, isc_arg_string, ISC_STATUS(other), isc_arg_end}
                                   << false << int(fb::ErrorKind::Other) << QString();
}

void TestData::errorsToldInTurkish()
{
    QFETCH(QVector<ISC_STATUS>, status);
    QFETCH(bool, attaching);
    QFETCH(int, kind);
    QFETCH(QString, lead);
    // errorFromStatus builds the error straight from the vector, so each mapping is checked
    // without making the engine fail.
    const fb::Error e = fb::errorFromStatus(status.constData(), attaching);
    QCOMPARE(int(e.kind()), kind);
    QVERIFY(!e.message().isEmpty());
    const QString shown = QString::fromUtf8(e.what());
    // With no lead, what() is exactly the engine message and userLead is empty.
    if (lead.isEmpty()) {
        QCOMPARE(shown, e.message());
        QVERIFY(e.userLead().isEmpty());
    } else {
        QVERIFY2(e.userLead().contains(lead), qPrintable(e.userLead()));
        // With a lead, what() is the lead, a blank line, then the engine text: lead "X" and
        // message "Y" give "X\n\nY".
        QCOMPARE(shown, e.userLead() + "\n\n" + e.message());
    }
}

// The same from the engine itself: a missing database and a duplicate code.
void TestData::realErrorsToldInTurkish()
{
    TestDb db;
    fb::Connection con;
    fb::ConnectParams p;
    // The test expects no database at this path, so attach must throw, and the kind must be
    // Unreachable, not Other.
    p.database = db.dir() + "/yok/Kovanet.gdb";
    try {
        con.attach(p);
        QFAIL("a missing database was attached");
    } catch (const fb::Error& e) {
        QCOMPARE(e.kind(), fb::ErrorKind::Unreachable);
        QVERIFY(QString::fromUtf8(e.what()).startsWith("Veritabanına ulaşılamıyor"));
    }
    // The existing row goes in through TestDb before dm connects, so the Post below meets a
    // committed duplicate.
    db.exec({"INSERT INTO CARI (CARI_KODU, ADI) VALUES ('A1', 'İLK')"});
    auto dm = db.connect();
    dm->CariTb->Open();
    dm->CariTb->Append();
    dm->CariTb->FieldByName("CARI_KODU")->SetAsString("A1");
    try {
        dm->CariTb->Post();
        QFAIL("duplicate code accepted");
    } catch (const fb::Error& e) {
        QCOMPARE(e.kind(), fb::ErrorKind::Duplicate);
        // The constraint name from the engine survives into what(), beneath the Turkish lead.
        QVERIFY(QString::fromUtf8(e.what()).contains("UQ_CARI_KODU"));
    }
}

void TestData::bareDateEqualsLiteral()
{
    TestDb db;
    auto dm = db.connect();
    dm->ServisTB->Open();
    dm->ServisTB->Append();
    // TARIH gets a bare date and KAYIT_ZAMANI a date with a time of day, so the two comparisons
    // below differ only by the time part.
    dm->ServisTB->FieldByName("TARIH")->SetValue(QDate(2008, 3, 5));
    dm->ServisTB->FieldByName("KAYIT_ZAMANI")->SetValue(QDateTime(QDate(2008, 3, 5), QTime(14, 25, 7)));
    dm->ServisTB->FieldByName("DURUM")->SetAsString("1");
    dm->ServisTB->Post();
    // The literal is day.month.year; a bare date stored through the field must equal it exactly.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM SERVIS WHERE TARIH = '05.03.2008'").toInt(), 1);
    // 14:25:07 on the same day does not equal the bare date literal, so the time part is really
    // kept.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM SERVIS WHERE KAYIT_ZAMANI = '05.03.2008'").toInt(), 0);
    // Reading back gives the time to the second as it was set.
    QCOMPARE(db.scalar("SELECT KAYIT_ZAMANI FROM SERVIS").toDateTime(), QDateTime(QDate(2008, 3, 5), QTime(14, 25, 7)));
}

void TestData::countOfNothingIsZero()
{
    TestDb db;
    auto dm = db.connect();
    // An aggregate over no matching rows still returns one row.
    dm->ServisQR->SetSQL("SELECT COUNT(*) FROM SERVIS WHERE DURUM = '9'");
    dm->ServisQR->Open();
    QCOMPARE(dm->ServisQR->RecordCount(), 1);
    // The single column is named COUNT, so it can be read by that name.
    QCOMPARE(dm->ServisQR->Fields(0)->FieldName(), QString("COUNT"));
    // The count of nothing reads as 0, not NULL.
    QCOMPARE(dm->ServisQR->FieldByName("COUNT")->AsInteger(), 0);
}

void TestData::turkishTextRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("letters") << QString("İıŞşĞğÇçÖöÜü");
    QTest::newRow("sentence") << QString("ŞÜKRÜ ÖZTÜRK, Çankaya/Ankara - 'ığ' \"x\"");
    // Fifty copies of one letter outside Latin-1 make the longest text this row checks.
    QTest::newRow("max width") << QString(50, QChar(0x011E));
}

void TestData::turkishTextRoundTrip()
{
    QFETCH(QString, text);
    TestDb db;
    {
        auto dm = db.connect();
        dm->CariTb->Open();
        dm->CariTb->Append();
        dm->CariTb->FieldByName("CARI_KODU")->SetAsString("T1");
        dm->CariTb->FieldByName("ADI")->SetAsString(text);
        dm->CariTb->FieldByName("ADRES")->SetAsString(text + "\n" + text);
        dm->CariTb->Post();
    }
    QCOMPARE(db.scalar("SELECT ADI FROM CARI").toString(), text);
    QCOMPARE(db.scalar("SELECT ADRES FROM CARI").toString(), text + "\n" + text);
    // Stored as one Windows-1254 byte per character.
    QCOMPARE(db.scalar("SELECT OCTET_LENGTH(ADI) FROM CARI").toInt(), text.size());
    // Quotes are doubled for the SQL literal, since the sentence row holds 'ığ' and "x".
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM CARI WHERE ADI = '" + QString(text).replace("'", "''") + "'").toInt(), 1);
}

void TestData::namedIndexesExist()
{
    TestDb db;
    for (const char* idx :
         {"CARI_IDX1", "PERSONEL_IDX1", "SORUN_IDX1", "SONUC_IDX1", "SERVIS_IDX1", "PK_TEKNIK", "TEKNIK_IDX1"}) {
        // Each name must appear exactly once in the system table RDB$INDICES; a missing index
        // prints its name.
        const QVariant n =
            db.scalar(QString("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = '%1'").arg(QLatin1String(idx)));
        QVERIFY2(n.toInt() == 1, idx);
    }
    QCOMPARE(db.scalar("SELECT RDB$UNIQUE_FLAG FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'PK_TEKNIK'").toInt(), 1);
    // COALESCE turns a NULL unique flag into 0, so a non-unique TEKNIK_IDX1 compares as 0 either
    // way.
    QCOMPARE(
        db.scalar("SELECT COALESCE(RDB$UNIQUE_FLAG, 0) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'TEKNIK_IDX1'").toInt(),
        0);
    // The database must run in SQL dialect 1, read from MON$DATABASE.
    QCOMPARE(db.scalar("SELECT MON$SQL_DIALECT FROM MON$DATABASE").toInt(), 1);
}

void TestData::formNoLikeMatchesDecimalText()
{
    TestDb db;
    db.exec({"INSERT INTO TEKNIK (FORM_NO) VALUES (120)", "INSERT INTO TEKNIK (FORM_NO) VALUES (512)",
             "INSERT INTO TEKNIK (FORM_NO) VALUES (1234)", "INSERT INTO TEKNIK (FORM_NO) VALUES (77)"});
    // LIKE on the numeric FORM_NO compares its decimal text: 120, 512 and 1234 contain "12", 77
    // does not, giving 3.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM TEKNIK WHERE FORM_NO LIKE '%12%'").toInt(), 3);
}

void TestData::tablesOpenInIndexOrder()
{
    TestDb db;
    // Names go in out of alphabetical order, so reading them back sorted shows the order comes
    // from the table's index, not from insertion.
    db.exec({"INSERT INTO PERSONEL (ELEMAN) VALUES ('ZEKİ')", "INSERT INTO PERSONEL (ELEMAN) VALUES ('AHMET')",
             "INSERT INTO PERSONEL (ELEMAN) VALUES ('MEHMET')"});
    auto dm = db.connect();
    dm->ElamanTB->Open();
    QCOMPARE(dm->ElamanTB->RecordCount(), 3);
    // Two fields for the PERSONEL table as opened here.
    QCOMPARE(dm->ElamanTB->FieldCount(), 2);
    QStringList names;
    for (dm->ElamanTB->First(); !dm->ElamanTB->Eof(); dm->ElamanTB->Next())
        names << dm->ElamanTB->FieldByName("ELEMAN")->AsString();
    QCOMPARE(names, QStringList({"AHMET", "MEHMET", "ZEKİ"}));
    dm->ServisTB->Open();
    QCOMPARE(dm->ServisTB->FieldCount(), 19);
    dm->Servis1Tb->Open();
    QCOMPARE(dm->Servis1Tb->FieldCount(), 18);
    // Servis1Tb opens with one field fewer than ServisTB, 18 against 19, and FindField gives null
    // for SERVIS_EKLEYEN, the column it leaves out.
    QVERIFY(!dm->Servis1Tb->FindField("SERVIS_EKLEYEN"));
    dm->TeknikTB->Open();
    QCOMPARE(dm->TeknikTB->FieldCount(), 52);
    dm->CariTb->Open();
    QCOMPARE(dm->CariTb->FieldCount(), 8);
}

void TestData::saveCommitsAtOnce()
{
    TestDb db;
    auto dm = db.connect();
    dm->SonucTB->Open();
    dm->SonucTB->Append();
    dm->SonucTB->FieldByName("SONUC")->SetAsString("PARÇA DEĞİŞTİ");
    dm->SonucTB->Post();
    // A second attachment sees it while this one is still connected.
    QCOMPARE(db.scalar("SELECT SONUC FROM SONUC").toString(), QString("PARÇA DEĞİŞTİ"));
    // Edit and Delete are checked the same way: each is visible elsewhere right after the call.
    dm->SonucTB->Edit();
    dm->SonucTB->FieldByName("SONUC")->SetAsString("KABLO");
    dm->SonucTB->Post();
    QCOMPARE(db.scalar("SELECT SONUC FROM SONUC").toString(), QString("KABLO"));
    dm->SonucTB->Delete();
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM SONUC").toInt(), 0);
}

void TestData::newRowShowsOtomatikAfterSave()
{
    TestDb db;
    auto dm = db.connect();
    dm->ServisTB->Open();
    dm->ServisTB->Append();
    // Before Post the new row has no OTOMATIK yet.
    QVERIFY(dm->ServisTB->FieldByName("OTOMATIK")->IsNull());
    dm->ServisTB->FieldByName("DURUM")->SetAsString("1");
    dm->ServisTB->Post();
    const int id = dm->ServisTB->FieldByName("OTOMATIK")->AsInteger();
    QVERIFY(id > 0);
    QCOMPARE(db.scalar("SELECT OTOMATIK FROM SERVIS").toInt(), id);
    // The event of its own commit refreshes the table and stays on the row.
    QTRY_COMPARE(dm->ServisTB->RecordCount(), 1);
    // A short wait lets a late refresh land before checking that the current row was not moved.
    QTest::qWait(50);
    QCOMPARE(dm->ServisTB->FieldByName("OTOMATIK")->AsInteger(), id);
}

void TestData::refusedSaveStaysEditingAndCommitsNothing()
{
    TestDb db;
    db.exec({"INSERT INTO CARI (CARI_KODU, ADI) VALUES ('A1', 'VAR')"});
    auto dm = db.connect();
    TIBTable* t = dm->CariTb;
    t->Open();
    // An uncommitted statement through a query stays pending...
    dm->CariKodQR->SetSQL("UPDATE CARI SET SOYADI = 'BEKLEYEN' WHERE CARI_KODU = 'A1'");
    dm->CariKodQR->ExecSQL();
    t->Append();
    t->FieldByName("CARI_KODU")->SetAsString("A1");
    t->FieldByName("ADI")->SetAsString("KOPYA");
    // Posting a duplicate CARI_KODU throws fb::Error.
    QVERIFY_THROWS_EXCEPTION(fb::Error, t->Post());
    // After the refusal the table stays in Insert with the typed values, so the user can correct
    // them and save again.
    QCOMPARE(t->State(), DSState::Insert);
    QCOMPARE(t->FieldByName("ADI")->AsString(), QString("KOPYA"));
    // Nothing was committed: still one row, and the pending SOYADI update is not visible elsewhere
    // either.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM CARI").toInt(), 1);
    QVERIFY(db.scalar("SELECT SOYADI FROM CARI").isNull());
    // ...corrected, the save commits its own row and what was pending.
    t->FieldByName("CARI_KODU")->SetAsString("A2");
    t->Post();
    QCOMPARE(t->State(), DSState::Browse);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM CARI").toInt(), 2);
    QCOMPARE(db.scalar("SELECT SOYADI FROM CARI WHERE CARI_KODU = 'A1'").toString(), QString("BEKLEYEN"));
}

void TestData::lockConflictFailsAtOnce()
{
    TestDb db;
    db.exec({"INSERT INTO PERSONEL (ELEMAN) VALUES ('ALİ')"});
    auto dm = db.connect();
    dm->ElamanTB->Open();
    // Another workstation holds the row in an open transaction.
    fb::Connection other;
    fb::ConnectParams p;
    p.database = db.path();
    // A second attachment to the same file acts as another workstation.
    other.attach(p);
    fb::Transaction otherTr(other);
    // The update inside an uncommitted transaction holds the only PERSONEL row.
    fb::Statement::executeImmediate(otherTr, "UPDATE PERSONEL SET ELEMAN = 'VELİ'");
    QElapsedTimer timer;
    // The timer shows that Post fails at once instead of waiting for the other transaction to end.
    timer.start();
    dm->ElamanTB->Edit();
    dm->ElamanTB->FieldByName("ELEMAN")->SetAsString("AYŞE");
    try {
        dm->ElamanTB->Post();
        QFAIL("conflicting update accepted");
    } catch (const fb::Error& e) {
        // The engine reports the clash as an update conflict, which the error maps to RowInUse.
        QVERIFY2(e.message().contains("update conflicts with concurrent update"), qPrintable(e.message()));
        QCOMPARE(e.kind(), fb::ErrorKind::RowInUse);
        // What the user reads: the Turkish sentence, the engine's text beneath.
        const QString shown = QString::fromUtf8(e.what());
        QVERIFY2(shown.startsWith("Bu kayıt şu anda başka bir bilgisayarda değiştiriliyor"), qPrintable(shown));
        // The engine's text ends what() after the Turkish sentence.
        QVERIFY(shown.endsWith(e.message()));
    }
    // Five seconds is the upper bound for "at once".
    QVERIFY(timer.elapsed() < 5000);
    // The refused edit keeps the dataset in Edit with the new value, so it can be saved again.
    QCOMPARE(dm->ElamanTB->State(), DSState::Edit);
    QCOMPARE(dm->ElamanTB->FieldByName("ELEMAN")->AsString(), QString("AYŞE"));
    // Once the other transaction rolls back and frees the row, the same Post goes through and
    // stores the edited value.
    otherTr.rollback();
    dm->ElamanTB->Post();
    QCOMPARE(db.scalar("SELECT ELEMAN FROM PERSONEL").toString(), QString("AYŞE"));
}

void TestData::eventRefreshesAndKeepsRow()
{
    TestDb db;
    db.exec({"INSERT INTO CARI (CARI_KODU, ADI) VALUES ('K1', 'AYŞE')",
             "INSERT INTO CARI (CARI_KODU, ADI) VALUES ('K3', 'CEMİL')"});
    auto dm = db.connect();
    dm->CariTb->Open();
    // The current row is K3, second of two.
    QVERIFY(dm->CariTb->Locate("CARI_KODU", "K3"));
    // Another workstation inserts a customer that sorts before the current one.
    db.exec({"INSERT INTO CARI (CARI_KODU, ADI) VALUES ('K2', 'BÜLENT')"});
    // QTRY_COMPARE waits for the event-driven refresh to show the third row.
    QTRY_COMPARE(dm->CariTb->RecordCount(), 3);
    QCOMPARE(dm->CariTb->FieldByName("CARI_KODU")->AsString(), QString("K3"));
    // The current row is kept by its key, not its position: still K3, now third.
    QCOMPARE(dm->CariTb->RecNo(), 3);
}

void TestData::eventWhileEditingDoesNothing()
{
    TestDb db;
    db.exec({"INSERT INTO SORUN (SORUN) VALUES ('A')"});
    auto dm = db.connect();
    dm->SorunTB->Open();
    dm->SorunTB->Edit();
    dm->SorunTB->FieldByName("SORUN")->SetAsString("DEĞİŞİYOR");
    db.exec({"INSERT INTO SORUN (SORUN) VALUES ('B')"});
    // 300 ms gives the event time to arrive; a table in Edit must ignore it.
    QTest::qWait(300);
    QCOMPARE(dm->SorunTB->State(), DSState::Edit);
    // The row count is unchanged and the edit in progress keeps its value.
    QCOMPARE(dm->SorunTB->RecordCount(), 1);
    QCOMPARE(dm->SorunTB->FieldByName("SORUN")->AsString(), QString("DEĞİŞİYOR"));
    dm->SorunTB->Post();
    // The next event shows the other workstation's row.
    db.exec({"INSERT INTO SORUN (SORUN) VALUES ('C')"});
    // After saving, the next event refreshes: A, then B from before and C now, three rows.
    QTRY_COMPARE(dm->SorunTB->RecordCount(), 3);
}

void TestData::eventForClosedTableDoesNothing()
{
    TestDb db;
    auto dm = db.connect();
    // SonucTB is never opened, so its RowsReset signal must not fire when the event for its table
    // comes.
    QSignalSpy spy(dm->SonucTB, &TDataSet::RowsReset);
    db.exec({"INSERT INTO SONUC (SONUC) VALUES ('X')"});
    QTest::qWait(300);
    QVERIFY(!dm->SonucTB->Active());
    QCOMPARE(spy.count(), 0);
    // An unknown event name is ignored.
    dm->MesajAlEventAlert("BILINMEYENPOST", 1);
}

void TestData::deletedCurrentRowGoesToFirst()
{
    TestDb db;
    db.exec({"INSERT INTO CARI (CARI_KODU, ADI) VALUES ('A', 'A')",
             "INSERT INTO CARI (CARI_KODU, ADI) VALUES ('B', 'B')",
             "INSERT INTO CARI (CARI_KODU, ADI) VALUES ('C', 'C')"});
    auto dm = db.connect();
    dm->CariTb->Open();
    // The current row is B, between A and C.
    QVERIFY(dm->CariTb->Locate("CARI_KODU", "B"));
    db.exec({"DELETE FROM CARI WHERE CARI_KODU = 'B'"});
    QTRY_COMPARE(dm->CariTb->RecordCount(), 2);
    // With the current row deleted elsewhere, the refresh moves to the first row A, not to the
    // neighbour C.
    QCOMPARE(dm->CariTb->FieldByName("CARI_KODU")->AsString(), QString("A"));
}

void TestData::refreshKeepsFilterAndOrder()
{
    TestDb db;
    db.exec({"INSERT INTO SERVIS (TARIH, DURUM, ADI) VALUES ('05.03.2008', '1', 'X1')",
             "INSERT INTO SERVIS (TARIH, DURUM, ADI) VALUES ('06.03.2008', '1', 'Y')",
             "INSERT INTO SERVIS (TARIH, DURUM, ADI) VALUES ('05.03.2008', '1', 'X2')"});
    auto dm = db.connect();
    // The filter is set before Open, so the first read already applies it: two of the three rows
    // have that date.
    dm->ServisTB->Filter = "TARIH='05.03.2008'";
    dm->ServisTB->Filtered = true;
    dm->ServisTB->Open();
    QCOMPARE(dm->ServisTB->RecordCount(), 2);
    // The last filtered row is X2; its OTOMATIK is kept to check that the refresh stays on it.
    dm->ServisTB->Last();
    const int id = dm->ServisTB->FieldByName("OTOMATIK")->AsInteger();
    // One new row matches the filter (X3) and one does not (Z), so the refresh must keep the
    // filter to reach exactly 3.
    db.exec({"INSERT INTO SERVIS (TARIH, DURUM, ADI) VALUES ('05.03.2008', '1', 'X3')",
             "INSERT INTO SERVIS (TARIH, DURUM, ADI) VALUES ('07.03.2008', '1', 'Z')"});
    QTRY_COMPARE(dm->ServisTB->RecordCount(), 3);
    QCOMPARE(dm->ServisTB->FieldByName("OTOMATIK")->AsInteger(), id);
    QStringList names;
    for (int r = 0; r < dm->ServisTB->RecordCount(); ++r)
        names << dm->ServisTB->CellValue(r, dm->ServisTB->FieldByName("ADI")->Index()).toString();
    // After the refresh the rows keep both the filter and their order: X1, X2, X3.
    QCOMPARE(names, QStringList({"X1", "X2", "X3"}));
}

void TestData::memoReadLazilyAndSaved()
{
    TestDb db;
    // 300 copies of a 15-character text, 4500 characters, long enough to be a memo held apart from
    // the row.
    const QString longText = QString("ÇOK UZUN ADRES ").repeated(300);
    db.exec({"INSERT INTO CARI (CARI_KODU, ADI, ADRES) VALUES ('M', 'M', '" + longText + "')"});
    auto dm = db.connect();
    dm->CariTb->Open();
    // Committed work elsewhere in between does not lose the memo.
    dm->SorunTB->Open();
    dm->SorunTB->Append();
    dm->SorunTB->FieldByName("SORUN")->SetAsString("S");
    dm->SorunTB->Post();
    QCOMPARE(dm->CariTb->FieldByName("ADRES")->AsString(), longText);
    // Saving a change to another field must write the memo back unchanged.
    dm->CariTb->Edit();
    dm->CariTb->FieldByName("TELEFON")->SetAsString("555");
    dm->CariTb->Post();
    QCOMPARE(db.scalar("SELECT ADRES FROM CARI").toString(), longText);
    // Changing the memo itself stores the new short text.
    dm->CariTb->Edit();
    dm->CariTb->FieldByName("ADRES")->SetAsString("KISA");
    dm->CariTb->Post();
    QCOMPARE(db.scalar("SELECT ADRES FROM CARI").toString(), QString("KISA"));
}

void TestData::runAsUnitIsAllOrNothing()
{
    TestDb db;
    db.exec({"INSERT INTO CARI (CARI_KODU, ADI, SERVIS_SAYISI) VALUES ('A', 'A', 0)"});
    auto dm = db.connect();
    dm->ServisTB->Open();
    // A failing unit leaves nothing behind.
    dm->ServisTB->Append();
    dm->ServisTB->FieldByName("DURUM")->SetAsString("1");
    // The unit updates CARI, then runs a statement on a table that does not exist, so RunAsUnit
    // throws fb::Error.
    QVERIFY_THROWS_EXCEPTION(fb::Error, dm->RunAsUnit([&] {
        dm->CariKodQR->SetSQL("UPDATE CARI SET SERVIS_SAYISI = COALESCE(SERVIS_SAYISI, 0) + 1");
        dm->CariKodQR->ExecSQL();
        dm->ServisTB->FieldByName("DURUM")->SetAsString("1");
        dm->CariKodQR->SetSQL("UPDATE NO_SUCH_TABLE SET X = 1");
        dm->CariKodQR->ExecSQL();
    }));
    // Committing TeknikTS here would also make visible any part of the failed unit still pending,
    // so the zero below shows the update was undone.
    dm->TeknikTS->CommitRetaining();
    QCOMPARE(db.scalar("SELECT SERVIS_SAYISI FROM CARI").toInt(), 0);
    // The unsaved SERVIS row stays in Insert after the failed unit.
    QCOMPARE(dm->ServisTB->State(), DSState::Insert);
    // A good unit commits the update and the row together.
    dm->RunAsUnit([&] {
        dm->CariKodQR->SetSQL("UPDATE CARI SET SERVIS_SAYISI = COALESCE(SERVIS_SAYISI, 0) + 1");
        dm->CariKodQR->ExecSQL();
        dm->ServisTB->Post();
    });
    QCOMPARE(db.scalar("SELECT SERVIS_SAYISI FROM CARI").toInt(), 1);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM SERVIS").toInt(), 1);
}

void TestData::queryStatementsAndCount()
{
    TestDb db;
    auto dm = db.connect();
    // The statements each query starts with; CariKodQR has none.
    QCOMPARE(dm->CariQR->SQL(), QString("select ADI, CARI_KODU, OTOMATIK, SOYADI, TELEFON from CARI"));
    QCOMPARE(dm->TeknikQR->SQL(), QString("select * from TEKNIK"));
    QCOMPARE(dm->ServisQR->SQL(), QString("select * from SERVIS"));
    QVERIFY(dm->CariKodQR->SQL().isEmpty());
    db.exec({"INSERT INTO TEKNIK (FORM_NO, GENEL_TOPLAM) VALUES (1, 1234567.5)"});
    dm->TeknikQR->Open();
    // 1234567.5 shows rounded to a whole number with dots between thousands and a TL suffix:
    // "1.234.568 TL".
    QCOMPARE(dm->TeknikQR->FieldByName("GENEL_TOPLAM")->DisplayText(), QString("1.234.568 TL"));
    // A query cannot be edited, so Edit throws.
    QVERIFY_THROWS_EXCEPTION(std::exception, dm->TeknikQR->Edit());
    // Every dataset and every data source can be found by its name.
    for (const char* name : {"CariTb", "ElamanTB", "SorunTB", "SonucTB", "ServisTB", "Servis1Tb", "TeknikTB", "CariQR",
                             "TeknikQR", "ServisQR", "CariKodQR"})
        QVERIFY2(dm->DataSetByName(QLatin1String(name)), name);
    for (const char* name : {"CariDS", "ElamanDS", "SorunDS", "SonucDS", "ServisDS", "Servis1DS", "TeknikDS",
                             "CariQRDS", "TeknikQRDS", "ServisQRDS", "CariKodDS"})
        QVERIFY2(dm->DataSourceByName(QLatin1String(name)), name);
}

void TestData::fieldConversions()
{
    TestDb db;
    auto dm = db.connect();
    dm->TeknikTB->Open();
    dm->TeknikTB->Append();
    TField* adet = dm->TeknikTB->FieldByName("YADET1");
    // Text that is no number is refused for an integer field.
    QVERIFY_THROWS_EXCEPTION(std::exception, adet->SetAsString("on iki"));
    adet->SetAsString("12");
    QCOMPARE(adet->AsInteger(), 12);
    // An empty string sets the field to NULL, not to 0.
    adet->SetAsString("");
    QVERIFY(adet->IsNull());
    TField* birim = dm->TeknikTB->FieldByName("YBIRIM1");
    // The decimal comma and thousands dots are read: "1.234,56" gives 1234.56.
    birim->SetAsString("1.234,56");
    QCOMPARE(birim->AsFloat(), 1234.56);
    // 1e12 + 0.25 is exact in a double; AsString gives it with a decimal comma, no grouping and no
    // exponent.
    birim->SetAsFloat(1e12 + 0.25);
    QCOMPARE(birim->AsString(), QString("1000000000000,25"));
    // The format ",0.00" adds the thousands dots and two decimals to the displayed text.
    birim->DisplayFormat = ",0.00";
    QCOMPARE(birim->DisplayText(), QString("1.000.000.000.000,25"));
    dm->TeknikTB->Cancel();
    // After Cancel the dataset is no longer inserting, so setting a field throws.
    QVERIFY_THROWS_EXCEPTION(std::exception, adet->SetAsString("1"));
}

namespace {

// Requests with every kind of column a report meets: Turkish texts, a text
// with trailing blanks, numbers, dates with and without a time of day, memos
// (with a line break, empty, NULL) and rows that are mostly NULL.
void FillRequests(TestDb& db)
{
    // Five TEKNIK rows, FORM_NO 101 to 105: 101 is full, 102 mostly NULL, 103 carries the date
    // 31.12.1899 and a total of 0, 104 an empty ADI, and 105 a memo of 1500 characters.
    db.exec({"INSERT INTO TEKNIK (FORM_NO, CARI_KODU, ADI, SOYADI, TARIH, DURUMU, URUN, GENEL_TOPLAM, SERVIS_UCRETI, "
             "ARIZANIN_TANIMI, YAPILAN_ISIN_TANIMI, DIGER_URUN, SONUC, TESLIM_TARIHI) VALUES (101, 'C1', 'ŞÜKRÜ', "
             "'IŞIK  ', '05.03.2024', 2, '3', 1234.5, -0.25, 'Açılmıyor' || ASCII_CHAR(10) || 'Fan sesi var', '', "
             "NULL, 4, '07.03.2024 14:35:10')",
             "INSERT INTO TEKNIK (FORM_NO) VALUES (102)",
             "INSERT INTO TEKNIK (FORM_NO, ADI, SOYADI, TARIH, GENEL_TOPLAM, ARIZANIN_TANIMI, DURUMU) VALUES "
             "(103, 'İSMAİL', 'ĞÜNEŞ', '31.12.1899', 0, 'ekran', 0)",
             "INSERT INTO TEKNIK (FORM_NO, ADI, GENEL_TOPLAM, YAPILAN_ISIN_TANIMI) VALUES (104, '', 99.99, "
             "'Değişti')",
             // A memo longer than a row brings along.
             "INSERT INTO TEKNIK (FORM_NO, ARIZANIN_TANIMI) VALUES (105, '" + QString("ÇOK UZUN ARIZA ").repeated(100) +
                 "')"});
}

} // namespace

void TestData::packedRowsReadAsPlainRows_data()
{
    QTest::addColumn<QString>("sql");
    // Memo texts read at once: all but the NULL ones and the long one.
    QTest::addColumn<int>("memosAhead");
    QTest::newRow("every column of the table") << "select * from TEKNIK order by FORM_NO" << 4;
    // The row version kept as no field: the fields after it move up one.
    QTest::newRow("row version first")
        << "select DEGISIM_NO, FORM_NO, ADI, ARIZANIN_TANIMI, OTOMATIK, TARIH from TEKNIK" << 2;
    // Without OTOMATIK in the statement nothing is read ahead, hence 0.
    QTest::newRow("without OTOMATIK memos come one by one") << "select FORM_NO, ARIZANIN_TANIMI from TEKNIK" << 0;
    // OTOMATIK is selected but no memo column is, hence 0; each cast gives the packed reading a
    // column kind to match.
    QTest::newRow("cast kinds") << "select OTOMATIK, CAST(GENEL_TOPLAM AS NUMERIC(9,2)) AS N, CAST(FORM_NO AS "
                                   "SMALLINT) AS S, CAST(ADI AS CHAR(12)) AS C, CAST(GENEL_TOPLAM AS FLOAT) AS F "
                                   "from TEKNIK"
                                << 0;
    QTest::newRow("no rows") << "select * from TEKNIK where FORM_NO < 0" << 0;
}

void TestData::packedRowsReadAsPlainRows()
{
    QFETCH(QString, sql);
    TestDb db;
    FillRequests(db);
    auto dm = db.connect();
    // Both queries get the same statement; one opens the usual way, the other packed, so every
    // value can be compared.
    TIBQuery* plain = dm->TeknikQR;
    TIBQuery* packed = dm->CariKodQR;
    plain->SetSQL(sql);
    packed->SetSQL(sql);
    plain->Open();
    packed->OpenPacked();
    QVERIFY(packed->Packed());
    QVERIFY(!plain->Packed());
    // Names, row count and each field's type must match before any value is compared.
    QCOMPARE(packed->FieldNames(), plain->FieldNames());
    QCOMPARE(packed->RecordCount(), plain->RecordCount());
    for (int f = 0; f < plain->FieldCount(); ++f)
        QCOMPARE(packed->Fields(f)->DataType(), plain->Fields(f)->DataType());
    // Each value alike, by pass and by cell, in an order that is not the
    // rows' own; a memo read once for a pass is read again afterwards.
    for (int r = plain->RecordCount() - 1; r >= 0; --r)
        for (int f = 0; f < plain->FieldCount(); ++f) {
            const QString where = QString("row %1, %2").arg(r).arg(plain->Fields(f)->FieldName());
            const QVariant want = plain->CellValue(r, f);
            // PeekValue, CellValue, the value's type and its nullness must each match the plain
            // query.
            QVERIFY2(packed->PeekValue(r, f) == want, qPrintable(where));
            QVERIFY2(packed->CellValue(r, f) == want, qPrintable(where));
            QVERIFY2(packed->CellValue(r, f).metaType() == want.metaType(), qPrintable(where));
            QCOMPARE(packed->CellValue(r, f).isNull(), want.isNull());
        }
    // The memos of every row read at once: the same texts; then let go.
    packed->ForgetMemos();
    QCOMPARE(packed->MemosHeld(), 0);
    // iota fills the list with 0 to FieldCount-1, asking ReadMemosAhead for every field.
    std::vector<int> every(plain->FieldCount());
    std::iota(every.begin(), every.end(), 0);
    packed->ReadMemosAhead(every);
    for (int r = 0; r < plain->RecordCount(); ++r)
        for (int f = 0; f < plain->FieldCount(); ++f)
            QVERIFY2(packed->PeekValue(r, f) == plain->CellValue(r, f),
                     qPrintable(QString("row %1, %2").arg(r).arg(plain->Fields(f)->FieldName())));
    QFETCH(int, memosAhead);
    // The memo texts kept after reading ahead match the row's expected count.
    QCOMPARE(packed->MemosHeld(), memosAhead);
    packed->ForgetMemos();
    QCOMPARE(packed->MemosHeld(), 0);
    // One past the last row or the last field gives an invalid QVariant instead of a value.
    QVERIFY(!packed->CellValue(plain->RecordCount(), 0).isValid());
    QVERIFY(!packed->CellValue(0, plain->FieldCount()).isValid());
}

void TestData::packedRowsBrowse()
{
    TestDb db;
    FillRequests(db);
    auto dm = db.connect();
    TIBQuery* q = dm->TeknikQR;
    q->SetSQL("select OTOMATIK, FORM_NO, ADI, ARIZANIN_TANIMI from TEKNIK order by FORM_NO");
    q->OpenPacked();
    // All five rows are read, and the cursor starts on the first.
    QCOMPARE(q->RecordCount(), 5);
    QCOMPARE(q->RecNo(), 1);
    QCOMPARE(q->FieldByName("ADI")->AsString(), QString("ŞÜKRÜ"));
    // The memo keeps its line break.
    QCOMPARE(q->FieldByName("ARIZANIN_TANIMI")->AsString(), QString("Açılmıyor\nFan sesi var"));
    q->Next();
    QCOMPARE(q->FieldByName("FORM_NO")->AsInteger(), 102);
    QVERIFY(q->FieldByName("ADI")->IsNull());
    q->Last();
    // After Last, Eof is true while the row is still 105.
    QVERIFY(q->Eof());
    QCOMPARE(q->FieldByName("FORM_NO")->AsInteger(), 105);
    QVERIFY(q->AtLastRow());
    // Next past the end stays on row 5.
    q->Next();
    QCOMPARE(q->RecNo(), 5);
    QVERIFY(q->Locate("ADI", QString("İSMAİL")));
    QCOMPARE(q->FieldByName("FORM_NO")->AsInteger(), 103);
    QVERIFY(!q->Locate("FORM_NO", 999));
    // A packed dataset cannot be edited; Edit throws DataSetError.
    QVERIFY_THROWS_EXCEPTION(DataSetError, q->Edit());
    // Read again with a new request: packed still, on the same request.
    db.exec({"INSERT INTO TEKNIK (FORM_NO, ADI) VALUES (100, 'YENİ')"});
    q->Refresh();
    QVERIFY(q->Packed());
    QCOMPARE(q->RecordCount(), 6);
    // Refresh stays on row 103, now fifth of six, while the dataset stays packed.
    QCOMPARE(q->FieldByName("FORM_NO")->AsInteger(), 103);
    QCOMPARE(q->RecNo(), 4);
    // Closing ends the packed reading: the next opening is the usual one.
    q->Close();
    QVERIFY(!q->Packed());
    q->Open();
    QVERIFY(!q->Packed());
    QCOMPARE(q->RecordCount(), 6);
    q->Close();
    // Only a dataset that cannot change opens packed.
    QVERIFY_THROWS_EXCEPTION(DataSetError, dm->TeknikTB->OpenPacked());
    QVERIFY(!dm->TeknikTB->Active());
    // A statement the database refuses leaves the next opening the usual one.
    q->SetSQL("select NO_SUCH_COLUMN from TEKNIK");
    // A statement the database refuses throws from OpenPacked and leaves the query closed.
    QVERIFY_THROWS_EXCEPTION(std::exception, q->OpenPacked());
    QVERIFY(!q->Active());
    q->SetSQL("select FORM_NO from TEKNIK");
    q->Open();
    // The failed packed opening leaves no packed state behind: the next Open is the usual one.
    QVERIFY(!q->Packed());
}

void TestData::packedRowsReadInTheBackground_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("firstRows"); // -1: none of their own
    QTest::addColumn<QString>("error");
    // The first two rows come as their own set before the whole of five.
    QTest::newRow("every column, first two") << "select * from TEKNIK order by FORM_NO" << 2 << 2 << QString();
    // Asking for five first, as many as there are, gives no separate first set.
    QTest::newRow("first as many as all")
        << "select OTOMATIK, ADI, ARIZANIN_TANIMI from TEKNIK order by FORM_NO" << 5 << -1 << QString();
    // With four first, one row short of all, the first set has its four rows.
    QTest::newRow("one more than the first")
        << "select OTOMATIK, ADI, ARIZANIN_TANIMI from TEKNIK order by FORM_NO" << 4 << 4 << QString();
    // No rows gives no first set.
    QTest::newRow("no rows") << "select * from TEKNIK where FORM_NO < 0" << 2 << -1 << QString();
    // A refused statement gives no rows, and the reason names the bad column.
    QTest::newRow("refused") << "select NO_SUCH_COLUMN from TEKNIK" << 2 << -1 << "NO_SUCH_COLUMN";
}

void TestData::packedRowsReadInTheBackground()
{
    QFETCH(QString, sql);
    QFETCH(int, first);
    QFETCH(int, firstRows);
    QFETCH(QString, error);
    TestDb db;
    FillRequests(db);
    auto dm = db.connect();
    // news counts the calls of the callback passed to the reader.
    int news = 0;
    fb::PackedReader reader(dm->TeknikDB->ConnectionParams(), dm.get(), [&news] { ++news; });
    QVERIFY(!reader.Finished());
    // Start begins reading the statement; first is how many rows come out as their own first set.
    reader.Start(sql, first);
    QTRY_VERIFY(reader.Finished());
    // Told on the window's thread: once when all are in, before that once
    // for the first rows.
    QTRY_COMPARE(news, firstRows >= 0 ? 2 : 1);
    // TakeFirst gives null when there is no first set, counted as -1.
    std::unique_ptr<fb::PackedRows> head = reader.TakeFirst();
    QCOMPARE(head ? head->rowCount() : -1, firstRows);
    QString why;
    // TakeAll gives null on failure and fills why with the reason.
    std::unique_ptr<fb::PackedRows> all = reader.TakeAll(&why);
    if (!error.isEmpty()) {
        QVERIFY(!all);
        QVERIFY2(why.contains(error), qPrintable(why));
        return;
    }
    QVERIFY2(all, qPrintable(why));
    QVERIFY(why.isEmpty());
    // A second TakeAll gives null: the rows are handed over only once.
    QVERIFY(!reader.TakeAll());
    // The rows as a dataset reading the statement itself has them, values
    // and memos alike, the first ones as the first of all.
    TIBQuery* plain = dm->TeknikQR;
    TIBQuery* given = dm->CariKodQR;
    plain->SetSQL(sql);
    given->SetSQL(sql);
    plain->Open();
    QCOMPARE(all->rowCount(), plain->RecordCount());
    // The first set must hold the same rows as the start of all; memo columns are compared by
    // blobWord, other columns by value.
    for (int r = 0; head && r < head->rowCount(); ++r)
        for (int c = 0; c < all->columnCount(); ++c) {
            const QVariant a = head->value(r, c);
            if (a.userType() == qMetaTypeId<fb::BlobId>())
                QCOMPARE(head->blobWord(r, c), all->blobWord(r, c));
            else
                QCOMPARE(a, all->value(r, c));
        }
    // OpenPacked takes the rows read in the background, so the dataset opens without reading the
    // statement itself.
    given->OpenPacked(std::move(all));
    QVERIFY(given->Packed());
    QCOMPARE(given->FieldNames(), plain->FieldNames());
    QCOMPARE(given->RecordCount(), plain->RecordCount());
    for (int r = 0; r < plain->RecordCount(); ++r)
        for (int f = 0; f < plain->FieldCount(); ++f)
            QVERIFY2(given->CellValue(r, f) == plain->CellValue(r, f),
                     qPrintable(QString("row %1, %2").arg(r).arg(plain->Fields(f)->FieldName())));
    // Closed, it opens as usual again.
    given->Close();
    // After Close, Open reads the statement the usual way again.
    given->Open();
    QVERIFY(!given->Packed());
}

// QTEST_MAIN makes the Qt application object and runs the slots; its event loop is what delivers
// the database events the QTRY checks wait for.
QTEST_MAIN(TestData)
#include "tst_data.moc"
