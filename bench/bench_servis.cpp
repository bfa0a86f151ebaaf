// The service call window on a large database (twelve years of calls):
// changing the work date, saving a new call until the list has read it back
// and is painted, and the unfinished-call check. Each beside the bare
// statements of the same rows, measured in turns with it in the same run.
//
//   bench_servis [CUSTOMERS CALLS REQUESTS]     (default 100000 300000 100000)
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
    const int customers = args.size() > 3 ? args[1].toInt() : 100000;
    const int calls = args.size() > 3 ? args[2].toInt() : 300000;
    const int requests = args.size() > 3 ? args[3].toInt() : 100000;
    PrepareTestEnvironment();
    QTemporaryDir dir;
    const QString path = SyntheticDatabase(dir.path(), customers, calls, requests);
    if (path.isEmpty())
        return 1;
    QTextStream(stdout) << "load average at the start: " << LoadAverage() << Qt::endl;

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

    // Saving a new call, from F2 until the list has read the saved call back
    // (the change event of the save's own commit) and is painted.
    const QString code = [&] {
        fb::Statement st(tr);
        st.prepare("SELECT FIRST 1 CARI_KODU FROM CARI ORDER BY OTOMATIK");
        st.execute();
        return st.fetch() ? st.value(0).toString() : QString();
    }();
    form.SetWorkDate(QDate::currentDate().addDays(-400));
    std::vector<double> save, bareSave;
    for (int i = 0; i < 9; ++i) {
        // The same work as bare statements first: the customer's count, the
        // call, the commit, and reading the call back.
        bareSave.push_back(TimeMs([&] {
            fb::Statement::executeImmediate(tr, "UPDATE CARI SET SERVIS_SAYISI = COALESCE(SERVIS_SAYISI, 0) + 1 "
                                                "WHERE CARI_KODU = " +
                                                    QuotedStr(code));
            fb::Statement st(tr);
            st.prepare("INSERT INTO SERVIS (CARI_KODU, TARIH, DURUM) VALUES (" + QuotedStr(code) + ", '" +
                       form.WorkDateText() + "', '1') RETURNING OTOMATIK");
            st.execute();
            const int id = st.value(0).toInt();
            tr.commitRetaining();
            BareRead(tr, QString("SELECT * FROM SERVIS WHERE OTOMATIK = %1").arg(id));
        }));
        // Its change event handled before the window's save begins.
        QEventLoop settle;
        QTimer::singleShot(100, &settle, &QEventLoop::quit);
        settle.exec();
        form.YeniBtnClick();
        form.LMDDBEdit1->setText(code);
        form.LMDDBEdit1->Link()->modified = true;
        form.LMDDBEdit1->Link()->Flush();
        form.LMDDBEdit1Exit();
        QEventLoop loop;
        const qint64 read = dm.ServisTB->RowsRead();
        auto c = QObject::connect(dm.ServisTB, &TDataSet::RowUpdated, &loop, [&] {
            if (dm.ServisTB->RowsRead() > read)
                loop.quit();
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        QElapsedTimer t;
        t.start();
        form.KaydetBtnClick();
        if (dm.ServisTB->RowsRead() == read)
            loop.exec();
        form.repaint();
        save.push_back(t.nsecsElapsed() / 1e6);
        QObject::disconnect(c);
        QApplication::processEvents();
    }
    PrintFigure("save a new call until read back and painted", Median(save), Median(bareSave), kGoal);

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
    QTextStream(stdout) << "load average at the end: " << LoadAverage() << Qt::endl;
    DM = nullptr;
    return 0;
}
