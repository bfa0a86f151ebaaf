// The data module on a large database: opening and refreshing the customer
// table, opening one day of service calls, and the time from a commit in one
// process to the refreshed table in another. Each figure is printed beside a
// baseline measured in the same run: the same rows read by a bare statement.
//
//   bench_data [CUSTOMERS CALLS]      (default 100000 300000)
#include "benchutil.h"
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
    if (!MakeSyntheticDatabase(path, customers, calls, 0))
        return 1;

    TDM dm;
    DM = &dm;
    dm.TeknikDB->DatabaseName = path;
    dm.TeknikDB->Open();
    fb::Transaction& tr = dm.TeknikTS->tr();

    // The customer table in index order.
    const QString cariSql = "SELECT * FROM CARI ORDER BY " + dm.TeknikDB->OrderByForIndex("CARI_IDX1");
    const double bareCari = MedianMs([&] { BareRead(tr, cariSql); });
    const double openCari = MedianMs([&] {
        dm.CariTb->Close();
        dm.CariTb->Open();
    });
    PrintFigure("open CariTb (" + QString::number(dm.CariTb->RecordCount()) + " rows)", openCari, bareCari, "no goal");
    dm.CariTb->MoveBy(dm.CariTb->RecordCount() / 2);
    const double refreshCari = MedianMs([&] { dm.MesajAlEventAlert("CARIPOST", 1); });
    PrintFigure("refresh CariTb after CARIPOST", refreshCari, bareCari, "goal: ratio <= 2");

    // One work date of service calls.
    const QDate day = QDate::currentDate().addDays(-100);
    const QString filter = "TARIH='" + day.toString("dd.MM.yyyy") + "'";
    const QString daySql =
        "SELECT * FROM SERVIS WHERE " + filter + " ORDER BY " + dm.TeknikDB->OrderByForIndex("SERVIS_IDX1");
    const double bareDay = MedianMs([&] { BareRead(tr, daySql); }, 21);
    dm.ServisTB->Filter = filter;
    dm.ServisTB->Filtered = true;
    const double openDay = MedianMs(
        [&] {
            dm.ServisTB->Close();
            dm.ServisTB->Open();
        },
        21);
    PrintFigure("open ServisTB, one day (" + QString::number(dm.ServisTB->RecordCount()) + " rows)", openDay, bareDay,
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
        peer.start(
            bin + "/kovanet-peer",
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
        PrintFigure("event: commit elsewhere -> refreshed", Median(latencies), bareDay, "goal: < 50 ms");
    else
        out << "event latency: no notification arrived" << Qt::endl;
    DM = nullptr;
    return 0;
}
