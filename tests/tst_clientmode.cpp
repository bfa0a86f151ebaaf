// Client mode against a real Firebird server that this test starts on
// 127.0.0.1 and stops by its process id.
#include <QtTest>

#include "app/acilform.h"
#include "common/ui/messages.h"
#include "data/dbcreate.h"
#include "data/dm.h"
#include "data/fb.h"
#include "peer.h"
#include "testdb.h"

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool portOpen(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

QProcessEnvironment serverEnvironment(const QString& lockDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("FIREBIRD");
    env.insert("FIREBIRD_LOCK", lockDir);
    return env;
}

} // namespace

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
    QString remote(const QString& file) const { return "127.0.0.1:" + dir_.filePath(file); }
    QVariant scalar(const QString& sql) const;

    QTemporaryDir dir_{"/tmp/kovanet-server-XXXXXX"};
    QProcess server_;
    qint64 pid_ = 0;
    QString database_;
};

void TestClientMode::initTestCase()
{
    PrepareTestEnvironment();
    if (::geteuid() != 0 || !QFileInfo::exists("/usr/sbin/firebird"))
        QSKIP("a Firebird server can be started here only as root with firebird3.0-server installed");
    QVERIFY2(!portOpen(3050), "something already listens on 127.0.0.1:3050");
    passwd* fbUser = ::getpwnam("firebird");
    QVERIFY(fbUser);
    // The server runs as "firebird": its database and lock folders are its own.
    const QString lockDir = dir_.filePath("lock");
    QVERIFY(QDir().mkpath(lockDir));
    for (const QString& p : {dir_.path(), lockDir})
        QCOMPARE(::chown(QFile::encodeName(p).constData(), fbUser->pw_uid, fbUser->pw_gid), 0);

    // The package gives SYSDBA a random password; the program uses its own.
    QProcess isql;
    QProcessEnvironment env = serverEnvironment(dir_.filePath("seclock"));
    isql.setProcessEnvironment(env);
    isql.start("isql-fb", {"-q", "-user", "SYSDBA", "/var/lib/firebird/3.0/system/security3.fdb"});
    QVERIFY(isql.waitForStarted());
    isql.write("CREATE OR ALTER USER SYSDBA PASSWORD 'qelvirnot' USING PLUGIN Srp;\nCOMMIT;\nQUIT;\n");
    isql.closeWriteChannel();
    QVERIFY(isql.waitForFinished(30000));
    QVERIFY2(isql.exitCode() == 0, isql.readAllStandardError().constData());

    server_.setProcessEnvironment(serverEnvironment(lockDir));
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start("setpriv", {"--reuid=firebird", "--regid=firebird", "--init-groups", "/usr/sbin/firebird"});
    QVERIFY(server_.waitForStarted());
    pid_ = server_.processId();
    QDeadlineTimer deadline(20000);
    while (!portOpen(3050) && !deadline.hasExpired() && server_.state() == QProcess::Running)
        QThread::msleep(100);
    QVERIFY2(portOpen(3050), "the server did not start listening");

    database_ = remote("Kovanet.gdb");
    dbcreate::CreateDatabase(database_, dbcreate::ReadSchema(QCoreApplication::applicationDirPath()));
    QVERIFY(QFileInfo::exists(dir_.filePath("Kovanet.gdb")));
}

void TestClientMode::cleanupTestCase()
{
    delete DM;
    if (pid_ > 0) {
        ::kill(static_cast<pid_t>(pid_), SIGTERM);
        if (!server_.waitForFinished(15000)) {
            ::kill(static_cast<pid_t>(pid_), SIGKILL);
            server_.waitForFinished(5000);
        }
    }
}

QVariant TestClientMode::scalar(const QString& sql) const
{
    return ScalarOf(database_, sql);
}

void TestClientMode::connectSaveAndSeeFromSecondAttachment()
{
    TDM dm;
    DM = &dm;
    dm.TeknikDB->DatabaseName = database_;
    dm.TeknikDB->Open();
    dm.SorunTB->Open();
    dm.SorunTB->Append();
    dm.SorunTB->FieldByName("SORUN")->SetAsString("AĞ KURULUMU");
    dm.SorunTB->Post();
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
    Peer watcher({"watch", database_, "ElamanTB", "30"});
    QVERIFY(!watcher.waitLine("READY").isEmpty());
    dm.ElamanTB->Open();
    dm.ElamanTB->Append();
    dm.ElamanTB->FieldByName("ELEMAN")->SetAsString("ŞÜKRÜ");
    dm.ElamanTB->Post();
    QCOMPARE(watcher.waitLine("ROWS", 15000),
             QString("ROWS 1 CUR %1").arg(dm.ElamanTB->FieldByName("OTOMATIK")->AsInteger()));
    // And the other way round: another client's save refreshes this one.
    QVERIFY(Peer::run({"exec", database_, "INSERT INTO PERSONEL (ELEMAN) VALUES ('ÖZGE')"}));
    QTRY_COMPARE_WITH_TIMEOUT(dm.ElamanTB->RecordCount(), 2, 15000);
    DM = nullptr;
}

void TestClientMode::startUpInClientMode()
{
    QTemporaryDir programDir;
    QFile ini(programDir.filePath("Server.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(
        QString("[SERVER OPTIMIZE]\nClient=1\nIP=127.0.0.1\nDizin=%1\n").arg(dir_.filePath("Kovanet.gdb")).toUtf8());
    ini.close();
    Msg::Script script;
    TAcilForm splash;
    splash.ProgramDir = programDir.path();
    splash.exec();
    QVERIFY(script.shown().isEmpty());
    QVERIFY(!splash.TerminateRequested());
    QCOMPARE(splash.DatabaseName(), database_);
    QVERIFY(DM && DM->TeknikDB->Connected());
    delete DM;
}

QTEST_MAIN(TestClientMode)
#include "tst_clientmode.moc"
