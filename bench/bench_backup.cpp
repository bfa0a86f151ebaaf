// Backup and restore of a large database beside a plain copy of the same file,
// measured in the same run and alternated round by round:
//   copy      the database file copied to a new file (the baseline)
//   backup    the engine's backup service, every output line read
//   window    the same backup started from the backup window; the clock stops
//             when the window shows "YEDEKLEME İŞLEMİ SONA ERDİ." Meanwhile a
//             5 ms timer of the window's thread records the longest pause of
//             its event loop, and the label counts the lines it painted.
//   restore   the tool's restore: into a new file, checked (opened, its seven
//             tables counted) and put in place
// Medians of the rounds, nanosecond clocks.
//
//   bench_backup [CUSTOMERS CALLS [ROUNDS]] [--from DB]
//        (default 100000 300000 3; --from copies an existing synthetic
//        database instead of filling a new one)
#include "benchutil.h"
#include "data/dbbackup.h"
#include "data/dm.h"
#include "data/fb.h"
#include "maintenance/yedekform.h"
#include "testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

#include <vector>

namespace {

QTextStream out(stdout);

double elapsedMs(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

// Counts the paints of one widget.
struct PaintCounter : QObject
{
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
    int count = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString from;
    const qsizetype fromAt = args.indexOf("--from");
    if (fromAt >= 0 && fromAt + 1 < args.size()) {
        from = args[fromAt + 1];
        args.remove(fromAt, 2);
    }
    const int customers = args.size() >= 2 ? args[0].toInt() : 100000;
    const int calls = args.size() >= 2 ? args[1].toInt() : 300000;
    const int rounds = args.size() >= 3 ? args[2].toInt() : 3;
    PrepareTestEnvironment();

    QTemporaryDir dir;
    const QString db = dir.filePath("Kovanet.gdb");
    if (!from.isEmpty()) {
        out << "Copying " << from << Qt::endl;
        if (!QFile::copy(from, db))
            return 1;
    } else if (!MakeSyntheticDatabase(db, customers, calls, 0)) {
        return 1;
    }
    const QString copy = dir.filePath("kopya.gdb");
    const QString backup = dir.filePath("yedek.gbk");
    const QString restored = dir.filePath("geri.gdb");

    try {
        // One backup first: it sweeps what the load left behind and brings the
        // file into the cache, so that every measured round starts alike.
        int lines = 0;
        dbbackup::Backup(db, backup, false, [&](const QString&) { ++lines; });
        const qint64 backupBytes = QFileInfo(backup).size();
        out << "database " << QFileInfo(db).size() / 1048576.0 << " MB, backup " << backupBytes / 1048576.0 << " MB, "
            << lines << " lines" << Qt::endl;

        // The window reads the database name from the data module.
        TDM dm;
        DM = &dm;
        dm.TeknikDB->DatabaseName = db;
        dm.TeknikDB->Open();

        std::vector<double> tCopy, tBackup, tWindow, tRestore, tPause;
        int painted = 0;
        for (int round = 0; round < rounds; ++round) {
            QFile::remove(copy);
            QElapsedTimer t;
            t.start();
            if (!QFile::copy(db, copy))
                return 1;
            tCopy.push_back(elapsedMs(t));

            QFile::remove(backup);
            t.restart();
            dbbackup::Backup(db, backup, false, [](const QString&) {});
            tBackup.push_back(elapsedMs(t));

            QFile::remove(backup);
            {
                TYedekForm f;
                f.show();
                QCoreApplication::processEvents();
                f.BEdit->setText(backup);
                QEventLoop loop;
                QObject::connect(&f, &TYedekForm::BackupEnded, &loop, &QEventLoop::quit);
                PaintCounter paints(f.DurumL);
                QElapsedTimer tick;
                double longest = 0;
                QTimer watch;
                watch.setInterval(5);
                QObject::connect(&watch, &QTimer::timeout, [&] {
                    longest = std::max(longest, elapsedMs(tick));
                    tick.restart();
                });
                t.restart();
                tick.start();
                watch.start();
                f.YedekBTN->click();
                loop.exec();
                f.DurumL->repaint();
                tWindow.push_back(elapsedMs(t));
                watch.stop();
                tPause.push_back(longest);
                painted = paints.count;
                if (f.DurumL->text() != QStringLiteral("YEDEKLEME İŞLEMİ SONA ERDİ."))
                    return 1;
            }

            QFile::remove(restored);
            t.restart();
            const dbbackup::Contents c = dbbackup::Restore(backup, restored, false, {});
            tRestore.push_back(elapsedMs(t));
            if (c.counts[0].second != customers && from.isEmpty())
                return 1;
            out << "round " << round + 1 << ": copy " << tCopy.back() << " ms, backup " << tBackup.back()
                << " ms, window " << tWindow.back() << " ms (longest pause " << tPause.back() << " ms, " << painted
                << " paints of the state line), restore " << tRestore.back() << " ms" << Qt::endl;
        }
        dm.TeknikDB->Close();
        DM = nullptr;

        const double base = Median(tCopy);
        out << "medians of " << rounds << " rounds; bare = plain copy of the database file" << Qt::endl;
        PrintFigure("backup (engine service, lines read)", Median(tBackup), base, "no goal");
        PrintFigure("backup from the window, to the final text", Median(tWindow), base, "no goal");
        PrintFigure("restore, checked and put in place", Median(tRestore), base, "no goal");
        out << "window's longest event-loop pause during the backup: median " << Median(tPause) << " ms" << Qt::endl;
    } catch (const std::exception& e) {
        out << "error: " << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
    return 0;
}
