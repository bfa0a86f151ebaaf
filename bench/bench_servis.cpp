// The service call window on a large database (ten years of calls): changing
// the work date, saving a new call until the list shows it, and the
// unfinished-call check. Each beside the bare statements' time measured in the
// same run.
//
//   bench_servis [CUSTOMERS CALLS]     (default 100000 300000)
#include "common/dbcontrols.h"
#include "common/handover.h"
#include "common/messages.h"
#include "data/dm.h"
#include "data/fb.h"
#include "servicecalls/devir.h"
#include "servicecalls/servisform.h"
#include "testdb.h"

#include <QApplication>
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

void row(const QString& what, double ms, double baseMs)
{
    out << QString("%1  %2 ms   bare %3 ms   ratio %4   (goal: < 30 ms)")
               .arg(what, -40)
               .arg(ms, 8, 'f', 2)
               .arg(baseMs, 8, 'f', 2)
               .arg(baseMs > 0 ? ms / baseMs : 0.0, 5, 'f', 2)
        << Qt::endl;
}

double timeIt(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int customers = args.size() > 2 ? args[1].toInt() : 100000;
    const int calls = args.size() > 2 ? args[2].toInt() : 300000;
    PrepareTestEnvironment();
    QTemporaryDir dir;
    const QString path = dir.filePath("Kovanet.gdb");
    out << "Filling " << customers << " customers and " << calls << " calls over ten years..." << Qt::endl;
    QProcess fill;
    fill.setProcessChannelMode(QProcess::ForwardedChannels);
    fill.start(QCoreApplication::applicationDirPath() + "/kovanet-db",
               {"synthetic", path, QString::number(customers), QString::number(calls), "0"});
    if (!fill.waitForFinished(-1) || fill.exitCode() != 0)
        return 1;

    TDM dm;
    DM = &dm;
    dm.TeknikDB->DatabaseName = path;
    dm.TeknikDB->Open();
    fb::Transaction& tr = dm.TeknikTS->tr();
    Msg::Script script; // questions answered No

    TServisForm form;
    form.show();
    QApplication::processEvents();

    // Changing the work date.
    const QString order = dm.TeknikDB->OrderByForIndex("SERVIS_IDX1");
    std::vector<double> change, bareChange;
    QDate day = QDate::currentDate().addDays(-400);
    for (int i = 0; i < 15; ++i, day = day.addDays(-1)) {
        bareChange.push_back(timeIt([&] {
            bareRead(tr, "SELECT * FROM SERVIS WHERE TARIH='" + day.toString("dd.MM.yyyy") + "' ORDER BY " + order);
        }));
        change.push_back(timeIt([&] { form.SetWorkDate(day); }));
    }
    row(QString("change the work date (%1 calls)").arg(dm.ServisTB->RecordCount()), median(change),
        median(bareChange));

    // Saving a new call, from F2 until the refreshed list shows it.
    const QString code = "S0000042";
    form.SetWorkDate(QDate::currentDate().addDays(-400));
    std::vector<double> save, bareSave;
    for (int i = 0; i < 9; ++i) {
        form.YeniBtnClick();
        form.LMDDBEdit1->setText(code);
        form.LMDDBEdit1->Link()->modified = true;
        form.LMDDBEdit1->Link()->Flush();
        form.LMDDBEdit1Exit();
        QEventLoop loop;
        bool refreshed = false;
        auto c = QObject::connect(dm.ServisTB, &TDataSet::RowsReset, [&] {
            refreshed = true;
            loop.quit();
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        QElapsedTimer t;
        t.start();
        form.KaydetBtnClick();
        if (!refreshed)
            loop.exec();
        save.push_back(t.nsecsElapsed() / 1e6);
        QObject::disconnect(c);
        // The same work as bare statements: the count, the insert, the
        // commit, and reading the day again.
        bareSave.push_back(timeIt([&] {
            fb::Statement::executeImmediate(tr, "UPDATE CARI SET SERVIS_SAYISI = COALESCE(SERVIS_SAYISI, 0) + 1 "
                                                "WHERE CARI_KODU = '" + code + "'");
            fb::Statement::executeImmediate(tr, "INSERT INTO SERVIS (CARI_KODU, TARIH, DURUM) VALUES ('" + code +
                                                    "', '" + form.WorkDateText() + "', '1')");
            tr.commitRetaining();
            bareRead(tr, "SELECT * FROM SERVIS WHERE TARIH='" + form.WorkDateText() + "' ORDER BY " + order);
        }));
        QApplication::processEvents();
    }
    row("save a new call until the list shows it", median(save), median(bareSave));

    // The unfinished-call check (it finds waiting calls; the question is
    // answered No).
    std::vector<double> check, bareCheck;
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    for (int i = 0; i < 11; ++i) {
        bareCheck.push_back(timeIt([&] {
            bareRead(tr, "SELECT * FROM SERVIS WHERE TARIH<'" + today + "' and DURUM='1' ORDER BY TARIH");
        }));
        check.push_back(timeIt([&] {
            QuietCheck = "1";
            UnfinishedCallCheck(today, &form);
        }));
    }
    row("unfinished-call check", median(check), median(bareCheck));
    form.close();
    DM = nullptr;
    return 0;
}
