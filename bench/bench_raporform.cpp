// The free report on a large request table: opening the window (its first
// screen shown, then every request read and shown), sorting by a text column (its first time, which
// builds the column's Turkish order, and again), grouping by two columns, a
// filter, a footer total and the spreadsheet of all requests. Each step is
// timed until the grid has repainted, alternated with the bare read of the
// same rows in the same run (for the export, the statement that reads the
// three memos of every row, bare; beside it, once, the bare read with every
// memo read one by one), medians in milliseconds; the peak memory at the end.
//
//   bench_raporform [REQUESTS [DATABASE]]      (default 100000; a DATABASE
//   path is filled when missing and kept, for repeated runs)
#include "benchutil.h"
#include "common/ui/placement.h"
#include "common/ui/reportgridparts.h"
#include "data/dm.h"
#include "data/fb.h"
#include "requests/raporform.h"
#include "testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeView>

#include <ctime>
#include <vector>

namespace {

QTextStream out(stdout);

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
long StatusKb(const char* key)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Lets the grid show the result: pending layouts and paints done.
void Shown(TReportGrid* g)
{
    QApplication::processEvents();
    g->View()->viewport()->repaint();
    g->FooterBar()->repaint();
}

// The statement the export reads the memo texts of every row with
// (TDataSet::ReadMemosAhead), fetched bare: the database work of an export of
// rows already read.
void BareMemosAhead(fb::Transaction& tr)
{
    QStringList columns{"Q.OTOMATIK"};
    for (const char* m : {"DIGER_URUN", "ARIZANIN_TANIMI", "YAPILAN_ISIN_TANIMI"}) {
        const QString name = QStringLiteral("Q.") + QLatin1String(m);
        columns << name
                << QStringLiteral("CASE WHEN CHAR_LENGTH(%1) <= 1000 THEN CAST(%1 AS VARCHAR(1000)) END").arg(name);
    }
    // As TDataSet::ReadMemosAhead: the rows in the table's own order.
    const QString rows = TRaporForm::SelectStatement().replace(QStringLiteral(" order by DURUMU, OTOMATIK"), QString());
    BareRead(tr, QStringLiteral("select %1 from (%2) Q").arg(columns.join(", "), rows));
}

// The bare read with the memo texts of every row read one by one.
void BareReadWithMemos(fb::Transaction& tr)
{
    fb::Statement st(tr);
    st.prepare(TRaporForm::SelectStatement());
    st.execute();
    const int n = static_cast<int>(st.columns().size());
    std::vector<int> memos;
    for (int i = 0; i < n; ++i) {
        const QString name = st.columns()[i].name;
        if (name == QLatin1String("DIGER_URUN") || name == QLatin1String("ARIZANIN_TANIMI") ||
            name == QLatin1String("YAPILAN_ISIN_TANIMI"))
            memos.push_back(i);
    }
    volatile qsizetype sink = 0;
    while (st.fetch()) {
        for (int i = 0; i < n; ++i)
            sink = sink + (st.isNull(i) ? 0 : 1);
        for (int m : memos)
            sink = sink + st.value(m).toString().size();
    }
}

// Processor time of the whole process (the embedded engine's threads
// included), in milliseconds from nanoseconds.
double CpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Times f by the wall clock; adds the processor time it took to cpu.
double Timed(const std::function<void()>& f, std::vector<double>& cpu)
{
    const double c0 = CpuMs();
    const double ms = TimeMs(f);
    cpu.push_back(CpuMs() - c0);
    return ms;
}

// On a loaded machine the wall clock waits for other programs; the processor
// time beside it is the work done.
void PrintCpu(const std::vector<double>& step, const std::vector<double>& bare)
{
    out << QString("    processor time: %1 ms   bare %2 ms").arg(Median(step), 9, 'f', 1).arg(Median(bare), 8, 'f', 1)
        << Qt::endl;
}

// Alternates the bare read and the step; the medians of both.
void Step(const QString& what, const std::function<void()>& prepare, const std::function<void()>& step,
          const std::function<void()>& bare, const QString& goal, int runs = 5)
{
    std::vector<double> t, b, tc, bc;
    for (int i = 0; i < runs; ++i) {
        b.push_back(Timed(bare, bc));
        if (prepare)
            prepare();
        t.push_back(Timed(step, tc));
    }
    PrintFigure(what, Median(t), Median(b), goal);
    PrintCpu(tc, bc);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int requests = args.size() > 1 ? args[1].toInt() : 100000;
    PrepareTestEnvironment();

    QTemporaryDir dir;
    SetSettingsDir(dir.path());
    const QString path = args.size() > 2 ? args[2] : dir.filePath("Kovanet.gdb");
    if (!QFile::exists(path) && !MakeSyntheticDatabase(path, 1000, 0, requests))
        return 1;

    TDM dm;
    DM = &dm;
    dm.TeknikDB->DatabaseName = path;
    dm.TeknikDB->Open();
    fb::Transaction& tr = dm.TeknikTS->tr();
    // A steady state: every old version swept before measuring.
    BareRead(tr, "SELECT * FROM TEKNIK");
    const long startKb = StatusKb("VmRSS");
    // The window's own statement, bare.
    const QString sql = TRaporForm::SelectStatement();
    auto bare = [&] { BareRead(tr, sql); };
    auto memory = [](const QString& when) {
        out << QString("  memory %1: %2 MB resident, peak %3 MB")
                   .arg(when)
                   .arg(StatusKb("VmRSS") / 1024.0, 0, 'f', 1)
                   .arg(StatusKb("VmHWM") / 1024.0, 0, 'f', 1)
            << Qt::endl;
    };

    auto load = [] {
        QFile f("/proc/loadavg");
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(' ', 0, 2) : QString("?");
    };
    out << requests << " requests, load " << load() << Qt::endl;
    Step(
        "read the rows into TeknikQR alone", nullptr,
        [&] {
            dm.TeknikQR->SetSQL(sql);
            dm.TeknikQR->OpenPacked();
            dm.TeknikQR->Close();
        },
        bare, "the dataset's share of the opening", 3);
    {
        // The window shows its first screen (sorted by Durumu) while the rest
        // is read on a connection of its own: the clock stops once when the
        // first screen is painted, and again when every row is in and shown.
        // Beside them: the bare read of the first screen's rows, of all rows
        // (the same statement), and of all rows in the table's own order.
        const QString natural = QString(sql).replace(QStringLiteral(" order by DURUMU, OTOMATIK"), QString());
        std::vector<double> first, all, bareFirst, bareAll, bareNatural, cFirst, cAll;
        for (int i = 0; i < 3; ++i) {
            bareFirst.push_back(TimeMs([&] { BareFirst(tr, sql, TRaporForm::kFirstRows); }));
            bareAll.push_back(TimeMs(bare));
            bareNatural.push_back(TimeMs([&] { BareRead(tr, natural); }));
            const double c0 = CpuMs();
            QElapsedTimer clock;
            clock.start();
            TRaporForm f;
            f.resize(1366, 768);
            f.show();
            TReportGrid* w = f.cxGrid1DBTableView1;
            while (w->Arranger().FilteredCount() == 0 && !f.AllRowsIn())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            Shown(w);
            first.push_back(clock.nsecsElapsed() / 1e6);
            cFirst.push_back(CpuMs() - c0);
            while (!f.AllRowsIn())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            Shown(w);
            all.push_back(clock.nsecsElapsed() / 1e6);
            cAll.push_back(CpuMs() - c0);
            if (w->Arranger().FilteredCount() != requests)
                out << "  !! " << w->Arranger().FilteredCount() << " rows shown of " << requests << Qt::endl;
            f.reject();
        }
        PrintFigure("open the window: first screen shown", Median(first), Median(bareFirst), "goal: < 300 ms");
        PrintCpu(cFirst, bareFirst);
        PrintFigure("open the window: every row in and shown", Median(all), Median(bareAll),
                    "in the background; bare = the same statement");
        PrintCpu(cAll, bareAll);
        out << QString("    (the bare read of the same rows in the table's own order: %1 ms)")
                   .arg(Median(bareNatural), 0, 'f', 1)
            << Qt::endl;
    }

    TRaporForm f;
    f.resize(1366, 768);
    f.show();
    TReportGrid* g = f.cxGrid1DBTableView1;
    f.AwaitAllRows();
    Shown(g);
    memory("with the window open");
    const int soyadi = g->ColumnIndex("SOYADI");
    const int adi = g->ColumnIndex("ADI");
    const int sonuc = g->ColumnIndex("SONUC");
    const int durumu = g->ColumnIndex("DURUMU");
    const int total = g->ColumnIndex("GENEL_TOPLAM");

    {
        std::vector<double> bc, tc;
        std::vector<double> b{Timed(bare, bc)};
        const double first = Timed(
            [&] {
                g->SortBy(soyadi);
                Shown(g);
            },
            tc);
        PrintFigure("sort by Soyadı, first time (Turkish order built)", first, Median(b), "goal: < 300 ms");
        PrintCpu(tc, bc);
    }
    bool descending = false;
    Step(
        "sort by Soyadı again (reversed)", nullptr,
        [&] {
            descending = !descending;
            g->SortBy(soyadi, descending);
            Shown(g);
        },
        bare, "goal: < 300 ms");
    Step(
        "sort by Adı, then Soyadı (two columns)", nullptr,
        [&] {
            g->SetSort({{adi, false}, {soyadi, false}});
            Shown(g);
        },
        bare, "goal: < 300 ms");
    Step(
        "group by Sonuç and Durumu", [&] { g->ClearGrouping(); },
        [&] {
            g->GroupBy(sonuc);
            g->GroupBy(durumu);
            Shown(g);
        },
        bare, "goal: < 300 ms");
    const int groups = static_cast<int>(g->Arranger().Groups().size());
    ColumnFilter over;
    over.conditions = {FilterCondition{FilterOp::GreaterOrEqual, 1000.0, "1000"}};
    Step(
        "filter Genel Toplam >= 1000 (grouped)", [&] { g->ClearFilters(); },
        [&] {
            g->SetFilter(total, over);
            Shown(g);
        },
        bare, "goal: < 300 ms");
    const int filtered = g->Arranger().FilteredCount();
    Step(
        "footer Toplam of Genel Toplam (filtered)", [&] { g->SetSummary(total, GridSummary::None); },
        [&] {
            g->SetSummary(total, GridSummary::Sum);
            Shown(g);
        },
        bare, "goal: < 300 ms");
    out << "  (" << groups << " groups, " << filtered << " rows through the filter, footer " << g->FooterText(total)
        << ")" << Qt::endl;
    memory("after arranging");

    // The spreadsheet of every request, every column: three memos per row.
    g->ClearFilters();
    g->ClearGrouping();
    Shown(g);
    const QString xls = dir.filePath("rapor.xls");
    out << QString("  (the bare read with every memo read one by one: %1 ms)")
               .arg(TimeMs([&] { BareReadWithMemos(tr); }), 0, 'f', 1)
        << Qt::endl;
    Step(
        "export all rows, 18 columns, to .xls", nullptr, [&] { g->ExportXls(xls, "Teknik Servis Raporu"); },
        [&] { BareMemosAhead(tr); }, "goal: < 3000 ms", 3);
    out << "  (file " << QFile(xls).size() / 1024 << " KB)" << Qt::endl;
    memory("after exporting");
    g->GroupBy(sonuc);
    g->GroupBy(durumu);
    g->SetFilter(total, over);
    Step(
        "export grouped and filtered view", nullptr, [&] { g->ExportXls(xls, "Teknik Servis Raporu"); },
        [&] { BareMemosAhead(tr); }, "goal: < 3000 ms", 3);

    f.reject();
    out << "load at the end " << load() << Qt::endl;
    out << QString("memory: %1 MB resident before opening, peak %2 MB (goal: < 200 MB)")
               .arg(startKb / 1024.0, 0, 'f', 1)
               .arg(StatusKb("VmHWM") / 1024.0, 0, 'f', 1)
        << Qt::endl;
    DM = nullptr;
    return 0;
}
