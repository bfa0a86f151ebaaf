/*
 * Reads the server ini into ServerSettings and turns those settings into a database path and
 * connection parameters. ReadServerIni loads the file once; DatabasePath and UseShopPassword then
 * work only from the returned struct. A password is kept only when the file's mode denies read to
 * group and others; otherwise refusal carries a Turkish message and sifre stays empty.
 */
#include "common/core/serverini.h"

#include "common/core/inifile.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>

#include <sys/stat.h>

namespace {

// True when users other than the owner may read the file.
bool readableByOthers(const QString& path)
{
    struct stat st;
    // A failing stat counts as not readable by others.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // Only the group and other read bits count: mode 0640 gives true, 0600 false.
    return (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

} // namespace

ServerSettings ReadServerIni(const QString& path)
{
    ServerSettings s;
    IniFile ini(path);
    const QString section = QStringLiteral("SERVER OPTIMIZE");
    // Any non-zero integer means client mode; a value that is no number gives the default 0, so
    // local mode.
    s.client = ini.readInteger(section, QStringLiteral("Client"), 0) != 0;
    if (s.client) {
        // IP and Dizin are read only in client mode; in local mode they stay empty.
        s.ip = ini.readString(section, QStringLiteral("IP"));
        s.dizin = ini.readString(section, QStringLiteral("Dizin"));
    }
    const QString sifre = ini.readString(section, QStringLiteral("Sifre"));
    if (!sifre.isEmpty()) {
        // The permission check runs only when a password is present, so refusal and sifre are
        // never both set.
        if (readableByOthers(path)) {
            const QString file = QDir::toNativeSeparators(path);
            s.refusal = QStringLiteral("\"%1\" dosyası veritabanı şifresini içeriyor, ama bu bilgisayarın başka "
                                       "kullanıcıları da dosyayı okuyabiliyor. Şifre korunmadığı için program bu "
                                       "dosyayla açılmıyor.\n\nDosyayı yalnız sizin okuyabileceğiniz hale getirin:\n"
                                       "chmod 600 \"%1\"")
                            .arg(file);
        } else {
            s.sifre = sifre;
        }
    }
    return s;
}

QString DatabasePath(const ServerSettings& settings, const QString& dataDir)
{
    // The parts are joined without checks: ip "sunucu" and dizin "/veri/Kovanet.gdb" give
    // "sunucu:/veri/Kovanet.gdb"; an empty ip gives a leading ":".
    if (settings.client)
        return settings.ip + QLatin1Char(':') + settings.dizin;
    QString dir = QDir::toNativeSeparators(QDir(dataDir).absolutePath());
    // The separator is added only when missing, so a root folder does not get a doubled one.
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    return dir + QStringLiteral("BMData") + QDir::separator() + QStringLiteral("Kovanet.gdb");
}

void UseShopPassword(const ServerSettings& settings, QStringList& params)
{
    if (settings.sifre.isEmpty())
        return;
    const QString key = QStringLiteral("password=");
    // Every existing "password=" entry, in any letter case, is dropped first, so exactly one
    // password parameter remains after the append.
    params.erase(std::remove_if(params.begin(), params.end(),
                                [&](const QString& p) { return p.startsWith(key, Qt::CaseInsensitive); }),
                 params.end());
    params << key + settings.sifre;
}
