/*
 * Reads the server choice from an ini file, and DatabasePath turns the resulting settings into the
 * connection's database name.
 */
#include "app/startup.h"

#include "common/core/inifile.h"

#include <QDir>

ServerSettings ReadServerIni(const QString& path)
{
    ServerSettings s;
    IniFile ini(path);
    const QString section = QStringLiteral("SERVER OPTIMIZE");
    // Any nonzero Client counts as client mode; IP and Dizin are read only then and stay empty
    // otherwise.
    s.client = ini.readInteger(section, QStringLiteral("Client"), 0) != 0;
    if (s.client) {
        s.ip = ini.readString(section, QStringLiteral("IP"));
        s.dizin = ini.readString(section, QStringLiteral("Dizin"));
    }
    return s;
}

QString DatabasePath(const ServerSettings& settings, const QString& programDir)
{
    if (settings.client)
        return settings.ip + QLatin1Char(':') + settings.dizin;
    QString dir = QDir::toNativeSeparators(QDir(programDir).absolutePath());
    // The separator is added only when missing, so a programDir of "/opt/x" or "/opt/x/" both give
    // "/opt/x/BMData/Kovanet.gdb".
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    return dir + QStringLiteral("BMData") + QDir::separator() + QStringLiteral("Kovanet.gdb");
}
