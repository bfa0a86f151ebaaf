#include "testserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool portOpen(int port)
{
    // A TCP connect to the loopback address that succeeds means something listens; the socket is
    // closed again right away.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// The server's own environment: the system's configuration (not the private
// root of the embedded engine) and a lock folder of its own.
QProcessEnvironment serverEnvironment(const QString& lockDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD"));
    env.insert(QStringLiteral("FIREBIRD_LOCK"), lockDir);
    return env;
}

} // namespace

TestServer::~TestServer()
{
    stop();
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

void TestServer::stop()
{
    // pid_ is 0 before start has launched the server and again after stop, so a repeated stop, or
    // one without a start, does nothing.
    if (pid_ <= 0)
        return;
    ::kill(static_cast<pid_t>(pid_), SIGTERM);
    // SIGTERM comes first, with fifteen seconds to end. SIGKILL and five more seconds follow only
    // if the process is still there.
    if (!server_.waitForFinished(15000)) {
        ::kill(static_cast<pid_t>(pid_), SIGKILL);
        server_.waitForFinished(5000);
    }
    pid_ = 0;
}

bool TestServer::setSysdbaPassword(const QString& password)
{
    QProcess isql;
    // isql-fb gets a lock folder of its own, apart from the one the server uses later.
    isql.setProcessEnvironment(serverEnvironment(dir_.filePath(QStringLiteral("seclock"))));
    isql.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                           QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb")});
    if (!isql.waitForStarted())
        return false;
    // The statements go in on standard input and the write channel is then closed, so isql-fb
    // reads to the end and quits. Success means a normal exit with code 0 within 30 seconds.
    isql.write(QStringLiteral("CREATE OR ALTER USER SYSDBA PASSWORD '%1' USING PLUGIN Srp;\nCOMMIT;\nQUIT;\n")
                   .arg(password)
                   .toUtf8());
    isql.closeWriteChannel();
    return isql.waitForFinished(30000) && isql.exitStatus() == QProcess::NormalExit && isql.exitCode() == 0;
}

bool TestServer::Possible()
{
    // start needs all three: root for chown and setpriv, the server program, and a firebird user
    // to run it as.
    return ::geteuid() == 0 && QFileInfo::exists(QStringLiteral("/usr/sbin/firebird")) && ::getpwnam("firebird");
}

QString TestServer::remote(const QString& file) const
{
    return QStringLiteral("127.0.0.1:") + dir_.filePath(file);
}

QString TestServer::start(const QString& password)
{
    if (!Possible())
        return QStringLiteral("a Firebird server can be started here only as root with firebird3.0-server");
    // Without LOCK_NB the flock waits until any other test program releases the lock. If a later
    // step fails and start returns early, the descriptor stays in lockFd_ for the destructor to
    // close.
    lockFd_ = ::open("/tmp/kovanet-server.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX) != 0)
        return QStringLiteral("/tmp/kovanet-server.lock could not be taken");
    // This is checked only once the lock is held, so whatever answers on the port is not the
    // server of another test program that honours the lock.
    if (portOpen(3050))
        return QStringLiteral("something already listens on 127.0.0.1:3050");

    passwd* fbUser = ::getpwnam("firebird");
    const QString lockDir = dir_.filePath(QStringLiteral("lock"));
    QDir().mkpath(lockDir);
    // The folder and its lock folder must both belong to the firebird user, because the server
    // runs as that user and writes there.
    for (const QString& p : {dir_.path(), lockDir})
        if (::chown(QFile::encodeName(p).constData(), fbUser->pw_uid, fbUser->pw_gid) != 0)
            return QStringLiteral("%1 could not be given to the server's user").arg(p);

    // The package gives SYSDBA a random password; the tests use a known one.
    if (!setSysdbaPassword(password))
        return QStringLiteral("SYSDBA's password could not be set");

    server_.setProcessEnvironment(serverEnvironment(lockDir));
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The server goes with the test program, also when that is killed (a
    // time-out, an interrupted run): a server left behind would hold the port
    // and the next run's servers could not start.
    server_.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=firebird"), QStringLiteral("--regid=firebird"),
                                              QStringLiteral("--init-groups"), QStringLiteral("--pdeathsig=SIGKILL"),
                                              QStringLiteral("/usr/sbin/firebird")});
    if (!server_.waitForStarted())
        return QStringLiteral("the server did not start");
    // The process id is kept for stop, which signals it directly.
    pid_ = server_.processId();
    QDeadlineTimer deadline(20000);
    // The port is polled every 100 ms for up to 20 seconds, and polling stops early if the started
    // process ends. The final check alone decides the result.
    while (!portOpen(3050) && !deadline.hasExpired() && server_.state() == QProcess::Running)
        QThread::msleep(100);
    return portOpen(3050) ? QString() : QStringLiteral("the server did not start listening");
}
