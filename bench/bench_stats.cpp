// The statistics windows on a large database (ten years of calls): the
// personnel summary, the customer summary and the problem report, each timed
// from the click until its grid is painted, beside
//   - bare: the same statements the summary runs (the list of staff,
//     customers or problems, and the pass over the calls), every row fetched
//     and nothing kept, one after another on one attachment (the customer
//     summary reads the parts of its pass on two at once), and
//   - one by one: the same counts made the way the reports were first written
//     (one statement per staff member, customer or problem and state), run
//     bare;
// all three in the same run, taking turns (the slow one-by-one way every
// other turn). The customer summary's one-by-one way is timed on the first
// 1,000 customers and extrapolated to all of them.
//
//   bench_stats [--only personnel|customers|problems] [CUSTOMERS CALLS [STAFF PROBLEMS]]
//       default 100000 300000 30 50: the synthetic shop's staff and problem
//       lists are lengthened to STAFF and PROBLEMS names, and the calls spread
//       over them (a quarter of the added staff's calls with a second member);
//       --only times one of the three (to profile it)
#include "benchutil.h"
#include "common/ui/messages.h"
#include "common/ui/reportgrid.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/fb.h"
#include "data/fbscan.h"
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

// Counts the statements that open a dataset of the data module, and the
// passes over rows.
struct OpenCounter
{
    qint64 opens = 0;
    qint64 statements() const { return opens + fb::RowScan::Started(); }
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

// Lengthens the staff and problem lists to the given sizes and gives the added
// names their share of the calls: the calls are dealt out by their number, in
// one pass over the calls (on an attachment of its own that writes the pages
// when the engine chooses, as the synthetic filling does; forced writes are
// turned on again afterwards).
void Widen(const QString& path, int staff, int problems)
{
    fb::ConnectParams p;
    p.database = path;
    p.pageBuffers = 16384;
    p.forcedWrites = 0;
    {
        fb::Connection con;
        con.attach(p);
        fb::Transaction tr(con);
        auto names = [&](const QString& sql) {
            QStringList list;
            fb::Statement st(tr);
            st.prepare(sql);
            st.execute();
            while (st.fetch())
                list << st.value(0).toString();
            return list;
        };
        auto insert = [&](const QString& sql, const QString& value) {
            fb::Statement st(tr);
            st.prepare(sql);
            st.setParams({value});
            st.execute();
        };
        static const QStringList first = {"ALİ", "VELİ", "FATMA", "HÜLYA", "ORHAN", "SEVGİ", "TOLGA", "DERYA", "MURAT"};
        static const QStringList last = {"KORKMAZ", "ERDEM", "POLAT", "ÜNAL", "ŞEN", "GÜNEŞ", "KARA", "TAŞ", "IŞIK"};
        QStringList staffNames = names("SELECT ELEMAN FROM PERSONEL ORDER BY OTOMATIK");
        const int ownStaff = staffNames.size();
        for (int i = 0; staffNames.size() < staff; ++i) {
            QString name = first[i % first.size()] + ' ' + last[(i / first.size() + i) % last.size()];
            if (i >= first.size() * last.size())
                name += QString::number(i);
            // Now and then a name inside another: "ALİ KORKMAZ", "ALİ KORKMAZOĞLU".
            if (i % 7 == 6)
                name = staffNames.last() + QStringLiteral("OĞLU");
            if (staffNames.contains(name))
                continue;
            staffNames << name;
            insert("INSERT INTO PERSONEL (ELEMAN) VALUES (?)", name);
        }
        QStringList problemNames = names("SELECT SORUN FROM SORUN ORDER BY OTOMATIK");
        const int ownProblems = problemNames.size();
        for (int i = 1; problemNames.size() < problems; ++i) {
            const QString name = QStringLiteral("ARIZA TÜRÜ %1").arg(i, 2, 10, QChar('0'));
            problemNames << name;
            insert("INSERT INTO SORUN (SORUN) VALUES (?)", name);
        }
        auto dealt = [](const QString& column, const QString& key, const QStringList& list, int own,
                        const QString& added) {
            QString sql = QString("CASE MOD(%1, %2)").arg(key).arg(list.size());
            for (int k = own; k < list.size(); ++k)
                sql += QString(" WHEN %1 THEN %2").arg(k).arg(QString(added).replace("#", QuotedStr(list[k])));
            return sql + " ELSE " + column + " END";
        };
        QVector<QString> parts;
        if (staffNames.size() > ownStaff)
            parts << "SERVIS_ELAMANI = " + dealt("SERVIS_ELAMANI", "OTOMATIK * 7 + 3", staffNames, ownStaff,
                                                 "CASE WHEN MOD(OTOMATIK, 4) = 0 THEN SERVIS_ELAMANI || " +
                                                     QuotedStr(" , ") + " || # ELSE # END");
        if (problemNames.size() > ownProblems)
            parts << "SORUN = " + dealt("SORUN", "OTOMATIK", problemNames, ownProblems, "#");
        if (!parts.isEmpty())
            fb::Statement::executeImmediate(tr,
                                            "UPDATE SERVIS SET " + QStringList(parts.begin(), parts.end()).join(", "));
        tr.commit();
    }
    fb::Connection con;
    p.forcedWrites = 1;
    p.pageBuffers = 0;
    con.attach(p);
}

// "what   one by one 12345.6 ms   (123 times the summary)"
void PrintOneByOne(const QString& what, double ms, double oursMs)
{
    out << QString("%1  one by one %2 ms   (%3 times the summary's time)")
               .arg(what, -46)
               .arg(ms, 10, 'f', 1)
               .arg(oursMs > 0 ? ms / oursMs : 0.0, 0, 'f', 1)
        << Qt::endl;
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
    QStringList args = app.arguments();
    QString only;
    if (const qsizetype at = args.indexOf("--only"); at > 0 && at + 1 < args.size()) {
        only = args[at + 1];
        args.remove(at, 2);
    }
    auto timed = [&](const QString& what) { return only.isEmpty() || only == what; };
    const int customers = args.size() > 2 ? args[1].toInt() : 100000;
    const int calls = args.size() > 2 ? args[2].toInt() : 300000;
    const int staff = args.size() > 4 ? args[3].toInt() : 30;
    const int problems = args.size() > 4 ? args[4].toInt() : 50;
    const int sample = std::min(customers, 1000);
    PrepareTestEnvironment();
    QTemporaryDir dir;
    const QString path = dir.filePath("Kovanet.gdb");
    // The synthetic database made once (KOVANET_BENCH_DIR) and copied: the
    // lists are lengthened below, on the copy only.
    const QString made = SyntheticDatabase(dir.path(), customers, calls, 0);
    if (made.isEmpty())
        return 1;
    const bool kept = !made.startsWith(dir.path());
    if (!(kept ? QFile::copy(made, path) : QFile::rename(made, path)))
        return 1;

    Widen(path, staff, problems);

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
    if (timed("personnel")) {
        TPerRapForm form;
        form.resize(1024, 700);
        form.show();
        QApplication::processEvents();
        std::vector<double> ours, bare, oneByOne;
        qint64 oursStatements = 0, oneByOneStatements = 0;
        const QString staffSql =
            "SELECT OTOMATIK, ELEMAN FROM PERSONEL ORDER BY " + dm.TeknikDB->OrderByForIndex("PERSONEL_IDX1");
        for (int i = 0; i < runs; ++i) {
            bare.push_back(TimeMs([&] {
                BareRead(tr, staffSql);
                BareRead(tr, statrules::CallScanSql("SERVIS_ELAMANI"));
            }));
            const qint64 before = opened.statements();
            ours.push_back(TimeShown(
                [&] {
                    form.ShowMenuPage();
                    form.OzetLinkClick();
                },
                form.GridView1));
            oursStatements = opened.statements() - before;
            if (i % 2 == 0) {
                literal::Counter c(tr);
                oneByOne.push_back(TimeMs([&] { literal::Personnel(c); }));
                oneByOneStatements = c.statements();
            }
        }
        PrintFigure(QString("personnel summary (%1 staff)").arg(form.GridView1->Arranger().FilteredCount()),
                    Median(ours), Median(bare), "goal: < 1000 ms");
        PrintCpu("personnel summary");
        PrintOneByOne("personnel summary", Median(oneByOne), Median(ours));
        PrintStatements("personnel summary", oursStatements, oneByOneStatements);
    }
    if (timed("customers")) {
        TMusRapForm form;
        form.resize(1024, 700);
        form.show();
        QApplication::processEvents();
        std::vector<double> ours, bare, oneByOne;
        qint64 oursStatements = 0;
        double oneByOneStatements = 0;
        for (int i = 0; i < runs; ++i) {
            // The summary's statements one after another on one attachment
            // (it reads the calls' parts on two).
            const QStringList callSql = statrules::CustomerCallSql();
            bare.push_back(TimeMs([&] {
                BareRead(tr, statrules::CustomerListSql());
                for (const QString& sql : callSql)
                    BareRead(tr, sql);
            }));
            const qint64 before = opened.statements();
            ours.push_back(TimeShown(
                [&] {
                    form.ShowMenuPage();
                    form.OzetLinkClick();
                },
                form.GridView1));
            oursStatements = opened.statements() - before;
            if (i % 2 == 0) {
                literal::Counter c(tr);
                const double ms = TimeMs([&] { literal::Customers(c, sample); });
                // The sample's five counts each, extrapolated to every
                // customer; the three statements before them are counted once.
                oneByOne.push_back(ms * customers / sample);
                oneByOneStatements = 3 + double(c.statements() - 3) * customers / sample;
            }
        }
        PrintFigure(QString("customer summary (%1 customers)").arg(form.GridView1->Arranger().FilteredCount()),
                    Median(ours), Median(bare), "goal: < 1000 ms");
        PrintCpu("customer summary");
        PrintOneByOne(QString("customer summary (from %1 customers)").arg(sample), Median(oneByOne), Median(ours));
        PrintStatements("customer summary", oursStatements, oneByOneStatements);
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
    if (timed("problems")) {
        TEncokSorunForm form;
        form.resize(1024, 700);
        form.show();
        QApplication::processEvents();
        std::vector<double> ours, bare, oneByOne;
        qint64 oursStatements = 0, oneByOneStatements = 0;
        const QString problemSql =
            "SELECT OTOMATIK, SORUN FROM SORUN ORDER BY " + dm.TeknikDB->OrderByForIndex("SORUN_IDX1");
        for (int i = 0; i < runs; ++i) {
            bare.push_back(TimeMs([&] {
                BareRead(tr, problemSql);
                BareRead(tr, statrules::CallScanSql("SORUN"));
            }));
            const qint64 before = opened.statements();
            ours.push_back(TimeShown([&] { form.HesaplaBtnClick(); }, form.GridView1));
            oursStatements = opened.statements() - before;
            if (i % 2 == 0) {
                literal::Counter c(tr);
                oneByOne.push_back(TimeMs([&] { literal::Problems(c); }));
                oneByOneStatements = c.statements();
            }
        }
        PrintFigure(QString("problem report (%1 problems)").arg(form.GridView1->Arranger().FilteredCount()),
                    Median(ours), Median(bare), "goal: < 1000 ms");
        PrintCpu("problem report");
        PrintOneByOne("problem report", Median(oneByOne), Median(ours));
        PrintStatements("problem report", oursStatements, oneByOneStatements);
    }
    out << "load average after measuring: " << LoadAverage() << Qt::endl;
    return 0;
}
