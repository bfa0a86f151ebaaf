#pragma once
// Setting a shop up: the machine that holds the database (server-setup) and
// the workstations that use it (desk-setup), and the password the database
// tool connects with.
#include <QString>
#include <QStringList>

namespace shopsetup {

// The lines the tool's usage text adds for these commands.
QString UsageLines();

// The password the tool connects with: $ISC_PASSWORD when set, else the shop's
// password in the Server.ini the program reads, else the program's built-in
// one. Throws std::runtime_error (Turkish text) for a Server.ini that holds a
// password other users can read.
QString ToolPassword();

// kovanet-db server-setup [--yeni-sifre] [KLASÖR]
// As root on the database machine: checks that the Firebird server is
// installed and running, creates (or keeps) KLASÖR/Kovanet.gdb (KLASÖR: the
// server's data folder unless given) owned by the server's user, gives SYSDBA
// the shop's own random password (an earlier one set by this command is kept
// unless --yeni-sifre), writes this machine's own Server.ini and prints what
// the desks need. Returns the process's exit code.
int ServerSetup(const QStringList& args);

// kovanet-db desk-setup HOST [PATH]
// On a workstation: asks for the password (or takes $ISC_PASSWORD), writes
// Server.ini in the folder the program reads (readable by the user alone),
// tries the connection and says in Turkish whether it works and, if not, why.
// Returns 0 when the connection works.
int DeskSetup(const QStringList& args);

// Why a connection to HOST:PATH fails, in Turkish, or the empty text when it
// works (then `customers` holds the number of customer cards).
QString DiagnoseConnection(const QString& host, const QString& path, const QString& password, int* customers);

} // namespace shopsetup
