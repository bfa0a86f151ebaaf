// The customer search on a large customer table: opening the window (every
// customer read, in name order) and the keystrokes of a begins-with search,
// the worst being a text that no customer begins with. Each figure is printed
// beside the bare read of the same rows, measured in the same run. A
// contains keystroke (one statement over the table) is shown for comparison.
//
//   bench_cariara [CUSTOMERS]      (default 100000)
#include "data/dm.h"
#include "data/fb.h"
#include "masterdata/cariaraform.h"
#include "testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

QTextStream out(stdout);

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeMs(const std::function<void()>& f, int runs = 5)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer e;
        e.start();
        f();
        t.push_back(e.nsecsElapsed() / 1e6);
    }
    return median(t);
}

void bareRead(fb::Transaction& tr, const QString& sql)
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

void row(const QString& what, double ms, double baseMs, const QString& goal)
{
    out << QString("%1  %2 ms   bare read %3 ms   ratio %4   (%5)")
               .arg(what, -46)
               .arg(ms, 9, 'f', 3)
               .arg(baseMs, 8, 'f', 2)
               .arg(baseMs > 0 ? ms / baseMs : 0.0, 7, 'f', 4)
               .arg(goal)
        << Qt::endl;
}

// One typed character into the search input, as the keyboard sends it, with
// everything it sets off (positioning, list repaint) processed.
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

struct Typed
{
    double median = 0, worst = 0, last = 0;
};

// Types the text from an empty input, several times; the figures of all its
// keystrokes, and of the last one alone.
Typed typeText(TCariAraForm& f, const QString& text, int runs = 7)
{
    std::vector<double> all, lasts;
    for (int r = 0; r < runs; ++r) {
        f.AramaEdit->clear();
        QApplication::processEvents();
        for (int i = 0; i < text.size(); ++i) {
            const double ms = keystroke(f.AramaEdit, text[i]);
            all.push_back(ms);
            if (i == text.size() - 1)
                lasts.push_back(ms);
        }
    }
    return {median(all), *std::max_element(all.begin(), all.end()), median(lasts)};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int customers = args.size() > 1 ? args[1].toInt() : 100000;
    PrepareTestEnvironment();
    const QString bin = QCoreApplication::applicationDirPath();

    QTemporaryDir dir;
    const QString path = dir.filePath("Kovanet.gdb");
    out << "Filling " << customers << " customers..." << Qt::endl;
    QProcess fill;
    fill.setProcessChannelMode(QProcess::ForwardedChannels);
    fill.start(bin + "/kovanet-db", {"synthetic", path, QString::number(customers), "0", "0"});
    if (!fill.waitForFinished(-1) || fill.exitCode() != 0)
        return 1;

    TDM dm;
    DM = &dm;
    dm.TeknikDB->DatabaseName = path;
    dm.TeknikDB->Open();
    fb::Transaction& tr = dm.TeknikTS->tr();

    const QString listSql = "SELECT * FROM CARI ORDER BY ADI";
    const double bare = timeMs([&] { bareRead(tr, listSql); });

    // Opening: the window shown with every customer in name order.
    const double open = timeMs([&] {
        TCariAraForm f;
        f.show();
        QApplication::processEvents();
        f.reject();
    });
    row("open the search (" + QString::number(customers) + " customers)", open, bare, "no goal");

    TCariAraForm f;
    f.show();
    QApplication::processEvents();
    const int rows = dm.CariQR->RecordCount();
    // A name that exists, typed letter by letter, then one letter that no
    // customer's name continues with.
    dm.CariQR->SetRecNo(rows / 2);
    const QString name = dm.CariQR->FieldByName("ADI")->AsString();
    dm.CariQR->First();

    const Typed existing = typeText(f, name);
    row("begins with, a name (\"" + name + "\"), per key", existing.median, bare, "goal: < 16 ms");
    const Typed noMatch = typeText(f, name + QStringLiteral("Q"));
    row("begins with, no customer (\"" + name + "Q\"), last key", noMatch.last, bare, "goal: < 16 ms");
    const Typed none = typeText(f, QStringLiteral("ĞĞĞĞĞĞ"));
    row("begins with, no customer (\"ĞĞĞĞĞĞ\"), per key", none.median, bare, "goal: < 16 ms");
    const double worst = std::max({existing.worst, noMatch.worst, none.worst});
    row("begins with, slowest key of all the above", worst, bare, "goal: < 16 ms");
    out << "rows read once: " << rows << ", rows after the keystrokes: " << dm.CariQR->RecordCount() << Qt::endl;

    // For comparison: contains runs one statement per key.
    f.AramaEdit->clear();
    f.SekilRGChange(1);
    const Typed contains = typeText(f, QStringLiteral("EM"), 3);
    row("contains \"EM\", per key (one statement each)", contains.median, bare, "no goal");
    f.reject();
    DM = nullptr;
    return 0;
}
