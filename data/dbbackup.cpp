#include "data/dbbackup.h"

#include "data/dbcreate.h"
#include "data/fb.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace dbbackup {
namespace {

// What a file looked like, to tell afterwards whether a run touched it.
struct FileState
{
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;

    static FileState Of(const QString& path)
    {
        FileState s;
        const QFileInfo info(path);
        s.exists = info.exists();
        if (s.exists) {
            s.size = info.size();
            s.modified = info.lastModified();
        }
        return s;
    }
    bool operator==(const FileState& o) const { return exists == o.exists && size == o.size && modified == o.modified; }
};

// True when the service manager runs on this machine, so that the files it
// names are this machine's files.
bool OnThisMachine(const QString& serviceManager)
{
    const qsizetype colon = serviceManager.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return true;
    const QString host = serviceManager.left(colon).toLower();
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

// The embedded engine's backup utility runs inside this process. When a
// backup file ends early it takes the file for the first of several volumes
// and asks for the next one on the process's standard input: with a terminal
// or a pipe there it would wait for an answer that never comes. The program
// and its tool never read their standard input, so it is pointed at
// /dev/null, where the question meets the end of the input and the restore
// ends with its error.
void DetachStandardInput()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const int fd = ::open("/dev/null", O_RDONLY);
        if (fd >= 0) {
            ::dup2(fd, STDIN_FILENO);
            if (fd != STDIN_FILENO)
                ::close(fd);
        }
    });
}

// Reads the output to its end. The engine reports most failures as errors of
// the service; a few (a backup file that ends early) only as an "ERROR:" line,
// which is turned into an error here.
void ReadOutput(fb::Service& service, const LineSink& onLine)
{
    QString line;
    QString failure;
    while (service.nextLine(&line)) {
        if (onLine)
            onLine(line);
        if (failure.isEmpty() && line.contains(QLatin1String("ERROR:")))
            failure = line.mid(line.indexOf(QLatin1String("ERROR:")) + 6).trimmed();
    }
    if (!failure.isEmpty())
        throw fb::Error(failure);
}

// Removes a regular file; anything else (a device, a folder) is left alone.
void RemoveFile(const QString& path)
{
    struct stat st;
    if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode))
        QFile::remove(path);
}

fb::ConnectParams Params(const QString& database, const QString& password)
{
    fb::ConnectParams p;
    p.database = database;
    if (!password.isEmpty())
        p.password = password;
    return p;
}

// Refuses to replace a database that someone is connected to.
void EnsureNotInUse(const QString& database, const QString& password)
{
    fb::Connection con;
    try {
        con.attach(Params(database, password));
    } catch (const fb::Error&) {
        // Not a database that can be opened: nobody works in it.
        return;
    }
    fb::Transaction tr(con);
    fb::Statement st(tr);
    st.prepare(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS "
                              "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND COALESCE(MON$SYSTEM_FLAG, 0) = 0"));
    st.execute();
    const qint64 others = st.fetch() ? st.value(0).toLongLong() : 0;
    st.closeCursor();
    tr.commit();
    if (others > 0)
        throw fb::Error(QStringLiteral("%1 şu anda kullanılıyor (%2 bağlantı); üzerine geri yüklemeden önce "
                                       "programı her bilgisayarda kapatın")
                            .arg(database)
                            .arg(others));
}

// Restores with the embedded engine into a file that must not exist yet.
void RestoreInto(const QString& backupFile, const QString& database, const LineSink& onLine)
{
    DetachStandardInput();
    fb::Service service;
    service.attach(QStringLiteral("service_mgr"));
    service.startRestore(backupFile, database, false);
    ReadOutput(service, onLine);
}

QString AbsoluteBackupFile(const QString& backupFile)
{
    const QFileInfo info(backupFile);
    if (!info.exists())
        throw fb::Error(QStringLiteral("Yedek dosyası bulunamadı: %1").arg(backupFile));
    if (!info.isFile() || !info.isReadable())
        throw fb::Error(QStringLiteral("Yedek dosyası okunamıyor: %1").arg(backupFile));
    return info.absoluteFilePath();
}

QString Explained(const QString& backupFile, const fb::Error& e)
{
    return QStringLiteral("%1 geri yüklenemedi; dosya bu programın tam bir yedeği değil ya da bozuk.\n%2")
        .arg(backupFile, e.message());
}

} // namespace

const QStringList& ProgramTables()
{
    static const QStringList tables = {QStringLiteral("CARI"),  QStringLiteral("PERSONEL"), QStringLiteral("SORUN"),
                                       QStringLiteral("SONUC"), QStringLiteral("SERVIS"),   QStringLiteral("TEKNIK"),
                                       QStringLiteral("BILGI")};
    return tables;
}

void Backup(const QString& database, const QString& backupFile, bool throughServer, const LineSink& onLine,
            const QString& password)
{
    QString path;
    const QString manager = fb::ServiceManagerFor(database, throughServer, &path);
    const bool local = OnThisMachine(manager);
    const FileState before = local ? FileState::Of(backupFile) : FileState();
    if (manager == QLatin1String("service_mgr"))
        DetachStandardInput();
    try {
        fb::Service service;
        if (password.isEmpty())
            service.attach(manager);
        else
            service.attach(manager, QStringLiteral("SYSDBA"), password);
        service.startBackup(path, backupFile);
        ReadOutput(service, onLine);
    } catch (...) {
        // A half-written backup would look like a good one.
        if (local) {
            const FileState after = FileState::Of(backupFile);
            if (after.exists && !(after == before))
                RemoveFile(backupFile);
        }
        try {
            throw;
        } catch (const fb::Error& e) {
            // The file the user chose is named by the program: the name in
            // the engine's own text is not always the whole one.
            if (!e.message().contains(QLatin1String("cannot open backup file")))
                throw;
            throw fb::Error(QStringLiteral("%1 yedek dosyası oluşturulamadı: klasörü yok ya da yazılamıyor.\n%2")
                                .arg(backupFile, e.message()),
                            e.sqlCode(), e.gdsCode());
        }
    }
}

namespace {

// Check, with the name the messages give: the database, or the backup file
// that was restored into it.
Contents CheckAs(const QString& database, const QString& shown, bool fromBackup, const QString& password = QString())
{
    const QString notOurs = fromBackup ? QStringLiteral("%1 bu programın veritabanının yedeği değil: ")
                                       : QStringLiteral("%1 bu programın veritabanı değil: ");
    fb::Connection con;
    try {
        con.attach(Params(database, password));
    } catch (const fb::Error& e) {
        throw fb::Error(QStringLiteral("Veritabanı açılamadı: %1\n%2").arg(shown, e.message()), e.sqlCode(),
                        e.gdsCode());
    }
    Contents c;
    fb::Transaction tr(con);
    auto rows = [&tr](const QString& sql) {
        QList<QVariantList> out;
        fb::Statement st(tr);
        st.prepare(sql);
        st.execute();
        while (st.fetch()) {
            QVariantList row;
            for (int i = 0; i < static_cast<int>(st.columns().size()); ++i)
                row << (st.isNull(i) ? QVariant() : st.value(i));
            out << row;
        }
        return out;
    };
    const auto db = rows(QStringLiteral("SELECT MON$SQL_DIALECT, MON$SHUTDOWN_MODE FROM MON$DATABASE"));
    if (db.isEmpty())
        throw fb::Error(QStringLiteral("Veritabanının bilgileri okunamadı: %1").arg(shown));
    c.dialect = db[0][0].toInt();
    if (db[0][1].toInt() != 0)
        throw fb::Error(fromBackup ? QStringLiteral("%1 eksik: geri yükleme tamamlanamadı").arg(shown)
                                   : QStringLiteral("%1 kapalı durumda (yarım kalmış bir geri yükleme)").arg(shown));
    const auto cs = rows(QStringLiteral("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE"));
    c.charset = cs.isEmpty() ? QString() : cs[0][0].toString().trimmed();
    if (c.dialect != 1)
        throw fb::Error((notOurs + QStringLiteral("SQL lehçesi %2 (1 olmalı)")).arg(shown).arg(c.dialect));
    if (c.charset != QLatin1String("WIN1254"))
        throw fb::Error((notOurs + QStringLiteral("karakter kümesi %2 (WIN1254 olmalı)"))
                            .arg(shown, c.charset.isEmpty() ? QStringLiteral("yok") : c.charset));
    QStringList present;
    for (const QVariantList& r :
         rows(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")))
        present << r[0].toString().trimmed();
    QStringList missing;
    for (const QString& t : ProgramTables())
        if (!present.contains(t))
            missing << t;
    if (!missing.isEmpty())
        throw fb::Error((notOurs + QStringLiteral("%2 tablosu yok")).arg(shown, missing.join(QLatin1String(", "))));
    for (const QString& t : ProgramTables())
        c.counts.append({t, rows(QStringLiteral("SELECT COUNT(*) FROM ") + t)[0][0].toLongLong()});
    tr.commit();
    return c;
}

} // namespace

Contents Check(const QString& database, const QString& password)
{
    return CheckAs(database, database, false, password);
}

Contents Restore(const QString& backupFile, const QString& target, bool replace, const LineSink& onLine,
                 const QString& password)
{
    if (dbcreate::IsServerPath(target))
        throw fb::Error(
            QStringLiteral("Geri yükleme bu bilgisayardaki bir dosyaya yapılır, sunucu adı verilmez: %1").arg(target));
    const QString source = AbsoluteBackupFile(backupFile);
    const QFileInfo targetInfo(target);
    if (targetInfo.exists()) {
        if (!replace)
            throw fb::Error(
                QStringLiteral("%1 zaten var; üzerine yazılmadı (üzerine yazmak için --force verin)").arg(target));
        if (!targetInfo.isFile())
            throw fb::Error(QStringLiteral("%1 bir dosya değil").arg(target));
        EnsureNotInUse(targetInfo.absoluteFilePath(), password);
    }
    const QString dir = targetInfo.absolutePath();
    if (!QDir().mkpath(dir))
        throw fb::Error(QStringLiteral("%1 klasörü oluşturulamadı").arg(dir));

    // The restore goes into a new file beside the target, which is put in
    // place only once it is known to be complete.
    QString temporary;
    {
        QTemporaryFile name(QDir(dir).filePath(QStringLiteral(".") + targetInfo.fileName() +
                                               QStringLiteral(".geri-yukleniyor-XXXXXX")));
        if (!name.open())
            throw fb::Error(QStringLiteral("%1 klasörüne yazılamıyor").arg(dir));
        temporary = name.fileName();
    } // the engine creates the file itself
    Contents contents;
    try {
        try {
            RestoreInto(source, temporary, onLine);
        } catch (const fb::Error& e) {
            throw fb::Error(Explained(backupFile, e), e.sqlCode(), e.gdsCode());
        }
        contents = CheckAs(temporary, backupFile, true);
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
            throw fb::Error(QStringLiteral("%1 yerine konamadı").arg(target));
    } catch (...) {
        RemoveFile(temporary);
        throw;
    }
    return contents;
}

Contents Verify(const QString& backupFile, const LineSink& onLine)
{
    const QString source = AbsoluteBackupFile(backupFile);
    QTemporaryDir dir;
    if (!dir.isValid())
        throw fb::Error(QStringLiteral("Geçici klasör oluşturulamadı"));
    const QString temporary = dir.filePath(QStringLiteral("dogrulama.gdb"));
    try {
        RestoreInto(source, temporary, onLine);
    } catch (const fb::Error& e) {
        throw fb::Error(Explained(backupFile, e), e.sqlCode(), e.gdsCode());
    }
    return CheckAs(temporary, backupFile, true);
}

} // namespace dbbackup
