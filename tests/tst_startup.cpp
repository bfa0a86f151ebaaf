// Start-up: "Server.ini", the version record of the executable, the splash
// window and the end of the program when the database cannot be reached.
#include <QtTest>

#include "app/acilform.h"
#include "app/application.h"
#include "common/core/serverini.h"
#include "common/core/utils.h"
#include "common/core/version.h"
#include "common/ui/messages.h"
#include "data/dm.h"
#include "data/upgrade.h"
#include "testdb.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <sys/stat.h>

// Each test builds its own program folder in a temporary directory, captures message boxes through
// a Msg::Script so none waits for a click, and deletes the global DM afterwards so the next test
// starts without a data module.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareTestEnvironment(); }
    void serverIni_data();
    void serverIni();
    void serverIniPassword_data();
    void serverIniPassword();
    void splashRefusesPasswordOthersCanRead();
    void splashSaysWhyNewerDatabaseRefused();
    void hostileServerIni_data();
    void hostileServerIni();
    void versionRecord();
    void splashConnectsAndShowsNoVersionWithoutRecord();
    void unreachableDatabaseEndsProgram_data();
    void unreachableDatabaseEndsProgram();
};

// Rows for reading "Server.ini": the Client value counts as on only when it parses as a nonzero
// number, in decimal, with a 0x prefix or with a $ prefix, and any file that cannot be read as the
// section falls back to the local database.
void TestStartup::serverIni_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<bool>("client");
    QTest::addColumn<QString>("expected"); // "<local>" for the local file

    // An empty content means serverIni() writes no file at all, so this row tests a missing file
    // rather than an empty one.
    QTest::newRow("no file") << QByteArray() << false << "<local>";
    QTest::newRow("client with IP and Dizin")
        << QByteArray("[SERVER OPTIMIZE]\nClient=1\nIP=192.168.1.20\nDizin=/data/Kovanet.gdb\n") << true
        << "192.168.1.20:/data/Kovanet.gdb";
    QTest::newRow("Client=0 ignores IP and Dizin")
        << QByteArray("[SERVER OPTIMIZE]\nClient=0\nIP=srv\nDizin=/x.gdb\n") << false << "<local>";
    // "True" is not a number, so it counts as zero and IP and Dizin are ignored.
    QTest::newRow("Client=True is no number")
        << QByteArray("[SERVER OPTIMIZE]\nClient=True\nIP=srv\nDizin=/x.gdb\n") << false << "<local>";
    QTest::newRow("Client=0x1 hexadecimal")
        << QByteArray("[SERVER OPTIMIZE]\nClient=0x1\nIP=srv\nDizin=/x.gdb\n") << true << "srv:/x.gdb";
    QTest::newRow("Client=$0 hexadecimal zero")
        << QByteArray("[SERVER OPTIMIZE]\nClient=$0\nIP=srv\nDizin=/x.gdb\n") << false << "<local>";
    // CRLF line ends and a backslash path are taken as they stand: "srv" + ":" + "C:\BM\K.gdb".
    QTest::newRow("Client=$1A") << QByteArray("[SERVER OPTIMIZE]\r\nClient=$1A\r\nIP=srv\r\nDizin=C:\\BM\\K.gdb\r\n")
                                << true << "srv:C:\\BM\\K.gdb";
    // An empty IP keeps client mode; the path is then only ":" followed by Dizin.
    QTest::newRow("empty IP") << QByteArray("[SERVER OPTIMIZE]\nClient=1\nIP=\nDizin=/x.gdb\n") << true << ":/x.gdb";
    QTest::newRow("missing section") << QByteArray("[BASKA]\nClient=1\n") << false << "<local>";
    QTest::newRow("half-written file") << QByteArray("[SERVER OPTIM") << false << "<local>";
    // The length 9 is given so that the embedded zero bytes stay in the content instead of ending
    // the string.
    QTest::newRow("binary junk") << QByteArray("\xff\xfe\x00\x01[SERVER\x00", 9) << false << "<local>";
}

void TestStartup::serverIni()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, client);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString ini = dir.filePath("Server.ini");
    if (!content.isEmpty()) {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const ServerSettings s = ReadServerIni(ini);
    QCOMPARE(s.client, client);
    // The local path depends on the temporary directory, so it is built here: a directory /tmp/x
    // gives /tmp/x/BMData/Kovanet.gdb.
    if (expected == "<local>")
        expected = dir.path() + "/BMData/Kovanet.gdb";
    QCOMPARE(DatabasePath(s, dir.path()), expected);
}

// A password in "Server.ini" is used only when no one but the owner can read the file; a group or
// other read bit empties the password and sets a refusal, even in local mode, while a file without
// a password is never refused.
void TestStartup::serverIniPassword_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("password"); // the password used; empty: the built-in one
    QTest::addColumn<bool>("refused");

    const QByteArray withPassword("[SERVER OPTIMIZE]\nClient=1\nIP=srv\nDizin=/x.gdb\nSifre=Gizli123\n");
    QTest::newRow("password, owner only") << withPassword << 0600 << "Gizli123" << false;
    QTest::newRow("password, owner read-only") << withPassword << 0400 << "Gizli123" << false;
    QTest::newRow("password, group can read") << withPassword << 0640 << "" << true;
    QTest::newRow("password, everyone can read") << withPassword << 0644 << "" << true;
    // Others can read while the group cannot, so each read bit outside the owner is checked on its
    // own.
    QTest::newRow("password, others only") << withPassword << 0604 << "" << true;
    QTest::newRow("password in local mode, everyone can read")
        << QByteArray("[SERVER OPTIMIZE]\nClient=0\nSifre=Gizli123\n") << 0644 << "" << true;
    QTest::newRow("no password, everyone can read")
        << QByteArray("[SERVER OPTIMIZE]\nClient=1\nIP=srv\nDizin=/x.gdb\n") << 0644 << "" << false;
    QTest::newRow("empty password, everyone can read")
        << QByteArray("[SERVER OPTIMIZE]\nClient=1\nIP=srv\nDizin=/x.gdb\nSifre=\n") << 0644 << "" << false;
}

void TestStartup::serverIniPassword()
{
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    QFETCH(QString, password);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QString ini = dir.filePath("Server.ini");
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // chmod after closing sets the exact mode, whatever the umask left at creation.
    QCOMPARE(::chmod(QFile::encodeName(ini).constData(), static_cast<mode_t>(mode)), 0);

    const ServerSettings s = ReadServerIni(ini);
    QCOMPARE(s.sifre, password);
    // A refusal text is present exactly when the row expects one.
    QCOMPARE(!s.refusal.isEmpty(), refused);
    if (refused) {
        QVERIFY(s.refusal.contains("\"" + ini + "\" dosyası veritabanı şifresini içeriyor"));
        QVERIFY(s.refusal.contains("chmod 600 \"" + ini + "\""));
    }
    // The connection carries the shop's password, or keeps the built-in one.
    QStringList params = {"user_name=SYSDBA", "password=qelvirnot", "lc_ctype=WIN1254"};
    // Exactly one "password=" entry must remain after the call, holding either the shop's password
    // or the built-in one, and the other parameters must be left in place.
    UseShopPassword(s, params);
    QCOMPARE(params.filter("password=").size(), 1);
    QCOMPARE(params.filter("password=").first(), "password=" + (password.isEmpty() ? "qelvirnot" : password));
    QVERIFY(params.contains("user_name=SYSDBA") && params.contains("lc_ctype=WIN1254"));
}

// Local mode with a password in a file that others can read: the splash must stop with one warning
// before it opens the database it was given.
void TestStartup::splashRefusesPasswordOthersCanRead()
{
    TestDb db;
    QTemporaryDir programDir;
    QFile ini(programDir.filePath("Server.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[SERVER OPTIMIZE]\nClient=0\nSifre=Gizli123\n");
    ini.close();
    QVERIFY(ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QVERIFY(QDir(programDir.path()).mkpath("BMData"));
    // A valid database is in place, so the refusal alone can be what stops the start.
    QVERIFY(QFile::copy(db.path(), programDir.filePath("BMData/Kovanet.gdb")));
    Msg::Script script;
    TAcilForm splash;
    splash.ProgramDir = programDir.path();
    splash.exec();
    QVERIFY(splash.TerminateRequested());
    QCOMPARE(script.shown().size(), 1);
    QVERIFY(script.shown().first().text.contains("şifresini içeriyor"));
    QCOMPARE(script.shown().first().caption, QString(".::!::."));
    QCOMPARE(script.shown().first().icon, QMessageBox::Warning);
    // Not even a local database is opened with it.
    QVERIFY(!DM || !DM->TeknikDB->Connected());
    delete DM;
}

// The version record is set one above what this build expects, and the splash must name the reason
// beside the usual message.
void TestStartup::splashSaysWhyNewerDatabaseRefused()
{
    TestDb db;
    db.exec({QStringLiteral("UPDATE KOVANET_SURUM SET SURUM = %1").arg(dbupgrade::ExpectedVersion() + 1)});
    QTemporaryDir programDir;
    QVERIFY(QDir(programDir.path()).mkpath("BMData"));
    QVERIFY(QFile::copy(db.path(), programDir.filePath("BMData/Kovanet.gdb")));
    Msg::Script script;
    TAcilForm splash;
    splash.ProgramDir = programDir.path();
    splash.exec();
    QVERIFY(splash.TerminateRequested());
    QCOMPARE(script.shown().size(), 1);
    const QString text = script.shown().first().text;
    // The general message comes first, then an empty line, then the reason.
    QVERIFY2(text.startsWith("Veritabanına Bağlanılamıyor..\n\n"), qPrintable(text));
    QVERIFY2(text.contains("daha yeni"), qPrintable(text));
    delete DM;
}

// A "Server.ini" that is a FIFO, a device or a huge file: local mode at once,
// said once in a warning naming the file.
void TestStartup::hostileServerIni_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("1.5 GB") << "huge";
}

// Reading a hostile "Server.ini" twice must stay local, finish within five seconds and warn only
// once across both reads.
void TestStartup::hostileServerIni()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString ini = dir.filePath("Server.ini");
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
    } else if (kind == "zero") {
        QVERIFY(QFile::link("/dev/zero", ini));
    } else {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Resizing a new file makes it 1.5 GB without writing its data, so the test stays quick.
        QVERIFY(f.resize(1536LL * 1024 * 1024)); // sparse
    }
    Msg::Script script;
    QElapsedTimer clock;
    clock.start();
    // The second read checks that the warning is not repeated for the same file.
    for (int i = 0; i < 2; ++i) {
        const ServerSettings s = ReadServerIni(ini);
        QVERIFY(!s.client);
        QCOMPARE(DatabasePath(s, dir.path()), dir.path() + "/BMData/Kovanet.gdb");
    }
    // Five seconds proves that the FIFO did not block and that the huge or endless file was not
    // read to its end.
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(script.shown().size(), 1);
    const Msg::Shown& box = script.shown().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.caption, QString(".::!::."));
    QVERIFY2(box.text.contains(ini), qPrintable(box.text));
}

void TestStartup::versionRecord()
{
    const QDir bin(QCoreApplication::applicationDirPath());
    QCOMPARE(VersionTextOf(bin.filePath("TeknikServis")), QString("1.1.0.8"));
    QCOMPARE(VersionTextOf(bin.filePath("TeknikServis_surumsuz")), QString());
    // This test program carries no record either.
    QCOMPARE(VersionText(), QString());
    QCOMPARE(VersionTextOf(bin.filePath("schema.sql")), QString());
    QCOMPARE(VersionTextOf(bin.filePath("no-such-file")), QString());
}

// A working local database: before exec the progress bar is at 0, the timer is idle and the window
// is frameless; afterwards the version label stays empty because this test program has no record.
void TestStartup::splashConnectsAndShowsNoVersionWithoutRecord()
{
    TestDb db;
    QTemporaryDir programDir;
    QVERIFY(QDir(programDir.path()).mkpath("BMData"));
    QVERIFY(QFile::copy(db.path(), programDir.filePath("BMData/Kovanet.gdb")));
    Msg::Script script;
    {
        TAcilForm splash;
        splash.ProgramDir = programDir.path();
        QCOMPARE(splash.Pb1->value(), 0);
        QVERIFY(!splash.Timer1->isActive());
        QCOMPARE(splash.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
        splash.exec();
        QCOMPARE(splash.Label1->text(), QString());
        QCOMPARE(splash.Pb1->value(), 100);
        QVERIFY(!splash.TerminateRequested());
        // The database name is the program folder plus BMData/Kovanet.gdb, as in local mode.
        QCOMPARE(splash.DatabaseName(), programDir.path() + "/BMData/Kovanet.gdb");
    }
    QVERIFY(script.shown().isEmpty());
    QVERIFY(DM);
    QVERIFY(DM->TeknikDB->Connected());
    // The data module must be registered for exactly the change events in kChangeEvents.
    QVERIFY(DM->MesajAl->registered());
    QCOMPARE(DM->MesajAl->events(), kChangeEvents);
    delete DM;
    // Deleting the data module must reset the global DM to null.
    QVERIFY(!DM);
}

// Each row reaches no database: no Server.ini with no local file, a client pointing at an address
// and port where no server is expected, and a client with no IP.
void TestStartup::unreachableDatabaseEndsProgram_data()
{
    QTest::addColumn<QByteArray>("serverIni");
    QTest::newRow("no local database file") << QByteArray();
    QTest::newRow("no server at that address")
        << QByteArray("[SERVER OPTIMIZE]\nClient=1\nIP=127.0.0.1/3099\nDizin=/yok/Kovanet.gdb\n");
    QTest::newRow("no server name") << QByteArray("[SERVER OPTIMIZE]\nClient=1\n");
}

void TestStartup::unreachableDatabaseEndsProgram()
{
    QFETCH(QByteArray, serverIni);
    QTemporaryDir programDir;
    if (!serverIni.isEmpty()) {
        QFile f(programDir.filePath("Server.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(serverIni);
    }
    Msg::Script script;
    // The whole start-up runs in this process, and a failed connection must give a nonzero result.
    const int rc = RunProgram(*qApp, programDir.path());
    QVERIFY(rc != 0);
    QCOMPARE(script.shown().size(), 1);
    const Msg::Shown& box = script.shown().first();
    QCOMPARE(box.text, QString("Veritabanına Bağlanılamıyor.."));
    QCOMPARE(box.caption, QString(".::!::."));
    QCOMPARE(box.icon, QMessageBox::Warning);
    // The single warning offers only OK.
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // No main window was left for use.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->inherits("TAnaForm") && !w->inherits("QMainWindow"), w->metaObject()->className());
    // Whatever data module the failed start left behind is deleted before the next row.
    delete DM;
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
