#pragma once
// Where the database is: "Server.ini" beside the program chooses a local file
// or a database on a server.
#include <QString>

struct ServerSettings
{
    bool client = false;
    QString ip;
    QString dizin;
};

// Never fails: a missing or unreadable file, section or key means local mode.
ServerSettings ReadServerIni(const QString& path);

// Client mode: IP + ":" + Dizin. Local mode: <programDir>/BMData/Kovanet.gdb.
QString DatabasePath(const ServerSettings& settings, const QString& programDir);
