// Which rows changed: every row carries a version number from one generator,
// deleted rows leave their key in a log, and open datasets bring in just the
// rows that changed.
#include <QtTest>

#include "data/dbcreate.h"
#include "data/dm.h"
#include "data/fb.h"
#include "data/rowkeys.h"
#include "peer.h"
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

    // --- statements read by key
    void splitSelect_data();
    void splitSelect();
    void compareAsTheDatabaseOrders_data();
    void compareAsTheDatabaseOrders();

    // --- large tables read a screen at a time
    void keyedTableWalksTheWholeOrder();
    void keyedLocateReadsAroundTheRow();
    void keyedSaveTakesItsPlace();

    // --- changes brought in row by row
    void changesArriveRowByRow_data();
    void changesArriveRowByRow();
    void filteredTableFollowsRowsInAndOut();
    void currentRowDeletedGoesToFirst();
    void uncommittedChangeIsNotMissed_data();
    void uncommittedChangeIsNotMissed();
    void changeCommittedWhileReadingIsNotMissed_data();
    void changeCommittedWhileReadingIsNotMissed();
    void changeRightAfterOpeningArrives_data();
    void changeRightAfterOpeningArrives();
    void readAfreshWhenChangesCannotBeTold();
    void otherWorkstationChangeIsOneRowRead();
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

namespace {

// Customers with names that repeat, that are missing, and that differ only in
// Turkish letters: the order by name, surname and OTOMATIK has ties to break
// at every column.
QStringList customerRows(int count)
{
    static const QStringList names = {"ALİ", "AYŞE", "ÇAĞLA", "İBRAHİM", "IŞIK", "ÖMER", "ŞÜKRÜ", "ZEYNEP", "", "NULL"};
    static const QStringList surnames = {"YILMAZ", "ÖZ", "NULL", "AKIN", "ŞEN", "ÇETİN", "KAYA"};
    QStringList rows;
    for (int i = 1; i <= count; ++i) {
        const QString name = names[(i * 7) % names.size()];
        const QString surname = surnames[(i * 3) % surnames.size()];
        auto literal = [](const QString& v) { return v == "NULL" ? QString("NULL") : QuotedStr(v); };
        rows << QString("INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K%1', %2, %3, '0532 %4')")
                    .arg(i, 5, 10, QChar('0'))
                    .arg(literal(name), literal(surname))
                    .arg(i);
    }
    return rows;
}

// The OTOMATIK values of a statement's rows in its order.
QList<int> idsOf(const QString& database, const QString& sql)
{
    fb::Connection con;
    con.attach({database});
    fb::Transaction tr(con);
    fb::Statement st(tr);
    st.prepare(sql);
    st.execute();
    QList<int> ids;
    while (st.fetch())
        ids << st.value(0).toInt();
    tr.commit();
    return ids;
}

// Every row of the dataset from its first to its last, by moving through it.
QList<int> walk(TDataSet* ds)
{
    QList<int> ids;
    ds->First();
    while (!ds->Eof()) {
        ids << ds->FieldByName("OTOMATIK")->AsInteger();
        ds->Next();
    }
    return ids;
}

// The name of the customer with this code among the rows the dataset holds.
QString nameHeld(const TDataSet* t, const QString& code)
{
    const int at = t->FindField("CARI_KODU")->Index();
    for (int r = 0; r < t->RecordCount(); ++r)
        if (t->CellValue(r, at).toString() == code)
            return t->CellValue(r, t->FindField("ADI")->Index()).toString();
    return QString();
}

const QString kCustomerOrder = "SELECT OTOMATIK FROM CARI ORDER BY ADI, SOYADI, OTOMATIK";

} // namespace

void TestChanges::splitSelect_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("parts"); // columns|table|where|order, or "-" for none
    QTest::newRow("plain") << "SELECT * FROM CARI"
                           << "*|CARI||";
    QTest::newRow("order") << "Select * From CARI order by ADI"
                           << "*|CARI||ADI";
    QTest::newRow("columns, where, order")
        << "select ADI, OTOMATIK from cari where ADI LIKE '%X%' ORDER BY SOYADI, OTOMATIK ASC"
        << "ADI, OTOMATIK|CARI|ADI LIKE '%X%'|SOYADI,OTOMATIK";
    QTest::newRow("keywords inside a text") << "SELECT * FROM CARI WHERE ADI LIKE '% ORDER BY FROM %'"
                                            << "*|CARI|ADI LIKE '% ORDER BY FROM %'|";
    QTest::newRow("apostrophe doubled") << "SELECT * FROM TEKNIK WHERE ADI = 'O''NEIL ORDER BY X'"
                                        << "*|TEKNIK|ADI = 'O''NEIL ORDER BY X'|";
    QTest::newRow("count") << "SELECT COUNT(*) FROM SERVIS WHERE DURUM = '1'"
                           << "COUNT(*)|SERVIS|DURUM = '1'|";
    QTest::newRow("two tables") << "SELECT * FROM CARI, SERVIS"
                                << "-";
    QTest::newRow("join") << "SELECT * FROM CARI C JOIN SERVIS S ON S.CARI_ID = C.OTOMATIK"
                          << "-";
    QTest::newRow("grouped") << "SELECT SORUN, COUNT(*) FROM SERVIS GROUP BY SORUN"
                             << "-";
    QTest::newRow("first") << "SELECT FIRST 5 * FROM CARI"
                           << "-";
    QTest::newRow("descending") << "SELECT * FROM CARI ORDER BY ADI DESC"
                                << "-";
    QTest::newRow("by position") << "SELECT * FROM CARI ORDER BY 2"
                                 << "-";
    QTest::newRow("no select") << "UPDATE CARI SET ADI = 'X'"
                               << "-";
}

void TestChanges::splitSelect()
{
    QFETCH(QString, sql);
    QFETCH(QString, parts);
    const auto p = rowkeys::SplitSelect(sql);
    if (parts == "-") {
        QVERIFY2(!p, qPrintable(p ? p->table : QString()));
        return;
    }
    QVERIFY(p);
    QCOMPARE(QStringList({p->columns, p->table, p->where, p->orderBy.join(',')}).join('|'), parts);
}

void TestChanges::compareAsTheDatabaseOrders_data()
{
    // A name column (the Turkish order of names) and a code column (the order
    // of the bytes): each with its own order, told by the column itself.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("turkish");
    QTest::newRow("name") << "SORUN"
                          << "SORUN" << true;
    QTest::newRow("code") << "CARI"
                          << "CARI_KODU" << false;
}

void TestChanges::compareAsTheDatabaseOrders()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(bool, turkish);
    // The database's own order of texts with Turkish letters, accents, blanks,
    // case and nulls is the order Compare must give.
    TestDb db;
    const QStringList values = {"A", "a", "AB", "Ab", "Â",  "â", "Ç", "C", "c", "ç", "İ", "I",  "ı",  "i",  "Ş",
                                "S", "Ö", "O",  "Z",  "ZZ", "Ğ", "ğ", "G", "",  "-", "1", "ÇA", "CZ", "A-", "A B"};
    QStringList inserts;
    for (const QString& v : values)
        inserts << QString("INSERT INTO %1 (%2) VALUES (%3)").arg(table, column, QuotedStr(v));
    inserts << QString("INSERT INTO %1 (%2) VALUES (NULL)").arg(table, column);
    db.exec(inserts);
    fb::Connection con;
    con.attach({db.path()});
    fb::Transaction tr(con);
    fb::Statement st(tr);
    st.prepare(QString("SELECT %2 FROM %1 ORDER BY %2").arg(table, column));
    QCOMPARE(st.columns().at(0).turkishOrder, turkish);
    st.execute();
    QVariantList ordered;
    while (st.fetch())
        ordered << st.value(0);
    tr.commit();
    QCOMPARE(ordered.size(), values.size() + 1);
    for (int i = 1; i < ordered.size(); ++i)
        QVERIFY2(rowkeys::Compare(ordered[i - 1], ordered[i], turkish) <= 0,
                 qPrintable(QString("'%1' before '%2'").arg(ordered[i - 1].toString(), ordered[i].toString())));
    QVERIFY(rowkeys::Compare(QVariant(), QString(""), turkish) < 0);
    QCOMPARE(rowkeys::Compare(QString("AB"), QString("AB  "), turkish), 0);
    QVERIFY(rowkeys::Compare(2, 10) < 0);
    QVERIFY(rowkeys::Compare(QDateTime(QDate(2008, 3, 5), QTime(0, 0)), QDateTime(QDate(2008, 3, 4), QTime(23, 0))) >
            0);
}

void TestChanges::keyedTableWalksTheWholeOrder()
{
    TestDb db;
    db.exec(customerRows(2500));
    auto dm = db.connect();
    TIBTable* t = dm->CariTb;
    t->FetchOnDemand = true;
    t->Open();
    // The first screen only, on the first customer in order.
    QVERIFY(t->Keyed());
    QVERIFY2(t->RowsRead() <= 100, qPrintable(QString::number(t->RowsRead())));
    const QList<int> order = idsOf(db.path(), kCustomerOrder);
    QCOMPARE(t->FieldByName("OTOMATIK")->AsInteger(), order.first());
    QVERIFY(t->AtFirstRow());
    QVERIFY(!t->AtLastRow());
    // Forwards and backwards through every row, never holding more than a
    // few screens.
    QList<int> forwards;
    int most = 0;
    t->First();
    while (!t->Eof()) {
        forwards << t->FieldByName("OTOMATIK")->AsInteger();
        most = std::max(most, t->RecordCount());
        t->Next();
    }
    QCOMPARE(forwards, order);
    QVERIFY2(most <= 1100, qPrintable(QString::number(most)));
    QVERIFY(t->AtLastRow());
    QList<int> backwards;
    t->Last();
    while (!t->Bof()) {
        backwards.prepend(t->FieldByName("OTOMATIK")->AsInteger());
        t->Prior();
    }
    QCOMPARE(backwards, order);
    // Last and First jump without walking.
    const qint64 before = t->RowsRead();
    t->Last();
    t->First();
    t->Last();
    QCOMPARE(t->FieldByName("OTOMATIK")->AsInteger(), order.last());
    QVERIFY(t->RowsRead() - before <= 300);
}

void TestChanges::keyedLocateReadsAroundTheRow()
{
    TestDb db;
    db.exec(customerRows(2500));
    auto dm = db.connect();
    TIBTable* t = dm->CariTb;
    t->FetchOnDemand = true;
    t->Open();
    const QList<int> order = idsOf(db.path(), kCustomerOrder);
    const int far = order[1900];
    const qint64 before = t->RowsRead();
    QVERIFY(t->Locate("OTOMATIK", QString::number(far)));
    QCOMPARE(t->FieldByName("OTOMATIK")->AsInteger(), far);
    QVERIFY(t->RowsRead() - before <= 150);
    // Its neighbours in the order are there both ways.
    t->Prior();
    QCOMPARE(t->FieldByName("OTOMATIK")->AsInteger(), order[1899]);
    t->MoveBy(2);
    QCOMPARE(t->FieldByName("OTOMATIK")->AsInteger(), order[1901]);
    QVERIFY(!t->AtFirstRow());
    // By code, and a code that is not there leaves the cursor.
    QVERIFY(t->Locate("CARI_KODU", "K00007"));
    QCOMPARE(t->FieldByName("CARI_KODU")->AsString(), QString("K00007"));
    QVERIFY(!t->Locate("CARI_KODU", "YOK"));
    QCOMPARE(t->FieldByName("CARI_KODU")->AsString(), QString("K00007"));
    // The first of several with the same name, also when the rows held do
    // not begin with the first customer.
    t->Last();
    QVERIFY(t->Locate("ADI", "ÖMER"));
    QCOMPARE(t->FieldByName("OTOMATIK")->AsInteger(),
             idsOf(db.path(), "SELECT OTOMATIK FROM CARI WHERE ADI = 'ÖMER' ORDER BY SOYADI, OTOMATIK").first());
    // Compared without regard to case: walked, the same first one.
    t->Last();
    QVERIFY(t->Locate("ADI", "ömer", loCaseInsensitive));
    QCOMPARE(t->FieldByName("ADI")->AsString(), QString("ÖMER"));
}

void TestChanges::keyedSaveTakesItsPlace()
{
    TestDb db;
    db.exec(customerRows(2500));
    auto dm = db.connect();
    TIBTable* t = dm->CariTb;
    t->FetchOnDemand = true;
    t->Open();
    // A customer whose name puts it far beyond the rows held.
    t->Append();
    t->FieldByName("CARI_KODU")->SetAsString("YENİ1");
    t->FieldByName("ADI")->SetAsString("ÖMER");
    t->FieldByName("SOYADI")->SetAsString("ÇINAR");
    t->Post();
    const int id = t->FieldByName("OTOMATIK")->AsInteger();
    QVERIFY(id > 0);
    const QList<int> order = idsOf(db.path(), kCustomerOrder);
    const int at = order.indexOf(id);
    t->Prior();
    QCOMPARE(t->FieldByName("OTOMATIK")->AsInteger(), order[at - 1]);
    t->Next();
    t->Next();
    QCOMPARE(t->FieldByName("OTOMATIK")->AsInteger(), order[at + 1]);
    // A changed name moves the customer; the cursor goes with it.
    QVERIFY(t->Locate("OTOMATIK", id));
    t->Edit();
    t->FieldByName("ADI")->SetAsString("AAA");
    t->Post();
    QCOMPARE(t->FieldByName("OTOMATIK")->AsInteger(), id);
    QVERIFY(t->AtFirstRow() || walk(t).indexOf(id) == idsOf(db.path(), kCustomerOrder).indexOf(id));
    QCOMPARE(walk(t), idsOf(db.path(), kCustomerOrder));
}

void TestChanges::changesArriveRowByRow_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<int>("rowsRead");
    QTest::newRow("insert") << QStringList{"INSERT INTO CARI (CARI_KODU, ADI) VALUES ('N1', 'ÇAĞLA')"} << 1;
    QTest::newRow("update in place") << QStringList{"UPDATE CARI SET TELEFON = '1' WHERE CARI_KODU = 'K00010'"} << 1;
    QTest::newRow("update moves the row")
        << QStringList{"UPDATE CARI SET ADI = 'ÖMER' WHERE CARI_KODU = 'K00010'"} << 1;
    QTest::newRow("delete") << QStringList{"DELETE FROM CARI WHERE CARI_KODU = 'K00020'"} << 1;
    QTest::newRow("three in one commit") << QStringList{"INSERT INTO CARI (CARI_KODU, ADI) VALUES ('N2', 'ALİ')",
                                                        "UPDATE CARI SET SOYADI = 'ZZ' WHERE CARI_KODU = 'K00030'",
                                                        "DELETE FROM CARI WHERE CARI_KODU = 'K00040'"}
                                         << 3;
    // Many rows at once are read in one pass rather than one by one.
    QStringList forty;
    for (int i = 0; i < 40; ++i)
        forty
            << QString("UPDATE CARI SET TELEFON = 'T%1' WHERE CARI_KODU = 'K%2'").arg(i).arg(i + 1, 5, 10, QChar('0'));
    QTest::newRow("forty in one commit") << forty << 40;
}

void TestChanges::changesArriveRowByRow()
{
    QFETCH(QStringList, statements);
    QFETCH(int, rowsRead);
    TestDb db;
    db.exec(customerRows(80));
    auto dm = db.connect();
    TIBTable* t = dm->CariTb;
    t->FetchOnDemand = true;
    t->Open();
    QVERIFY(t->Locate("CARI_KODU", "K00010"));
    const int current = t->FieldByName("OTOMATIK")->AsInteger();
    const qint64 before = t->RowsRead();
    db.exec(statements);
    QTRY_COMPARE(t->RowsRead() - before, qint64(rowsRead));
    // Just the rows that changed were read; the rows held are the table's
    // now, and the cursor is on its customer.
    QCOMPARE(t->FieldByName("OTOMATIK")->AsInteger(), current);
    QList<int> held;
    for (int r = 0; r < t->RecordCount(); ++r)
        held << t->CellValue(r, t->FieldByName("OTOMATIK")->Index()).toInt();
    const QList<int> order = idsOf(db.path(), kCustomerOrder);
    const int from = order.indexOf(held.first());
    QCOMPARE(held, order.mid(from, held.size()));
    // Refreshed again at once: the changes of the last seconds are read
    // again, but as they are held nothing is shown anew.
    QSignalSpy updated(t, &TDataSet::RowUpdated);
    QSignalSpy inserted(t, &TDataSet::RowsInserted);
    QSignalSpy removed(t, &TDataSet::RowsRemoved);
    t->RefreshChanges();
    QCOMPARE(updated.count() + inserted.count() + removed.count(), 0);
    QCOMPARE(walk(t), order);
}

void TestChanges::filteredTableFollowsRowsInAndOut()
{
    TestDb db;
    db.exec({"INSERT INTO SERVIS (OTOMATIK, TARIH, DURUM) VALUES (1, '05.03.2008', '1')",
             "INSERT INTO SERVIS (OTOMATIK, TARIH, DURUM) VALUES (2, '05.03.2008', '1')",
             "INSERT INTO SERVIS (OTOMATIK, TARIH, DURUM) VALUES (3, '06.03.2008', '1')",
             "INSERT INTO SERVIS (OTOMATIK, TARIH, DURUM) VALUES (4, '05.03.2008', '1')"});
    auto dm = db.connect();
    TIBTable* t = dm->ServisTB;
    t->Filter = "TARIH = '05.03.2008'";
    t->Filtered = true;
    t->Open();
    QVERIFY(t->Locate("OTOMATIK", 4));
    auto ids = [t] {
        QList<int> l;
        for (int r = 0; r < t->RecordCount(); ++r)
            l << t->CellValue(r, t->FieldByName("OTOMATIK")->Index()).toInt();
        return l;
    };
    QCOMPARE(ids(), QList<int>({1, 2, 4}));
    // Moved to another day: out; moved to this day: in, at its place.
    db.exec({"UPDATE SERVIS SET TARIH = '07.03.2008' WHERE OTOMATIK = 2",
             "UPDATE SERVIS SET TARIH = '05.03.2008' WHERE OTOMATIK = 3"});
    QTRY_COMPARE(ids(), QList<int>({1, 3, 4}));
    QCOMPARE(t->FieldByName("OTOMATIK")->AsInteger(), 4);
    // The current call moved away: the first call is current.
    db.exec({"UPDATE SERVIS SET TARIH = '08.03.2008' WHERE OTOMATIK = 4"});
    QTRY_COMPARE(ids(), QList<int>({1, 3}));
    QCOMPARE(t->FieldByName("OTOMATIK")->AsInteger(), 1);
}

void TestChanges::currentRowDeletedGoesToFirst()
{
    TestDb db;
    db.exec(customerRows(2500));
    auto dm = db.connect();
    TIBTable* t = dm->CariTb;
    t->FetchOnDemand = true;
    t->Open();
    const QList<int> order = idsOf(db.path(), kCustomerOrder);
    QVERIFY(t->Locate("OTOMATIK", order[2000]));
    db.exec({QString("DELETE FROM CARI WHERE OTOMATIK = %1").arg(order[2000])});
    QTRY_COMPARE(t->FieldByName("OTOMATIK")->AsInteger(), order[0]);
    QVERIFY(t->AtFirstRow());
}

void TestChanges::uncommittedChangeIsNotMissed_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name"); // empty: the row is gone
    QTest::newRow("update") << "UPDATE CARI SET ADI = 'BEKLEYEN' WHERE CARI_KODU = 'K00003'"
                            << "K00003"
                            << "BEKLEYEN";
    QTest::newRow("insert") << "INSERT INTO CARI (CARI_KODU, ADI) VALUES ('K00003A', 'BEKLEYEN')"
                            << "K00003A"
                            << "BEKLEYEN";
    QTest::newRow("delete") << "DELETE FROM CARI WHERE CARI_KODU = 'K00003'"
                            << "K00003"
                            << "";
}

void TestChanges::uncommittedChangeIsNotMissed()
{
    QFETCH(QString, statement);
    QFETCH(QString, code);
    QFETCH(QString, name);
    TestDb db;
    db.exec(customerRows(20));
    auto dm = db.connect();
    TIBTable* t = dm->CariTb;
    t->FetchOnDemand = true;
    t->Open();
    auto nameOf = [t](const QString& code) { return nameHeld(t, code); };
    const QString before = nameOf(code);
    // Another workstation changes a customer and has not committed yet when
    // a third commits a later change: the later one arrives, and the earlier
    // one too once it is committed.
    fb::Connection other;
    other.attach({db.path()});
    fb::Transaction pending(other);
    fb::Statement::executeImmediate(pending, statement);
    db.exec({"UPDATE CARI SET ADI = 'SONRAKİ' WHERE CARI_KODU = 'K00004'"});
    QTRY_COMPARE(nameOf("K00004"), QString("SONRAKİ"));
    QCOMPARE(nameOf(code), before);
    pending.commit();
    QTRY_COMPARE(nameOf(code), name);
    QCOMPARE(walk(t), idsOf(db.path(), kCustomerOrder));
}

void TestChanges::changeCommittedWhileReadingIsNotMissed_data()
{
    QTest::addColumn<bool>("refresh");
    QTest::newRow("opening") << false;
    QTest::newRow("reading again") << true;
}

void TestChanges::changeCommittedWhileReadingIsNotMissed()
{
    QFETCH(bool, refresh);
    TestDb db;
    db.exec(customerRows(20));
    auto dm = db.connect();
    TIBTable* t = dm->CariTb;
    t->FetchOnDemand = true;
    if (refresh)
        t->Open();
    // Another workstation's change is still uncommitted while the table reads
    // its rows, and is committed the moment the rows are read: the table holds
    // the old name, and must not count the change among those it has seen.
    fb::Connection other;
    other.attach({db.path()});
    fb::Transaction pending(other);
    fb::Statement::executeImmediate(pending, "UPDATE CARI SET ADI = 'BEKLEYEN' WHERE CARI_KODU = 'K00003'");
    std::function<void(TDataSet*)> commitNow = [&pending](TDataSet*) {
        if (pending.active())
            pending.commit();
    };
    if (refresh) {
        t->AfterScroll = commitNow;
        t->Refresh();
        t->AfterScroll = nullptr;
    } else {
        t->AfterOpen = commitNow;
        t->Open();
        t->AfterOpen = nullptr;
    }
    QVERIFY(!pending.active());
    QTRY_COMPARE(nameHeld(t, "K00003"), QString("BEKLEYEN"));
    // And a later change arrives beside it.
    db.exec({"UPDATE CARI SET ADI = 'SONRAKİ' WHERE CARI_KODU = 'K00004'"});
    QTRY_COMPARE(nameHeld(t, "K00004"), QString("SONRAKİ"));
    QCOMPARE(nameHeld(t, "K00003"), QString("BEKLEYEN"));
}

void TestChanges::changeRightAfterOpeningArrives_data()
{
    // What the engine knows of the table's event when a workstation starts
    // listening: it answers a new listener at once when the event was posted
    // before, and otherwise only at the next change.
    QTest::addColumn<bool>("rowsBefore");
    QTest::addColumn<bool>("listenedBefore");
    QTest::newRow("table never changed") << false << false;
    QTest::newRow("changed with no one listening") << true << false;
    QTest::newRow("changed while another listened") << true << true;
}

void TestChanges::changeRightAfterOpeningArrives()
{
    QFETCH(bool, rowsBefore);
    QFETCH(bool, listenedBefore);
    TestDb db;
    std::unique_ptr<TDM> earlier;
    if (listenedBefore) {
        earlier = db.connect();
        earlier->CariTb->Open();
    }
    if (rowsBefore)
        db.exec(customerRows(30));
    if (earlier)
        QTRY_COMPARE(earlier->CariTb->RecordCount(), 30);
    auto dm = db.connect();
    TIBTable* t = dm->CariTb;
    t->FetchOnDemand = true;
    t->Open();
    // Committed the moment the workstation has opened its table, before any
    // answer to its listening can have come.
    db.exec({"INSERT INTO CARI (CARI_KODU, ADI) VALUES ('Y0001', 'HEMEN')"});
    QTRY_COMPARE(nameHeld(t, "Y0001"), QString("HEMEN"));
    QCOMPARE(walk(t), idsOf(db.path(), kCustomerOrder));
}

void TestChanges::readAfreshWhenChangesCannotBeTold()
{
    TestDb db;
    db.exec(customerRows(700));
    auto dm = db.connect();
    TIBTable* t = dm->CariTb;
    t->FetchOnDemand = true;
    t->Open();
    // Deletions older than this workstation's last look may be gone from
    // the log: the rows held are read again.
    qint64 before = t->RowsRead();
    db.exec({"SET GENERATOR GEN_SILINEN_SINIR TO 100000000", "DELETE FROM CARI WHERE CARI_KODU = 'K00011'"});
    QTRY_VERIFY(t->RowsRead() - before >= 100);
    QCOMPARE(walk(t), idsOf(db.path(), kCustomerOrder));
    // Too many changes at once: read again, not one by one.
    db.exec({"SET GENERATOR GEN_SILINEN_SINIR TO 0"});
    t->First();
    t->Refresh();
    before = t->RowsRead();
    db.exec({"UPDATE CARI SET TELEFON = 'X' WHERE OTOMATIK <= 600", "DELETE FROM CARI WHERE OTOMATIK > 690"});
    QTRY_VERIFY(t->RowsRead() > before);
    QTest::qWait(300);
    QVERIFY2(t->RowsRead() - before < 600, qPrintable(QString::number(t->RowsRead() - before)));
    QCOMPARE(walk(t), idsOf(db.path(), kCustomerOrder));
}

void TestChanges::otherWorkstationChangeIsOneRowRead()
{
    TestDb db;
    db.exec(customerRows(300));
    Peer watcher({"watch", db.path(), "CariTb", "30"});
    QVERIFY(!watcher.waitLine("READY").isEmpty());
    const qint64 opened = watcher.waitLine("READ").mid(5).toLongLong();
    // The opening read the first screen of the card's order.
    QVERIFY2(opened >= 100, qPrintable(QString::number(opened)));
    // A customer saved at this workstation reaches the other as one row.
    auto dm = db.connect();
    dm->CariTb->Open();
    QVERIFY(dm->CariTb->Locate("CARI_KODU", "K00150"));
    dm->CariTb->Edit();
    dm->CariTb->FieldByName("TELEFON")->SetAsString("0555 111 22 33");
    dm->CariTb->Post();
    // Notifications that brought nothing new (the listener's first answer
    // may come late) read no row; the one that brings the change reads it
    // alone.
    qint64 read = opened;
    while (read == opened && !watcher.waitLine("ROWS").isEmpty())
        read = watcher.waitLine("READ").mid(5).toLongLong();
    QCOMPARE(read - opened, qint64(1));
}

QTEST_MAIN(TestChanges)
#include "tst_changes.moc"
