/*
 * Starts the kovanet-peer program from the test program's own folder and reads its standard
 * output. A Peer keeps one long-running process: waitLine gathers output into buffer_ and hands
 * back whole lines one at a time, and finish waits for the end and asks for a normal exit with
 * code 0. run starts a separate, short-lived process for a single command and collects both its
 * output channels.
 */
#include "peer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>

namespace {
QString peerProgram()
{
    // The peer program is looked for beside the running test program, not on the search path.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kovanet-peer"));
}
} // namespace

Peer::Peer(const QStringList& args)
{
    process_.start(peerProgram(), args);
    process_.waitForStarted();
}

Peer::~Peer()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

QString Peer::waitLine(const QString& prefix, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        int nl;
        // Lines that do not start with prefix are dropped, not kept for a later call.
        while ((nl = buffer_.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(buffer_.left(nl)).trimmed();
            buffer_.remove(0, nl + 1);
            if (line.startsWith(prefix))
                return line;
        }
        if (deadline.hasExpired())
            return QString();
        // Keep the caller's event loop turning: its own data module may be
        // waiting for notifications too.
        // (processEvents may already have moved the process's output into
        // its buffer, so read it every time round.)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        process_.waitForReadyRead(20);
        buffer_ += process_.readAllStandardOutput();
        // Once the process has ended and no whole line is left, nothing more can match, so the
        // wait ends early with an empty result.
        if (process_.state() == QProcess::NotRunning && buffer_.indexOf('\n') < 0)
            return QString();
    }
}

bool Peer::finish(int timeoutMs)
{
    return process_.waitForFinished(timeoutMs) && process_.exitStatus() == QProcess::NormalExit &&
           process_.exitCode() == 0;
}

bool Peer::run(const QStringList& args, QString* output)
{
    QProcess p;
    p.start(peerProgram(), args);
    const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return ok;
}
