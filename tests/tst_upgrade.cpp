// The database's form: a database made by an older program is brought to the
// form a new one has, in place, keeping its rows; a newer one is refused.
#include <QtTest>

#include "data/dbcreate.h"
#include "data/dm.h"
#include "data/fb.h"
#include "data/upgrade.h"
#include "testdb.h"

namespace {

// Joins a path relative to the source tree onto KOVANET_SOURCE_DIR. The macro is pasted next to
// the literal "/" at compile time, so it must expand to a string literal.
QString sourceFile(const QString& relative)
{
    return QStringLiteral(KOVANET_SOURCE_DIR "/") + relative;
}

// Reads the whole file as UTF-8. It throws std::runtime_error when the file cannot be opened, so a
// missing schema script stops the test at once instead of passing empty text on to CreateDatabase.
QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path).toStdString());
    return QString::fromUtf8(f.readAll());
}

// Runs one query in a transaction of its own and turns each fetched row into one line, in the
// order the query returns them. Cells are joined by '|', and NULL is written as "<null>". For
// example, the customer row C1, ÇAĞLA, ŞEN becomes "C1|ÇAĞLA|ŞEN".
QStringList rowsOf(fb::Connection& con, const QString& sql)
{
    fb::Transaction tr(con);
    fb::Statement st(tr);
    st.prepare(sql);
    st.execute();
    QStringList rows;
    while (st.fetch()) {
        QStringList cells;
        for (int i = 0; i < int(st.columns().size()); ++i)
            cells.append(st.isNull(i) ? QStringLiteral("<null>") : st.value(i).toString().trimmed());
        rows.append(cells.join(QLatin1Char('|')));
    }
    tr.commit();
    return rows;
}

// Everything about a database's form that the program relies on: tables and
// columns with types, sizes and collations; indexes with their keys; triggers
// with their sources; generators.
QStringList formOf(const QString& path)
{
    // Attaches a connection of its own and detaches it at the end, so formOf needs nothing but the
    // file path.
    fb::Connection con;
    con.attach({path});
    QStringList form;
    // One line per user column: its table and name, the field type and subtype, the character
    // length and set, the collation of both the column and its domain, and the not-null flag. A
    // change of collation alone therefore shows as a different line. ORDER BY keeps the list in a
    // fixed order, which the list equality in upgradeTwiceChangesNothing relies on.
    form += rowsOf(
        con, QStringLiteral("SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, "
                            "F.RDB$CHARACTER_LENGTH, F.RDB$CHARACTER_SET_ID, RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID, "
                            "RF.RDB$NULL_FLAG "
                            "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                            "WHERE RF.RDB$SYSTEM_FLAG = 0 ORDER BY 1, 2"));
    // One line per index segment, ordered by index name and then by position, so a key whose
    // columns change order counts as a different form.
    form += rowsOf(con, QStringLiteral("SELECT I.RDB$INDEX_NAME, I.RDB$RELATION_NAME, I.RDB$UNIQUE_FLAG, "
                                       "S.RDB$FIELD_NAME, S.RDB$FIELD_POSITION FROM RDB$INDICES I "
                                       "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                                       "WHERE I.RDB$SYSTEM_FLAG = 0 ORDER BY 1, 5"));
    // The trigger source is part of each line, so a trigger whose body differs between an upgraded
    // and a new database is reported.
    form += rowsOf(con, QStringLiteral("SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, "
                                       "RDB$TRIGGER_INACTIVE, RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS "
                                       "WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1"));
    form += rowsOf(con, QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS "
                                       "WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1"));
    // Stored procedures are compared by name and source text in the same way.
    form += rowsOf(con, QStringLiteral("SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                                       "WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1"));
    con.detach();
    return form;
}

} // namespace

class TestUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareTestEnvironment(); }

    // A database that TestDb makes must already be at ExpectedVersion, with no upgrade call in the
    // test.
    void newDatabaseHasExpectedForm()
    {
        TestDb db;
        fb::Connection con;
        con.attach({db.path()});
        QCOMPARE(dbupgrade::VersionOf(con), dbupgrade::ExpectedVersion());
    }

    // Form 1 (the first shipped database) brought up to date equals a new
    // database, and keeps its rows.
    void oldDatabaseUpgradedKeepsRows()
    {
        // QTemporaryDir deletes the directory, and old.gdb with it, when the test returns.
        QTemporaryDir dir;
        const QString oldPath = dir.filePath(QStringLiteral("old.gdb"));
        // Builds the database from the form-1 script kept with the tests, so the upgrade starts
        // from that first form.
        dbcreate::CreateDatabase(oldPath, readText(sourceFile(QStringLiteral("tests/data/schema_v1.sql"))));
        {
            fb::Connection con;
            con.attach({oldPath});
            fb::Transaction tr(con);
            // The rows carry Turkish letters, so the test checks that the upgrade keeps the
            // characters as well as the rows. The SERVIS row below points to the same customer
            // code.
            fb::Statement::executeImmediate(
                tr, QStringLiteral("INSERT INTO CARI (CARI_KODU, ADI, SOYADI) VALUES ('C1', 'ÇAĞLA', 'ŞEN')"));
            fb::Statement::executeImmediate(
                tr, QStringLiteral("INSERT INTO SERVIS (CARI_KODU, TARIH, DURUM) VALUES ('C1', '05.03.2008', '1')"));
            // Committed before the version check and before the program connects, so the rows are
            // visible to the later connections.
            tr.commit();
            // Confirms the starting point: the stored version is 1 before any upgrade.
            QCOMPARE(dbupgrade::VersionOf(con), 1);
        }
        {
            // The program upgrades when it connects.
            TDM dm;
            // Opening the program's own database connection is what runs the upgrade. Closing it
            // right away leaves the file free to be attached again below.
            dm.TeknikDB->DatabaseName = oldPath;
            dm.TeknikDB->Open();
            dm.TeknikDB->Close();
        }
        fb::Connection con;
        con.attach({oldPath});
        QCOMPARE(dbupgrade::VersionOf(con), dbupgrade::ExpectedVersion());
        QCOMPARE(rowsOf(con, QStringLiteral("SELECT CARI_KODU, ADI, SOYADI FROM CARI")),
                 QStringList{QStringLiteral("C1|ÇAĞLA|ŞEN")});
        QCOMPARE(rowsOf(con, QStringLiteral("SELECT COUNT(*) FROM SERVIS WHERE CARI_KODU = 'C1'")),
                 QStringList{QStringLiteral("1")});
        con.detach();

        // Compares both ways. A line of a new database missing after the upgrade shows that a
        // change was left out. An upgraded line absent from a new database shows that something
        // old was left behind. Each failure names the line.
        TestDb fresh;
        const QStringList upgraded = formOf(oldPath);
        const QStringList made = formOf(fresh.path());
        for (const QString& line : made)
            QVERIFY2(upgraded.contains(line), qPrintable("missing after the upgrade: " + line));
        for (const QString& line : upgraded)
            QVERIFY2(made.contains(line), qPrintable("not in a new database: " + line));
    }

    // Names written by an older program are in the Turkish order once
    // upgraded, through the rebuilt indexes too; codes keep their case.
    void upgradedNamesInTurkishOrder()
    {
        QTemporaryDir dir;
        const QString oldPath = dir.filePath(QStringLiteral("old.gdb"));
        dbcreate::CreateDatabase(oldPath, readText(sourceFile(QStringLiteral("tests/data/schema_v1.sql"))));
        {
            fb::Connection con;
            con.attach({oldPath});
            fb::Transaction tr(con);
            for (const char* row : {"('ab', 'ÇINAR', 'ŞEN')", "('AB', 'DEMİR', 'SEVİM')", "('C1', 'CEYLAN', 'İNCE')",
                                    "('C2', 'İNTERNET', 'IŞIK')", "('C3', 'YAZICI', 'ÜNAL')"})
                fb::Statement::executeImmediate(
                    tr,
                    QStringLiteral("INSERT INTO CARI (CARI_KODU, ADI, SOYADI) VALUES %1").arg(QString::fromUtf8(row)));
            // Pairs S/Ş and C/Ç check the staff list the same way: S before Ş, C before Ç.
            for (const char* name : {"ŞÜKRÜ", "SAMİ", "ÇETİN", "CAN"})
                fb::Statement::executeImmediate(
                    tr, QStringLiteral("INSERT INTO PERSONEL (ELEMAN) VALUES ('%1')").arg(QString::fromUtf8(name)));
            tr.commit();
            con.detach();
        }
        {
            TDM dm;
            dm.TeknikDB->DatabaseName = oldPath;
            dm.TeknikDB->Open();
            // Read through the program's customer dataset. The expected list is in name order: C,
            // Ç, D, İ, Y.
            dm.CariTb->Open();
            QStringList names;
            for (dm.CariTb->First(); !dm.CariTb->Eof(); dm.CariTb->Next())
                names << dm.CariTb->FieldByName(QStringLiteral("ADI"))->AsString();
            QCOMPARE(names, QStringList({"CEYLAN", "ÇINAR", "DEMİR", "İNTERNET", "YAZICI"}));
            dm.CariTb->Close();
            dm.TeknikDB->Close();
        }
        fb::Connection con;
        con.attach({oldPath});
        QCOMPARE(rowsOf(con, QStringLiteral("SELECT SOYADI FROM CARI ORDER BY SOYADI")),
                 QStringList({"IŞIK", "İNCE", "SEVİM", "ŞEN", "ÜNAL"}));
        QCOMPARE(rowsOf(con, QStringLiteral("SELECT ELEMAN FROM PERSONEL ORDER BY ELEMAN")),
                 QStringList({"CAN", "ÇETİN", "SAMİ", "ŞÜKRÜ"}));
        // The name's index answers a search from a name on in the same order.
        QCOMPARE(rowsOf(con, QStringLiteral("SELECT ADI FROM CARI WHERE ADI >= 'ç' ORDER BY ADI")),
                 QStringList({"ÇINAR", "DEMİR", "İNTERNET", "YAZICI"}));
        // Both codes survive the upgrade as two rows. They sort by their bytes, so 'A' (0x41)
        // comes before 'a' (0x61).
        QCOMPARE(rowsOf(con, QStringLiteral("SELECT CARI_KODU FROM CARI WHERE CARI_KODU IN ('ab', 'AB') ORDER BY 1")),
                 QStringList({"AB", "ab"}));
        con.detach();
    }

    // Upgrading a database that is already current, twice in a row, must leave the whole form
    // unchanged. The comparison is of ordered lists.
    void upgradeTwiceChangesNothing()
    {
        TestDb db;
        const QStringList before = formOf(db.path());
        fb::Connection con;
        con.attach({db.path()});
        dbupgrade::Upgrade(con);
        dbupgrade::Upgrade(con);
        con.detach();
        QCOMPARE(formOf(db.path()), before);
    }

    void newerDatabaseRefused()
    {
        TestDb db;
        // Stores a version one above what the program expects.
        db.exec({QStringLiteral("UPDATE KOVANET_SURUM SET SURUM = %1").arg(dbupgrade::ExpectedVersion() + 1)});
        TDM dm;
        dm.TeknikDB->DatabaseName = db.path();
        try {
            // Open must throw fb::Error, and its message must contain "daha yeni". Reaching QFAIL
            // means the newer database was opened.
            dm.TeknikDB->Open();
            QFAIL("a database of a newer form was opened");
        } catch (const fb::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("daha yeni")), qPrintable(e.message()));
        }
        // The refused open leaves the stored version as it was set.
        QCOMPARE(db.scalar(QStringLiteral("SELECT SURUM FROM KOVANET_SURUM")).toInt(),
                 dbupgrade::ExpectedVersion() + 1);
    }
};

// QTEST_GUILESS_MAIN makes a QCoreApplication, since none of these tests draws widgets.
QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
