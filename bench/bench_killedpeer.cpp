// A workstation killed with kill -9 in the middle of its saves, and how long
// the other workstations' saves stop meanwhile, on one database file shared by
// the embedded engines of several processes (the local arrangement).
//
// Two writers save calls as the call window does (a call inserted, its
// customer's call count raised, committed) as fast as they can, and a third
// writer does the same until it is killed. Round by round, alternated:
//   quiet     the writers' longest pause over a stretch in which the third
//             writer works and nobody dies (the baseline: the same rows and
//             statements, the pauses contention and the machine give anyway)
//   killed    the writers' longest pause from the kill -9 of the third writer
//             until both have saved again and the same stretch has passed
// Medians and the worst of the rounds, nanosecond clocks (each writer times
// its own saves; a pause is the time between two of its commits).
//
// The engine finds a dead process when a process waiting for one of its
// locks looks for dead processes: by itself at the end of such a wait, once
// per DeadlockTimeout seconds (firebird.conf of the engine's private root; the
// program's root says 1, the engine's default is 10), and in the program's
// processes every tenth of a second of such a wait (data/fbrobust.cpp).
// --deadlock-timeout N runs the same with a copy of the root that says N.
//
// A writer killed while it holds a mutex of the engines' shared lock table
// (the table's own, or the event of a process or lock owner) would leave it
// held, and the others would wait for ever: the program makes those mutexes
// robust (data/fbrobust.cpp). The bench reports a freeze (no save for 60 s
// after the kill) and stops; with --diagnose it first shows where every
// writer waits (gdb) and whether the killed writer was collected.
//
//   bench_killedpeer [ROUNDS] [--deadlock-timeout N] [--diagnose]   (default 8 rounds)
#include "data/dbcreate.h"
#include "data/fb.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

QTextStream out(stdout);

// The same clock in every process, in nanoseconds.
qint64 nowNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// A pause worth reporting; shorter ones are the machine's own.
constexpr qint64 kReportNs = 20000000;

// The writer: saves until it is killed. Every pause longer than kReportNs is
// written as "P <end ns> <length ns>", and a commit every 100 ms at least as
// "C <ns>".
int writer(const QString& database, int customer)
{
    fb::Connection con;
    fb::ConnectParams p;
    p.database = database;
    con.attach(p);
    fb::Transaction tr(con);
    fb::Statement insert(tr);
    fb::Statement count(tr);
    insert.prepare(QStringLiteral("INSERT INTO SERVIS (CARI_ID, CARI_KODU, ADI, TARIH, DURUM, ACIKLAMA) VALUES (?, "
                                  "'K', 'KİŞİ', ?, '1', ?)"));
    count.prepare(QStringLiteral("UPDATE CARI SET SERVIS_SAYISI = SERVIS_SAYISI + 1 WHERE OTOMATIK = ?"));
    std::printf("READY\n");
    std::fflush(stdout);
    qint64 last = nowNs();
    qint64 told = last;
    for (int n = 0;; ++n) {
        try {
            insert.setParams({customer, QDate::currentDate(), QStringLiteral("B:%1").arg(n)});
            insert.execute();
            count.setParams({customer});
            count.execute();
            tr.commit();
        } catch (const fb::Error&) {
            if (tr.active())
                tr.rollback();
        }
        const qint64 now = nowNs();
        if (now - last > kReportNs) {
            std::printf("P %lld %lld\n", static_cast<long long>(now), static_cast<long long>(now - last));
            std::fflush(stdout);
            told = now;
        } else if (now - told > 100000000) {
            std::printf("C %lld\n", static_cast<long long>(now));
            std::fflush(stdout);
            told = now;
        }
        last = now;
    }
}

struct Writer
{
    std::unique_ptr<QProcess> process;
    QByteArray buffer;
    std::vector<std::pair<qint64, qint64>> pauses; // end, length
    qint64 lastCommit = 0;

    void read()
    {
        buffer += process->readAllStandardOutput();
        int nl;
        while ((nl = buffer.indexOf('\n')) >= 0) {
            const QList<QByteArray> parts = buffer.left(nl).split(' ');
            buffer.remove(0, nl + 1);
            if (parts.size() == 3 && parts[0] == "P")
                pauses.emplace_back(parts[1].toLongLong(), parts[2].toLongLong());
            if (parts.size() >= 2 && (parts[0] == "P" || parts[0] == "C"))
                lastCommit = std::max(lastCommit, parts[1].toLongLong());
        }
    }
    // The longest pause of this writer that ended within (from, to], whole
    // (it may have begun before `from`), or that still runs at `to`.
    qint64 longest(qint64 from, qint64 to) const
    {
        qint64 l = 0;
        for (const auto& [end, length] : pauses)
            if (end > from && end <= to)
                l = std::max(l, length);
        if (lastCommit < to)
            l = std::max(l, to - std::max(lastCommit, from));
        return l;
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QString g_root; // the engine's root given on the command line, if any

std::unique_ptr<QProcess> startWriter(const QString& database, int customer)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(), {"--writer", database, QString::number(customer), g_root});
    p->waitForStarted();
    return p;
}

bool waitReady(QProcess* p)
{
    QDeadlineTimer d(30000);
    QByteArray seen;
    while (!d.hasExpired()) {
        p->waitForReadyRead(100);
        seen += p->readAllStandardOutput();
        if (seen.contains("READY\n"))
            return true;
        if (p->state() != QProcess::Running)
            return false;
    }
    return false;
}

// What the killed writer became (a gone process has no /proc entry) and
// where every surviving writer waits.
void showStall(qint64 victim, std::vector<Writer>& writers)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(victim));
    QString state = QStringLiteral("gone (collected)");
    if (status.open(QIODevice::ReadOnly))
        state =
            QString::fromLatin1(status.readAll()).split(QLatin1Char('\n')).filter(QStringLiteral("State:")).join(' ');
    out << QStringLiteral("STALL: killed writer %1: %2\n").arg(victim).arg(state);
    for (Writer& w : writers) {
        QProcess gdb;
        gdb.setProcessChannelMode(QProcess::MergedChannels);
        gdb.start(QStringLiteral("gdb"),
                  {"-batch", "-p", QString::number(w.process->processId()), "-ex", "thread apply all bt 25"});
        gdb.waitForFinished(60000);
        out << QStringLiteral("STALL: writer %1:\n").arg(w.process->processId()) << gdb.readAll() << "\n";
    }
    out.flush();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    fb::prepareLocalEnvironment(QCoreApplication::applicationDirPath());
    if (args.value(0) == QLatin1String("--writer")) {
        if (!args.value(3).isEmpty())
            qputenv("FIREBIRD", QFile::encodeName(args.value(3)));
        try {
            return writer(args.value(1), args.value(2).toInt());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "writer: %s\n", e.what());
            return 1;
        }
    }
    QTemporaryDir rootCopy;
    const int timeoutAt = args.indexOf(QStringLiteral("--deadlock-timeout"));
    if (timeoutAt >= 0) {
        const QString from = QString::fromLocal8Bit(qgetenv("FIREBIRD"));
        const QString to = rootCopy.path();
        QDir().mkpath(to + QStringLiteral("/intl"));
        for (const QString& f :
             {QStringLiteral("intl/libfbintl.so"), QStringLiteral("intl/fbintl.conf"), QStringLiteral("firebird.msg")})
            QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f);
        QFile conf(to + QStringLiteral("/firebird.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return 1;
        conf.write(QStringLiteral("ServerMode = SuperClassic\nDeadlockTimeout = %1\n")
                       .arg(args.value(timeoutAt + 1).toInt())
                       .toUtf8());
        conf.close();
        args.remove(timeoutAt, 2);
        qputenv("FIREBIRD", QFile::encodeName(to));
        g_root = to;
    }
    const bool diagnose = args.removeAll(QStringLiteral("--diagnose")) > 0;
    const int rounds = std::max(1, args.value(0, QStringLiteral("8")).toInt());

    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("killed.gdb"));
    dbcreate::CreateDatabase(database, dbcreate::ReadSchema(QCoreApplication::applicationDirPath()));
    {
        fb::Connection con;
        fb::ConnectParams p;
        p.database = database;
        con.attach(p);
        fb::Transaction tr(con);
        for (int i = 1; i <= 3; ++i)
            fb::Statement::executeImmediate(
                tr, QStringLiteral("INSERT INTO CARI (OTOMATIK, CARI_KODU, ADI, SERVIS_SAYISI) VALUES (%1, 'K%1', "
                                   "'KİŞİ', 0)")
                        .arg(i));
        tr.commit();
    }
    const QByteArray conf = [&] {
        QFile f(QString::fromLocal8Bit(qgetenv("FIREBIRD")) + QStringLiteral("/firebird.conf"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // Both survivors write to customers 1 and 2; the third to customer 1 too,
    // so that they wait for each other's locks as workstations do.
    std::vector<Writer> writers(2);
    for (int i = 0; i < 2; ++i) {
        writers[i].process = startWriter(database, 1 + i);
        if (!waitReady(writers[i].process.get())) {
            out << "a writer did not start\n";
            return 1;
        }
    }
    auto pump = [&](int ms) {
        QDeadlineTimer d(ms);
        do {
            for (Writer& w : writers) {
                w.process->waitForReadyRead(5);
                w.read();
            }
        } while (!d.hasExpired());
    };
    // A stretch: at least stretchNs, and until every writer has saved after
    // its beginning (a writer that never saves again within 60 s is frozen).
    const qint64 stretchNs = 1500000000LL;
    // With --diagnose, a stretch in which a writer has not saved for 5 s
    // shows what every writer is doing then (gdb) and what became of the
    // killed one.
    qint64 victimPid = 0;
    auto stretch = [&](qint64 from) {
        QDeadlineTimer limit(60000);
        bool shown = false;
        for (;;) {
            pump(20);
            if (diagnose && !shown) {
                qint64 oldest = nowNs();
                for (Writer& w : writers)
                    oldest = std::min(oldest, std::max(w.lastCommit, from));
                if (nowNs() - oldest > 5000000000LL) {
                    shown = true;
                    showStall(victimPid, writers);
                }
            }
            bool all = true;
            for (Writer& w : writers)
                all = all && w.lastCommit > from;
            if (nowNs() - from >= stretchNs && all)
                break;
            if (limit.hasExpired())
                return -1.0;
        }
        const qint64 to = nowNs();
        double ms = 0;
        for (Writer& w : writers)
            ms = std::max(ms, w.longest(from, to) / 1e6);
        return ms;
    };
    std::vector<double> quietMs, killedMs;
    double worstKilled = 0, worstQuiet = 0;
    int frozen = 0;
    for (int r = 0; r < rounds; ++r) {
        auto victim = startWriter(database, 1);
        if (!waitReady(victim.get())) {
            out << "the third writer did not start\n";
            return 1;
        }
        pump(300);
        // Quiet: the third writer works, nobody dies.
        const double quiet = stretch(nowNs());
        // Killed: kill -9 of the third writer in the middle of its saves,
        // collected at once as a shell would.
        const qint64 k0 = nowNs();
        victimPid = victim->processId();
        ::kill(static_cast<pid_t>(victim->processId()), SIGKILL);
        victim->waitForFinished(5000);
        const double killed = stretch(k0);
        if (quiet < 0 || killed < 0) {
            out << QStringLiteral("round %1: FROZEN: a writer has not saved for 60 s %2\n")
                       .arg(r + 1)
                       .arg(killed < 0 ? QStringLiteral("after the kill") : QStringLiteral("(nobody killed)"));
            ++frozen;
            break;
        }
        quietMs.push_back(quiet);
        killedMs.push_back(killed);
        worstQuiet = std::max(worstQuiet, quiet);
        worstKilled = std::max(worstKilled, killed);
        out << QStringLiteral("round %1: quiet %2 ms, killed %3 ms\n")
                   .arg(r + 1)
                   .arg(quiet, 0, 'f', 1)
                   .arg(killed, 0, 'f', 1);
        out.flush();
    }
    for (Writer& w : writers) {
        w.process->kill();
        w.process->waitForFinished(5000);
    }
    const int done = int(killedMs.size());
    out << "engine root: " << qgetenv("FIREBIRD") << "\n";
    out << "firebird.conf: "
        << QString::fromUtf8(conf).split('\n').filter(QRegularExpression("^\\s*[A-Za-z]")).join("; ") << "\n";
    out << QStringLiteral("longest pause of a surviving writer (%1 rounds%6): killed median %2 ms, worst %3 ms   "
                          "quiet median %4 ms, worst %5 ms   (goal: killed under 1000 ms)\n")
               .arg(done)
               .arg(median(killedMs), 0, 'f', 1)
               .arg(worstKilled, 0, 'f', 1)
               .arg(median(quietMs), 0, 'f', 1)
               .arg(worstQuiet, 0, 'f', 1)
               .arg(frozen ? QStringLiteral(", then a freeze") : QString());
    return frozen ? 2 : 0;
}
