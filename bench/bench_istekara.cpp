// The request search on a large request table: opening it, and typing into
// it. For each keystroke, how long the window is busy with it (no key may
// hold it up longer than a frame, 16 ms), beside the bare statement that
// finds the same row; for the contains manner also how long until the answer
// is on the screen, beside the bare statement that reads the same first
// screen. Measured and bare runs take turns.
//
//   bench_istekara [CUSTOMERS CALLS REQUESTS]   (default 100000 300000 100000)
#include "benchutil.h"
#include "common/ui/dbcontrols.h"
#include "data/dm.h"
#include "data/fb.h"
#include "data/searchcopy.h"
#include "requests/istekaraform.h"
#include "testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

QTextStream out(stdout);
constexpr int kScreen = 20;

qint64 AnswerShown(TIstekAraForm& f)
{
    TDataSet* q = DM->TeknikQR;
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

    const Turns open = Alternate(
        [] {
            TIstekAraForm f;
            f.show();
            QApplication::processEvents();
            f.repaint();
            f.reject();
        },
        [&] { BareFirst(tr, "SELECT * FROM TEKNIK ORDER BY OTOMATIK", 100); });
    PrintFigure("open the search", open.measured, open.baseline, "goal: < 100 ms");

    TIstekAraForm f;
    f.show();
    QApplication::processEvents();
    TIBQuery* q = dm.TeknikQR;
    q->MoveBy(60);
    const QString name = q->FieldByName("ADI")->AsString();
    const QString formNo = q->FieldByName("FORM_NO")->AsString();
    q->First();

    // Starts with: each keystroke beside the statement that finds its row.
    // The row is looked for in the background: the window is busy with the
    // key itself and, later, with moving to the row found (the longer of the
    // two counts); the row is shown when the list has moved and repainted.
    auto startsWith = [&](int criterion, const QString& column, const QString& text, const QString& what) {
        f.KistasRGClick(criterion);
        std::vector<double> keys, shownMs, bare;
        for (int run = 0; run < 5; ++run) {
            f.AramaEdit->clear();
            QApplication::processEvents();
            for (int i = 0; i < text.size(); ++i) {
                const QString prefix = text.left(i + 1);
                const QString where =
                    column == "FORM_NO" ? "FORM_NO = " + prefix : column + " STARTING WITH " + QuotedStr(prefix);
                bare.push_back(TimeMs([&] {
                    BareFirst(tr, "SELECT FIRST 1 OTOMATIK FROM TEKNIK WHERE " + where + " ORDER BY OTOMATIK", 1);
                }));
                const qint64 start = MonotonicNs();
                double busy = Keystroke(f.AramaEdit, QString(text[i]));
                QElapsedTimer waited;
                waited.start();
                while (q->Seeking() && waited.elapsed() < 60000) {
                    QThread::usleep(100);
                    QElapsedTimer turn;
                    turn.start();
                    QApplication::processEvents();
                    busy = std::max(busy, turn.nsecsElapsed() / 1e6);
                }
                f.DBGrid1->repaint();
                shownMs.push_back((MonotonicNs() - start) / 1e6);
                keys.push_back(busy);
            }
        }
        PrintFigure("starts with " + what + ", per key (median)", Median(keys), Median(bare), "goal: < 16 ms");
        PrintFigure("starts with " + what + ", slowest key", *std::max_element(keys.begin(), keys.end()), Median(bare),
                    "goal: < 16 ms");
        PrintFigure("starts with " + what + ", row shown (median)", Median(shownMs), Median(bare), "found and painted");
    };
    startsWith(0, "ADI", name, "a name (\"" + name + "\")");
    startsWith(0, "ADI", "ĞĞĞĞ", "\"ĞĞĞĞ\" (no request)");
    startsWith(4, "FORM_NO", formNo, "form number " + formNo);
    // An old request's number: the rows found lie far beyond those held.
    QString farFormNo;
    {
        fb::Statement st(tr);
        st.prepare(QString("SELECT FIRST 1 SKIP %1 FORM_NO FROM TEKNIK ORDER BY OTOMATIK").arg(requests / 2));
        st.execute();
        if (st.fetch())
            farFormNo = st.value(0).toString();
        st.closeCursor();
    }
    q->First();
    startsWith(4, "FORM_NO", farFormNo, "form number " + farFormNo);
    out << "rows held by the list: " << q->RecordCount() << ", rows read: " << q->RowsRead() << Qt::endl;

    f.AramaEdit->clear();
    QApplication::processEvents();
    f.SekilRGClick(1);
    struct Case
    {
        int criterion;
        QString column, text, what;
    };
    const QList<Case> cases = {{1, "SOYADI", "YIL", "a surname part (\"YIL\")"},
                               {3, "TELEFON", "45 6", "a telephone part (\"45 6\")"},
                               {0, "ADI", "QQQ", "nothing (\"QQQ\")"}};
    double slowest = 0;
    for (const Case& c : cases) {
        f.KistasRGClick(c.criterion);
        std::vector<double> keys, answers, bare;
        for (int run = 0; run < 5; ++run) {
            f.AramaEdit->clear();
            QApplication::processEvents();
            bare.push_back(TimeMs([&] {
                BareFirst(tr, "SELECT * FROM TEKNIK WHERE " + c.column + " LIKE " + QuotedStr("%" + c.text + "%"),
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
    if (const fb::SearchCopy* copy = dm.TeknikQR->SearchCopyInUse())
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
