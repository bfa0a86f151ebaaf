// The copy of the searched columns behind the contains searches: it finds
// exactly the rows the database's LIKE finds, and it follows the changes made
// at other workstations by reading just the rows that changed.
#include <QtTest>

#include "common/core/win1254.h"
#include "data/dataset.h"
#include "data/fb.h"
#include "data/fbevents.h"
#include "data/foreground.h"
#include "data/searchcopy.h"
#include "testdb.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// The CARI columns copied by every test on that table; each CARI column searched below is one of
// these four, since byCopy finds its place in the copy through columnOf by name.
const QStringList kCustomerColumns = {"ADI", "SOYADI", "CARI_KODU", "TELEFON"};

// Takes the list by value and sorts it, so both byDatabase and byCopy hand back ids in ascending
// order and a QCOMPARE between them checks the same set of rows whatever order they were read or
// walked in.
QList<int> sorted(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The rows the database's own LIKE finds.
QList<int> byDatabase(fb::Connection& con, const QString& table, const QString& column, const QString& pattern)
{
    // A read-only transaction is enough for the SELECT; it is committed once every row has been
    // fetched.
    fb::Transaction tr(con, fb::Transaction::Mode::ReadOnly);
    fb::Statement st(tr);
    // The pattern goes through QuotedStr so that an apostrophe in it, as in "%'A%", reaches LIKE
    // as a literal character; table and column are put in as they stand and come only from the
    // test rows.
    st.prepare(QString("SELECT OTOMATIK FROM %1 WHERE %2 LIKE %3").arg(table, column, QuotedStr(pattern)));
    st.execute();
    QList<int> ids;
    // The first selected column, OTOMATIK, is the row id that byCopy's Matching hands back as
    // well.
    while (st.fetch())
        ids << st.value(0).toInt();
    tr.commit();
    return sorted(ids);
}

// The rows the copy finds, looked for a few at a time as a search does.
QList<int> byCopy(const fb::SearchCopy& copy, const QString& column, const QString& pattern)
{
    QList<int> ids;
    // The walk's position in the copy: Matching moves it on, and the loop repeats until it reaches
    // copy.size(), so every row is visited over several calls.
    size_t from = 0;
    // The pattern is encoded with win1254::encode, so the copy compares bytes in that single-byte
    // Turkish code page; the small count of 2 makes one search take many calls, each resuming
    // where the last one left off.
    while (from < copy.size())
        for (qint32 id : copy.Matching(copy.columnOf(column), win1254::encode(pattern), &from, 2))
            ids << id;
    return sorted(ids);
}

} // namespace

// Each slot builds its own TestDb and SearchCopy, so no test depends on what an earlier one wrote.
class TestSearchCopy : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test.
    void initTestCase() { PrepareTestEnvironment(); }
    void findsWhatLikeFinds_data();
    void findsWhatLikeFinds();
    void followsChangesRowByRow();
    void keepsToTheValuesHeld_data();
    void keepsToTheValuesHeld();
    void walkStopsWhenAsked();
    void wholeReadGivesWayToAChangeShown();
};

void TestSearchCopy::findsWhatLikeFinds_data()
{
    // Every row below is searched both by the database and by the copy over the same inserted
    // rows, so the expected ids never need writing out here.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("name part") << "CARI"
                               << "ADI"
                               << "%ME%";
    // LIKE compares letter case: of the inserted ADI values only 'ahmet' holds a lowercase "me".
    QTest::newRow("letter case counts") << "CARI"
                                        << "ADI"
                                        << "%me%";
    // Matches the values holding a dotted capital İ ('MEHMET ALİ', 'İSMAİL', 'ALİ'), while 'ISIL',
    // written with the plain capital I, must stay out.
    QTest::newRow("dotted and dotless I") << "CARI"
                                          << "ADI"
                                          << "%İ%";
    // Among the surnames, 'YILMAZ' and O'NEIL hold "IL"; the lowercase 'yılmaz' does not.
    QTest::newRow("dotless I") << "CARI"
                               << "SOYADI"
                               << "%IL%";
    QTest::newRow("Turkish letters") << "CARI"
                                     << "SOYADI"
                                     << "%ŞAH%";
    // The doubled apostrophes in the inserts store O'NEIL and D'ARCY; only D'ARCY has "'A".
    QTest::newRow("apostrophe") << "CARI"
                                << "SOYADI"
                                << "%'A%";
    // The underscore stands for exactly one character: 'AHMET' matches through A, H, M.
    QTest::newRow("underscore one character") << "CARI"
                                              << "ADI"
                                              << "%A_M%";
    // "ME" must be followed by one more character, which both 'AHMET' and 'MEHMET ALİ' have.
    QTest::newRow("underscore at the end") << "CARI"
                                           << "ADI"
                                           << "%ME_%";
    QTest::newRow("percent inside") << "CARI"
                                    << "ADI"
                                    << "%A%T%";
    // Every non-null value matches, the empty SOYADI of K_6 included; the NULL of K7 does not.
    QTest::newRow("percent alone: every value, no null") << "CARI"
                                                         << "SOYADI"
                                                         << "%%%";
    QTest::newRow("blanks count") << "CARI"
                                  << "ADI"
                                  << "% %";
    // Only 'ŞAHİN ' keeps a blank after its N, so the copy must hold trailing blanks as stored.
    QTest::newRow("trailing blank kept") << "CARI"
                                         << "SOYADI"
                                         << "%N %";
    // The codes 'K%5' and 'K_6' hold the wildcard characters themselves; in the pattern the
    // underscore is still a wildcard.
    QTest::newRow("the data's own wildcard characters") << "CARI"
                                                        << "CARI_KODU"
                                                        << "%K_6%";
    // The TELEFON values include a NULL and an empty string beside values with and without blanks.
    QTest::newRow("telephone digits") << "CARI"
                                      << "TELEFON"
                                      << "%532%";
    QTest::newRow("no match") << "CARI"
                              << "ADI"
                              << "%QQQ%";
    // FORM_NO is a number: the copy holds its text form, so "%12%" finds 12, 120, -12 and 512.
    QTest::newRow("form number as text") << "TEKNIK"
                                         << "FORM_NO"
                                         << "%12%";
    // Only -12 has a minus sign in its text.
    QTest::newRow("negative form number") << "TEKNIK"
                                          << "FORM_NO"
                                          << "%-%";
    // Finds 'YILMAZ' and 'KAYIL'; the lowercase 'yıldız' does not match.
    QTest::newRow("request surname") << "TEKNIK"
                                     << "SOYADI"
                                     << "%YIL%";
}

void TestSearchCopy::findsWhatLikeFinds()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, pattern);
    TestDb db;
    // The rows mix NULLs, empty strings, a trailing blank, apostrophes, wildcard characters in
    // codes, both letter cases and Turkish letters, for the patterns above to meet.
    db.exec({
        "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K1', 'AHMET', 'YILMAZ', '05321112233')",
        "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K2', 'ahmet', 'yılmaz', '0532 111')",
        "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K3', 'MEHMET ALİ', 'ŞAHİN ', NULL)",
        "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K4', 'İSMAİL', 'O''NEIL', '')",
        "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K%5', 'ISIL', 'D''ARCY', '5')",
        "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K_6', 'ALİ', '', '05441234567')",
        "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K7', NULL, NULL, NULL)",
        "INSERT INTO CARI (CARI_KODU, ADI, SOYADI, TELEFON) VALUES ('K8', 'ÇAĞRI', 'şahin', '02161111111')",
        "INSERT INTO TEKNIK (FORM_NO, ADI, SOYADI) VALUES (12, 'AHMET', 'YILMAZ')",
        "INSERT INTO TEKNIK (FORM_NO, ADI, SOYADI) VALUES (120, 'AYŞE', 'yıldız')",
        "INSERT INTO TEKNIK (FORM_NO, ADI, SOYADI) VALUES (-12, NULL, 'KAYIL')",
        "INSERT INTO TEKNIK (FORM_NO, ADI, SOYADI) VALUES (NULL, 'X', 'Y')",
        "INSERT INTO TEKNIK (FORM_NO, ADI, SOYADI) VALUES (512, 'Z', NULL)",
    });
    fb::Connection con;
    con.attach({db.path()});
    // A TEKNIK copy holds ADI, SOYADI and FORM_NO, which are the only TEKNIK columns the rows
    // search.
    fb::SearchCopy copy(table, table == "CARI" ? kCustomerColumns : QStringList{"ADI", "SOYADI", "FORM_NO"});
    // Bring reads the table through con into the copy; a copy that is not usable would make the
    // comparison below meaningless, hence the check first.
    copy.Bring(con);
    QVERIFY(copy.usable());
    const QList<int> expected = byDatabase(con, table, column, pattern);
    QCOMPARE(byCopy(copy, column, pattern), expected);
    // A pattern that finds nothing would show no difference.
    QCOMPARE(expected.isEmpty(), pattern == "%QQQ%");
}

void TestSearchCopy::followsChangesRowByRow()
{
    TestDb db;
    QStringList rows;
    // OTOMATIK is given explicitly (1 to 300) so the changes below can name rows by number.
    for (int i = 0; i < 300; ++i)
        rows << QString("INSERT INTO CARI (OTOMATIK, CARI_KODU, ADI, SOYADI, TELEFON) VALUES (%1, 'C%1', 'AD%1', "
                        "'SOYAD', '0%1')")
                    .arg(i + 1);
    db.exec(rows);
    fb::Connection con;
    con.attach({db.path()});
    fb::SearchCopy copy("CARI", kCustomerColumns);
    copy.Bring(con);
    // The first Bring reads the table whole, once.
    QCOMPARE(copy.rows(), size_t(300));
    QCOMPARE(copy.WholeReads(), 1);

    // Another workstation: an insert, values grown, shrunk and emptied, a
    // deletion, and a row changed back and forth.
    db.exec({"INSERT INTO CARI (OTOMATIK, CARI_KODU, ADI, SOYADI) VALUES (1000, 'YENİ', 'ZEYNEP', 'KARA')",
             "UPDATE CARI SET ADI = 'AD7 UZUN BİR AD OLDU' WHERE OTOMATIK = 7",
             "UPDATE CARI SET ADI = 'Z' WHERE OTOMATIK = 8", "UPDATE CARI SET ADI = NULL WHERE OTOMATIK = 9",
             "DELETE FROM CARI WHERE OTOMATIK = 10", "UPDATE CARI SET SOYADI = 'KARA' WHERE OTOMATIK = 11",
             "UPDATE CARI SET SOYADI = 'SOYAD' WHERE OTOMATIK = 11"});
    // The changes touch six rows: 1000 inserted, 7, 8, 9 and 11 updated, 10 deleted; row 11,
    // changed twice, counts once, and the count stays 300 (300 + 1 - 1), all without a second
    // whole read.
    copy.Bring(con);
    QCOMPARE(copy.WholeReads(), 1);
    QCOMPARE(copy.ChangedRowsRead(), qint64(6));
    QCOMPARE(copy.rows(), size_t(300));
    // The searches cover the grown, shrunk and emptied values, the deleted row's code, the row
    // changed back and the inserted row, each compared against the database.
    const QList<QPair<QString, QString>> searches = {{"ADI", "%AD7%"},       {"ADI", "%UZUN%"},    {"ADI", "%Z%"},
                                                     {"ADI", "%AD8%"},       {"ADI", "%AD9%"},     {"ADI", "%%"},
                                                     {"CARI_KODU", "%C10%"}, {"SOYADI", "%KARA%"}, {"ADI", "%ZEYNEP%"}};
    for (const auto& [column, pattern] : searches)
        QVERIFY2(byCopy(copy, column, pattern) == byDatabase(con, "CARI", column, pattern),
                 qPrintable(column + " LIKE " + pattern));
    // Only row 7's new, longer value holds "UZUN".
    QCOMPARE(byCopy(copy, "ADI", "%UZUN%"), QList<int>{7});
    // Row 11 was set back to 'SOYAD', so only the inserted row 1000 holds "KARA".
    QCOMPARE(byCopy(copy, "SOYADI", "%KARA%"), QList<int>{1000});

    // Nothing changed since: at most the changes of the last seconds are
    // read again, never the table.
    copy.Bring(con);
    // The third Bring still reads no whole table.
    QCOMPARE(copy.WholeReads(), 1);
    QVERIFY2(copy.ChangedRowsRead() <= 12, qPrintable(QString::number(copy.ChangedRowsRead())));
    QCOMPARE(byCopy(copy, "ADI", "%UZUN%"), QList<int>{7});

    // Deletions older than the log keeps: read whole again, still right.
    db.exec({"DELETE FROM CARI WHERE OTOMATIK = 20", "SET GENERATOR GEN_SILINEN_SINIR TO 2000000000"});
    // After the deletion of row 20 and the generator change, Bring falls back to a whole read, as
    // WholeReads reaching 2 shows; the copy then holds 299 rows, row 20 gone.
    copy.Bring(con);
    QCOMPARE(copy.WholeReads(), 2);
    QCOMPARE(byCopy(copy, "CARI_KODU", "%C2%"), byDatabase(con, "CARI", "CARI_KODU", "%C2%"));
    QCOMPARE(copy.rows(), size_t(299));
}

void TestSearchCopy::keepsToTheValuesHeld_data()
{
    // The values of a column lie one after another in the copy, with what
    // changes leave behind among them: a text found there counts only within
    // one value held now.
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QList<int>>("expected");
    // Adjacent values 'AD1' and 'AD2' would read "AD1AD2" if a match could run across them; no
    // single value holds "1AD".
    QTest::newRow("across two values") << QStringList{} << "ADI"
                                       << "%1AD%" << QList<int>{};
    // 'C9' followed by 'C10' would give "9C" across the boundary.
    QTest::newRow("a value's end and the next one's start") << QStringList{} << "CARI_KODU"
                                                            << "%9C%" << QList<int>{};
    // Row 128 shrinks from 'AD128' to 'Z'; the old characters must not be found.
    QTest::newRow("left behind by a shorter value")
        << QStringList{"UPDATE CARI SET ADI = 'Z' WHERE OTOMATIK = 128"} << "ADI"
        << "%D128%" << QList<int>{};
    QTest::newRow("the shorter value itself") << QStringList{"UPDATE CARI SET ADI = 'Z' WHERE OTOMATIK = 128"} << "ADI"
                                              << "%Z%" << QList<int>{128};
    // With row 10 gone, "%AD10%" still finds AD100 to AD109, but not row 10.
    QTest::newRow("left behind by a removed row")
        << QStringList{"DELETE FROM CARI WHERE OTOMATIK = 10"} << "ADI"
        << "%AD10%" << QList<int>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
    // Emptying row 12's ADI leaves only AD120 to AD129 holding "AD12".
    QTest::newRow("left behind by an emptied value")
        << QStringList{"UPDATE CARI SET ADI = '' WHERE OTOMATIK = 12"} << "ADI"
        << "%AD12%" << QList<int>{120, 121, 122, 123, 124, 125, 126, 127, 128, 129};
    QTest::newRow("a value grown beyond its place")
        << QStringList{"UPDATE CARI SET ADI = 'AD7 UZUN BİR AD' WHERE OTOMATIK = 7"} << "ADI"
        << "%UZUN%" << QList<int>{7};
    // Row 7's longer value must not hide the rows after it: AD7 and AD70 to AD79 make eleven.
    QTest::newRow("a grown value and the rows after it")
        << QStringList{"UPDATE CARI SET ADI = 'AD7 UZUN BİR AD' WHERE OTOMATIK = 7"} << "ADI"
        << "%AD7%" << QList<int>{7, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79};
    // Row 3's TELEFON starts as NULL and gets a value.
    QTest::newRow("a null filled in") << QStringList{"UPDATE CARI SET TELEFON = '0555 ARA' WHERE OTOMATIK = 3"}
                                      << "TELEFON"
                                      << "%ARA%" << QList<int>{3};
    QTest::newRow("a row added")
        << QStringList{"INSERT INTO CARI (OTOMATIK, CARI_KODU, ADI) VALUES (1000, 'Y', 'ZEYNEP')"} << "ADI"
        << "%EYN%" << QList<int>{1000};
}

void TestSearchCopy::keepsToTheValuesHeld()
{
    QFETCH(QStringList, changes);
    QFETCH(QString, column);
    QFETCH(QString, pattern);
    QFETCH(QList<int>, expected);
    TestDb db;
    QStringList rows;
    // 130 rows: code 'C<i>', name 'AD<i>', phone '0<i>', except row 3 with a NULL phone.
    for (int i = 1; i <= 130; ++i)
        rows << QString("INSERT INTO CARI (OTOMATIK, CARI_KODU, ADI, TELEFON) VALUES (%1, 'C%1', 'AD%1', %2)")
                    .arg(i)
                    .arg(i == 3 ? QString("NULL") : QString("'0%1'").arg(i));
    db.exec(rows);
    fb::Connection con;
    con.attach({db.path()});
    fb::SearchCopy copy("CARI", kCustomerColumns);
    copy.Bring(con);
    // With changes, the second Bring must read only the changed rows, as WholeReads staying 1
    // checks, for leftovers of old values to be in the copy at all.
    if (!changes.isEmpty()) {
        db.exec(changes);
        copy.Bring(con);
        QCOMPARE(copy.WholeReads(), 1);
    }
    // The expected ids are checked against the database first, so the data row itself is known to
    // be right.
    QCOMPARE(byDatabase(con, "CARI", column, pattern), expected);
    QCOMPARE(byCopy(copy, column, pattern), expected);
}

void TestSearchCopy::walkStopsWhenAsked()
{
    TestDb db;
    // A copy of many rows that finds nothing: asked to stop, the walk ends
    // at the end of a stretch instead of going through every row.
    db.exec({"EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 70000) DO BEGIN "
             "INSERT INTO CARI (OTOMATIK, ADI) VALUES (:I + 1, 'X'); I = I + 1; END END"});
    // The rows are inserted by one EXECUTE BLOCK: 70000 rows, each with ADI 'X', so "%Y%" matches
    // none.
    fb::Connection con;
    con.attach({db.path()});
    fb::SearchCopy copy("CARI", kCustomerColumns);
    copy.Bring(con);
    QCOMPARE(copy.rows(), size_t(70000));
    size_t from = 0;
    int asked = 0;
    // The stop callback counts its calls and answers true the first time, so Matching is asked
    // once and ends the walk there.
    const std::vector<qint32> found =
        copy.Matching(copy.columnOf("ADI"), "%Y%", &from, 10, [&] { return ++asked > 0; });
    QVERIFY(found.empty());
    QCOMPARE(asked, 1);
    // A position after the start but before the end shows the walk stopped partway instead of
    // running through.
    QVERIFY2(from > 0 && from < copy.size(), qPrintable(QString::number(from)));
    // Not asked to stop: the whole copy is walked.
    from = 0;
    // With no callback the walk runs to the end: from equals copy.size().
    QVERIFY(copy.Matching(copy.columnOf("ADI"), "%Y%", &from, 10).empty());
    QCOMPARE(from, copy.size());
}

void TestSearchCopy::wholeReadGivesWayToAChangeShown()
{
    TestDb db;
    QStringList rows;
    // 2000 rows, each with OTOMATIK, code and name given.
    for (int i = 0; i < 2000; ++i)
        rows << QString("INSERT INTO CARI (OTOMATIK, CARI_KODU, ADI) VALUES (%1, 'C%1', 'AD%1')").arg(i + 1);
    db.exec(rows);

    // A change told by another workstation claims the foreground as soon as
    // its notification comes in, and gives it back once the window has
    // handled it and what it posted.
    fb::Connection events;
    // The events come over their own connection, separate from the one the copies read through.
    events.attach({db.path()});
    fb::EventListener listener;
    int told = 0;
    // eventAlert is counted on this thread, which receives it only when its event loop runs.
    connect(&listener, &fb::EventListener::eventAlert, this, [&] { ++told; });
    // Listens for CARIPOST; the CARI update below is what this test expects to raise it.
    listener.setEvents({"CARIPOST"});
    listener.registerEvents(events);
    QVERIFY(!fb::foreground::Standing());
    db.exec({"UPDATE CARI SET ADI = 'DEĞİŞTİ' WHERE OTOMATIK = 5"});
    QDeadlineTimer deadline(10000);
    // msleep keeps the event loop from running, so the claim is seen standing while the alert is
    // not yet delivered, as told staying 0 shows.
    while (!fb::foreground::Standing() && !deadline.hasExpired())
        QThread::msleep(1); // the window's thread is busy: nothing delivered yet
    QVERIFY(fb::foreground::Standing());
    QCOMPARE(told, 0);
    // QTRY_COMPARE runs the event loop, which delivers the alert; the claim is then released.
    QTRY_COMPARE(told, 1);
    QTRY_VERIFY(!fb::foreground::Standing());

    // A copy read whole while a claim stands waits for its release.
    fb::Connection con;
    con.attach({db.path()});
    fb::SearchCopy copy("CARI", kCustomerColumns);
    // The claim is taken on this thread before the reader starts, so the reader's Bring meets it
    // standing.
    const quint64 claim = fb::foreground::Claim();
    std::atomic<bool> released{false};
    std::atomic<bool> readBeforeRelease{false};
    std::thread reader([&] {
        copy.Bring(con);
        // True only if Bring returned before the main thread marked the release.
        readBeforeRelease = !released.load();
    });
    QThread::msleep(100);
    QVERIFY(!copy.Ready());
    // The flag is set before Release, so a Bring that waits for the release always sees it set.
    released = true;
    fb::foreground::Release(claim);
    reader.join();
    QVERIFY(!readBeforeRelease);
    QCOMPARE(copy.rows(), size_t(2000));

    // A claim nobody gives back lapses: the read still ends.
    fb::SearchCopy again("CARI", kCustomerColumns);
    // The claim's id is dropped, so nothing releases it; Bring must still end within 5 seconds,
    // and no claim stands afterwards.
    fb::foreground::Claim();
    QElapsedTimer took;
    took.start();
    std::thread lapsed([&] { again.Bring(con); });
    lapsed.join();
    QCOMPARE(again.rows(), size_t(2000));
    QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
    QVERIFY(!fb::foreground::Standing());

    // Changes one after another never stop a long read: a reader that has
    // waited runs on for as long before it waits again.
    qint64 firstWait = 0, secondWait = 0;
    std::atomic<bool> waited{false};
    std::atomic<bool> claimedAgain{false};
    // The reader's first Yield waits on this claim until it is released after 150 ms, so firstWait
    // must reach 100 ms.
    const quint64 first = fb::foreground::Claim();
    std::thread reading([&] {
        QElapsedTimer t;
        t.start();
        fb::foreground::Yield();
        firstWait = t.elapsed();
        waited = true;
        // Waits until the main thread has placed the second claim before yielding again.
        while (!claimedAgain)
            QThread::usleep(100);
        t.restart();
        fb::foreground::Yield(); // the second claim stands, unreleased
        secondWait = t.elapsed();
    });
    // Gives the reader time to be inside its first Yield before the release.
    QThread::msleep(150);
    fb::foreground::Release(first);
    while (!waited)
        QThread::usleep(100);
    // A second claim that is never released; the reader's second Yield must still return within
    // 200 ms, having just waited.
    fb::foreground::Claim();
    claimedAgain = true;
    reading.join();
    QVERIFY2(firstWait >= 100, qPrintable(QString::number(firstWait)));
    QVERIFY2(secondWait < 200, qPrintable(QString::number(secondWait)));
    // Stops listening before the TestDb goes away.
    listener.unregisterEvents();
}

QTEST_MAIN(TestSearchCopy)
#include "tst_searchcopy.moc"
