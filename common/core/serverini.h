#pragma once
// Where the database is: "Server.ini" in the program's data folder chooses a
// local file or a database on a server. Read by start-up, the backup window
// and the database tool.
#include <QString>
#include <QStringList>

struct ServerSettings
{
    bool client = false;
    QString ip;
    QString dizin;
    // The shop's own database password (key "Sifre"); empty: the program's
    // built-in password, which older servers and databases rely on.
    QString sifre;
    // Not empty when the file holds a password but other users of the machine
    // may read it: the Turkish text that says so and how to mend it. The
    // program then does not start.
    QString refusal;
};

// Never fails: a missing or unreadable file, section or key means local mode.
ServerSettings ReadServerIni(const QString& path);

// Client mode: IP + ":" + Dizin. Local mode: <dataDir>/BMData/Kovanet.gdb.
QString DatabasePath(const ServerSettings& settings, const QString& dataDir);

// Puts the shop's password, when the settings name one, into connection
// parameters ("password=..."); otherwise they keep the built-in one.
void UseShopPassword(const ServerSettings& settings, QStringList& params);
