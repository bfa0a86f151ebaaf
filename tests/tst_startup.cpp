// Start-up: "Server.ini", the version record of the executable, the splash
// window and the end of the program when the database cannot be reached.
#include <QtTest>

#include "app/acilform.h"
#include "app/application.h"
#include "app/startup.h"
#include "common/core/utils.h"
#include "common/core/version.h"
#include "common/ui/messages.h"
#include "data/dm.h"
#include "testdb.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareTestEnvironment(); }
    void serverIni_data();
    void serverIni();
    void versionRecord();
    void splashConnectsAndShowsNoVersionWithoutRecord();
    void unreachableDatabaseEndsProgram_data();
    void unreachableDatabaseEndsProgram();
};

void TestStartup::serverIni_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<bool>("client");
    QTest::addColumn<QString>("expected"); // "<local>" for the local file

    QTest::newRow("no file") << QByteArray() << false << "<local>";
    QTest::newRow("client with IP and Dizin")
        << QByteArray("[SERVER OPTIMIZE]\nClient=1\nIP=192.168.1.20\nDizin=/data/Kovanet.gdb\n") << true
        << "192.168.1.20:/data/Kovanet.gdb";
    QTest::newRow("Client=0 ignores IP and Dizin")
        << QByteArray("[SERVER OPTIMIZE]\nClient=0\nIP=srv\nDizin=/x.gdb\n") << false << "<local>";
    QTest::newRow("Client=True is no number")
        << QByteArray("[SERVER OPTIMIZE]\nClient=True\nIP=srv\nDizin=/x.gdb\n") << false << "<local>";
    QTest::newRow("Client=0x1 hexadecimal")
        << QByteArray("[SERVER OPTIMIZE]\nClient=0x1\nIP=srv\nDizin=/x.gdb\n") << true << "srv:/x.gdb";
    QTest::newRow("Client=$0 hexadecimal zero")
        << QByteArray("[SERVER OPTIMIZE]\nClient=$0\nIP=srv\nDizin=/x.gdb\n") << false << "<local>";
    QTest::newRow("Client=$1A") << QByteArray("[SERVER OPTIMIZE]\r\nClient=$1A\r\nIP=srv\r\nDizin=C:\\BM\\K.gdb\r\n")
                                << true << "srv:C:\\BM\\K.gdb";
    QTest::newRow("empty IP") << QByteArray("[SERVER OPTIMIZE]\nClient=1\nIP=\nDizin=/x.gdb\n") << true << ":/x.gdb";
    QTest::newRow("missing section") << QByteArray("[BASKA]\nClient=1\n") << false << "<local>";
    QTest::newRow("half-written file") << QByteArray("[SERVER OPTIM") << false << "<local>";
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
    if (expected == "<local>")
        expected = dir.path() + "/BMData/Kovanet.gdb";
    QCOMPARE(DatabasePath(s, dir.path()), expected);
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
        QCOMPARE(splash.DatabaseName(), programDir.path() + "/BMData/Kovanet.gdb");
    }
    QVERIFY(script.shown().isEmpty());
    QVERIFY(DM);
    QVERIFY(DM->TeknikDB->Connected());
    QVERIFY(DM->MesajAl->registered());
    QCOMPARE(DM->MesajAl->events(), kChangeEvents);
    delete DM;
    QVERIFY(!DM);
}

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
    const int rc = RunProgram(*qApp, programDir.path());
    QVERIFY(rc != 0);
    QCOMPARE(script.shown().size(), 1);
    const Msg::Shown& box = script.shown().first();
    QCOMPARE(box.text, QString("Veritabanına Bağlanılamıyor.."));
    QCOMPARE(box.caption, QString(".::!::."));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // No main window was left for use.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->inherits("TAnaForm") && !w->inherits("QMainWindow"), w->metaObject()->className());
    delete DM;
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
