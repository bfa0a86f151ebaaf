// The data module on a large database: opening and refreshing the customer
// table, opening one day of service calls, and the time from a commit in one
// process to the refreshed table in another. Each figure is printed beside a
// baseline measured in the same run: the same rows read by a bare statement.
//
//   bench_data [CUSTOMERS CALLS]      (default 100000 300000)
#include "data/dm.h"
#include "data/fb.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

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

// The bare read: every row and column fetched, nothing kept.
void bareRead(fb::Transaction& tr, const QString& sql)
{
    fb::Statement st(tr);
    st.prepare(sql);
    st.execute();
    const int n = static_cast<int>(st.columns().size());
    volatile int sink = 0;
    while (st.fetch())
        for (int i = 0; i < n; ++i)
            sink += st.isNull(i) ? 0 : 1;
}

void row(const QString& what, double ms, double baseMs, const QString& goal)
{
    out << QString("%1  %2 ms   bare %3 ms   ratio %4   (%5)")
               .arg(what, -38)
               .arg(ms, 8, 'f', 2)
               .arg(baseMs, 8, 'f', 2)
               .arg(baseMs > 0 ? ms / baseMs : 0.0, 5, 'f', 2)
               .arg(goal)
        << Qt::endl;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int customers = args.size() > 2 ? args[1].toInt() : 100000;
    const int calls = args.size() > 2 ? args[2].toInt() : 300000;
    PrepareTestEnvironment();
    const QString bin = QCoreApplication::applicationDirPath();

    QTemporaryDir dir;
    const QString path = dir.filePath("Kovanet.gdb");
    out << "Filling " << customers << " customers and " << calls << " calls..." << Qt::endl;
    QProcess fill;
    fill.setProcessChannelMode(QProcess::ForwardedChannels);
    fill.start(bin + "/kovanet-db", {"synthetic", path, QString::number(customers), QString::number(calls), "0"});
    if (!fill.waitForFinished(-1) || fill.exitCode() != 0)
        return 1;

    TDM dm;
    DM = &dm;
    dm.TeknikDB->DatabaseName = path;
    dm.TeknikDB->Open();
    fb::Transaction& tr = dm.TeknikTS->tr();

    // The customer table in index order.
    const QString cariSql = "SELECT * FROM CARI ORDER BY " + dm.TeknikDB->OrderByForIndex("CARI_IDX1");
    const double bareCari = timeMs([&] { bareRead(tr, cariSql); });
    const double openCari = timeMs([&] {
        dm.CariTb->Close();
        dm.CariTb->Open();
    });
    row("open CariTb (" + QString::number(dm.CariTb->RecordCount()) + " rows)", openCari, bareCari, "no goal");
    dm.CariTb->MoveBy(dm.CariTb->RecordCount() / 2);
    const double refreshCari = timeMs([&] { dm.MesajAlEventAlert("CARIPOST", 1); });
    row("refresh CariTb after CARIPOST", refreshCari, bareCari, "goal: ratio <= 2");

    // One work date of service calls.
    const QDate day = QDate::currentDate().addDays(-100);
    const QString filter = "TARIH='" + day.toString("dd.MM.yyyy") + "'";
    const QString daySql = "SELECT * FROM SERVIS WHERE " + filter + " ORDER BY " +
                           dm.TeknikDB->OrderByForIndex("SERVIS_IDX1");
    const double bareDay = timeMs([&] { bareRead(tr, daySql); }, 21);
    dm.ServisTB->Filter = filter;
    dm.ServisTB->Filtered = true;
    const double openDay = timeMs(
        [&] {
            dm.ServisTB->Close();
            dm.ServisTB->Open();
        },
        21);
    row("open ServisTB, one day (" + QString::number(dm.ServisTB->RecordCount()) + " rows)", openDay, bareDay,
        "goal: < 20 ms");

    // A commit in another process until this one's table is refreshed.
    std::vector<double> latencies;
    for (int i = 0; i < 7; ++i) {
        qint64 refreshedAt = 0;
        QEventLoop loop;
        auto c = QObject::connect(dm.ServisTB, &TDataSet::RowsReset, [&] {
            refreshedAt = QDateTime::currentMSecsSinceEpoch();
            loop.quit();
        });
        QProcess peer;
        peer.start(bin + "/kovanet-peer",
                   {"exec", path, "INSERT INTO SERVIS (TARIH, DURUM) VALUES ('" + day.toString("dd.MM.yyyy") + "', '1')"});
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(c);
        peer.waitForFinished(20000);
        const QString line = QString::fromUtf8(peer.readAllStandardOutput()).trimmed();
        const qint64 committedAt = line.section(' ', 1, 1).toLongLong();
        if (refreshedAt && committedAt)
            latencies.push_back(double(refreshedAt - committedAt));
    }
    if (!latencies.empty())
        row("event: commit elsewhere -> refreshed", median(latencies), bareDay, "goal: < 50 ms");
    else
        out << "event latency: no notification arrived" << Qt::endl;
    DM = nullptr;
    return 0;
}
