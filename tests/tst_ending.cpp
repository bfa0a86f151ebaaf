// Ending the program from outside: SIGTERM, SIGINT and SIGHUP end it within
// 2 s as a close does. What was saved stays committed, the unsaved edit is
// dropped, no box is left waiting, and the engine's own shutdown on the signal
// is refused instead of leaving the program alive with a dead connection.
#include <QtTest>

#include "testdb.h"

#include <QProcess>

#include <csignal>

class TestEnding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareTestEnvironment(); }
    void signalEndsProgramInOrder_data();
    void signalEndsProgramInOrder();
};

void TestEnding::signalEndsProgramInOrder_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("mode");
    QTest::newRow("SIGTERM while editing") << int(SIGTERM) << "edit";
    QTest::newRow("SIGINT while editing") << int(SIGINT) << "edit";
    QTest::newRow("SIGHUP while editing") << int(SIGHUP) << "edit";
    QTest::newRow("SIGTERM with a question open") << int(SIGTERM) << "box";
}

void TestEnding::signalEndsProgramInOrder()
{
    QFETCH(int, signal);
    QFETCH(QString, mode);
    TestDb db;
    db.exec({"INSERT INTO CARI (CARI_KODU, ADI) VALUES ('A1', 'ESKİ AD')"});
    QTemporaryDir programDir;
    QVERIFY(QDir(programDir.path()).mkpath("BMData"));
    const QString database = programDir.filePath("BMData/Kovanet.gdb");
    QVERIFY(QFile::copy(db.path(), database));

    QProcess program;
    program.start(QCoreApplication::applicationDirPath() + "/kovanet-peer-app", {programDir.path(), mode});
    QVERIFY(program.waitForStarted());
    QByteArray out;
    QDeadlineTimer ready(60000);
    while (!out.contains("READY\n") && !ready.hasExpired() && program.state() == QProcess::Running) {
        program.waitForReadyRead(100);
        out += program.readAllStandardOutput();
    }
    QVERIFY2(out.contains("READY\n"), out + program.readAllStandardError());
    QTest::qWait(300); // the question box, if any, is up by now

    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(program.processId()), signal);
    QVERIFY(program.waitForFinished(10000));
    const qint64 took = clock.elapsed();
    out += program.readAllStandardOutput();
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(took < 2000, qPrintable(QString("ended after %1 ms").arg(took)));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // 0: ended in order, not by the last-resort exit.
    QVERIFY2(program.exitCode() == 0, qPrintable(errors));
    QVERIFY2(out.contains("ENDED 0"), out.constData());
    // The engine, which hears SIGINT and SIGTERM too, never shut down under
    // the program: closing the connection found it alive. (Whether the engine
    // asked to shut down before the program had ended depends on timing.)
    QVERIFY2(!errors.contains("invalid database handle"), qPrintable(errors));
    QVERIFY2(!errors.contains("shutdown", Qt::CaseInsensitive), qPrintable(errors));
    // Saved work committed, the unsaved edit dropped.
    QCOMPARE(ScalarOf(database, "SELECT ADI FROM CARI WHERE CARI_KODU = 'A1'").toString(), QString("KAYDEDİLDİ"));
}

QTEST_MAIN(TestEnding)
#include "tst_ending.moc"
