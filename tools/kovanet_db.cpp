// The database tool: creates the program's database from schema.sql and fills
// it with demo or synthetic data.
//
//   kovanet-db create PATH
//   kovanet-db demo PATH                 creates PATH when missing, then fills it
//   kovanet-db synthetic PATH N M K      N customers, M calls, K requests
//   kovanet-db ensure-demo PATH          creates and fills PATH only when missing
//   kovanet-db stats PATH                recomputes the indexes' statistics
//   kovanet-db sql PATH STATEMENT        runs one statement, prints any rows
//   kovanet-db server-setup, desk-setup  a shop's server and desks (shopsetup.h)
//   kovanet-db backup PATH FILE.gbk      backs the database up (the engine's
//                                        backup service)
//   kovanet-db restore FILE.gbk PATH [--force]
//                                        restores a backup into a new file
//                                        (over an existing one with --force),
//                                        checks it and prints its row counts
//   kovanet-db verify FILE.gbk           restores into a temporary file,
//                                        prints the row counts, removes it
// backup, restore and verify print the engine's lines with -v.
//
// PATH is a file (embedded engine) or host:path (server). "create" and "demo"
// without PATH mean the program's own database, BMData/Kovanet.gdb in its data
// folder. A server is reached with the shop's password (shopsetup.h).
#include "common/core/utils.h"
#include "data/dbbackup.h"
#include "data/dbcreate.h"
#include "data/fb.h"
#include "demodata.h"
#include "shopsetup.h"
#include "synthetic.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

int usage()
{
    QTextStream(stderr) << "kullanım:\n"
                           "  kovanet-db create [DOSYA]\n"
                           "  kovanet-db demo [DOSYA]\n"
                           "  kovanet-db ensure-demo DOSYA\n"
                           "  kovanet-db synthetic DOSYA MÜŞTERİ SERVİS İSTEK\n"
                           "  kovanet-db stats DOSYA\n"
                           "  kovanet-db sql DOSYA KOMUT\n"
                           "  kovanet-db backup DOSYA YEDEK.gbk [-v]\n"
                           "  kovanet-db restore YEDEK.gbk DOSYA [--force] [-v]\n"
                           "  kovanet-db verify YEDEK.gbk [-v]\n"
                        << shopsetup::UsageLines();
    return 2;
}

bool isRemote(const QString& path)
{
    return dbcreate::IsServerPath(path);
}

void create(const QString& path)
{
    dbcreate::CreateDatabase(path, dbcreate::ReadSchema(QCoreApplication::applicationDirPath()),
                             shopsetup::ToolPassword());
    out() << "oluşturuldu: " << path << Qt::endl;
}

fb::ConnectParams params(const QString& path)
{
    fb::ConnectParams p;
    p.database = path;
    p.password = shopsetup::ToolPassword();
    return p;
}

// A file is looked for; a database on a server is tried.
bool databaseExists(const QString& path)
{
    if (!isRemote(path))
        return QFileInfo::exists(path);
    try {
        fb::Connection con;
        con.attach(params(path));
        return true;
    } catch (const fb::Error& e) {
        if (e.gdsCode() == isc_io_error)
            return false;
        throw;
    }
}

// Recomputes the selectivity of every index. The engine computes it only when
// an index is built; an index built on an empty table and filled afterwards
// leads the optimizer to poor plans until this runs.
void recomputeStatistics(fb::Connection& con)
{
    fb::Transaction tr(con);
    QStringList names;
    {
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        st.execute();
        while (st.fetch())
            names << st.value(0).toString().trimmed();
    }
    for (const QString& n : names)
        fb::Statement::executeImmediate(tr, QStringLiteral("SET STATISTICS INDEX ") + n);
    tr.commit();
}

// ------------------------------------------------------- backup and restore

// Takes "-v" and the flags named out of args; false when an unknown option is
// left.
bool takeOptions(QStringList& args, bool* verbose, const QString& flag = QString(), bool* flagSet = nullptr)
{
    QStringList rest;
    for (const QString& a : args) {
        if (a == QLatin1String("-v") || a == QLatin1String("--verbose"))
            *verbose = true;
        else if (!flag.isEmpty() && a == flag)
            *flagSet = true;
        else if (a.startsWith(QLatin1Char('-')) && a.size() > 1)
            return false;
        else
            rest << a;
    }
    args = rest;
    return true;
}

dbbackup::LineSink lineSink(bool verbose)
{
    if (!verbose)
        return {};
    return [](const QString& line) { out() << line << Qt::endl; };
}

void printContents(const dbbackup::Contents& c)
{
    out() << "SQL lehçesi " << c.dialect << ", karakter kümesi " << c.charset << Qt::endl;
    for (const auto& [table, count] : c.counts)
        out() << "  " << table.leftJustified(10) << QString::number(count).rightJustified(10) << Qt::endl;
}

// kovanet-db backup DB FILE.gbk [-v]
int backupCommand(QStringList args)
{
    bool verbose = false;
    if (!takeOptions(args, &verbose) || args.size() != 2)
        return usage();
    const QString database = args[0];
    const QString file = args[1];
    // A file that a server on this machine holds is backed up by that server.
    bool throughServer = false;
    if (!isRemote(database) && QFileInfo::exists(database)) {
        try {
            fb::Connection con;
            con.attach(params(database));
            throughServer = con.throughServer();
        } catch (const fb::Error&) {
            // The backup service says what is wrong with it.
        }
    }
    QElapsedTimer t;
    t.start();
    dbbackup::Backup(database, file, throughServer, lineSink(verbose), shopsetup::ToolPassword());
    out() << "yedeklendi: " << database << " -> " << file << " (";
    if (!isRemote(database))
        out() << QFileInfo(file).size() << " bayt, ";
    out() << QString::number(t.elapsed() / 1000.0, 'f', 1) << " sn)" << Qt::endl;
    return 0;
}

// kovanet-db restore FILE.gbk DB [--force] [-v]
int restoreCommand(QStringList args)
{
    bool verbose = false, force = false;
    if (!takeOptions(args, &verbose, QStringLiteral("--force"), &force) || args.size() != 2)
        return usage();
    const dbbackup::Contents c =
        dbbackup::Restore(args[0], args[1], force, lineSink(verbose), shopsetup::ToolPassword());
    out() << "geri yüklendi: " << args[0] << " -> " << args[1] << Qt::endl;
    printContents(c);
    return 0;
}

// kovanet-db verify FILE.gbk [-v]
int verifyCommand(QStringList args)
{
    bool verbose = false;
    if (!takeOptions(args, &verbose) || args.size() != 1)
        return usage();
    const dbbackup::Contents c = dbbackup::Verify(args[0], lineSink(verbose));
    out() << "yedek sağlam: " << args[0] << Qt::endl;
    printContents(c);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    fb::prepareLocalEnvironment(QCoreApplication::applicationDirPath(), DataDir());
    if (!args.isEmpty() && (args[0] == QLatin1String("server-setup") || args[0] == QLatin1String("desk-setup"))) {
        const int rc = args[0] == QLatin1String("server-setup") ? shopsetup::ServerSetup(args.mid(1))
                                                                : shopsetup::DeskSetup(args.mid(1));
        return rc < 0 ? usage() : rc;
    }
    if (args.size() == 1 && (args[0] == QLatin1String("create") || args[0] == QLatin1String("demo")))
        args << DataDir() + QStringLiteral("/BMData/Kovanet.gdb");
    if (args.size() < 2)
        return usage();
    const QString cmd = args[0];
    const QString path = args[1];
    try {
        if (cmd == QLatin1String("backup"))
            return backupCommand(args.mid(1));
        if (cmd == QLatin1String("restore"))
            return restoreCommand(args.mid(1));
        if (cmd == QLatin1String("verify"))
            return verifyCommand(args.mid(1));
        if (cmd == QLatin1String("create") && args.size() == 2) {
            create(path);
        } else if ((cmd == QLatin1String("demo") || cmd == QLatin1String("ensure-demo")) && args.size() == 2) {
            if (databaseExists(path)) {
                if (cmd == QLatin1String("ensure-demo")) {
                    out() << "veritabanı zaten var: " << path << Qt::endl;
                    return 0;
                }
            } else {
                create(path);
            }
            fb::Connection con;
            con.attach(params(path));
            FillDemo(con);
            recomputeStatistics(con);
            out() << "örnek veriler yüklendi" << Qt::endl;
        } else if (cmd == QLatin1String("synthetic") && args.size() == 5) {
            bool ok1, ok2, ok3;
            const int n = args[2].toInt(&ok1), m = args[3].toInt(&ok2), k = args[4].toInt(&ok3);
            if (!ok1 || !ok2 || !ok3 || n < 0 || m < 0 || k < 0)
                return usage();
            if (!databaseExists(path))
                create(path);
            QElapsedTimer t;
            t.start();
            {
                // A large cache, as the unique keys go in in no order; pages
                // reach the disk when the engine writes them, not one by one.
                fb::Connection con;
                fb::ConnectParams p = params(path);
                p.pageBuffers = 16384;
                if (!isRemote(path))
                    p.forcedWrites = 0;
                con.attach(p);
                FillSynthetic(con, {n, m, k});
                recomputeStatistics(con);
            }
            fb::Connection con;
            fb::ConnectParams p = params(path);
            if (!isRemote(path))
                p.forcedWrites = 1;
            con.attach(p);
            out() << n << " müşteri, " << m << " servis, " << k << " istek yüklendi (" << t.elapsed() << " ms)"
                  << Qt::endl;
        } else if (cmd == QLatin1String("stats") && args.size() == 2) {
            fb::Connection con;
            con.attach(params(path));
            recomputeStatistics(con);
            out() << "dizin istatistikleri yenilendi" << Qt::endl;
        } else if (cmd == QLatin1String("sql") && args.size() == 3) {
            fb::Connection con;
            con.attach(params(path));
            fb::Transaction tr(con);
            fb::Statement st(tr);
            st.prepare(args[2]);
            st.execute();
            if (st.isSelect()) {
                QStringList names;
                for (const auto& c : st.columns())
                    names << c.name;
                out() << names.join(QLatin1Char('|')) << Qt::endl;
                while (st.fetch()) {
                    QStringList vals;
                    for (int i = 0; i < static_cast<int>(st.columns().size()); ++i)
                        vals << st.value(i).toString();
                    out() << vals.join(QLatin1Char('|')) << Qt::endl;
                }
            } else {
                out() << st.affectedRows() << " kayıt" << Qt::endl;
            }
            tr.commit();
        } else {
            return usage();
        }
    } catch (const std::exception& e) {
        QTextStream(stderr) << "hata: " << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
    return 0;
}
