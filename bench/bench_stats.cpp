// The statistics windows on a large database (ten years of calls): the
// personnel summary, the customer summary and the problem report, each timed
// from the click until its grid is painted, beside the same counts made the
// way the reports were first written (one statement per staff member, customer
// or problem and state) run bare in the same run, the two alternated. The
// customer summary's one-by-one way is timed on the first 1,000 customers and
// extrapolated to all of them.
//
//   bench_stats [CUSTOMERS CALLS]     (default 100000 300000; the staff and
//                                      problem lists are the synthetic shop's)
#include "benchutil.h"
#include "common/ui/messages.h"
#include "common/ui/reportgrid.h"
#include "data/dm.h"
#include "data/fb.h"
#include "reports/encoksorunform.h"
#include "reports/musrapform.h"
#include "reports/perrapform.h"
#include "statliteral.h"
#include "testdb.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeView>

#include <ctime>
#include <vector>

namespace {

QTextStream out(stdout);

// Counts the statements that open a dataset of the data module.
struct OpenCounter
{
    qint64 opens = 0;
    explicit OpenCounter(TDM& dm)
    {
        for (TDataSet* ds :
             std::initializer_list<TDataSet*>{dm.CariTb, dm.ElamanTB, dm.SorunTB, dm.SonucTB, dm.ServisTB, dm.Servis1Tb,
                                              dm.TeknikTB, dm.CariQR, dm.TeknikQR, dm.ServisQR, dm.CariKodQR}) {
            auto previous = ds->AfterOpen;
            ds->AfterOpen = [this, previous](TDataSet* d) {
                ++opens;
                if (previous)
                    previous(d);
            };
        }
    }
};

// The processor time of the whole process (the embedded engine included), in
// milliseconds: what a run costs whatever else the machine is doing.
double CpuMs()
{
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

std::vector<double> cpuOf;

// Runs the window's command and paints the grid, as the user would see it.
double TimeShown(const std::function<void()>& command, TReportGrid* grid)
{
    const double cpu = CpuMs();
    const double ms = TimeMs([&] {
        command();
        grid->View()->viewport()->repaint();
        QApplication::processEvents();
    });
    cpuOf.push_back(CpuMs() - cpu);
    return ms;
}

void PrintCpu(const QString& what)
{
    out << QString("%1  processor %2 ms").arg(what, -46).arg(Median(cpuOf), 9, 'f', 1) << Qt::endl;
    cpuOf.clear();
}

QString LoadAverage()
{
    QFile f("/proc/loadavg");
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(' ', 0, 2) : QString();
}

void PrintStatements(const QString& what, qint64 ours, double theirs)
{
    out << QString("%1  statements %2   one by one %3   %4 times fewer   (goal: >= 50)")
               .arg(what, -46)
               .arg(ours)
               .arg(theirs, 0, 'f', 0)
               .arg(ours > 0 ? theirs / ours : 0.0, 0, 'f', 0)
        << Qt::endl;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int customers = args.size() > 2 ? args[1].toInt() : 100000;
    const int calls = args.size() > 2 ? args[2].toInt() : 300000;
    const int sample = std::min(customers, 1000);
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
    Msg::Script script;
    OpenCounter opened(dm);
    // A steady state: every row visited once, so that no old version is left
    // to clean up while measuring.
    BareRead(tr, "SELECT * FROM CARI");
    BareRead(tr, "SELECT * FROM SERVIS");

    out << "load average before measuring: " << LoadAverage() << Qt::endl;
    const int runs = 5;
    {
        TPerRapForm form;
        form.resize(1024, 700);
        form.show();
        QApplication::processEvents();
        std::vector<double> ours, bare;
        qint64 oursStatements = 0, bareStatements = 0;
        for (int i = 0; i < runs; ++i) {
            literal::Counter c(tr);
            bare.push_back(TimeMs([&] { literal::Personnel(c); }));
            bareStatements = c.statements();
            const qint64 before = opened.opens;
            ours.push_back(TimeShown(
                [&] {
                    form.ShowMenuPage();
                    form.OzetLinkClick();
                },
                form.GridView1));
            oursStatements = opened.opens - before;
        }
        PrintFigure(QString("personnel summary (%1 staff)").arg(form.GridView1->Arranger().FilteredCount()),
                    Median(ours), Median(bare), "goal: < 1000 ms");
        PrintCpu("personnel summary");
        PrintStatements("personnel summary", oursStatements, bareStatements);
    }
    {
        TMusRapForm form;
        form.resize(1024, 700);
        form.show();
        QApplication::processEvents();
        std::vector<double> ours, bare;
        qint64 oursStatements = 0;
        double bareStatements = 0;
        for (int i = 0; i < runs; ++i) {
            literal::Counter c(tr);
            const double ms = TimeMs([&] { literal::Customers(c, sample); });
            // The sample's five counts each, extrapolated to every customer;
            // the three statements before them are counted once.
            bare.push_back(ms * customers / sample);
            bareStatements = 3 + double(c.statements() - 3) * customers / sample;
            const qint64 before = opened.opens;
            ours.push_back(TimeShown(
                [&] {
                    form.ShowMenuPage();
                    form.OzetLinkClick();
                },
                form.GridView1));
            oursStatements = opened.opens - before;
        }
        PrintFigure(QString("customer summary (%1 customers)").arg(form.GridView1->Arranger().FilteredCount()),
                    Median(ours), Median(bare), QString("goal: < 1000 ms; bare from %1 customers").arg(sample));
        PrintCpu("customer summary");
        PrintStatements("customer summary", oursStatements, bareStatements);
        // Sorting the hundred thousand rows by name and turning them over.
        std::vector<double> sortName, sortBack;
        for (int i = 0; i < runs; ++i) {
            form.GridView1->SortBy(TMusRapForm::Toplam);
            sortName.push_back(TimeShown([&] { form.GridView1->TitleClicked(TMusRapForm::Musteri); }, form.GridView1));
            sortBack.push_back(TimeShown([&] { form.GridView1->TitleClicked(TMusRapForm::Musteri); }, form.GridView1));
        }
        cpuOf.clear();
        PrintFigure("sort the customers by name", Median(sortName), 0, "no baseline");
        PrintFigure("reverse the order", Median(sortBack), 0, "no baseline");
    }
    {
        TEncokSorunForm form;
        form.resize(1024, 700);
        form.show();
        QApplication::processEvents();
        std::vector<double> ours, bare;
        qint64 oursStatements = 0, bareStatements = 0;
        for (int i = 0; i < runs; ++i) {
            literal::Counter c(tr);
            bare.push_back(TimeMs([&] { literal::Problems(c); }));
            bareStatements = c.statements();
            const qint64 before = opened.opens;
            ours.push_back(TimeShown([&] { form.HesaplaBtnClick(); }, form.GridView1));
            oursStatements = opened.opens - before;
        }
        PrintFigure(QString("problem report (%1 problems)").arg(form.GridView1->Arranger().FilteredCount()),
                    Median(ours), Median(bare), "goal: < 1000 ms");
        PrintCpu("problem report");
        PrintStatements("problem report", oursStatements, bareStatements);
        out << "load average after measuring: " << LoadAverage() << Qt::endl;
    }
    return 0;
}
