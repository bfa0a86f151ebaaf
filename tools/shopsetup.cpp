/*
 * Sets a shop up in two commands and checks connections for both. Server-setup runs as root on the
 * database machine: it checks that the Firebird server is installed and answering, creates the
 * database or keeps the existing one, and hands it to the server's user. It then tries each
 * password this machine knows for SYSDBA and replaces it with a random one when needed, checks the
 * result the way a desk would, writes the local Server.ini and prints what the desks must enter.
 * Desk-setup writes a workstation's Server.ini and reports, through DiagnoseConnection, whether
 * the connection works and why not. DiagnoseConnection first probes TCP so that network failures
 * get their own messages before Firebird is asked. Errors in serverSetup are thrown through fail
 * and become exit code 1 in ServerSetup.
 */
#include "shopsetup.h"

#include "common/core/inifile.h"
#include "common/core/serverini.h"
#include "common/core/utils.h"
#include "data/dbcreate.h"
#include "data/fb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include <arpa/inet.h>
#include <grp.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace shopsetup {

namespace {

// Where Debian's Firebird 3 server keeps its parts.
const QString kServerBinary = QStringLiteral("/usr/sbin/firebird");
// Default folder for server-setup when no folder is given, and the folder desk-setup assumes when
// only a host is given.
const QString kServerDataDir = QStringLiteral("/var/lib/firebird/3.0/data");
const QString kServerConf = QStringLiteral("/etc/firebird/3.0/firebird.conf");
const QString kSysdbaFile = QStringLiteral("/etc/firebird/3.0/SYSDBA.password");
// Account that must own the data folder and the database file; its uid and gid are also used for
// the write check run in a child process.
const char* const kServerUser = "firebird";
// Firebird's default port, used for the local probe and by DiagnoseConnection unless the host
// carries a "/port" suffix.
constexpr int kPort = 3050;
const QString kDatabaseFile = QStringLiteral("Kovanet.gdb");
// Password that fb::ConnectParams carries by default; server-setup always replaces it, and
// ToolPassword falls back on it.
const QString kBuiltInPassword = fb::ConnectParams().password;

QTextStream& out()
{
    // A single function-local stream, so every caller writes through the same buffer and output
    // stays in order.
    static QTextStream s(stdout);
    return s;
}

QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

QString serverIniPath()
{
    // Both setup commands and ToolPassword read or write this one path in the folder DataDir()
    // returns.
    return DataDir() + QStringLiteral("/Server.ini");
}

// ------------------------------------------------------------ the network

enum class Reach { Open, NoSuchName, Refused, Unreachable };

// Tries a TCP connection to host:port within a few seconds.
Reach tryPort(const QString& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Passing the port as a service string resolves host and port together; any lookup failure,
    // temporary ones included, is reported as NoSuchName.
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return Reach::NoSuchName;
    // Outcomes only improve across addresses: Refused replaces Unreachable, and Open ends the
    // loop. For example, an unreachable IPv6 address followed by a refusing IPv4 one gives
    // Refused.
    Reach best = Reach::Unreachable;
    for (addrinfo* a = found; a && best != Reach::Open; a = a->ai_next) {
        // Non-blocking, so connect returns at once with EINPROGRESS and the wait is bounded by the
        // poll below rather than by the system's connect timeout.
        const int s = ::socket(a->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (s < 0)
            continue;
        int error = 0;
        if (::connect(s, a->ai_addr, a->ai_addrlen) != 0) {
            error = errno;
            if (error == EINPROGRESS) {
                pollfd p{s, POLLOUT, 0};
                // Waits up to 4000 ms for the socket to become writable; the real result of the
                // connect is then read from SO_ERROR.
                if (::poll(&p, 1, 4000) == 1) {
                    socklen_t len = sizeof error;
                    ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &len);
                } else {
                    // A timeout, or a poll error, counts as ETIMEDOUT and so leaves the address
                    // Unreachable.
                    error = ETIMEDOUT;
                }
            }
        }
        ::close(s);
        if (error == 0)
            best = Reach::Open;
        else if (error == ECONNREFUSED)
            best = Reach::Refused;
    }
    ::freeaddrinfo(found);
    return best;
}

// The machine's network addresses (IPv4, not the loopback), for the desks.
QStringList lanAddresses()
{
    QStringList result;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return result;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // Skips entries with no address, non-IPv4 entries, interfaces that are down, and the
        // loopback.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP) ||
            (i->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
            result << QString::fromLatin1(text);
    }
    ::freeifaddrs(list);
    // Kept in getifaddrs order; server-setup prints the first address and lists the others.
    return result;
}

// ------------------------------------------------------------ passwords

QString randomPassword()
{
    // No look-alike characters (0 O, 1 l I): the password is read off a screen
    // and typed at the desks.
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    QString password;
    // Twenty characters drawn from 57 symbols give about 117 bits. The alphabet has no quote
    // character, which matters because serverSetup places the result unescaped inside a quoted SQL
    // literal.
    for (int i = 0; i < 20; ++i)
        password += alphabet.at(static_cast<int>(QRandomGenerator::system()->bounded(alphabet.size())));
    return password;
}

// Reads a line from standard input, not shown on a terminal.
QString askPassword(const QString& prompt)
{
    // The prompt goes to stderr, so it still shows when stdout is redirected.
    err() << prompt << Qt::flush;
    termios saved{};
    // Echo is switched off only when stdin is a terminal whose settings could be read; piped input
    // is read as it comes.
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        err() << Qt::endl;
    }
    // Leading and trailing spaces are dropped, so a password typed with a stray space still
    // matches.
    return line.trimmed();
}

// The shop's password in this machine's Server.ini, or the empty text.
QString serverIniPassword()
{
    const ServerSettings settings = ReadServerIni(serverIniPath());
    // A refusal text from ReadServerIni, such as one for a file others can read, becomes an
    // exception that stops ToolPassword and serverSetup.
    if (!settings.refusal.isEmpty())
        throw std::runtime_error(settings.refusal.toStdString());
    return settings.sifre;
}

// The value of ISC_PASSWORD in Debian's record of the SYSDBA password.
QString debianSysdbaPassword()
{
    QFile f(kSysdbaFile);
    // A missing or unreadable file gives the empty text, and serverSetup then skips this
    // candidate.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // Matches the first uncommented ISC_PASSWORD line, with or without quotes. Both
    // ISC_PASSWORD="abc" and ISC_PASSWORD = abc capture abc.
    static const QRegularExpression line(QStringLiteral("^\\s*ISC_PASSWORD\\s*=\\s*\"?([^\"\\n]*)\"?\\s*$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(QString::fromUtf8(f.readAll()));
    return m.hasMatch() ? m.captured(1) : QString();
}

// Keeps Debian's record of the SYSDBA password true, as the file itself asks.
void updateDebianSysdbaPassword(const QString& password)
{
    QFile f(kSysdbaFile);
    // Nothing is written when the file does not exist, so this function never creates it.
    if (!f.open(QIODevice::ReadOnly))
        return;
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    static const QRegularExpression line(QStringLiteral("^\\s*ISC_PASSWORD\\s*=.*$"),
                                         QRegularExpression::MultilineOption);
    const QString newLine = QStringLiteral("ISC_PASSWORD=\"%1\"").arg(password);
    // QString::replace with a regular expression rewrites every matching line; the line is
    // appended only when none exists.
    if (text.contains(line))
        text.replace(line, newLine);
    else
        text += newLine + QLatin1Char('\n');
    // QSaveFile writes a temporary file and renames it on commit, so the old file stays whole
    // until the new one is complete.
    QSaveFile save(kSysdbaFile);
    if (save.open(QIODevice::WriteOnly)) {
        save.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        save.write(text.toUtf8());
        save.commit();
    }
}

// Writes Server.ini for a database on a server, readable by its owner alone;
// other sections and keys of an existing file stay.
bool writeServerIni(const QString& path, const QString& host, const QString& database, const QString& password,
                    QString* why)
{
    // IniFile starts from the file's current contents, so only the keys set below change.
    IniFile ini(path);
    const QString section = QStringLiteral("SERVER OPTIMIZE");
    ini.writeInteger(section, QStringLiteral("Client"), 1);
    ini.writeString(section, QStringLiteral("IP"), host);
    ini.writeString(section, QStringLiteral("Dizin"), database);
    // An empty password removes any earlier Sifre key instead of writing an empty one.
    if (password.isEmpty())
        ini.deleteKey(section, QStringLiteral("Sifre"));
    else
        ini.writeString(section, QStringLiteral("Sifre"), password);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // Owner-only permissions are set before any text is written. Any failing step puts the reason
    // into *why, which must not be null, and returns false.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        file.write(ini.toText().toUtf8()) < 0 || !file.commit()) {
        *why = file.errorString();
        return false;
    }
    return true;
}

// ------------------------------------------------------------ the server

// True when the server's user may write into the folder (checked as that user).
bool serverUserCanWrite(const QString& dir, const passwd* user)
{
    const QByteArray native = QFile::encodeName(dir);
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;
    // The identity change happens only in the child, so the root parent keeps its rights.
    const pid_t child = ::fork();
    if (child == 0) {
        // Groups, then gid, then uid: once setuid has dropped root, the gid could no longer be
        // changed. Exit code 2 marks a failed switch and reads as false.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        ::_exit(::access(native.constData(), W_OK | X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    // A failed fork (child < 0), a signal or any non-zero exit all give false.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// True when firebird.conf lets the server listen on the loopback only.
bool serverListensOnLoopbackOnly()
{
    QFile f(kServerConf);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Lines commented out with # do not match, because only whitespace may come before the key.
    static const QRegularExpression line(QStringLiteral("^\\s*RemoteBindAddress\\s*=\\s*(\\S+)"),
                                         QRegularExpression::MultilineOption |
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = line.match(QString::fromUtf8(f.readAll()));
    // A missing setting is not treated as loopback-only.
    if (!m.hasMatch())
        return false;
    const QString address = m.captured(1).toLower();
    return address == QLatin1String("localhost") || address.startsWith(QLatin1String("127.")) ||
           address == QLatin1String("::1");
}

fb::ConnectParams serverParams(const QString& database, const QString& password)
{
    fb::ConnectParams p;
    p.database = QStringLiteral("127.0.0.1:") + database;
    p.password = password;
    return p;
}

void fail(const QString& text)
{
    // Every setup error leaves serverSetup as std::runtime_error; ServerSetup prints it after
    // "HATA:" and returns 1.
    throw std::runtime_error(text.toStdString());
}

int serverSetup(bool newPassword, const QString& dataDir)
{
    // Root is needed to chown, to switch users in the write check, and to rewrite the SYSDBA
    // record under /etc.
    if (::geteuid() != 0)
        fail(QStringLiteral("Bu komut veritabanını tutacak bilgisayarda root olarak çalıştırılır:\n"
                            "  sudo kovanet-db server-setup"));
    const passwd* user = ::getpwnam(kServerUser);
    if (!QFileInfo::exists(kServerBinary) || !user)
        fail(QStringLiteral("Firebird sunucusu kurulu değil. Kurmak için:\n  sudo apt install firebird3.0-server\n"
                            "Sonra bu komutu yeniden çalıştırın."));
    // The server must answer locally before anything changes on disk.
    if (tryPort(QStringLiteral("127.0.0.1"), kPort) != Reach::Open)
        fail(QStringLiteral("Firebird sunucusu kurulu ama çalışmıyor (127.0.0.1:%1 yanıt vermiyor). Başlatmak için:\n"
                            "  sudo systemctl enable --now firebird3.0\n"
                            "Sonra bu komutu yeniden çalıştırın.")
                 .arg(kPort));
    out() << "Firebird sunucusu kurulu ve çalışıyor." << Qt::endl;

    // The data folder and the database file, both the server's own.
    if (!QFileInfo(dataDir).isDir()) {
        // Only a folder this command creates is handed to the server user with mode 0770; an
        // existing folder keeps its owner and is only checked.
        if (!QDir().mkpath(dataDir))
            fail(QStringLiteral("Veri klasörü oluşturulamadı: %1").arg(dataDir));
        const QByteArray native = QFile::encodeName(dataDir);
        if (::chown(native.constData(), user->pw_uid, user->pw_gid) != 0 || ::chmod(native.constData(), 0770) != 0)
            fail(QStringLiteral("Veri klasörü sunucuya verilemedi: %1").arg(dataDir));
    }
    // Checked as the server user, because the server process and not root writes the database
    // file.
    if (!serverUserCanWrite(dataDir, user))
        fail(QStringLiteral("Sunucu (\"%1\" kullanıcısı) bu klasöre yazamıyor: %2\n"
                            "Klasörü sunucuya verin: sudo chown %1:%1 \"%2\"")
                 .arg(QString::fromLatin1(kServerUser), dataDir));
    const QString database = QDir(dataDir).filePath(kDatabaseFile);
    if (QFileInfo::exists(database)) {
        out() << "Mevcut veritabanı korunuyor: " << database << Qt::endl;
    } else {
        // Created only when absent, so running the command again never overwrites data.
        dbcreate::CreateDatabase(database, dbcreate::ReadSchema(QCoreApplication::applicationDirPath()));
        out() << "Boş veritabanı oluşturuldu: " << database << Qt::endl;
    }
    const QByteArray nativeDb = QFile::encodeName(database);
    // Runs on every call, including for a kept file, so a database created here as root ends up
    // owned by the server user with mode 0660.
    if (::chown(nativeDb.constData(), user->pw_uid, user->pw_gid) != 0 || ::chmod(nativeDb.constData(), 0660) != 0)
        fail(QStringLiteral("Veritabanı dosyası sunucuya verilemedi: %1").arg(database));

    // The password SYSDBA has now: one of those this machine knows.
    const QString own = serverIniPassword();
    QStringList candidates;
    // Candidates in this order: ISC_PASSWORD from the environment, this machine's Server.ini, the
    // Debian record, the built-in password. Empty texts and duplicates are dropped.
    for (const QString& c : {qEnvironmentVariable("ISC_PASSWORD"), own, debianSysdbaPassword(), kBuiltInPassword})
        if (!c.isEmpty() && !candidates.contains(c))
            candidates << c;
    fb::Connection con;
    QString current;
    // The first password that attaches wins. isc_login means a wrong password, so the next one is
    // tried; any other error stops the setup.
    for (const QString& c : candidates) {
        try {
            con.attach(serverParams(database, c));
            current = c;
            break;
        } catch (const fb::Error& e) {
            if (e.gdsCode() != isc_login)
                fail(QStringLiteral("Sunucu veritabanını açamadı: %1\n%2").arg(database, e.message()));
        }
    }
    if (current.isEmpty())
        fail(QStringLiteral("Sunucunun SYSDBA şifresi bilinmiyor. Şifreyi ISC_PASSWORD ile verin:\n"
                            "  sudo ISC_PASSWORD='...' kovanet-db server-setup"));

    QString password = current;
    // A new password is set when asked for, when the working one is not the one in this machine's
    // Server.ini, or when it is the built-in one. On a first run Server.ini holds none, so a new
    // password is made; on a rerun the stored one matches and is kept.
    if (newPassword || current != own || current == kBuiltInPassword) {
        password = randomPassword();
        fb::Transaction tr(con);
        fb::Statement::executeImmediate(
            tr, QStringLiteral("ALTER USER SYSDBA PASSWORD '%1' USING PLUGIN Srp").arg(password));
        tr.commit();
        // Keeps Debian's file in step with the password the server now has.
        updateDebianSysdbaPassword(password);
        out() << "Veritabanı için yeni bir şifre belirlendi; programın kendi şifresi artık geçmiyor." << Qt::endl;
    } else {
        out() << "Daha önce belirlenen şifre korunuyor." << Qt::endl;
    }
    // Detached before the check below, which opens its own connection.
    con.detach();

    // The server checks the new password itself.
    int customers = 0;
    // Runs the same probe and attach a desk will, with the new password, and also fills in the
    // customer count for the summary.
    const QString problem = DiagnoseConnection(QStringLiteral("127.0.0.1"), database, password, &customers);
    if (!problem.isEmpty())
        fail(problem);

    // This machine's own programs (the backup job among them) use it too.
    QString why;
    // This machine's own programs reach the server through the loopback address.
    if (!writeServerIni(serverIniPath(), QStringLiteral("127.0.0.1"), database, password, &why))
        fail(QStringLiteral("Server.ini yazılamadı: %1\n%2").arg(serverIniPath(), why));
    out() << "Bu bilgisayarın Server.ini dosyası yazıldı: " << serverIniPath() << Qt::endl;

    QStringList addresses = lanAddresses();
    // The first LAN address is printed for the desks; with none found, a fixed label is printed
    // instead.
    const QString address = addresses.isEmpty() ? QStringLiteral("SUNUCU-ADRESİ") : addresses.first();
    out() << Qt::endl
          << "Veritabanı hazır (" << customers << " müşteri kartı)." << Qt::endl
          << Qt::endl
          << "Her masada (iş istasyonunda), programı kullanacak kullanıcı olarak şunu çalıştırın:" << Qt::endl
          << "  kovanet-db desk-setup " << address << ' ' << database << Qt::endl
          << "ve şifre sorulunca şunu girin:" << Qt::endl
          << "  " << password << Qt::endl
          << Qt::endl
          << "Ya da masanın Server.ini dosyasına şu satırları yazın (dosyayı yalnız kullanıcı okuyabilmeli: chmod 600):"
          << Qt::endl
          << "[SERVER OPTIMIZE]" << Qt::endl
          << "Client=1" << Qt::endl
          << "IP=" << address << Qt::endl
          << "Dizin=" << database << Qt::endl
          << "Sifre=" << password << Qt::endl;
    if (addresses.size() > 1)
        out() << "(Bu bilgisayarın başka adresleri de var: " << addresses.mid(1).join(QStringLiteral(", ")) << ")"
              << Qt::endl;
    // Without this warning, the desks would get Refused from DiagnoseConnection while the local
    // checks above pass.
    if (serverListensOnLoopbackOnly())
        out() << Qt::endl
              << "DİKKAT: Sunucu şimdilik yalnız bu bilgisayardan gelen bağlantıları kabul ediyor" << Qt::endl
              << "(" << kServerConf << " içinde \"RemoteBindAddress = localhost\")." << Qt::endl
              << "Masaların bağlanabilmesi için o satırı kapatıp sunucuyu yeniden başlatın:" << Qt::endl
              << "  sudo sed -i 's/^\\s*RemoteBindAddress/#RemoteBindAddress/' " << kServerConf << Qt::endl
              << "  sudo systemctl restart firebird3.0" << Qt::endl;
    return 0;
}

} // namespace

// ------------------------------------------------------------ public

QString UsageLines()
{
    return QStringLiteral("  kovanet-db server-setup [--yeni-sifre] [KLASÖR]   (sunucuda, root olarak)\n"
                          "  kovanet-db desk-setup SUNUCU [DOSYA]               (her masada)\n");
}

QString ToolPassword()
{
    // The environment wins, then Server.ini, then the built-in password; serverIniPassword may
    // throw.
    const QString env = qEnvironmentVariable("ISC_PASSWORD");
    if (!env.isEmpty())
        return env;
    const QString own = serverIniPassword();
    return own.isEmpty() ? kBuiltInPassword : own;
}

QString DiagnoseConnection(const QString& host, const QString& path, const QString& password, int* customers)
{
    // Firebird's "host/port" form names another port.
    QString name = host;
    int port = kPort;
    const qsizetype slash = host.indexOf(QLatin1Char('/'));
    if (slash > 0) {
        name = host.left(slash);
        bool ok = false;
        const int p = host.mid(slash + 1).toInt(&ok);
        if (ok)
            port = p;
    }
    // The TCP probe comes first, so a wrong name, an unreachable host and a closed port each get
    // their own message before Firebird is asked.
    switch (tryPort(name, port)) {
    case Reach::NoSuchName:
        return QStringLiteral("Sunucu bulunamadı: \"%1\" adı hiçbir bilgisayara karşılık gelmiyor. "
                              "Sunucunun adını ya da IP adresini denetleyin.")
            .arg(name);
    case Reach::Unreachable:
        return QStringLiteral("Sunucuya ulaşılamıyor: %1 yanıt vermiyor. Sunucu bilgisayarı kapalı, ağ bağlantısı "
                              "kopuk ya da adres yanlış olabilir; bir güvenlik duvarı %2 numaralı kapıyı (port) "
                              "engelliyor da olabilir.")
            .arg(name)
            .arg(port);
    case Reach::Refused:
        return QStringLiteral("Sunucu bilgisayarına ulaşıldı ama %1 numaralı kapı (port) kapalı: Firebird sunucusu "
                              "çalışmıyor ya da yalnız kendi bilgisayarından gelen bağlantıları kabul ediyor "
                              "(sunucuda \"sudo kovanet-db server-setup\" ne yapılacağını söyler).")
            .arg(port);
    case Reach::Open:
        break;
    }
    fb::ConnectParams p;
    // The host is passed on unchanged, "/port" included, since Firebird reads that form itself.
    p.database = host + QLatin1Char(':') + path;
    p.password = password;
    fb::Connection con;
    try {
        con.attach(p);
    } catch (const fb::Error& e) {
        // isc_login means a wrong password; isc_io_error and isc_bad_db_format mean a missing or
        // unopenable file. Any other code shows Firebird's own message.
        switch (e.gdsCode()) {
        case isc_login:
            return QStringLiteral("Şifre yanlış: sunucu bu şifreyi kabul etmedi. Sunucuda \"kovanet-db server-setup\" "
                                  "komutunun verdiği şifreyi girin.");
        case isc_io_error:
        case isc_bad_db_format:
            return QStringLiteral("Sunucuda böyle bir veritabanı yok ya da sunucu onu açamıyor: %1\n(%2)")
                .arg(path, e.message());
        default:
            return QStringLiteral("Sunucuya bağlanılamadı: %1").arg(e.message());
        }
    }
    // Any error while counting CARI rows is read as a database of another kind.
    try {
        fb::Transaction tr(con);
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT COUNT(*) FROM CARI"));
        st.execute();
        // No row counts as 0; customers may be null, in which case the count is dropped.
        const int n = st.fetch() ? st.value(0).toInt() : 0;
        st.closeCursor();
        tr.commit();
        if (customers)
            *customers = n;
    } catch (const fb::Error&) {
        return QStringLiteral("Bağlanıldı, ama %1 bir Teknik Servis veritabanı değil.").arg(path);
    }
    return QString();
}

int ServerSetup(const QStringList& args)
{
    bool newPassword = false;
    QString dataDir = kServerDataDir;
    int folders = 0;
    // --yeni-sifre may appear any number of times. One argument not starting with '-' becomes the
    // folder, made absolute. A second folder or any other dash option returns -1, apart from the
    // exit codes 0 and 1.
    for (const QString& a : args) {
        if (a == QLatin1String("--yeni-sifre"))
            newPassword = true;
        else if (!a.startsWith(QLatin1Char('-')) && folders++ == 0)
            dataDir = QDir(a).absolutePath();
        else
            return -1;
    }
    try {
        return serverSetup(newPassword, dataDir);
    } catch (const std::exception& e) {
        err() << "HATA: " << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
}

int DeskSetup(const QStringList& args)
{
    // Takes one or two arguments, and the first must not look like an option.
    if (args.isEmpty() || args.size() > 2 || args[0].startsWith(QLatin1Char('-')))
        return -1;
    const QString host = args[0];
    // Without a path, the database is assumed at the server's default location, as the server sees
    // it.
    const QString database = args.size() > 1 ? args[1] : kServerDataDir + QLatin1Char('/') + kDatabaseFile;
    QString password = qEnvironmentVariable("ISC_PASSWORD");
    if (password.isEmpty())
        password = askPassword(QStringLiteral("Sunucu kurulumunun verdiği şifre (boş bırakılırsa programın kendi "
                                              "şifresi): "));
    const QString path = serverIniPath();
    QString why;
    // Server.ini is written before the test, so the settings stay even when the connection then
    // fails.
    if (!writeServerIni(path, host, database, password, &why)) {
        err() << "HATA: Server.ini yazılamadı: " << path << '\n' << why << Qt::endl;
        return 1;
    }
    out() << "Server.ini yazıldı: " << path << Qt::endl;
    // Run as root, the file lands in root's data folder, which other users' programs do not read.
    if (::geteuid() == 0)
        out() << "(Dikkat: root olarak çalıştırıldı; bu dosyayı yalnız root kullanıcısının programı okur. Programı "
                 "kullanacak her kullanıcı komutu kendisi çalıştırmalı.)"
              << Qt::endl;
    out() << "Bağlantı deneniyor: " << host << ':' << database << Qt::endl;
    int customers = 0;
    const QString problem = DiagnoseConnection(host, database, password, &customers);
    if (!problem.isEmpty()) {
        err() << "BAĞLANTI KURULAMADI. " << problem << Qt::endl;
        return 1;
    }
    out() << "Bağlantı başarılı: veritabanında " << customers
          << " müşteri kartı var. Program bu bilgisayarda artık sunucudaki veritabanıyla açılır." << Qt::endl;
    return 0;
}

} // namespace shopsetup
