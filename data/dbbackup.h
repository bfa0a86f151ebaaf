#pragma once
// Backup, restore and checking of the program's database through the engine's
// own backup service. The backup window and the database tool both run these.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace dbbackup {

// Receives each line of the service's output as it arrives.
using LineSink = std::function<void(const QString& line)>;

// The tables that every database of the program holds, in the order their
// row counts are printed.
const QStringList& ProgramTables();

// Backs the database up into one backup file through the service manager
// that serves it (fb::ServiceManagerFor: throughServer when the program's own
// connection to this file goes through a server on this machine). Every
// output line goes to onLine. When the backup fails, a backup file that this
// run created or began to overwrite is removed and the error (fb::Error) is
// passed on; a file that the run never touched is left alone.
// The password (empty: the program's built-in one) is the database's, which a
// server checks; the embedded engine checks none.
void Backup(const QString& database, const QString& backupFile, bool throughServer, const LineSink& onLine,
            const QString& password = QString());

// What a database holds: its dialect, character set and the row count of
// each of ProgramTables().
struct Contents
{
    int dialect = 0;
    QString charset;
    QList<QPair<QString, qint64>> counts;
};

// Opens the database and checks that it is a complete database of this
// program: online (not left half-restored), dialect 1, WIN1254, holding every
// table of ProgramTables(). Throws fb::Error with a message that says what is
// wrong.
Contents Check(const QString& database, const QString& password = QString());

// Restores the backup file into target, a file on this machine, with the
// embedded engine: into a new file beside target first, which is checked
// (Check) and only then moved to target. An existing target is refused unless
// replace is true, and refused also then while anyone is connected to it.
// Nothing is left behind when the backup file is not a complete backup of
// this program's database. onLine receives the service's output.
Contents Restore(const QString& backupFile, const QString& target, bool replace, const LineSink& onLine,
                 const QString& password = QString());

// Restores the backup file into a temporary file, checks it (Check) and
// removes it.
Contents Verify(const QString& backupFile, const LineSink& onLine);

} // namespace dbbackup
