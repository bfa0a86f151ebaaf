// Backups of a database that a Firebird server holds, on the server's machine:
// the program's own connection to the local path then goes through the server,
// the embedded engine cannot read the file, and the backup window and the
// database tool let the server's service manager make the backup. Starts its
// own server on 127.0.0.1 (as root, holding /tmp/kovanet-server.lock).
#include <QtTest>

#include "common/ui/messages.h"
#include "common/ui/placement.h"
#include "data/dbbackup.h"
#include "data/dbcreate.h"
#include "data/dm.h"
#include "data/fb.h"
#include "keys.h"
#include "maintenance/yedekform.h"
#include "modal.h"
#include "testdb.h"
#include "testserver.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <pwd.h>
#include <sys/stat.h>

namespace {

fb::ConnectParams params(const QString& database)
{
    fb::ConnectParams p;
    p.database = database;
    return p;
}

uid_t ownerOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

} // namespace

class TestYedekServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowBacksUpThroughTheServer();
    void toolBacksUpThroughTheServer_data();
    void toolBacksUpThroughTheServer();

private:
    QString local() const { return server_.folder() + "/Kovanet.gdb"; }

    TestServer server_;
    QTemporaryDir settings_;
    // Another workstation, working through the server all along.
    fb::Connection other_;
};

void TestYedekServer::initTestCase()
{
    PrepareTestEnvironment();
    SetSettingsDir(settings_.path());
    if (!TestServer::Possible())
        QSKIP("a Firebird server can be started here only as root with firebird3.0-server installed");
    const QString why = server_.start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    dbcreate::CreateDatabase(server_.remote("Kovanet.gdb"),
                             dbcreate::ReadSchema(QCoreApplication::applicationDirPath()));
    other_.attach(params(server_.remote("Kovanet.gdb")));
    fb::Transaction tr(other_);
    for (const char* sql : {"INSERT INTO CARI (CARI_KODU, ADI, SOYADI) VALUES ('000001', 'İSMAİL', 'ÖZTÜRK')",
                            "INSERT INTO CARI (CARI_KODU, ADI, SOYADI) VALUES ('000002', 'AYŞE', 'IŞIK')",
                            "INSERT INTO SERVIS (CARI_KODU, TARIH, DURUM) VALUES ('000001', '05.03.2008', '1')"})
        fb::Statement::executeImmediate(tr, sql);
    tr.commit();
}

void TestYedekServer::cleanupTestCase()
{
    if (other_.attached())
        other_.detach();
}

void TestYedekServer::windowBacksUpThroughTheServer()
{
    Msg::Script boxes;
    TDM dm;
    DM = &dm;
    // Local mode on the server's machine: the local path, which the client
    // library opens through the server that holds the file.
    dm.TeknikDB->DatabaseName = local();
    dm.TeknikDB->Open();
    QVERIFY(dm.TeknikDB->connection().throughServer());

    // The embedded engine's own service cannot read a file the server holds.
    const QString embedded = server_.folder() + "/gomulu.gbk";
    QVERIFY_THROWS_EXCEPTION(fb::Error, dbbackup::Backup(local(), embedded, false, {}));
    QVERIFY(!QFileInfo::exists(embedded));

    // The window lets the server back it up.
    const QString target = server_.folder() + "/Yedek Şubat.gbk";
    {
        TYedekForm f;
        ShowActive(f);
        QCOMPARE(f.VeriEdit->text(), local());
        WhenModal<QFileDialog>([&](QFileDialog* d) {
            // Typed into the name field, as the user does (selectFile() leaves
            // the field as it is once the field has the focus, which it gets
            // when the dialog is activated: the dialog then stayed open).
            auto* field = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(field);
            field->setFocus();
            field->setText(target);
            static_cast<QDialog*>(d)->accept();
            if (d->isVisible())
                d->reject();
        });
        f.BEdit->setFocus();
        PressKey(Qt::Key_F4);
        QCOMPARE(f.BEdit->text(), target);
        QTRY_VERIFY(f.isActiveWindow());
        QSignalSpy ended(&f, &TYedekForm::BackupEnded);
        QTest::keyClick(&f, Qt::Key_Y, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!f.YedekBTN->isEnabled(), 5000);
        QTRY_VERIFY2_WITH_TIMEOUT(ended.count() == 1, qPrintable(f.DurumL->text()), 60000);
        QCOMPARE(ended.first().first().toString(), QString());
        QCOMPARE(f.DurumL->text(), QString("YEDEKLEME İŞLEMİ SONA ERDİ."));
        QVERIFY(boxes.shown().isEmpty());
    }
    // Written by the server itself.
    QCOMPARE(ownerOf(target), ::getpwnam("firebird")->pw_uid);
    const dbbackup::Contents c = dbbackup::Verify(target, {});
    QCOMPARE(c.counts[0], (QPair<QString, qint64>("CARI", 2)));
    QCOMPARE(c.counts[4], (QPair<QString, qint64>("SERVIS", 1)));
    dm.TeknikDB->Close();
    DM = nullptr;
}

void TestYedekServer::toolBacksUpThroughTheServer_data()
{
    QTest::addColumn<bool>("serverName"); // localhost:path, else the local path
    QTest::newRow("localhost:path") << true;
    QTest::newRow("local path of a file the server holds") << false;
}

void TestYedekServer::toolBacksUpThroughTheServer()
{
    QFETCH(bool, serverName);
    const QString target = server_.folder() + (serverName ? "/arac-sunucu.gbk" : "/arac-yerel.gbk");
    QProcess tool;
    tool.start(QCoreApplication::applicationDirPath() + "/kovanet-db",
               {"backup", serverName ? "localhost:" + local() : local(), target});
    QVERIFY(tool.waitForFinished(120000));
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    QCOMPARE(ownerOf(target), ::getpwnam("firebird")->pw_uid);
    QCOMPARE(dbbackup::Verify(target, {}).counts[0].second, 2);
}

QTEST_MAIN(TestYedekServer)
#include "tst_yedekserver.moc"
