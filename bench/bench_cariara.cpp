// The customer search on a large customer table: opening the window (every
// customer read, in name order) and the keystrokes of a begins-with search,
// the worst being a text that no customer begins with. Each figure is printed
// beside the bare read of the same rows, measured in the same run. A
// contains keystroke (one statement over the table) is shown for comparison.
//
//   bench_cariara [CUSTOMERS]      (default 100000)
#include "benchutil.h"
#include "data/dm.h"
#include "data/fb.h"
#include "masterdata/cariaraform.h"
#include "testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

namespace {
QTextStream out(stdout);
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int customers = args.size() > 1 ? args[1].toInt() : 100000;
    PrepareTestEnvironment();
    const QString bin = QCoreApplication::applicationDirPath();

    QTemporaryDir dir;
    const QString path = dir.filePath("Kovanet.gdb");
    out << "Filling " << customers << " customers..." << Qt::endl;
    if (!MakeSyntheticDatabase(path, customers, 0, 0))
        return 1;

    TDM dm;
    DM = &dm;
    dm.TeknikDB->DatabaseName = path;
    dm.TeknikDB->Open();
    fb::Transaction& tr = dm.TeknikTS->tr();

    const QString listSql = "SELECT * FROM CARI ORDER BY ADI";
    const double bare = MedianMs([&] { BareRead(tr, listSql); });

    // Opening: the window shown with every customer in name order.
    const double open = MedianMs([&] {
        TCariAraForm f;
        f.show();
        QApplication::processEvents();
        f.reject();
    });
    PrintFigure("open the search (" + QString::number(customers) + " customers)", open, bare, "no goal");

    TCariAraForm f;
    f.show();
    QApplication::processEvents();
    const int rows = dm.CariQR->RecordCount();
    // A name that exists, typed letter by letter, then one letter that no
    // customer's name continues with.
    dm.CariQR->SetRecNo(rows / 2);
    const QString name = dm.CariQR->FieldByName("ADI")->AsString();
    dm.CariQR->First();

    const TypedTimes existing = TypeIntoInput(f.AramaEdit, name, 7);
    PrintFigure("begins with, a name (\"" + name + "\"), per key", existing.median, bare, "goal: < 16 ms");
    const TypedTimes noMatch = TypeIntoInput(f.AramaEdit, name + QStringLiteral("Q"), 7);
    PrintFigure("begins with, no customer (\"" + name + "Q\"), last key", noMatch.last, bare, "goal: < 16 ms");
    const TypedTimes none = TypeIntoInput(f.AramaEdit, QStringLiteral("ĞĞĞĞĞĞ"), 7);
    PrintFigure("begins with, no customer (\"ĞĞĞĞĞĞ\"), per key", none.median, bare, "goal: < 16 ms");
    const double worst = std::max({existing.worst, noMatch.worst, none.worst});
    PrintFigure("begins with, slowest key of all the above", worst, bare, "goal: < 16 ms");
    out << "rows read once: " << rows << ", rows after the keystrokes: " << dm.CariQR->RecordCount() << Qt::endl;

    // For comparison: contains runs one statement per key.
    f.AramaEdit->clear();
    f.SekilRGChange(1);
    const TypedTimes contains = TypeIntoInput(f.AramaEdit, QStringLiteral("EM"), 3);
    PrintFigure("contains \"EM\", per key (one statement each)", contains.median, bare, "no goal");
    f.reject();
    DM = nullptr;
    return 0;
}
