// The request search and the request form on a large request table: opening
// the search (every request read), the keystrokes of a starts-with search (a
// walk over the rows read, the worst being a text that no request begins
// with), a contains keystroke (one statement), and opening the request form.
// Each figure is printed beside the bare read of the same rows, measured in
// the same run.
//
//   bench_istekara [REQUESTS]      (default 100000)
#include "benchutil.h"
#include "data/dm.h"
#include "data/fb.h"
#include "requests/istekaraform.h"
#include "requests/sistekform.h"
#include "testdb.h"

#include <QApplication>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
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
    const int requests = args.size() > 1 ? args[1].toInt() : 100000;
    PrepareTestEnvironment();

    QTemporaryDir dir;
    const QString path = dir.filePath("Kovanet.gdb");
    out << "Filling " << requests << " requests..." << Qt::endl;
    if (!MakeSyntheticDatabase(path, 1000, 0, requests))
        return 1;

    TDM dm;
    DM = &dm;
    dm.TeknikDB->DatabaseName = path;
    dm.TeknikDB->Open();
    fb::Transaction& tr = dm.TeknikTS->tr();

    const double bare = MedianMs([&] { BareRead(tr, "SELECT * FROM TEKNIK"); });

    const double open = MedianMs([&] {
        TIstekAraForm f;
        f.show();
        QApplication::processEvents();
        f.reject();
    });
    PrintFigure("open the search (" + QString::number(requests) + " requests)", open, bare, "no goal");

    TIstekAraForm f;
    f.show();
    QApplication::processEvents();
    TIBQuery* q = dm.TeknikQR;
    const int rows = q->RecordCount();
    q->SetRecNo(rows / 2);
    const QString name = q->FieldByName("ADI")->AsString();
    const QString formNo = q->FieldByName("FORM_NO")->AsString();
    q->First();

    const TypedTimes existing = TypeIntoInput(f.AramaEdit, name);
    PrintFigure("starts with, a name (\"" + name + "\"), per key", existing.median, bare, "goal: < 16 ms");
    const TypedTimes none = TypeIntoInput(f.AramaEdit, QStringLiteral("ĞĞĞĞ"));
    PrintFigure("starts with, no request (\"ĞĞĞĞ\"), per key", none.median, bare, "goal: < 16 ms");
    f.KistasRGClick(4);
    const TypedTimes form = TypeIntoInput(f.AramaEdit, formNo);
    PrintFigure("starts with, form number " + formNo + ", per key", form.median, bare, "goal: < 16 ms");
    const double worst = std::max({existing.worst, none.worst, form.worst});
    PrintFigure("starts with, slowest key of all the above", worst, bare, "goal: < 16 ms");

    f.AramaEdit->clear();
    f.KistasRGClick(1);
    f.SekilRGClick(1);
    const TypedTimes contains = TypeIntoInput(f.AramaEdit, QStringLiteral("YIL"), 3);
    PrintFigure("contains \"YIL\" in the surname, per key (one statement each)", contains.median, bare, "no goal");
    f.reject();

    // The request form shows the first request of the whole table.
    const double form1 = MedianMs(
        [&] {
            TSIstekForm w;
            w.show();
            QApplication::processEvents();
            w.reject();
        },
        3);
    PrintFigure("open the request form", form1, bare, "no goal");
    DM = nullptr;
    return 0;
}
