// The database tool's backup, restore and verify, run as a shop would run
// them: a backup that restores to the same rows, a restore that never
// overwrites by accident, and backups that are not (complete) backups of this
// program's database refused with a message and nothing left behind.
#include <QtTest>

#include "data/dbcreate.h"
#include "data/fb.h"
#include "installedcopy.h"
#include "testdb.h"

#include <QCryptographicHash>
#include <QProcess>

namespace {

// Holds the outcome of one run of the tool. When the run does not finish in time, tool returns it
// untouched, so exitCode stays -1 and out and err stay empty; a test that expects 0 or 1 then
// fails.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs kovanet-db with the arguments; tmpDir, when given, is its TMPDIR.
Run tool(const QStringList& args, const QString& tmpDir = QString())
{
    QProcess p;
    // The environment is replaced only when a tmpDir is given; otherwise the child inherits the
    // test's own. The verify checks pass a fresh folder so that any file the tool leaves behind
    // shows up there.
    if (!tmpDir.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", tmpDir);
        p.setProcessEnvironment(env);
    }
    // The tool is looked up beside the test program, so both must be built into the same folder.
    p.start(QCoreApplication::applicationDirPath() + "/kovanet-db", args);
    Run r;
    // Waits up to 180000 ms (three minutes). On a timeout the output is never read.
    if (!p.waitForFinished(180000))
        return r;
    // A crash gives -2 instead of whatever exitCode() returns, so a crashed tool can never pass as
    // exit code 0 or 1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Gives the SHA-256 of a file's bytes and is used to show that a file was left byte for byte
// unchanged. A missing or unreadable file gives an empty array, so two missing files would compare
// equal.
QByteArray hashOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

// QVERIFY here returns only from this helper, not from the calling test. The failure is still
// recorded, but the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A missing file gives an empty array, so cutting it later gives an empty backup rather than an
// error.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The printed line of a table's row count: "  CARI   3".
QString countLine(const QString& output, const QString& table)
{
    // simplified() collapses runs of spaces, so "  CARI   3" becomes "CARI 3". Requiring the table
    // name plus a space keeps a longer name that starts with the same letters from matching. The
    // first matching line wins, and an empty string means none matched.
    for (const QString& line : output.split('\n'))
        if (line.simplified().startsWith(table + ' '))
            return line.simplified();
    return QString();
}

} // namespace

// Every test here uses the database filled in initTestCase and the good backup made from it, so
// initTestCase must succeed before the others mean anything.
class TestDbBackup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void backupRestoresToTheSameRows();
    void restoreNeverOverwritesByAccident();
    void badBackupsAreRefused_data();
    void badBackupsAreRefused();
    void failedBackupLeavesNoFile_data();
    void failedBackupLeavesNoFile();
    void installedProgramAfterALostDisk();

private:
    // A good backup of the test database, made once.
    QString goodBackup() const { return dir_.filePath("iyi.gbk"); }

    // Holds goodBackup and the restore targets that the tests share. It is removed when the test
    // object is destroyed.
    QTemporaryDir dir_;
    std::unique_ptr<TestDb> db_;
};

void TestDbBackup::initTestCase()
{
    PrepareTestEnvironment();
    // The database is made only after PrepareTestEnvironment has run.
    db_ = std::make_unique<TestDb>();
    // These rows give the counts checked after a restore: CARI 3, PERSONEL 1, SERVIS 2, TEKNIK 1.
    // The Turkish letters show whether text survives the round trip.
    db_->exec({
        "INSERT INTO PERSONEL (ELEMAN) VALUES ('ŞÜKRÜ ÇAĞLAR')",
        "INSERT INTO CARI (CARI_KODU, ADI, SOYADI) VALUES ('000001', 'İSMAİL', 'ÖZTÜRK')",
        "INSERT INTO CARI (CARI_KODU, ADI, SOYADI) VALUES ('000002', 'AYŞE', 'IŞIK')",
        "INSERT INTO CARI (CARI_KODU, ADI, SOYADI) VALUES ('000003', 'ĞÜLİZ', 'ÇİFTÇİ')",
        "INSERT INTO SERVIS (CARI_KODU, TARIH, DURUM, SONUC) VALUES ('000001', '05.03.2008', '3', 'DEĞİŞTİRİLDİ')",
        "INSERT INTO SERVIS (CARI_KODU, TARIH, DURUM) VALUES ('000002', '06.03.2008', '1')",
        "INSERT INTO TEKNIK (FORM_NO, CARI_KODU) VALUES (7, '000003')",
    });
    // The one good backup. Later tests restore it, cut it or copy it, and never change it.
    const Run r = tool({"backup", db_->path(), goodBackup()});
    QVERIFY2(r.exitCode == 0, qPrintable(QString::number(r.exitCode) + r.out + r.err));
    QVERIFY(r.out.startsWith("yedeklendi: "));
    QVERIFY(QFileInfo(goodBackup()).size() > 0);
}

void TestDbBackup::backupRestoresToTheSameRows()
{
    // Folder and file names with Turkish letters, as a shop names them.
    const QString folder = dir_.filePath("Yedekler Şubat");
    QVERIFY(QDir().mkpath(folder));
    const QString backup = folder + "/pazartesi ığ.gbk";
    // With -v the tool also prints the engine's lines, as checked next.
    Run r = tool({"backup", db_->path(), backup, "-v"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // -v prints the engine's lines.
    QVERIFY(r.out.contains("writing data for table CARI"));

    // The test does not make this folder, so restore must create any missing folders of its
    // target.
    const QString restored = dir_.filePath("Geri Yüklenen/Kovanet.gdb");
    r = tool({"restore", backup, restored});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(r.out.contains("SQL lehçesi 1, karakter kümesi WIN1254"));
    // Tables expected at 0 are ones initTestCase left empty. The printed count and a direct
    // COUNT(*) must both agree with this list.
    const QList<QPair<QString, int>> expected = {{"CARI", 3},   {"PERSONEL", 1}, {"SORUN", 0}, {"SONUC", 0},
                                                 {"SERVIS", 2}, {"TEKNIK", 1},   {"BILGI", 0}};
    for (const auto& [table, count] : expected) {
        // After simplification a printed line reads "TABLE N", for example "CARI 3".
        QCOMPARE(countLine(r.out, table), QString("%1 %2").arg(table).arg(count));
        QCOMPARE(ScalarOf(restored, "SELECT COUNT(*) FROM " + table).toInt(), count);
    }
    QCOMPARE(ScalarOf(restored, "SELECT SOYADI FROM CARI WHERE CARI_KODU = '000003'").toString(), QString("ÇİFTÇİ"));
    QCOMPARE(ScalarOf(restored, "SELECT SONUC FROM SERVIS WHERE DURUM = '3'").toString(), QString("DEĞİŞTİRİLDİ"));
    // New rows keep getting numbers after the restored ones.
    {
        // The braces end con and tr before ScalarOf reads the restored file.
        fb::Connection con;
        fb::ConnectParams p;
        p.database = restored;
        con.attach(p);
        fb::Transaction tr(con);
        fb::Statement::executeImmediate(tr, "INSERT INTO CARI (CARI_KODU, ADI) VALUES ('000004', 'YENİ')");
        tr.commit();
    }
    // The new row's OTOMATIK must be larger than every restored one, so numbering continues after
    // the restored values instead of starting again.
    QVERIFY(ScalarOf(restored, "SELECT OTOMATIK FROM CARI WHERE CARI_KODU = '000004'").toInt() >
            ScalarOf(restored, "SELECT MAX(OTOMATIK) FROM CARI WHERE CARI_KODU <> '000004'").toInt());

    // verify prints the same counts and leaves nothing in its temporary folder.
    QTemporaryDir tmp;
    // verify gets its own empty TMPDIR so that anything it leaves there can be seen.
    r = tool({"verify", backup}, tmp.path());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(countLine(r.out, "SERVIS"), QString("SERVIS 2"));
    // Hidden entries are counted too, so a leftover dot-file also fails the check.
    QVERIFY(QDir(tmp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void TestDbBackup::restoreNeverOverwritesByAccident()
{
    const QString target = dir_.filePath("mevcut.gdb");
    Run r = tool({"restore", goodBackup(), target});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The shop worked on since: one more customer.
    {
        fb::Connection con;
        fb::ConnectParams p;
        p.database = target;
        con.attach(p);
        fb::Transaction tr(con);
        fb::Statement::executeImmediate(tr, "INSERT INTO CARI (CARI_KODU, ADI) VALUES ('000009', 'SONRADAN')");
        tr.commit();
    }
    // The hash is taken after the extra row, so the refused restores below can be shown to leave
    // the file exactly as it was.
    const QByteArray before = hashOf(target);

    // Without --force: refused, the file unchanged.
    r = tool({"restore", goodBackup(), target});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("zaten var") && r.err.contains("--force"), qPrintable(r.err));
    QCOMPARE(hashOf(target), before);

    // With --force while a workstation is connected to it: refused too.
    {
        // held stays attached until the block ends, so the forced restore runs while a connection
        // is open.
        fb::Connection held;
        fb::ConnectParams p;
        p.database = target;
        held.attach(p);
        r = tool({"restore", goodBackup(), target, "--force"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("kullanılıyor"), qPrintable(r.err));
    }
    // 4 is the backup's 3 customers plus 000009, so the refused forced restore kept the newer row.
    QCOMPARE(ScalarOf(target, "SELECT COUNT(*) FROM CARI").toInt(), 4);

    // With --force and nobody connected: the backup's rows replace it.
    r = tool({"restore", goodBackup(), target, "--force"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // Back to the backup's 3 rows: the row added later is gone.
    QCOMPARE(ScalarOf(target, "SELECT COUNT(*) FROM CARI").toInt(), 3);
    // A bad backup with --force leaves the existing database as it was.
    const QString broken = dir_.filePath("bozuk-force.gbk");
    // The first 20000 bytes of the good backup make a truncated backup.
    writeFile(broken, readFile(goodBackup()).left(20000));
    r = tool({"restore", broken, target, "--force"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(ScalarOf(target, "SELECT COUNT(*) FROM CARI").toInt(), 3);
    QCOMPARE(ScalarOf(target, "SELECT COUNT(*) FROM SERVIS").toInt(), 2);
    // No hidden file whose name starts with .mevcut is left beside the target after the failed
    // forced restore.
    QCOMPARE(QDir(dir_.path()).entryList({".mevcut*"}, QDir::Files | QDir::Hidden), QStringList());
}

void TestDbBackup::badBackupsAreRefused_data()
{
    // kind chooses how badBackupsAreRefused builds the backup file.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // a piece of what the tool says
    QTest::newRow("cut after 60%") << "cut60"
                                   << "eksik: geri yükleme tamamlanamadı";
    QTest::newRow("cut after 2,000 bytes") << "cut2000"
                                           << "eksik: geri yükleme tamamlanamadı";
    QTest::newRow("empty file") << "empty"
                                << "geri yüklenemedi";
    QTest::newRow("not a backup") << "text"
                                  << "geri yüklenemedi";
    QTest::newRow("another program's database") << "other"
                                                << "yedeği değil: CARI, PERSONEL";
    QTest::newRow("another character set") << "utf8"
                                           << "karakter kümesi UTF8";
    QTest::newRow("missing file") << "missing"
                                  << "Yedek dosyası bulunamadı";
}

void TestDbBackup::badBackupsAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir work;
    const QString backup = work.filePath("yedek.gbk");
    const QByteArray good = readFile(goodBackup());
    // Keeps 60% of the bytes, using integer math: a 100000-byte backup becomes 60000 bytes.
    if (kind == "cut60") {
        writeFile(backup, good.left(good.size() * 6 / 10));
    } else if (kind == "cut2000") {
        writeFile(backup, good.left(2000));
    } else if (kind == "empty") {
        writeFile(backup, QByteArray());
    } else if (kind == "text") {
        // About 5 KB of settings-style text that is not a backup at all.
        writeFile(backup, QByteArray("[SERVER OPTIMIZE]\nClient=0\n").repeated(200));
    } else if (kind == "other" || kind == "utf8") {
        // A database made by someone else, backed up with the same tool.
        const QString other = work.filePath("baska.fdb");
        try {
            if (kind == "other") {
                // A database with only FATURA and STOK. The expected message names CARI and
                // PERSONEL, and neither is in it.
                dbcreate::CreateDatabase(other, "CREATE TABLE FATURA (FATURA_NO INTEGER, TUTAR DOUBLE PRECISION);\n"
                                                "CREATE TABLE STOK (KOD VARCHAR(20));\n");
            } else {
                fb::Connection con;
                fb::ConnectParams p;
                p.database = other;
                // This is the program's own schema with UTF8 as the character set, so the
                // character set is the only difference.
                p.charset = "UTF8";
                con.create(p);
                fb::Transaction tr(con);
                for (const QString& s :
                     dbcreate::SplitScript(dbcreate::ReadSchema(QCoreApplication::applicationDirPath()))) {
                    fb::Statement::executeImmediate(tr, s);
                    // Commits after each schema statement, so each statement runs in its own
                    // commit.
                    tr.commit();
                }
            }
        } catch (const std::exception& e) {
            // QFAIL ends this row and reports the exception's text.
            QFAIL(e.what());
        }
        const Run b = tool({"backup", other, backup});
        QVERIFY2(b.exitCode == 0, qPrintable(b.err));
        // The source database is removed, so the folder holds only yedek.gbk when the before list
        // is taken.
        QVERIFY(QFile::remove(other));
    }
    // The folder listing before the restore. Any file the failed restore leaves, hidden ones
    // included, makes it differ afterwards.
    const QStringList before = QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    const QString target = work.filePath("Kovanet.gdb");
    Run r = tool({"restore", backup, target});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // The message must also name the backup file the user gave.
    QVERIFY2(r.err.contains("yedek.gbk"), qPrintable(r.err));
    // Nothing half-written left behind: no target, no temporary file.
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);

    QTemporaryDir tmp;
    // verify must refuse the same file with the same message and leave its TMPDIR empty.
    r = tool({"verify", backup}, tmp.path());
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(QDir(tmp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void TestDbBackup::failedBackupLeavesNoFile_data()
{
    QTest::addColumn<bool>("databaseExists");
    QTest::addColumn<bool>("folderExists");
    // When set, a good backup already sits at the target name before the failing backup runs.
    QTest::addColumn<bool>("oldBackup"); // a backup of an earlier day under the same name
    QTest::addColumn<QString>("message");
    // The backup's folder is never created, so the tool fails when it writes the backup file.
    QTest::newRow("no folder") << true << false << false << "cannot open backup file";
    QTest::newRow("no database") << false << true << false << "Kovanet-yok.gdb";
    QTest::newRow("no database, yesterday's backup kept") << false << true << true << "Kovanet-yok.gdb";
}

void TestDbBackup::failedBackupLeavesNoFile()
{
    QFETCH(bool, databaseExists);
    QFETCH(bool, folderExists);
    QFETCH(bool, oldBackup);
    QFETCH(QString, message);
    QTemporaryDir work;
    // The folder takili-degil is never made, which is how the "no folder" row fails.
    const QString target = work.filePath(folderExists ? "gunluk.gbk" : "takili-degil/gunluk.gbk");
    if (oldBackup)
        QVERIFY(QFile::copy(goodBackup(), target));
    // Nothing is ever created at this path, so the tool has no database to back up.
    const QString database = databaseExists ? db_->path() : work.filePath("Kovanet-yok.gdb");
    const Run r = tool({"backup", database, target});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // With an old backup present, its hash must match the good one. Without it, no file at all may
    // be left.
    if (oldBackup)
        QCOMPARE(hashOf(target), hashOf(goodBackup()));
    else
        QVERIFY(!QFileInfo::exists(target));
}

void TestDbBackup::installedProgramAfterALostDisk()
{
    // The installed programs, read-only; a user's database in the user's own
    // data folder, backed up and restored with the commands the README gives.
    InstalledCopy copy({"kovanet-db", "kovanet-probe"});
    QVERIFY(copy.isValid());
    // A list of the program folder, compared at the end to show that nothing was written beside
    // the installed programs.
    const QStringList programFiles = copy.snapshot();
    const QString installedTool = copy.dir() + "/kovanet-db";
    // This path is relative to a home folder and is joined to home or newHome below.
    const QString database = ".local/share/TeknikServis/BMData/Kovanet.gdb";
    QTemporaryDir home, newHome, usbDisk;
    const QProcessEnvironment env = UserEnvironment(home.path());
    // demo creates the user's database under home. The later checks need it to hold over 100
    // customers and over 100 service calls.
    RunResult r = RunCommand(installedTool, {"demo"}, env, {}, 180000);
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    QVERIFY(QFileInfo::exists(home.filePath(database)));
    const QString backup = usbDisk.filePath("kovanet-2026-12-12.gbk");
    r = RunCommand(installedTool, {"backup", home.filePath(database), backup}, env, {}, 180000);
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    r = RunCommand(installedTool, {"verify", backup}, env, {}, 180000);
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    const QString customers = countLine(r.out, "CARI");
    const QString calls = countLine(r.out, "SERVIS");
    // section(' ', 1) takes the number after the table name, so "CARI 150" gives 150.
    QVERIFY2(customers.section(' ', 1).toInt() > 100, qPrintable(r.out));
    QVERIFY2(calls.section(' ', 1).toInt() > 100, qPrintable(r.out));

    // The disk is lost: a new home folder, nothing in it yet. The restore
    // makes the data folder, and the program opens the restored database
    // with every customer.
    const QProcessEnvironment newEnv = UserEnvironment(newHome.path());
    // newHome is empty, so restore must create the whole .local/share/TeknikServis/BMData path
    // itself.
    r = RunCommand(installedTool, {"restore", backup, newHome.filePath(database)}, newEnv, {}, 180000);
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    // The restore prints the same counts that verify printed for the backup.
    QCOMPARE(countLine(r.out, "CARI"), customers);
    QCOMPARE(countLine(r.out, "SERVIS"), calls);
    // The program is given no arguments, so it must find the restored database in the new user
    // folder by itself.
    const RunResult program = RunCommand(copy.dir() + "/kovanet-probe", {}, newEnv);
    QVERIFY2(program.exitCode == 0, qPrintable(program.out + program.err));
    QCOMPARE(program.lines("BOX"), QStringList());
    QCOMPARE(program.line("DATABASE"), newHome.filePath(database));
    // Only the number is compared, since the program prints the count without the table name.
    QCOMPARE(program.line("CUSTOMERS"), customers.section(' ', 1));
    QCOMPARE(copy.snapshot(), programFiles);
}

// QTEST_MAIN creates the application object that tool() needs for applicationDirPath().
QTEST_MAIN(TestDbBackup)
#include "tst_dbbackup.moc"
