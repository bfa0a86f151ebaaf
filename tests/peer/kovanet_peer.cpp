// A second workstation for the tests: a separate process with its own data
// module on the same database.
//
//   kovanet-peer watch DB DATASET SECONDS   opens the table DATASET, prints
//                                           "READY n CUR id", then after each event
//                                           of its table "ROWS n CUR id" and "READ
//                                           k" (rows read from the database so far)
//   kovanet-peer insert-customer DB CODE    saves a new customer through CariTb
//   kovanet-peer exec DB STATEMENT          runs and commits one statement
//   kovanet-peer save-calls DB SECONDS      saves a new service call through
//                                           ServisTB every few milliseconds,
//                                           printing "SAVED id msecs" after
//                                           each commit (msecs: the clock then)
//   kovanet-peer edit DB DATASET ID FIELD VALUE
//                                           changes one field of the row with
//                                           OTOMATIK ID through the data
//                                           module's table and saves it
#include "data/dm.h"
#include "data/fb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QString& line)
{
    QTextStream out(stdout);
    out << line << Qt::endl;
    fflush(stdout);
}

QString currentId(TDataSet* ds)
{
    TField* f = ds->FindField(QStringLiteral("CARI_KODU"));
    if (!f)
        f = ds->FindField(QStringLiteral("OTOMATIK"));
    return f && ds->RecordCount() ? f->AsString() : QStringLiteral("-");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3)
        return 2;
    fb::prepareLocalEnvironment(QCoreApplication::applicationDirPath());
    try {
        TDM dm;
        DM = &dm;
        dm.TeknikDB->DatabaseName = args[1];
        dm.TeknikDB->Open();
        if (args[0] == QLatin1String("watch") && args.size() == 4) {
            TDataSet* ds = dm.DataSetByName(args[2]);
            if (!ds)
                return 2;
            ds->Open();
            // After the data module has handled the event of the dataset's
            // table: the rows held, the current row and the rows read so far.
            QObject::connect(dm.MesajAl, &fb::EventListener::eventAlert, [ds](const QString& name, int count) {
                say(QStringLiteral("EVENT %1 %2").arg(name).arg(count));
                auto* table = qobject_cast<TIBTable*>(ds);
                if (table && name == table->TableName + QStringLiteral("POST")) {
                    say(QStringLiteral("ROWS %1 CUR %2").arg(ds->RecordCount()).arg(currentId(ds)));
                    say(QStringLiteral("READ %1").arg(ds->RowsRead()));
                }
            });
            say(QStringLiteral("READY %1 CUR %2").arg(ds->RecordCount()).arg(currentId(ds)));
            say(QStringLiteral("READ %1").arg(ds->RowsRead()));
            QTimer::singleShot(args[3].toInt() * 1000, &app, &QCoreApplication::quit);
            return app.exec();
        }
        if (args[0] == QLatin1String("insert-customer")) {
            dm.CariTb->Open();
            dm.CariTb->Append();
            dm.CariTb->FieldByName(QStringLiteral("CARI_KODU"))->SetAsString(args[2]);
            dm.CariTb->FieldByName(QStringLiteral("ADI"))->SetAsString(QStringLiteral("UZAK İSTASYON"));
            dm.CariTb->Post();
            say(QStringLiteral("SAVED"));
            return 0;
        }
        if (args[0] == QLatin1String("save-calls") && args.size() == 3) {
            dm.ServisTB->Open();
            say(QStringLiteral("READY"));
            int n = 0;
            QTimer timer;
            timer.setInterval(5);
            QObject::connect(&timer, &QTimer::timeout, [&dm, &n, &app] {
                try {
                    TIBTable* t = dm.ServisTB;
                    t->Append();
                    t->FieldByName(QStringLiteral("CARI_KODU"))->SetAsString(QStringLiteral("YEDEK"));
                    t->FieldByName(QStringLiteral("ADI"))->SetAsString(QStringLiteral("SÜREKLİ KAYIT %1").arg(++n));
                    t->FieldByName(QStringLiteral("TARIH"))->SetAsDateTime(QDateTime(QDate::currentDate(), QTime()));
                    t->FieldByName(QStringLiteral("DURUM"))->SetAsString(QStringLiteral("1"));
                    t->Post();
                    say(QStringLiteral("SAVED %1 %2")
                            .arg(t->FieldByName(QStringLiteral("OTOMATIK"))->AsInteger())
                            .arg(QDateTime::currentMSecsSinceEpoch()));
                } catch (const std::exception& e) {
                    QTextStream(stderr) << "hata: " << QString::fromUtf8(e.what()) << Qt::endl;
                    app.exit(1);
                }
            });
            timer.start();
            QTimer::singleShot(args[2].toInt() * 1000, &app, &QCoreApplication::quit);
            return app.exec();
        }
        if (args[0] == QLatin1String("edit") && args.size() == 6) {
            TDataSet* ds = dm.DataSetByName(args[2]);
            if (!ds)
                return 2;
            ds->Open();
            if (!ds->Locate(QStringLiteral("OTOMATIK"), args[3].toInt()))
                return 3;
            ds->Edit();
            ds->FieldByName(args[4])->SetAsString(args[5]);
            ds->Post();
            say(QStringLiteral("SAVED"));
            return 0;
        }
        if (args[0] == QLatin1String("exec")) {
            dm.CariKodQR->SetSQL(args[2]);
            dm.CariKodQR->ExecSQL();
            dm.TeknikTS->CommitRetaining();
            // The moment of the commit, for latency measurements.
            say(QStringLiteral("DONE %1").arg(QDateTime::currentMSecsSinceEpoch()));
            return 0;
        }
    } catch (const std::exception& e) {
        QTextStream(stderr) << "hata: " << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
    return 2;
}
