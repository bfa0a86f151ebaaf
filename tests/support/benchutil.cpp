#include "benchutil.h"

#include "data/fb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTextStream>

#include <algorithm>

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
    return t.nsecsElapsed() / 1e6;
}

double MedianMs(const std::function<void()>& f, int runs)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i)
        t.push_back(TimeMs(f));
    return Median(t);
}

void BareRead(fb::Transaction& tr, const QString& sql)
{
    fb::Statement st(tr);
    st.prepare(sql);
    st.execute();
    const int n = static_cast<int>(st.columns().size());
    volatile int sink = 0;
    while (st.fetch())
        for (int i = 0; i < n; ++i)
            sink = sink + (st.isNull(i) ? 0 : 1);
}

void PrintFigure(const QString& what, double ms, double baseMs, const QString& goal)
{
    QTextStream out(stdout);
    out << QString("%1  %2 ms   bare %3 ms   ratio %4   (%5)")
               .arg(what, -46)
               .arg(ms, 9, 'f', 3)
               .arg(baseMs, 8, 'f', 2)
               .arg(baseMs > 0 ? ms / baseMs : 0.0, 7, 'f', 2)
               .arg(goal)
        << Qt::endl;
}

bool MakeSyntheticDatabase(const QString& path, int customers, int calls, int requests)
{
    QTextStream(stdout) << "Filling " << customers << " customers, " << calls << " calls, " << requests
                        << " requests..." << Qt::endl;
    QProcess fill;
    fill.setProcessChannelMode(QProcess::ForwardedChannels);
    fill.start(QCoreApplication::applicationDirPath() + "/kovanet-db",
               {"synthetic", path, QString::number(customers), QString::number(calls), QString::number(requests)});
    return fill.waitForFinished(-1) && fill.exitStatus() == QProcess::NormalExit && fill.exitCode() == 0;
}

namespace {

double keystroke(QLineEdit* input, QChar c)
{
    QElapsedTimer e;
    e.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(input, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(input, &release);
    QApplication::processEvents();
    return e.nsecsElapsed() / 1e6;
}

} // namespace

TypedTimes TypeIntoInput(QLineEdit* input, const QString& text, int runs)
{
    std::vector<double> all, lasts;
    for (int r = 0; r < runs; ++r) {
        input->clear();
        QApplication::processEvents();
        for (int i = 0; i < text.size(); ++i) {
            const double ms = keystroke(input, text[i]);
            all.push_back(ms);
            if (i == text.size() - 1)
                lasts.push_back(ms);
        }
    }
    if (all.empty())
        return {};
    return {Median(all), *std::max_element(all.begin(), all.end()), Median(lasts)};
}
