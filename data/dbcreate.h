#pragma once
// Creating a database file from the schema script.
#include <QString>
#include <QStringList>

namespace dbcreate {

// Splits a script into statements: ';' ends a statement, "SET TERM x ;"
// changes the terminator, "--" comments and blank lines are dropped.
QStringList SplitScript(const QString& script);

// The schema script shipped beside the programs (schema.sql in programDir).
QString ReadSchema(const QString& programDir);

// True for a server database name (host:path).
bool IsServerPath(const QString& path);

// Creates the file and runs the script in it. Refuses to overwrite an
// existing file (throws fb::Error with a clear message). A database on a
// server is created with the password given (else the built-in one).
void CreateDatabase(const QString& path, const QString& script, const QString& password = QString());

} // namespace dbcreate
