// A machine without the Firebird client library: the program says that the
// database cannot be reached and ends cleanly; the database tool says why.
#include <QtTest>

#include "app/application.h"
#include "common/ui/messages.h"
#include "data/dm.h"
#include "data/fbapi.h"
#include "testdb.h"

#include <QProcess>

class TestNoClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Before anything loads the library: this process must not find it.
        qputenv("KOVANET_FBCLIENT", "libkovanet-olmayan-istemci.so.2");
        PrepareTestEnvironment();
    }
    void programSaysItCannotConnect();
    void toolSaysWhy();
};

void TestNoClient::programSaysItCannotConnect()
{
    QString error;
    QVERIFY(!fb::api::load(&error));
    QVERIFY2(error.contains("istemci kütüphanesi"), qPrintable(error));
    QTemporaryDir programDir;
    Msg::Script script;
    const int rc = RunProgram(*qApp, programDir.path());
    QVERIFY(rc != 0);
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown()[0].text, QString("Veritabanına Bağlanılamıyor.."));
    QCOMPARE(script.shown()[0].caption, QString(".::!::."));
    QCOMPARE(script.shown()[0].icon, QMessageBox::Warning);
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->inherits("QMainWindow") || !w->isVisible(), w->metaObject()->className());
    delete DM;
}

void TestNoClient::toolSaysWhy()
{
    QTemporaryDir dir;
    QProcess tool;
    tool.start(QCoreApplication::applicationDirPath() + "/kovanet-db", {"create", dir.filePath("x.gdb")});
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY(QString::fromUtf8(tool.readAllStandardError()).contains("istemci kütüphanesi"));
    QVERIFY(!QFileInfo::exists(dir.filePath("x.gdb")));
}

QTEST_MAIN(TestNoClient)
#include "tst_noclient.moc"
