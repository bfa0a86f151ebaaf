// The program on a large shop: opening the customer card, the customer
// search, the request form and the request search until their first screen is
// painted; a call saved at another workstation until this one's call list and
// customer card show it; the memory with the card, the search and the call
// window open, and after they close. Every figure beside the bare statements
// of the same rows, measured in turns with it in the same run.
//
//   bench_data [CUSTOMERS CALLS REQUESTS]     (default 100000 300000 100000)
//
// With KOVANET_BENCH_DIR set the synthetic database is made there once and
// used again (see benchutil.h).
#include "benchutil.h"
#include "common/core/memory.h"
#include "common/ui/messages.h"
#include "data/dm.h"
#include "data/fb.h"
#include "data/searchcopy.h"
#include "masterdata/cariaraform.h"
#include "masterdata/cariform.h"
#include "requests/istekaraform.h"
#include "requests/sistekform.h"
#include "servicecalls/servisform.h"
#include "testdb.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLCDNumber>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

QTextStream out(stdout);

// Shows a window, lets it open its datasets and paints it: what the user
// waits for until the first screen is there.
template <typename Window>
void openAndClose()
{
    Window w;
    w.show();
    QApplication::processEvents();
    w.repaint();
    w.reject();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ReturnLargeBlocksToTheSystem(); // as the program does at start-up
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
    out << "load average at the start: " << LoadAverage() << Qt::endl;

    TDM dm;
    DM = &dm;
    dm.TeknikDB->DatabaseName = path;
    dm.TeknikDB->Open();
    fb::Transaction& tr = dm.TeknikTS->tr();
    Msg::Script script; // every question answered No

    // ------------------------------------------------------------ opening
    // The windows read their first screen (100 rows) in the order of the
    // list; the bare statement reads the same rows.
    const QString cariFirst = "SELECT * FROM CARI ORDER BY " + dm.TeknikDB->OrderByForIndex("CARI_IDX1");
    const QString teknikFirst = "SELECT * FROM TEKNIK ORDER BY OTOMATIK";
    const Turns card = Alternate(openAndClose<TCariForm>, [&] { BareFirst(tr, cariFirst, 100); });
    PrintFigure("open the customer card", card.measured, card.baseline, "goal: < 100 ms");
    const Turns search = Alternate(openAndClose<TCariAraForm>, [&] { BareFirst(tr, cariFirst, 100); });
    PrintFigure("open the customer search", search.measured, search.baseline, "goal: < 100 ms");
    const Turns form = Alternate(openAndClose<TSIstekForm>, [&] { BareFirst(tr, teknikFirst, 100); });
    PrintFigure("open the request form", form.measured, form.baseline, "goal: < 100 ms");
    const Turns reqSearch = Alternate(openAndClose<TIstekAraForm>, [&] { BareFirst(tr, teknikFirst, 100); });
    PrintFigure("open the request search", reqSearch.measured, reqSearch.baseline, "goal: < 100 ms");

    // ---------------------------------------------- a call saved elsewhere
    // This workstation shows today's calls, the card of the customer the
    // other one enters calls for, and the customer search.
    const double before = ResidentMb();
    auto calls1 = std::make_unique<TServisForm>();
    calls1->show();
    calls1->SetWorkDate(QDate::currentDate());
    auto card1 = std::make_unique<TCariForm>();
    card1->show();
    QApplication::processEvents();
    const QString code = dm.CariTb->FieldByName("CARI_KODU")->AsString();
    const int customerId = dm.CariTb->FieldByName("OTOMATIK")->AsInteger();
    auto search1 = std::make_unique<TCariAraForm>();
    search1->show();
    QApplication::processEvents();
    const double open = ResidentMb();

    QProcess sender;
    sender.start(QCoreApplication::applicationDirPath() + "/kovanet-peer-ui", {"serve-calls", path, code});
    sender.waitForStarted();
    auto readLine = [&](const QString& prefix) {
        while (sender.waitForReadyRead(30000) || sender.canReadLine()) {
            while (sender.canReadLine()) {
                const QString line = QString::fromUtf8(sender.readLine()).trimmed();
                if (line.startsWith(prefix))
                    return line;
            }
        }
        return QString();
    };
    if (readLine("READY").isEmpty()) {
        out << "the other workstation did not start" << Qt::endl;
        return 1;
    }
    // One call saved at the other workstation, until it is shown here.
    struct Saves
    {
        std::vector<double> fromF2, fromCommit, bare;
    };
    auto saveOne = [&](Saves& into) {
        const int count = dm.CariTb->FieldByName("SERVIS_SAYISI")->AsInteger();
        qint64 shown = 0;
        int callId = -1;
        QEventLoop loop;
        // Shown: the call is in this one's list and the card shows the new
        // count; both windows painted.
        auto check = [&] {
            if (shown || callId < 0 || !dm.ServisTB->Active() || !dm.CariTb->Active())
                return;
            if (dm.CariTb->FieldByName("SERVIS_SAYISI")->AsInteger() != count + 1)
                return;
            bool listed = false;
            const int at = dm.ServisTB->FieldByName("OTOMATIK")->Index();
            for (int r = 0; r < dm.ServisTB->RecordCount() && !listed; ++r)
                listed = dm.ServisTB->CellValue(r, at).toInt() == callId;
            if (!listed)
                return;
            calls1->repaint();
            card1->repaint();
            shown = MonotonicNs();
            loop.quit();
        };
        QList<QMetaObject::Connection> links;
        for (TDataSet* ds : {static_cast<TDataSet*>(dm.ServisTB), static_cast<TDataSet*>(dm.CariTb)}) {
            links << QObject::connect(ds, &TDataSet::RowsInserted, check);
            links << QObject::connect(ds, &TDataSet::RowUpdated, check);
            links << QObject::connect(ds, &TDataSet::RowsReset, check);
            links << QObject::connect(ds, &TDataSet::DataChange, check);
        }
        sender.write("SAVE\n");
        const QString saved = readLine("SAVED");
        const QStringList parts = saved.split(' ');
        if (parts.size() < 4)
            return false;
        callId = parts[3].toInt();
        check();
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        if (!shown)
            loop.exec();
        for (const auto& l : links)
            QObject::disconnect(l);
        if (!shown) {
            out << "the call did not arrive" << Qt::endl;
            return false;
        }
        into.fromF2.push_back((shown - parts[1].toLongLong()) / 1e6);
        into.fromCommit.push_back((shown - parts[2].toLongLong()) / 1e6);
        // The bare statements of the same rows: the call and the customer.
        into.bare.push_back(TimeMs([&] {
            BareRead(tr, QString("SELECT * FROM SERVIS WHERE OTOMATIK = %1").arg(callId));
            BareRead(tr, QString("SELECT * FROM CARI WHERE OTOMATIK = %1").arg(customerId));
        }));
        return true;
    };
    // While the search reads its copy of the customers in the background
    // (it starts half a second after the search opened), and after.
    const fb::SearchCopy* copy = dm.CariQR->SearchCopyInUse();
    Saves whileCopying, afterCopy;
    {
        QEventLoop pause;
        QTimer::singleShot(600, &pause, &QEventLoop::quit);
        pause.exec();
    }
    QElapsedTimer reading;
    reading.start();
    while (copy && !copy->Ready() && reading.elapsed() < 120000 && saveOne(whileCopying)) {
    }
    {
        // The copy read whole: its last rows handed over.
        QEventLoop pause;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, &pause, [&] {
            if (!copy || copy->Ready())
                pause.quit();
        });
        timer.start(20);
        pause.exec();
    }
    const double copied = ResidentMb();
    const double readSeconds = reading.elapsed() / 1000.0 + 0.6;
    for (int i = 0; i < 9 && saveOne(afterCopy); ++i) {
    }
    sender.closeWriteChannel();
    sender.waitForFinished(20000);
    auto print = [](const QString& when, const Saves& saves) {
        if (saves.fromF2.empty())
            return;
        PrintFigure("call saved elsewhere (F2) -> list and card shown" + when, Median(saves.fromF2), Median(saves.bare),
                    "goal: < 50 ms");
        const size_t slowest = std::max_element(saves.fromF2.begin(), saves.fromF2.end()) - saves.fromF2.begin();
        PrintFigure("  slowest of " + QString::number(saves.fromF2.size()), saves.fromF2[slowest], Median(saves.bare),
                    QString("goal: < 50 ms; %1 ms of it from the commit").arg(saves.fromCommit[slowest], 0, 'f', 1));
        PrintFigure("call committed elsewhere -> list and card shown" + when, Median(saves.fromCommit),
                    Median(saves.bare), "goal: < 50 ms");
    };
    print(", while the search's copy is read", whileCopying);
    print("", afterCopy);
    if (copy)
        out << QString("the search's copy of the customers: %1 rows, %2 MB, read whole %3 s after the search opened")
                   .arg(copy->rows())
                   .arg(copy->MemoryBytes() / 1048576.0, 0, 'f', 1)
                   .arg(readSeconds, 0, 'f', 1)
            << Qt::endl;
    out << QString("rows read at this workstation: customer card %1, call list %2")
               .arg(dm.CariTb->RowsRead())
               .arg(dm.ServisTB->RowsRead())
        << Qt::endl;

    // ------------------------------------------------------------- memory
    const double during = ResidentMb();
    search1.reset();
    card1.reset();
    calls1.reset();
    QApplication::processEvents();
    QTimer::singleShot(3500, &app, &QCoreApplication::quit);
    app.exec(); // the background connection of the search goes
    const double closed = ResidentMb();
    out << QString("memory: %1 MB before the windows, %2 MB with card, search and call window open, "
                   "%3 MB with the search's copy read, %4 MB after the saves, %5 MB after they closed "
                   "(goal: < 150 MB)")
               .arg(before, 0, 'f', 1)
               .arg(open, 0, 'f', 1)
               .arg(copied, 0, 'f', 1)
               .arg(during, 0, 'f', 1)
               .arg(closed, 0, 'f', 1)
        << Qt::endl;
    out << "load average at the end: " << LoadAverage() << Qt::endl;
    DM = nullptr;
    return 0;
}
