/*
 * Timing and environment helpers for the benchmarks. Single runs are timed on a nanosecond clock
 * and reduced to medians, or interleaved with a baseline so that both meet the same machine load.
 * The bare statement reads supply that baseline, and PrintFigure prints the measured figure beside
 * it. Synthetic databases come from a separate tool process and, in a kept folder, are reused
 * through a completion mark. Keystroke timing sends key events straight to an input and counts the
 * events they trigger.
 */
#include "benchutil.h"

#include "data/fb.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTextStream>

#include <algorithm>
#include <ctime>

// Takes the vector by value so sorting leaves the caller's data alone. For an even count it
// returns the upper middle: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives 3. An empty vector gives 0.
double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double TimeMs(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    // Dividing nanoseconds by a million keeps sub-millisecond precision, e.g. 1234567 ns gives
    // 1.234567 ms.
    return t.nsecsElapsed() / 1e6;
}

double MedianMs(const std::function<void()>& f, int runs)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i)
        t.push_back(TimeMs(f));
    return Median(t);
}

qint64 MonotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

Turns Alternate(const std::function<void()>& measured, const std::function<void()>& baseline, int runs)
{
    std::vector<double> m, b;
    // Each round times the baseline first and the measured work right after, so a change in load
    // hits both series alike.
    for (int i = 0; i < runs; ++i) {
        b.push_back(TimeMs(baseline));
        m.push_back(TimeMs(measured));
    }
    return {Median(m), Median(b)};
}

void BareRead(fb::Transaction& tr, const QString& sql)
{
    fb::Statement st(tr);
    st.prepare(sql);
    st.execute();
    const int n = static_cast<int>(st.columns().size());
    // Writing through volatile makes each column's null test really happen, so the fetch loop
    // cannot be dropped as having no effect.
    volatile int sink = 0;
    while (st.fetch())
        for (int i = 0; i < n; ++i)
            sink = sink + (st.isNull(i) ? 0 : 1);
}

void BareFirst(fb::Transaction& tr, const QString& sql, int rows)
{
    fb::Statement st(tr);
    st.prepare(sql);
    st.execute();
    const int n = static_cast<int>(st.columns().size());
    volatile int sink = 0;
    // Stops at `rows` or at the last row, whichever comes first, so the cursor may still be open
    // when the loop ends.
    for (int r = 0; r < rows && st.fetch(); ++r)
        for (int i = 0; i < n; ++i)
            sink = sink + (st.isNull(i) ? 0 : 1);
    st.closeCursor();
}

void PrintFigure(const QString& what, double ms, double baseMs, const QString& goal)
{
    QTextStream out(stdout);
    // The negative width left-aligns the label in 52 columns. The ratio is 0 when the baseline is
    // not positive, so there is never a division by zero.
    out << QString("%1  %2 ms   bare %3 ms   ratio %4   (%5)")
               .arg(what, -52)
               .arg(ms, 9, 'f', 3)
               .arg(baseMs, 8, 'f', 3)
               .arg(baseMs > 0 ? ms / baseMs : 0.0, 7, 'f', 2)
               .arg(goal)
        << Qt::endl;
}

QString LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    // Keeps the first three space-separated fields, the 1, 5 and 15 minute averages. Returns "?"
    // when the file cannot be opened.
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

double ResidentMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

bool MakeSyntheticDatabase(const QString& path, int customers, int calls, int requests)
{
    QTextStream(stdout) << "Filling " << customers << " customers, " << calls << " calls, " << requests
                        << " requests..." << Qt::endl;
    QProcess fill;
    fill.setProcessChannelMode(QProcess::ForwardedChannels);
    // The tool beside the test executable does the filling, and its output is forwarded to ours.
    // The wait has no time limit. Success needs a normal exit with code 0.
    fill.start(QCoreApplication::applicationDirPath() + "/kovanet-db",
               {"synthetic", path, QString::number(customers), QString::number(calls), QString::number(requests)});
    return fill.waitForFinished(-1) && fill.exitStatus() == QProcess::NormalExit && fill.exitCode() == 0;
}

QString SyntheticDatabase(const QString& scratch, int customers, int calls, int requests)
{
    const QString kept = qEnvironmentVariable("KOVANET_BENCH_DIR");
    const QString dir = kept.isEmpty() ? scratch : kept;
    QDir().mkpath(dir);
    const QString path =
        QDir(dir).filePath(QStringLiteral("synthetic_%1_%2_%3.gdb").arg(customers).arg(calls).arg(requests));
    // A file left half made by an interrupted run has no mark beside it.
    const QString done = path + QStringLiteral(".tamam");
    // Reuse needs both the kept folder and the mark. Without KOVANET_BENCH_DIR the database is
    // rebuilt in scratch on every call.
    if (!kept.isEmpty() && QFileInfo::exists(path) && QFileInfo::exists(done)) {
        QTextStream(stdout) << "Using " << path << Qt::endl;
        return path;
    }
    // The old file and mark are removed first, and the mark is written back only after the tool
    // succeeds, so a failed build is never taken as finished.
    QFile::remove(path);
    QFile::remove(done);
    if (!MakeSyntheticDatabase(path, customers, calls, requests))
        return QString();
    QFile mark(done);
    mark.open(QIODevice::WriteOnly);
    return path;
}

double Keystroke(QLineEdit* input, const QString& text)
{
    QElapsedTimer e;
    e.start();
    // Key_unknown carrying the text lets the input insert any character, including ones with no Qt
    // key code.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(input, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(input, &release);
    // Processing events inside the timed span counts the work the keystroke sets off, such as
    // slots reacting to the changed text.
    QApplication::processEvents();
    return e.nsecsElapsed() / 1e6;
}

TypedTimes TypeIntoInput(QLineEdit* input, const QString& text, int runs)
{
    std::vector<double> all, lasts;
    for (int r = 0; r < runs; ++r) {
        // Clearing and processing events before the run keeps the cost of emptying the input out
        // of the first key's time.
        input->clear();
        QApplication::processEvents();
        for (int i = 0; i < text.size(); ++i) {
            const double ms = Keystroke(input, QString(text[i]));
            all.push_back(ms);
            if (i == text.size() - 1)
                lasts.push_back(ms);
        }
    }
    // There are no samples when text is empty or runs is not positive, and all three times stay 0.
    if (all.empty())
        return {};
    return {Median(all), *std::max_element(all.begin(), all.end()), Median(lasts)};
}
