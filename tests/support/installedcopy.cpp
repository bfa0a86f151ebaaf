/*
 * Builds a throwaway installed layout from the build folder and runs programs against it. The
 * constructor links or copies the programs, schema, report layouts and Firebird files into a
 * folder of a temporary directory, optionally making every folder read-only. valid_ becomes true
 * only when all of that succeeded. The destructor restores write permission so the temporary
 * directory can remove the tree. snapshot records every entry for before-and-after comparison, and
 * RunCommand with UserEnvironment runs a program under a chosen home, returning its exit code and
 * output.
 */
#include "installedcopy.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A hard link when the file system allows it, otherwise a copy.
bool linkOrCopy(const QString& from, const QString& to)
{
    // link fails across file systems or where hard links are not supported, and the copy covers
    // those cases.
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    return QFile::copy(from, to);
}

void setWritable(const QString& dir, bool writable)
{
    QDirIterator it(dir, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList dirs{dir};
    while (it.hasNext())
        dirs << it.next();
    for (const QString& d : dirs)
        ::chmod(QFile::encodeName(d).constData(), writable ? 0755 : 0555);
}

} // namespace

InstalledCopy::InstalledCopy(const QStringList& programs, bool writable)
{
    // Every early return leaves valid_ false.
    if (!temp_.isValid())
        return;
    const QDir bin(QCoreApplication::applicationDirPath());
    // dir_ is set before anything is created, so the destructor restores permissions even after a
    // partial build.
    dir_ = temp_.filePath(QStringLiteral("teknik-servis"));
    const QDir dir(dir_);
    // The empty name creates the root folder itself.
    for (const QString& sub : {QString(), QStringLiteral("Raporlar"), QStringLiteral("firebird/intl")})
        if (!QDir().mkpath(dir.filePath(sub)))
            return;
    QStringList files = programs;
    files << QStringLiteral("schema.sql") << QStringLiteral("firebird/firebird.conf")
          << QStringLiteral("firebird/firebird.msg") << QStringLiteral("firebird/intl/libfbintl.so")
          << QStringLiteral("firebird/intl/fbintl.conf");
    for (const QString& layout : QDir(bin.filePath(QStringLiteral("Raporlar"))).entryList(QDir::Files))
        files << QStringLiteral("Raporlar/") + layout;
    for (const QString& f : files)
        if (QFileInfo::exists(bin.filePath(f)) && !linkOrCopy(bin.filePath(f), dir.filePath(f)))
            return;
    if (!writable)
        setWritable(dir_, false);
    valid_ = true;
}

InstalledCopy::~InstalledCopy()
{
    // Write permission must be back before the temporary directory removes its contents.
    if (!dir_.isEmpty())
        setWritable(dir_, true);
}

QStringList InstalledCopy::snapshot() const
{
    QStringList result;
    QDirIterator it(dir_, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        result << QStringLiteral("%1 %2 %3")
                      .arg(info.filePath())
                      .arg(info.size())
                      .arg(info.lastModified().toMSecsSinceEpoch());
    }
    // Sorting removes the dependence on traversal order, so two snapshots compare line by line.
    result.sort();
    return result;
}

QString RunResult::line(const QString& key) const
{
    const QStringList all = lines(key);
    return all.isEmpty() ? QString() : all.first();
}

QStringList RunResult::lines(const QString& key) const
{
    QStringList result;
    // Matching the key plus a space keeps KEY from matching KEYS. For key DB, out "DB /a\nDB /b"
    // gives "/a" and "/b".
    const QString prefix = key + QLatin1Char(' ');
    for (const QString& l : out.split(QLatin1Char('\n')))
        if (l.startsWith(prefix))
            result << l.mid(prefix.size());
    return result;
}

QProcessEnvironment UserEnvironment(const QString& home, const QString& xdgDataHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing these keeps the child from seeing the engine settings of the test process itself.
    for (const char* name : {"FIREBIRD", "FIREBIRD_LOCK", "XDG_DATA_HOME", "ISC_PASSWORD", "ISC_USER"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home);
    if (!xdgDataHome.isEmpty())
        env.insert(QStringLiteral("XDG_DATA_HOME"), xdgDataHome);
    // The offscreen platform lets GUI programs start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

RunResult RunCommand(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                     const QByteArray& input, int timeoutMs)
{
    RunResult r;
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    // If the program does not start within 10 s, the start error goes into err and exitCode stays
    // -1.
    if (!p.waitForStarted(10000)) {
        r.err = p.errorString();
        return r;
    }
    // Closing the write channel gives the program end of file on standard input, even when input
    // is empty.
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        // On timeout the process is killed and its output dropped, leaving exitCode -1 and err
        // "timed out".
        p.kill();
        p.waitForFinished(5000);
        r.err = QStringLiteral("timed out");
        return r;
    }
    // A crash reports -1 rather than the value exitCode() holds then.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
