// Where the program keeps its files: beside itself when its folder may be
// written (the build, a portable copy), in the user's own folder when it is
// installed read-only. The program itself is run from such folders, as a user
// of that machine would start it.
#include <QtTest>

#include "common/core/utils.h"
#include "installedcopy.h"
#include "testdb.h"

#include <sys/stat.h>

namespace {

int modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestDataDir : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareTestEnvironment(); }
    void writableProgramDir_data();
    void writableProgramDir();
    void readOnlyFolderKeepsFilesInUserFolder_data();
    void readOnlyFolderKeepsFilesInUserFolder();
    void writableFolderBehavesAsBefore();
    void writableFolderWithoutDatabaseCreatesNone();
    void userLayoutsOverShippedOnes();

private:
    QString probe(const InstalledCopy& copy) const { return copy.dir() + QStringLiteral("/kovanet-probe"); }
};

void TestDataDir::writableProgramDir_data()
{
    QTest::addColumn<QString>("dir"); // "<temp>" and "<read-only>": folders made here
    QTest::addColumn<bool>("writable");
    QTest::newRow("a folder of the user") << "<temp>" << true;
    QTest::newRow("made read-only (also for root)") << "<read-only>" << false;
    QTest::newRow("the system's tree") << "/usr/lib" << false;
    QTest::newRow("/usr itself") << "/usr" << false;
    QTest::newRow("missing") << "/yok/boyle/bir/klasor" << false;
}

void TestDataDir::writableProgramDir()
{
    QFETCH(QString, dir);
    QFETCH(bool, writable);
    QTemporaryDir temp;
    if (dir == "<temp>" || dir == "<read-only>") {
        if (dir == "<read-only>")
            QVERIFY(QFile::setPermissions(temp.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        dir = temp.path();
    }
    QCOMPARE(IsWritableProgramDir(dir), writable);
    QFile::setPermissions(temp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestDataDir::readOnlyFolderKeepsFilesInUserFolder_data()
{
    QTest::addColumn<QString>("xdg");      // XDG_DATA_HOME: "" unset, "<abs>" a folder, else the text itself
    QTest::addColumn<QString>("expected"); // relative to the home folder, or to the <abs> folder
    QTest::newRow("no XDG_DATA_HOME") << ""
                                      << "home:.local/share/TeknikServis";
    QTest::newRow("XDG_DATA_HOME") << "<abs>"
                                   << "xdg:TeknikServis";
    QTest::newRow("relative XDG_DATA_HOME is ignored") << "veri"
                                                       << "home:.local/share/TeknikServis";
}

void TestDataDir::readOnlyFolderKeepsFilesInUserFolder()
{
    QFETCH(QString, xdg);
    QFETCH(QString, expected);
    InstalledCopy copy({"kovanet-probe"});
    QVERIFY(copy.isValid());
    const QStringList before = copy.snapshot();
    QTemporaryDir home, xdgDir;
    if (xdg == "<abs>")
        xdg = xdgDir.path();
    const QString dataDir =
        expected.startsWith("home:") ? home.filePath(expected.mid(5)) : QDir(xdgDir.path()).filePath(expected.mid(4));
    const QProcessEnvironment env = UserEnvironment(home.path(), xdg);

    // First start: the folder is made, private to the user, with an empty
    // database in it; the main window is moved before it closes.
    const RunResult first = RunCommand(probe(copy), {"40,50,700,500"}, env);
    QVERIFY2(first.exitCode == 0, qPrintable(first.out + first.err));
    QCOMPARE(first.lines("BOX"), QStringList());
    QCOMPARE(first.line("DATADIR"), dataDir);
    QCOMPARE(first.line("DATABASE"), dataDir + "/BMData/Kovanet.gdb");
    QCOMPARE(first.line("CUSTOMERS"), QString("0"));
    QVERIFY(QFileInfo::exists(dataDir + "/BMData/Kovanet.gdb"));
    QCOMPARE(modeOf(dataDir), 0700);
    QVERIFY(QFileInfo(dataDir + "/firebird/lock").isDir());
    QVERIFY(readAll(dataDir + "/Ayarlar.ini").contains("[Servis Ana Form]"));

    // Second start: the same database and the same place on the screen.
    const RunResult second = RunCommand(probe(copy), {}, env);
    QVERIFY2(second.exitCode == 0, qPrintable(second.out + second.err));
    QCOMPARE(second.lines("BOX"), QStringList());
    QCOMPARE(second.line("DATABASE"), dataDir + "/BMData/Kovanet.gdb");
    QCOMPARE(second.line("GEOMETRY"), QString("40,50,700,500"));

    // Nothing was written beside the program.
    QCOMPARE(copy.snapshot(), before);
}

void TestDataDir::writableFolderBehavesAsBefore()
{
    InstalledCopy copy({"kovanet-probe"}, true);
    QVERIFY(copy.isValid());
    TestDb db;
    QVERIFY(QDir(copy.dir()).mkpath("BMData"));
    QVERIFY(QFile::copy(db.path(), copy.dir() + "/BMData/Kovanet.gdb"));
    QTemporaryDir home;
    const QProcessEnvironment env = UserEnvironment(home.path());

    const RunResult first = RunCommand(probe(copy), {"30,40,640,480"}, env);
    QVERIFY2(first.exitCode == 0, qPrintable(first.out + first.err));
    QCOMPARE(first.line("DATADIR"), copy.dir());
    QCOMPARE(first.line("DATABASE"), copy.dir() + "/BMData/Kovanet.gdb");
    QVERIFY(readAll(copy.dir() + "/Ayarlar.ini").contains("[Servis Ana Form]"));
    const RunResult second = RunCommand(probe(copy), {}, env);
    QVERIFY2(second.exitCode == 0, qPrintable(second.out + second.err));
    QCOMPARE(second.line("GEOMETRY"), QString("30,40,640,480"));
    // The user's folder is not even made.
    QVERIFY(!QFileInfo::exists(home.filePath(".local/share/TeknikServis")));
}

void TestDataDir::writableFolderWithoutDatabaseCreatesNone()
{
    InstalledCopy copy({"kovanet-probe"}, true);
    QVERIFY(copy.isValid());
    QTemporaryDir home;
    const RunResult r = RunCommand(probe(copy), {}, UserEnvironment(home.path()));
    QVERIFY(r.exitCode != 0);
    QCOMPARE(r.lines("BOX"), QStringList{"Veritabanına Bağlanılamıyor.."});
    QVERIFY(!QFileInfo::exists(copy.dir() + "/BMData/Kovanet.gdb"));
    QVERIFY(!QFileInfo::exists(home.filePath(".local/share/TeknikServis")));
}

void TestDataDir::userLayoutsOverShippedOnes()
{
    // The user's folder stands for an installed program's; the shipped
    // layouts are those beside the test programs.
    QTemporaryDir user;
    SetDataDir(user.path());
    const QString shipped = ExeDir() + "/Raporlar/SRapor.frf";
    QVERIFY(QFileInfo::exists(shipped));
    QCOMPARE(LayoutFilePath("SRapor.frf"), shipped);
    // Saving a shipped layout makes the user's own copy, which is read from
    // then on; the shipped one is left alone.
    const QString own = LayoutSavePath(shipped);
    QCOMPARE(own, user.path() + "/Raporlar/SRapor.frf");
    QVERIFY(QFileInfo(user.path() + "/Raporlar").isDir());
    QFile f(own);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<p>kendi şablonum</p>");
    f.close();
    QCOMPARE(LayoutFilePath("SRapor.frf"), own);
    QCOMPARE(LayoutFilePath("Istek.frf"), ExeDir() + "/Raporlar/Istek.frf");
    // A layout elsewhere (a test's folder, the user's copy) is saved in place.
    QCOMPARE(LayoutSavePath(own), own);
    QCOMPARE(LayoutSavePath("/tmp/baska/X.frf"), QString("/tmp/baska/X.frf"));
    // A copy in a writable folder saves its layouts where they are.
    SetDataDir(ExeDir());
    QCOMPARE(LayoutSavePath(shipped), shipped);
    SetDataDir(QString());
}

QTEST_GUILESS_MAIN(TestDataDir)
#include "tst_datadir.moc"
