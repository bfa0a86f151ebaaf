// A workstation that dies holding what the others need: a mutex of the
// engines' shared lock table, or locks its engine had cached when it was
// killed with kill -9.
#include <QtTest>

#include "data/fb.h"
#include "data/fbrobust.h"
#include "testdb.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

qint64 nowNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

timespec realTimeIn(int ms)
{
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    t.tv_sec += ms / 1000;
    t.tv_nsec += long(ms % 1000) * 1000000L;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
    return t;
}

// The other workstation (this program started with --hold DATABASE): it
// changes the customer K1 and commits, which leaves its engine holding the
// locks of the pages it wrote, then waits to be killed.
int hold(const QString& database)
{
    fb::prepareLocalEnvironment(QCoreApplication::applicationDirPath());
    try {
        fb::Connection con;
        fb::ConnectParams p;
        p.database = database;
        con.attach(p);
        fb::Transaction tr(con);
        fb::Statement::executeImmediate(tr, QStringLiteral("UPDATE CARI SET ADI = 'TUTAN' WHERE CARI_KODU = 'K1'"));
        tr.commit();
        std::printf("HELD\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hold: %s\n", e.what());
        return 1;
    }
}

} // namespace

class TestDeadHolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareTestEnvironment(); }
    void sharedMutexOfDeadHolder_data();
    void sharedMutexOfDeadHolder();
    void killedHolderStopsOthersBriefly();
};

// A process-shared mutex whose holder was killed is taken over by the next
// process that takes it, however it takes it, and works on as before.
// (Without that, a lock would wait for ever, a try fail for ever.)
void TestDeadHolder::sharedMutexOfDeadHolder_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("lock") << 0;
    QTest::newRow("try-lock") << 1;
    QTest::newRow("lock with a time limit") << 2;
}

void TestDeadHolder::sharedMutexOfDeadHolder()
{
    QFETCH(int, how);
    void* shared = ::mmap(nullptr, sizeof(pthread_mutex_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    QVERIFY(shared != MAP_FAILED);
    auto* m = static_cast<pthread_mutex_t*>(shared);
    pthread_mutexattr_t attr;
    ::pthread_mutexattr_init(&attr);
    ::pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    QCOMPARE(::pthread_mutex_init(m, &attr), 0);
    ::pthread_mutexattr_destroy(&attr);
    // Every function once here, so that the child looks nothing up.
    QCOMPARE(::pthread_mutex_trylock(m), 0);
    QCOMPARE(::pthread_mutex_unlock(m), 0);
    const timespec soon = realTimeIn(1000);
    QCOMPARE(::pthread_mutex_timedlock(m, &soon), 0);
    QCOMPARE(::pthread_mutex_unlock(m), 0);

    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::pthread_mutex_lock(m);
        (void)!::write(ready[1], "x", 1);
        for (;;)
            ::pause();
    }
    QVERIFY(holder > 0);
    char c = 0;
    QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
    ::close(ready[0]);
    ::close(ready[1]);
    ::kill(holder, SIGKILL);
    QCOMPARE(::waitpid(holder, nullptr, 0), holder);

    // Taken on a thread of its own: a mutex that stays locked blocks it.
    auto rc = std::make_shared<std::atomic<int>>(-1);
    std::thread taker([m, how, rc] {
        int r = EINVAL;
        if (how == 0) {
            r = ::pthread_mutex_lock(m);
        } else if (how == 1) {
            r = ::pthread_mutex_trylock(m);
        } else {
            const timespec limit = realTimeIn(3000);
            r = ::pthread_mutex_timedlock(m, &limit);
        }
        if (r == 0)
            r = ::pthread_mutex_unlock(m);
        rc->store(r);
    });
    QDeadlineTimer deadline(5000);
    while (rc->load() == -1 && !deadline.hasExpired())
        QThread::msleep(10);
    if (rc->load() == -1) {
        taker.detach(); // blocked for good; the mapping stays for it
        QFAIL("the mutex of the killed holder stays locked");
    }
    taker.join();
    QCOMPARE(rc->load(), 0);
    QCOMPARE(::pthread_mutex_lock(m), 0);
    QCOMPARE(::pthread_mutex_unlock(m), 0);
    QCOMPARE(::pthread_mutex_trylock(m), 0);
    QCOMPARE(::pthread_mutex_unlock(m), 0);
    ::munmap(shared, sizeof(pthread_mutex_t));
}

// A workstation killed while its engine holds page locks another needs: the
// other's save waits for the dead process only briefly. The engine itself
// would find the dead process only at the end of its wait for the lock: at
// the next turn of its clock of whole seconds after the wait began (with the
// program's DeadlockTimeout of 1 s), so the kill comes just after a turn of
// that clock, when that would be nearly a second later.
void TestDeadHolder::killedHolderStopsOthersBriefly()
{
    // The engine in this process binds to the robust mutex functions.
    QVERIFY(fb::robustSharedMutexesInPlace());
    TestDb db;
    db.exec({QStringLiteral("INSERT INTO CARI (CARI_KODU, ADI, SERVIS_SAYISI) VALUES ('K1', 'A', 0)")});
    // Attached before the other dies: a new attachment would look for dead
    // processes itself.
    fb::Connection con;
    fb::ConnectParams p;
    p.database = db.path();
    con.attach(p);
    {
        fb::Transaction tr(con);
        fb::Statement::executeImmediate(tr, QStringLiteral("UPDATE CARI SET SERVIS_SAYISI = 0 WHERE CARI_KODU = 'K1'"));
        tr.commit();
    }

    int out[2];
    QCOMPARE(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addclose(&actions, out[0]);
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray dbArg = QFile::encodeName(db.path());
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>("--hold"),
                    const_cast<char*>(dbArg.constData()), nullptr};
    pid_t holder = 0;
    QCOMPARE(::posix_spawn(&holder, program.constData(), &actions, nullptr, argv, environ), 0);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    QByteArray said;
    QDeadlineTimer deadline(30000);
    while (!said.contains("HELD\n") && !deadline.hasExpired()) {
        pollfd pf{out[0], POLLIN, 0};
        if (::poll(&pf, 1, 100) == 1) {
            char buf[64];
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0)
                break;
            said.append(buf, int(n));
        }
    }
    ::close(out[0]);
    if (!said.contains("HELD\n")) {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        QFAIL("the other workstation did not get to hold its locks");
    }

    // Killed just after a turn of the calendar's second, and collected at
    // once, as a desktop collects a program it ran.
    for (;;) {
        timespec t{};
        ::clock_gettime(CLOCK_REALTIME, &t);
        if (t.tv_nsec >= 20000000L && t.tv_nsec < 80000000L)
            break;
        ::usleep(2000);
    }
    ::kill(holder, SIGKILL);
    QCOMPARE(::waitpid(holder, nullptr, 0), holder);
    const qint64 killed = nowNs();
    {
        fb::Transaction tr(con);
        fb::Statement::executeImmediate(
            tr, QStringLiteral("UPDATE CARI SET SERVIS_SAYISI = SERVIS_SAYISI + 1 WHERE CARI_KODU = 'K1'"));
        tr.commit();
    }
    const double waitedMs = (nowNs() - killed) / 1e6;
    qInfo().noquote() << QStringLiteral("save after the kill: %1 ms").arg(waitedMs, 0, 'f', 1);
    con.detach();
    QVERIFY2(waitedMs < 500, qPrintable(QStringLiteral("the save waited %1 ms").arg(waitedMs)));
    QCOMPARE(db.scalar(QStringLiteral("SELECT ADI FROM CARI WHERE CARI_KODU = 'K1'")).toString(),
             QStringLiteral("TUTAN"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT SERVIS_SAYISI FROM CARI WHERE CARI_KODU = 'K1'")).toInt(), 1);
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--hold") == 0) {
        QCoreApplication app(argc, argv);
        return hold(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestDeadHolder test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_deadholder.moc"
