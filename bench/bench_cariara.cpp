// The customer search on a large customer table: opening it, and typing into
// it. For each keystroke, how long the window is busy with it (no key may
// hold it up longer than a frame, 16 ms), beside the bare statement that
// finds the same row; for the contains manner also how long until the answer
// is on the screen, beside the bare statement that reads the same first
// screen of customers. Measured and bare runs take turns.
//
//   bench_cariara [CUSTOMERS CALLS REQUESTS]   (default 100000 300000 100000)
#include "benchutil.h"
#include "common/ui/dbcontrols.h"
#include "data/dm.h"
#include "data/fb.h"
#include "data/searchcopy.h"
#include "masterdata/cariaraform.h"
#include "testdb.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

QTextStream out(stdout);

// The screen's worth of rows a contains answer must bring.
constexpr int kScreen = 20;

// Waits until the list holds a screen of rows or its search has ended, then
// paints it; the monotonic clock then.
qint64 AnswerShown(TCariAraForm& f)
{
    TDataSet* q = DM->CariQR;
    QEventLoop loop;
    auto done = [&] { return !q->Active() || !q->Fetching() || q->RecordCount() >= kScreen; };
    auto c = QObject::connect(q, &TDataSet::Fetched, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    QObject::disconnect(c);
    f.DBGrid1->repaint();
    return MonotonicNs();
}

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
    out << "load average at the start: " << LoadAverage() << Qt::endl;

    TDM dm;
    DM = &dm;
    dm.TeknikDB->DatabaseName = path;
    dm.TeknikDB->Open();
    fb::Transaction& tr = dm.TeknikTS->tr();
    const QString order = dm.TeknikDB->OrderByForIndex("CARI_IDX1");

    // Opening: the first screen of every customer in name order.
    const Turns open = Alternate(
        [] {
            TCariAraForm f;
            f.show();
            QApplication::processEvents();
            f.repaint();
            f.reject();
        },
        [&] { BareFirst(tr, "SELECT * FROM CARI ORDER BY " + order, 100); });
    PrintFigure("open the search", open.measured, open.baseline, "goal: < 100 ms");

    TCariAraForm f;
    f.show();
    QApplication::processEvents();
    // A name from the middle of the list.
    dm.CariQR->MoveBy(60);
    const QString name = dm.CariQR->FieldByName("ADI")->AsString();
    dm.CariQR->First();

    // Begins with: each keystroke beside the statement that finds its row.
    auto beginsWith = [&](const QString& text, const QString& what) {
        std::vector<double> keys, bare;
        for (int run = 0; run < 5; ++run) {
            f.AramaEdit->clear();
            QApplication::processEvents();
            for (int i = 0; i < text.size(); ++i) {
                const QString prefix = text.left(i + 1);
                bare.push_back(TimeMs([&] {
                    BareFirst(tr,
                              "SELECT FIRST 1 ADI, SOYADI, OTOMATIK FROM CARI WHERE ADI STARTING WITH " +
                                  QuotedStr(prefix) + " ORDER BY " + order,
                              1);
                }));
                keys.push_back(Keystroke(f.AramaEdit, QString(text[i])));
            }
        }
        PrintFigure("begins with " + what + ", per key (median)", Median(keys), Median(bare), "goal: < 16 ms");
        PrintFigure("begins with " + what + ", slowest key", *std::max_element(keys.begin(), keys.end()), Median(bare),
                    "goal: < 16 ms");
    };
    beginsWith(name, "\"" + name + "\"");
    beginsWith(name + "Q", "\"" + name + "Q\" (no customer)");
    beginsWith("ĞĞĞĞ", "\"ĞĞĞĞ\" (no customer)");
    out << "rows held by the list: " << dm.CariQR->RecordCount() << ", rows read: " << dm.CariQR->RowsRead()
        << Qt::endl;

    // Contains: the key hands the search over at once; the answer comes.
    f.AramaEdit->clear();
    QApplication::processEvents();
    f.SekilRGChange(1);
    struct Case
    {
        int criterion;
        QString column, text, what;
    };
    const QList<Case> cases = {{0, "ADI", "EM", "a name part (\"EM\")"},
                               {1, "SOYADI", "ŞİM", "a surname part (\"ŞİM\")"},
                               {3, "TELEFON", "45 6", "a telephone part (\"45 6\")"},
                               {0, "ADI", "QQQ", "nothing (\"QQQ\")"}};
    double slowest = 0;
    for (const Case& c : cases) {
        f.KistasRGChange(c.criterion);
        std::vector<double> keys, answers, bare;
        for (int run = 0; run < 5; ++run) {
            f.AramaEdit->clear();
            QApplication::processEvents();
            bare.push_back(TimeMs([&] {
                BareFirst(tr, "SELECT * FROM CARI WHERE " + c.column + " LIKE " + QuotedStr("%" + c.text + "%"),
                          kScreen);
            }));
            for (int i = 0; i < c.text.size(); ++i) {
                const qint64 start = MonotonicNs();
                keys.push_back(Keystroke(f.AramaEdit, QString(c.text[i])));
                if (i == c.text.size() - 1)
                    answers.push_back((AnswerShown(f) - start) / 1e6);
            }
        }
        slowest = std::max(slowest, *std::max_element(keys.begin(), keys.end()));
        PrintFigure("contains " + c.what + ", per key (median)", Median(keys), Median(bare), "goal: < 16 ms");
        PrintFigure("contains " + c.what + ", answer on screen", Median(answers), Median(bare), "goal: < 100 ms");
    }
    PrintFigure("contains, slowest key of all the above", slowest, 0, "goal: < 16 ms");
    if (const fb::SearchCopy* copy = dm.CariQR->SearchCopyInUse())
        out << QString("copy of the searched columns: %1 rows, %2 MB, read whole %3 time(s)")
                   .arg(copy->rows())
                   .arg(copy->MemoryBytes() / 1048576.0, 0, 'f', 1)
                   .arg(copy->WholeReads())
            << Qt::endl;
    f.reject();
    out << "load average at the end: " << LoadAverage() << Qt::endl;
    DM = nullptr;
    return 0;
}
