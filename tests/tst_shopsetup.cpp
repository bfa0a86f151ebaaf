// A shop's server and desks, set up with the database tool against a Firebird
// server this test starts on 127.0.0.1 (holding /tmp/kovanet-server.lock
// while it runs), with the programs installed read-only and each user with a
// home folder of its own.
#include <QtTest>

#include "data/fb.h"
#include "installedcopy.h"
#include "testdb.h"
#include "testserver.h"

#include <pwd.h>
#include <sys/stat.h>

namespace {

const QString kSysdbaFile = QStringLiteral("/etc/firebird/3.0/SYSDBA.password");
const QString kBuiltIn = TestServer::BuiltInPassword();

int modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

uid_t ownerOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

} // namespace

class TestShopSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void serverSetupMakesTheShopsDatabaseAndPassword();
    void deskSetupConnectsAndTheProgramSeesTheServer();
    void deskSetupSaysWhy_data();
    void deskSetupSaysWhy();
    void readableServerIniWithPasswordRefused();
    void toolCreatesAndFillsThroughTheServer();

private:
    QString tool() const { return copy_->dir() + "/kovanet-db"; }
    QString probe() const { return copy_->dir() + "/kovanet-probe"; }
    QString userDir(const QTemporaryDir& home) const { return home.filePath(".local/share/TeknikServis"); }

    TestServer server_;
    QTemporaryDir serverHome_, deskHome_, otherDeskHome_;
    std::unique_ptr<InstalledCopy> copy_;
    QByteArray sysdbaFile_;
    bool sysdbaFileSaved_ = false;
    bool serverStarted_ = false;
    QString dataDir_;
    QString database_;
    QString password_;
};

void TestShopSetup::initTestCase()
{
    PrepareTestEnvironment();
    if (!TestServer::Possible())
        QSKIP("a Firebird server can be started here only as root with firebird3.0-server installed");
    // The machine's record of the SYSDBA password is put back afterwards.
    QFile record(kSysdbaFile);
    if (record.open(QIODevice::ReadOnly)) {
        sysdbaFile_ = record.readAll();
        sysdbaFileSaved_ = true;
    }
    // A server as a machine has it before the shop's set-up: the password
    // the program has always used.
    const QString why = server_.start(kBuiltIn);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    serverStarted_ = true;

    copy_ = std::make_unique<InstalledCopy>(QStringList{"kovanet-db", "kovanet-probe"});
    QVERIFY(copy_->isValid());
    dataDir_ = server_.folder() + "/data";
    database_ = dataDir_ + "/Kovanet.gdb";
}

void TestShopSetup::cleanupTestCase()
{
    if (serverStarted_) {
        server_.stop();
        // The machine as it was: the password the other tests set up, and
        // Debian's record of it.
        server_.setSysdbaPassword(kBuiltIn);
    }
    if (sysdbaFileSaved_) {
        QFile record(kSysdbaFile);
        if (record.open(QIODevice::WriteOnly | QIODevice::Truncate))
            record.write(sysdbaFile_);
    }
}

void TestShopSetup::serverSetupMakesTheShopsDatabaseAndPassword()
{
    const QProcessEnvironment env = UserEnvironment(serverHome_.path());
    const RunResult first = RunCommand(tool(), {"server-setup", dataDir_}, env);
    QVERIFY2(first.exitCode == 0, qPrintable(first.out + first.err));
    QVERIFY2(first.out.contains("Boş veritabanı oluşturuldu"), qPrintable(first.out));
    password_ = first.out.section("Sifre=", 1).section('\n', 0, 0).trimmed();
    QCOMPARE(password_.size(), 20);
    QVERIFY(first.out.contains("[SERVER OPTIMIZE]\nClient=1\nIP="));
    QVERIFY(first.out.contains("\nDizin=" + database_ + "\n"));

    // The server's own file, with the right owner and rights.
    passwd* fbUser = ::getpwnam("firebird");
    QCOMPARE(ownerOf(database_), fbUser->pw_uid);
    QCOMPARE(modeOf(database_), 0660);
    QCOMPARE(ownerOf(dataDir_), fbUser->pw_uid);

    // The server machine's own Server.ini carries the password, for its
    // user alone; Debian's record says the same.
    const QString ini = userDir(serverHome_) + "/Server.ini";
    QCOMPARE(modeOf(ini), 0600);
    QFile iniFile(ini);
    QVERIFY(iniFile.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(iniFile.readAll()).contains("Sifre=" + password_));
    if (sysdbaFileSaved_) {
        QFile record(kSysdbaFile);
        QVERIFY(record.open(QIODevice::ReadOnly));
        QVERIFY(record.readAll().contains(("ISC_PASSWORD=\"" + password_ + "\"").toUtf8()));
    }

    // The built-in password no longer opens it; the shop's does.
    fb::ConnectParams p;
    p.database = "127.0.0.1:" + database_;
    p.password = kBuiltIn;
    fb::Connection con;
    try {
        con.attach(p);
        QFAIL("the built-in password still opens the database");
    } catch (const fb::Error& e) {
        QCOMPARE(e.gdsCode(), long(isc_login));
    }
    p.password = password_;
    con.attach(p);
    con.detach();

    // A second run keeps the database and the password the desks have.
    const RunResult again = RunCommand(tool(), {"server-setup", dataDir_}, env);
    QVERIFY2(again.exitCode == 0, qPrintable(again.out + again.err));
    QVERIFY(again.out.contains("Mevcut veritabanı korunuyor"));
    QCOMPARE(again.out.section("Sifre=", 1).section('\n', 0, 0).trimmed(), password_);
}

void TestShopSetup::deskSetupConnectsAndTheProgramSeesTheServer()
{
    QVERIFY(!password_.isEmpty());
    // Two desks, each a user of its own; the password typed when asked.
    for (const QTemporaryDir* home : {&deskHome_, &otherDeskHome_}) {
        const RunResult desk = RunCommand(tool(), {"desk-setup", "127.0.0.1", database_}, UserEnvironment(home->path()),
                                          password_.toUtf8() + "\n");
        QVERIFY2(desk.exitCode == 0, qPrintable(desk.out + desk.err));
        QVERIFY2(desk.out.contains("Bağlantı başarılı"), qPrintable(desk.out));
        QCOMPARE(modeOf(userDir(*home) + "/Server.ini"), 0600);
    }
    // One desk adds a customer with the tool; the program on the other sees it.
    const RunResult sql = RunCommand(
        tool(),
        {"sql", "127.0.0.1:" + database_, "INSERT INTO CARI (CARI_KODU, ADI, SOYADI) VALUES ('1', 'AYŞE', 'ÇELİK')"},
        UserEnvironment(deskHome_.path()));
    QVERIFY2(sql.exitCode == 0, qPrintable(sql.out + sql.err));
    const RunResult program = RunCommand(probe(), {}, UserEnvironment(otherDeskHome_.path()));
    QVERIFY2(program.exitCode == 0, qPrintable(program.out + program.err));
    QCOMPARE(program.lines("BOX"), QStringList());
    QCOMPARE(program.line("DATABASE"), "127.0.0.1:" + database_);
    QCOMPARE(program.line("CUSTOMERS"), QString("1"));
}

void TestShopSetup::deskSetupSaysWhy_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("path");     // "<db>": the shop's database
    QTest::addColumn<QString>("password"); // "<shop>": the shop's password
    QTest::addColumn<QString>("why");
    QTest::newRow("wrong password") << "127.0.0.1"
                                    << "<db>"
                                    << "yanlis"
                                    << "Şifre yanlış";
    QTest::newRow("the built-in password") << "127.0.0.1"
                                           << "<db>" << kBuiltIn << "Şifre yanlış";
    QTest::newRow("no such database") << "127.0.0.1"
                                      << "/yok/Kovanet.gdb"
                                      << "<shop>"
                                      << "Sunucuda böyle bir veritabanı yok";
    QTest::newRow("port closed") << "127.0.0.1/3099"
                                 << "<db>"
                                 << "<shop>"
                                 << "3099 numaralı kapı (port) kapalı";
    QTest::newRow("no such host") << "boyle-bir-sunucu-yok.invalid"
                                  << "<db>"
                                  << "<shop>"
                                  << "Sunucu bulunamadı";
}

void TestShopSetup::deskSetupSaysWhy()
{
    QFETCH(QString, host);
    QFETCH(QString, path);
    QFETCH(QString, password);
    QFETCH(QString, why);
    QVERIFY(!password_.isEmpty());
    if (path == "<db>")
        path = database_;
    if (password == "<shop>")
        password = password_;
    QTemporaryDir home;
    QProcessEnvironment env = UserEnvironment(home.path());
    env.insert("ISC_PASSWORD", password);
    const RunResult desk = RunCommand(tool(), {"desk-setup", host, path}, env);
    QCOMPARE(desk.exitCode, 1);
    QVERIFY2(desk.err.contains("BAĞLANTI KURULAMADI. ") && desk.err.contains(why), qPrintable(desk.out + desk.err));
    // The file is written all the same: mending the server is then enough.
    QVERIFY(QFileInfo::exists(userDir(home) + "/Server.ini"));
}

void TestShopSetup::readableServerIniWithPasswordRefused()
{
    QVERIFY(!password_.isEmpty());
    QTemporaryDir home;
    const QProcessEnvironment env = UserEnvironment(home.path());
    QVERIFY(RunCommand(tool(), {"desk-setup", "127.0.0.1", database_}, env, password_.toUtf8() + "\n").exitCode == 0);
    const QString ini = userDir(home) + "/Server.ini";
    QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    const RunResult program = RunCommand(probe(), {}, env);
    QVERIFY(program.exitCode != 0);
    const QStringList boxes = program.lines("BOX");
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().contains("\"" + ini + "\" dosyası veritabanı şifresini içeriyor"),
             qPrintable(boxes.first()));
    QVERIFY(boxes.first().contains("chmod 600"));
    QVERIFY(program.line("DATABASE").isEmpty());
    // The tool refuses it as well.
    const RunResult sql = RunCommand(tool(), {"sql", "127.0.0.1:" + database_, "SELECT COUNT(*) FROM CARI"}, env);
    QCOMPARE(sql.exitCode, 1);
    QVERIFY(sql.err.contains("şifresini içeriyor"));
    // Readable by the user alone again, it works.
    QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner));
    const RunResult ok = RunCommand(probe(), {}, env);
    QCOMPARE(ok.exitCode, 0);
    QCOMPARE(ok.line("CUSTOMERS"), QString("1"));
}

void TestShopSetup::toolCreatesAndFillsThroughTheServer()
{
    QVERIFY(!password_.isEmpty());
    const QProcessEnvironment env = UserEnvironment(deskHome_.path());
    // The demo shop into the shop's existing database: found on the server,
    // not created again.
    const RunResult demo = RunCommand(tool(), {"demo", "127.0.0.1:" + database_}, env);
    QVERIFY2(demo.exitCode == 0, qPrintable(demo.out + demo.err));
    QVERIFY(!demo.out.contains("oluşturuldu"));
    const RunResult count = RunCommand(tool(), {"sql", "127.0.0.1:" + database_, "SELECT COUNT(*) FROM CARI"}, env);
    QVERIFY2(count.out.section('\n', 1, 1).toInt() > 1, qPrintable(count.out + count.err));
    // A new database on the server, made with the shop's password.
    const RunResult create = RunCommand(tool(), {"create", "127.0.0.1:" + dataDir_ + "/Ikinci.gdb"}, env);
    QVERIFY2(create.exitCode == 0, qPrintable(create.out + create.err));
    QVERIFY(QFileInfo::exists(dataDir_ + "/Ikinci.gdb"));
}

QTEST_GUILESS_MAIN(TestShopSetup)
#include "tst_shopsetup.moc"
