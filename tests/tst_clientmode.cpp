// Client mode against a real Firebird server that this test starts on
// 127.0.0.1 (holding /tmp/kovanet-server.lock while it runs) and stops by its
// process id.
#include <QtTest>

#include "app/acilform.h"
#include "common/ui/messages.h"
#include "data/dbcreate.h"
#include "data/dm.h"
#include "data/fb.h"
#include "peer.h"
#include "testdb.h"
#include "testserver.h"

class TestClientMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void connectSaveAndSeeFromSecondAttachment();
    void eventAcrossTwoClientProcesses();
    void startUpInClientMode();

private:
    QVariant scalar(const QString& sql) const;

    TestServer server_;
    QString database_;
};

void TestClientMode::initTestCase()
{
    PrepareTestEnvironment();
    // Without a startable server every test here is skipped rather than failed.
    if (!TestServer::Possible())
        QSKIP("a Firebird server can be started here only as root with firebird3.0-server installed");
    // start() answers an empty string on success and otherwise the reason, which QVERIFY2 prints.
    const QString why = server_.start();
    QVERIFY2(why.isEmpty(), qPrintable(why));

    // remote() gives the name clients use to reach Kovanet.gdb through the server; creating the
    // schema through that name must leave the file in server_.folder().
    database_ = server_.remote("Kovanet.gdb");
    dbcreate::CreateDatabase(database_, dbcreate::ReadSchema(QCoreApplication::applicationDirPath()));
    QVERIFY(QFileInfo::exists(server_.folder() + "/Kovanet.gdb"));
}

void TestClientMode::cleanupTestCase()
{
    delete DM;
    server_.stop();
}

QVariant TestClientMode::scalar(const QString& sql) const
{
    // ScalarOf reads through an attachment of its own, so a row shows up here only once the data
    // module has committed it.
    return ScalarOf(database_, sql);
}

void TestClientMode::connectSaveAndSeeFromSecondAttachment()
{
    TDM dm;
    // The code under test reaches the data module through the global DM, so DM points at this
    // stack object and is reset before the object is destroyed.
    DM = &dm;
    dm.TeknikDB->DatabaseName = database_;
    dm.TeknikDB->Open();
    dm.SorunTB->Open();
    dm.SorunTB->Append();
    dm.SorunTB->FieldByName("SORUN")->SetAsString("AĞ KURULUMU");
    dm.SorunTB->Post();
    // Posting must have filled OTOMATIK with a positive number before the second attachment reads
    // the row.
    QVERIFY(dm.SorunTB->FieldByName("OTOMATIK")->AsInteger() > 0);
    QCOMPARE(scalar("SELECT SORUN FROM SORUN").toString(), QString("AĞ KURULUMU"));
    // A wrong password is refused by the server.
    TDM wrong;
    wrong.TeknikDB->DatabaseName = database_;
    wrong.TeknikDB->Params = {"user_name=SYSDBA", "password=yanlis", "lc_ctype=WIN1254"};
    QVERIFY_THROWS_EXCEPTION(fb::Error, wrong.TeknikDB->Open());
    DM = nullptr;
}

void TestClientMode::eventAcrossTwoClientProcesses()
{
    TDM dm;
    DM = &dm;
    dm.TeknikDB->DatabaseName = database_;
    dm.TeknikDB->Open();
    // The watcher is a second client process; waiting for its READY line before the insert means
    // it is already watching when the row is posted.
    Peer watcher({"watch", database_, "ElamanTB", "30"});
    QVERIFY(!watcher.waitLine("READY").isEmpty());
    dm.ElamanTB->Open();
    dm.ElamanTB->Append();
    dm.ElamanTB->FieldByName("ELEMAN")->SetAsString("ŞÜKRÜ");
    dm.ElamanTB->Post();
    // Within 15000 ms the watcher must report one row whose current OTOMATIK is the one this
    // client just posted.
    QCOMPARE(watcher.waitLine("ROWS", 15000),
             QString("ROWS 1 CUR %1").arg(dm.ElamanTB->FieldByName("OTOMATIK")->AsInteger()));
    // And the other way round: another client's save refreshes this one.
    QVERIFY(Peer::run({"exec", database_, "INSERT INTO PERSONEL (ELEMAN) VALUES ('ÖZGE')"}));
    // QTRY polls until the other process's insert has refreshed ElamanTB to both rows.
    QTRY_COMPARE_WITH_TIMEOUT(dm.ElamanTB->RecordCount(), 2, 15000);
    DM = nullptr;
}

void TestClientMode::startUpInClientMode()
{
    QTemporaryDir programDir;
    QFile ini(programDir.filePath("Server.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The ini names client mode, the server's address and the database path; from them the splash
    // must build the same name that remote() gave.
    ini.write(QString("[SERVER OPTIMIZE]\nClient=1\nIP=127.0.0.1\nDizin=%1\n")
                  .arg(server_.folder() + "/Kovanet.gdb")
                  .toUtf8());
    ini.close();
    Msg::Script script;
    TAcilForm splash;
    splash.ProgramDir = programDir.path();
    splash.exec();
    // Msg::Script collects the messages the splash would show; none means start-up raised no
    // error.
    QVERIFY(script.shown().isEmpty());
    QVERIFY(!splash.TerminateRequested());
    QCOMPARE(splash.DatabaseName(), database_);
    QVERIFY(DM && DM->TeknikDB->Connected());
    delete DM;
}

QTEST_MAIN(TestClientMode)
#include "tst_clientmode.moc"
