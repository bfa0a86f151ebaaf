// The service call window on a large database (ten years of calls): changing
// the work date, saving a new call until the list shows it, and the
// unfinished-call check. Each beside the bare statements' time measured in the
// same run.
//
//   bench_servis [CUSTOMERS CALLS]     (default 100000 300000)
#include "benchutil.h"
#include "common/core/handover.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/messages.h"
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
const QString kGoal = QStringLiteral("goal: < 30 ms");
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
    if (!MakeSyntheticDatabase(path, customers, calls, 0))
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
        bareChange.push_back(TimeMs([&] {
            BareRead(tr, "SELECT * FROM SERVIS WHERE TARIH='" + day.toString("dd.MM.yyyy") + "' ORDER BY " + order);
        }));
        change.push_back(TimeMs([&] { form.SetWorkDate(day); }));
    }
    PrintFigure(QString("change the work date (%1 calls)").arg(dm.ServisTB->RecordCount()), Median(change),
                Median(bareChange), kGoal);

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
        bareSave.push_back(TimeMs([&] {
            fb::Statement::executeImmediate(tr, "UPDATE CARI SET SERVIS_SAYISI = COALESCE(SERVIS_SAYISI, 0) + 1 "
                                                "WHERE CARI_KODU = '" +
                                                    code + "'");
            fb::Statement::executeImmediate(tr, "INSERT INTO SERVIS (CARI_KODU, TARIH, DURUM) VALUES ('" + code +
                                                    "', '" + form.WorkDateText() + "', '1')");
            tr.commitRetaining();
            BareRead(tr, "SELECT * FROM SERVIS WHERE TARIH='" + form.WorkDateText() + "' ORDER BY " + order);
        }));
        QApplication::processEvents();
    }
    PrintFigure("save a new call until the list shows it", Median(save), Median(bareSave), kGoal);

    // The unfinished-call check (it finds waiting calls; the question is
    // answered No).
    std::vector<double> check, bareCheck;
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    for (int i = 0; i < 11; ++i) {
        bareCheck.push_back(TimeMs(
            [&] { BareRead(tr, "SELECT * FROM SERVIS WHERE TARIH<'" + today + "' and DURUM='1' ORDER BY TARIH"); }));
        check.push_back(TimeMs([&] {
            QuietCheck = "1";
            UnfinishedCallCheck(today, &form);
        }));
    }
    PrintFigure("unfinished-call check", Median(check), Median(bareCheck), kGoal);
    form.close();
    DM = nullptr;
    return 0;
}
