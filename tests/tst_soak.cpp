// The soak: four workstations on one database entering calls, editing the
// same customers, carrying calls over and taking requests in through the
// program's own windows and data module, while a fifth is killed with kill -9
// and started again every few seconds; first on a local database file shared
// by the embedded engines of the workstations, then through a real Firebird
// server. Then
// nothing may be lost or doubled, every customer's call count must match its
// calls, every carried call must have exactly one copy, every conflict must
// have kept the edit, every open list must equal the database, and the
// database must validate clean.
//
// Its figures: the longest stall is the longest a writer waited for one save
// (or carry-over) to come back from the database, as the writer times it; the
// longest pause between a writer's commands, as this harness sees them, adds
// the opening and closing of windows (a customer card, a request form) on a
// machine busy with five workstations.
//
// The short form (10 s in each arrangement) runs in CI; the long form by hand:
//     KOVANET_SOAK_SECONDS=600 ./tst_soak
#include <QtTest>

#include "data/dbcreate.h"
#include "data/fb.h"
#include "testdb.h"
#include "testserver.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <csignal>
#include <map>

namespace {

// One workstation process and what it said.
struct Station
{
    QString name;
    std::unique_ptr<QProcess> process;
    QByteArray buffer;
    QStringList lines;
    QElapsedTimer clock;
    qint64 lastOpNs = -1;
    qint64 longestGapNs = 0;

    void read()
    {
        buffer += process->readAllStandardOutput();
        int nl;
        while ((nl = buffer.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(buffer.left(nl));
            buffer.remove(0, nl + 1);
            lines << line;
            // The pause between two commands as the harness sees it.
            if (line.startsWith("CALL ") || line.startsWith("REQ ") || line.startsWith("EDIT ") ||
                line.startsWith("CARRY")) {
                const qint64 now = clock.nsecsElapsed();
                if (lastOpNs >= 0)
                    longestGapNs = std::max(longestGapNs, now - lastOpNs);
                lastOpNs = now;
            }
        }
    }
    bool said(const QString& prefix) const
    {
        for (const QString& l : lines)
            if (l.startsWith(prefix))
                return true;
        return false;
    }
};

struct Figures
{
    int ops = 0, calls = 0, requests = 0, carries = 0, carryRefused = 0, edits = 0, conflicts = 0;
    int conflictsLost = 0, busy = 0, fails = 0, kills = 0, lost = 0, doubled = 0, badCounts = 0;
    int badCopies = 0, listsOk = 0, listsBad = 0;
    double longestSaveMs = 0, longestGapMs = 0;
    QStringList problems;
};

int soakSeconds()
{
    const int s = qEnvironmentVariableIntValue("KOVANET_SOAK_SECONDS");
    return s > 0 ? s : 10;
}

QString program()
{
    return QCoreApplication::applicationDirPath() + "/kovanet-soak-worker";
}

void pump(std::vector<Station*> stations, int ms)
{
    QDeadlineTimer deadline(ms);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (Station* s : stations) {
            s->process->waitForReadyRead(1);
            s->read();
        }
    } while (!deadline.hasExpired());
}

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT

public:
    // Qt Test stops a test function after five minutes unless told otherwise:
    // the long form needs longer.
    static void initMain()
    {
        if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
            qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number((qint64(soakSeconds()) * 3 + 600) * 1000));
    }

private slots:
    void initTestCase() { PrepareTestEnvironment(); }
    void localFile();
    void throughServer();

private:
    void soak(const QString& database, const QString& mode);
    QVariant scalar(const QString& sql) const;
    void exec(const QStringList& statements) const;

    QString database_;
};

QVariant TestSoak::scalar(const QString& sql) const
{
    return ScalarOf(database_, sql);
}

void TestSoak::exec(const QStringList& statements) const
{
    fb::Connection con;
    fb::ConnectParams p;
    p.database = database_;
    con.attach(p);
    fb::Transaction tr(con);
    for (const QString& s : statements)
        fb::Statement::executeImmediate(tr, s);
    tr.commit();
}

void TestSoak::localFile()
{
    TestDb db;
    soak(db.path(), "yerel dosya");
}

void TestSoak::throughServer()
{
    if (!TestServer::Possible())
        QSKIP("a Firebird server can be started here only as root with firebird3.0-server installed");
    TestServer server;
    const QString why = server.start();
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    const QString database = server.remote("soak.gdb");
    dbcreate::CreateDatabase(database, dbcreate::ReadSchema(QCoreApplication::applicationDirPath()));
    soak(database, "sunucu");
    server.stop();
}

void TestSoak::soak(const QString& database, const QString& mode)
{
    database_ = database;
    const int seconds = soakSeconds();
    const QDate yesterday = QDate::currentDate().addDays(-1);
    // Ten customers shared by every workstation, and yesterday's waiting
    // calls of a customer of their own, to be carried over.
    QStringList seed = {"INSERT INTO CARI (CARI_KODU, ADI, SERVIS_SAYISI) VALUES ('SEED', 'DEVİR', 0)",
                        "INSERT INTO PERSONEL (ELEMAN) VALUES ('AHMET')", "INSERT INTO SORUN (SORUN) VALUES ('AĞ')"};
    for (int i = 0; i < 10; ++i)
        seed << QString("INSERT INTO CARI (CARI_KODU, ADI, TELEFON, SERVIS_SAYISI) VALUES ('C%1', 'MÜŞTERİ %1', "
                        "'0', 0)")
                    .arg(i, 2, 10, QLatin1Char('0'));
    exec(seed);
    const int seedId = scalar("SELECT OTOMATIK FROM CARI WHERE CARI_KODU = 'SEED'").toInt();
    QStringList calls;
    for (int i = 0; i < 400; ++i)
        calls << QString("INSERT INTO SERVIS (CARI_ID, CARI_KODU, ADI, TARIH, DURUM, ACIKLAMA) VALUES (%1, 'SEED', "
                         "'DEVİR', '%2', '1', 'SEED:%3')")
                     .arg(seedId)
                     .arg(yesterday.toString("dd.MM.yyyy"))
                     .arg(i);
    exec(calls);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    auto start = [&](const QString& name, int runSeconds, quint32 seedValue) {
        auto s = std::make_unique<Station>();
        s->name = name;
        s->process = std::make_unique<QProcess>();
        s->process->setProcessEnvironment(env);
        s->process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        s->process->start(program(), {database, name, QString::number(runSeconds), QString::number(seedValue)});
        s->clock.start();
        return s;
    };

    std::vector<std::unique_ptr<Station>> writers;
    for (int i = 1; i <= 4; ++i)
        writers.push_back(start(QString("W%1").arg(i), seconds, 1000 + i));
    std::vector<std::unique_ptr<Station>> victims;
    std::vector<Station*> all;
    for (auto& w : writers)
        all.push_back(w.get());

    // The fifth workstation: started, killed with kill -9 in the middle of
    // its work a few seconds later, started again.
    QElapsedTimer clock;
    clock.start();
    QRandomGenerator rng(42);
    int kills = 0;
    while (clock.elapsed() < qint64(seconds) * 1000) {
        victims.push_back(start(QString("V%1").arg(victims.size() + 1), seconds * 4, 2000 + quint32(victims.size())));
        Station* v = victims.back().get();
        all.push_back(v);
        pump(all, 1500 + int(rng.bounded(2000)));
        if (v->process->state() == QProcess::Running) {
            ::kill(static_cast<pid_t>(v->process->processId()), SIGKILL);
            ++kills;
        }
        v->process->waitForFinished(5000); // collected at once: a dead process, not a zombie
        v->read();
    }
    // The writers finish their last command, then check their lists once
    // nobody writes any more.
    QDeadlineTimer finishing(180000);
    auto allFinished = [&] {
        for (auto& w : writers)
            if (!w->said("FINISHED") && w->process->state() == QProcess::Running)
                return false;
        return true;
    };
    while (!allFinished() && !finishing.hasExpired())
        pump(all, 200);
    QVERIFY2(allFinished(), "a workstation did not finish: frozen?");
    for (auto& w : writers)
        w->process->write("CHECK\n");
    QDeadlineTimer checking(60000);
    for (auto& w : writers) {
        while (w->process->state() == QProcess::Running && !checking.hasExpired())
            pump(all, 100);
        w->read();
    }

    // What the workstations said.
    Figures f;
    f.kills = kills;
    QSet<QString> callMarkers, requestMarkers;
    QSet<int> carried;
    for (Station* s : all) {
        for (const QString& l : s->lines) {
            const QStringList p = l.split(' ');
            if (l.startsWith("CALL ")) {
                ++f.calls;
                callMarkers << p.value(1);
            } else if (l.startsWith("REQ ")) {
                ++f.requests;
                requestMarkers << p.value(1);
            } else if (l.startsWith("CARRY ")) {
                ++f.carries;
                carried << p.value(1).toInt();
            } else if (l.startsWith("CARRYREFUSED ")) {
                ++f.carryRefused;
            } else if (l.startsWith("EDIT ")) {
                ++f.edits;
                if (p.value(2) == "conflict-kept")
                    ++f.conflicts;
                else if (p.value(2) == "conflict-lost") {
                    ++f.conflicts;
                    ++f.conflictsLost;
                    f.problems << s->name + ": " + l;
                } else if (p.value(2) == "busy")
                    ++f.busy;
            } else if (l.startsWith("FAIL ")) {
                ++f.fails;
                f.problems << s->name + ": " + l;
            } else if (l.startsWith("FINISHED ")) {
                f.ops += p.value(1).toInt();
                f.longestSaveMs = std::max(f.longestSaveMs, p.value(2).toDouble());
            } else if (l.startsWith("LIST OK")) {
                ++f.listsOk;
            } else if (l.startsWith("LIST DIFF")) {
                ++f.listsBad;
                f.problems << s->name + ": " + l;
            }
        }
        if (!s->name.startsWith('V'))
            f.longestGapMs = std::max(f.longestGapMs, s->longestGapNs / 1e6);
    }
    for (auto& w : writers)
        QVERIFY2(w->process->exitCode() == 0 && w->said("DONE"), qPrintable(w->name + ": " + w->lines.join(" / ")));

    // The database, read afresh once every workstation has left.
    fb::Connection con;
    fb::ConnectParams cp;
    cp.database = database;
    con.attach(cp);
    fb::Transaction tr(con);
    auto rows = [&tr](const QString& sql) {
        QList<QVariantList> out;
        fb::Statement st(tr);
        st.prepare(sql);
        st.execute();
        while (st.fetch()) {
            QVariantList r;
            for (int i = 0; i < int(st.columns().size()); ++i)
                r << st.value(i);
            out << r;
        }
        return out;
    };
    QMap<QString, int> storedCalls, storedRequests;
    for (const QVariantList& r : rows("SELECT CAST(ACIKLAMA AS VARCHAR(60)), COUNT(*) FROM SERVIS WHERE ACIKLAMA "
                                      "STARTING WITH 'S:' GROUP BY 1"))
        storedCalls[r[0].toString()] = r[1].toInt();
    for (const QVariantList& r : rows("SELECT CAST(ARIZANIN_TANIMI AS VARCHAR(60)), COUNT(*) FROM TEKNIK WHERE "
                                      "ARIZANIN_TANIMI STARTING WITH 'R:' GROUP BY 1"))
        storedRequests[r[0].toString()] = r[1].toInt();
    for (const QString& m : callMarkers)
        if (!storedCalls.contains(m)) {
            ++f.lost;
            f.problems << "lost call " + m;
        }
    for (const QString& m : requestMarkers)
        if (!storedRequests.contains(m)) {
            ++f.lost;
            f.problems << "lost request " + m;
        }
    for (auto it = storedCalls.begin(); it != storedCalls.end(); ++it)
        if (it.value() > 1) {
            ++f.doubled;
            f.problems << QString("call %1 stored %2 times").arg(it.key()).arg(it.value());
        }
    for (auto it = storedRequests.begin(); it != storedRequests.end(); ++it)
        if (it.value() > 1) {
            ++f.doubled;
            f.problems << QString("request %1 stored %2 times").arg(it.key()).arg(it.value());
        }
    // Every customer's count is its calls.
    for (const QVariantList& r :
         rows("SELECT C.CARI_KODU, C.SERVIS_SAYISI, (SELECT COUNT(*) FROM SERVIS S WHERE S.CARI_ID = C.OTOMATIK AND "
              "S.ACIKLAMA STARTING WITH 'S:') FROM CARI C WHERE C.CARI_KODU STARTING WITH 'C'"))
        if (r[1].toInt() != r[2].toInt()) {
            ++f.badCounts;
            f.problems
                << QString("%1: SERVIS_SAYISI %2, calls %3").arg(r[0].toString()).arg(r[1].toInt()).arg(r[2].toInt());
        }
    // Every carried call is in "6" with exactly one waiting copy today; a
    // call still waiting has none.
    const QString todayText = QDate::currentDate().toString("dd.MM.yyyy");
    int carriedStored = 0;
    for (const QVariantList& r :
         rows(QString("SELECT S.OTOMATIK, S.DURUM, (SELECT COUNT(*) FROM SERVIS K WHERE K.OTOMATIK <> S.OTOMATIK AND "
                      "CAST(K.ACIKLAMA AS VARCHAR(60)) = CAST(S.ACIKLAMA AS VARCHAR(60))), (SELECT COUNT(*) FROM "
                      "SERVIS K WHERE K.OTOMATIK <> S.OTOMATIK AND K.TARIH = '%1' AND K.DURUM = '1' AND "
                      "CAST(K.ACIKLAMA AS VARCHAR(60)) = CAST(S.ACIKLAMA AS VARCHAR(60))) FROM SERVIS S WHERE "
                      "S.TARIH = '%2' AND S.ACIKLAMA STARTING WITH 'SEED:'")
                  .arg(todayText, yesterday.toString("dd.MM.yyyy")))) {
        const int id = r[0].toInt();
        const QString state = r[1].toString();
        const int copies = r[2].toInt();
        if (state == "6") {
            ++carriedStored;
            if (copies != 1 || r[3].toInt() != 1) {
                ++f.badCopies;
                f.problems << QString("carried call %1 has %2 copies").arg(id).arg(copies);
            }
        } else if (copies != 0 || carried.contains(id)) {
            ++f.badCopies;
            f.problems << QString("call %1 in state %2 has %3 copies%4")
                              .arg(id)
                              .arg(state)
                              .arg(copies)
                              .arg(carried.contains(id) ? ", reported carried" : "");
        }
    }
    tr.commit();
    con.detach();

    // The database validates clean.
    // Validation needs the database to itself: the attachment of a workstation
    // killed a moment ago may still be open until the server or the other
    // engines have noticed its death, so it is tried again for a while; a
    // server that still keeps one then (it happens now and then: the killed
    // workstation's request is still being undone) is shut down for the
    // validation, which ends such attachments, and brought online again.
    auto gfix = [&database](const QStringList& args, QString* output) {
        QProcess p;
        p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("gfix", args + QStringList{"-user", "SYSDBA", "-password", "qelvirnot", database});
        const bool ended = p.waitForFinished(300000);
        *output = QString::fromUtf8(p.readAll()).trimmed();
        return ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    QString validation;
    int gfixExit = -1;
    bool shutDown = false;
    QElapsedTimer validating;
    validating.start();
    for (;;) {
        gfixExit = gfix({"-v", "-full"}, &validation);
        if (!validation.contains("secondary server attachments cannot validate"))
            break;
        if (validating.elapsed() > 15000) {
            QString said;
            QCOMPARE(gfix({"-shut", "single", "-force", "0"}, &said), 0);
            shutDown = true;
            gfixExit = gfix({"-v", "-full"}, &validation);
            QCOMPARE(gfix({"-online"}, &said), 0);
            break;
        }
        QThread::msleep(500);
    }

    const QString summary =
        QString(
            "SOAK %1 (%2 s, 4+1 workstations, %3 kill -9): %4 commands, %5 calls, %6 requests, %7 carry-overs "
            "(%8 refused), %9 customer edits, %10 conflicts (edit kept in %11), %12 busy; lost %13, doubled %14; "
            "longest stall (a writer's longest wait on a save or carry-over) %15 ms, longest pause between a "
            "writer's commands (windows opened and closed too) %16 ms; lists %17 equal, %18 not; "
            "wrong counts %19, wrong copies %20; unexpected %21; carried calls stored %22; validated after %23 s%24")
            .arg(mode)
            .arg(seconds)
            .arg(f.kills)
            .arg(f.ops)
            .arg(f.calls)
            .arg(f.requests)
            .arg(f.carries)
            .arg(f.carryRefused)
            .arg(f.edits)
            .arg(f.conflicts)
            .arg(f.conflicts - f.conflictsLost)
            .arg(f.busy)
            .arg(f.lost)
            .arg(f.doubled)
            .arg(f.longestSaveMs, 0, 'f', 1)
            .arg(f.longestGapMs, 0, 'f', 1)
            .arg(f.listsOk)
            .arg(f.listsBad)
            .arg(f.badCounts)
            .arg(f.badCopies)
            .arg(f.fails)
            .arg(carriedStored)
            .arg(validating.elapsed() / 1000.0, 0, 'f', 1)
            .arg(shutDown ? QString(" (a forced shutdown ended attachments of killed workstations)") : QString());
    qInfo().noquote() << summary;
    if (!f.problems.isEmpty())
        qInfo().noquote() << "problems:\n  " + f.problems.mid(0, 40).join("\n  ");

    // A workstation killed in the middle of a write may leave a back version
    // without its record: the engine counts it as a warning (space it frees
    // at the next sweep), never as an error. Errors fail the soak.
    const QStringList errors = validation.split(QLatin1Char('\n')).filter(QRegularExpression("Number of .*errors"));
    if (!validation.isEmpty())
        qInfo().noquote() << "gfix -v -full: " + validation;
    QVERIFY2(errors.isEmpty() && gfixExit == 0, qPrintable("gfix -v -full: " + validation));
    QVERIFY(f.calls > 0 && f.edits > 0 && f.requests > 0 && f.carries > 0);
    QVERIFY(f.kills > 0);
    QCOMPARE(f.lost, 0);
    QCOMPARE(f.doubled, 0);
    QCOMPARE(f.badCounts, 0);
    QCOMPARE(f.badCopies, 0);
    QCOMPARE(f.conflictsLost, 0);
    QCOMPARE(f.fails, 0);
    QCOMPARE(f.listsBad, 0);
    QCOMPARE(f.listsOk, 4);
    // No writer waits long for another, dead or alive: a workstation killed
    // while holding locks is found by the others within the engine's scan
    // for dead processes (once a second in the private root). The long form
    // holds the mark of one second; the short form, on a machine shared with
    // builds, only catches a freeze.
    const double limit = seconds >= 300 ? 1000 : 3000;
    QVERIFY2(f.longestSaveMs < limit, qPrintable(QString("longest save %1 ms").arg(f.longestSaveMs)));
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
