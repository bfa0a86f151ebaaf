/*
 * Gathers process-wide helpers: the program's caption and fixed texts, where its data lives, where
 * report layouts are read and saved, Turkish day and month names and upper-casing, bounded reading
 * of small files, one-time reporting of refused files, and cleaning of typed text. The caption,
 * the data-folder override and the refused-file reporter are function-local statics changed only
 * through their setters. DataDir consults the override, the program folder and the user folder
 * afresh on every call, so a later SetDataDir affects later lookups.
 */
#include "common/core/utils.h"

#include "common/core/win1254.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString& captionStore()
{
    static QString caption;
    return caption;
}

} // namespace

QString ApplicationCaption()
{
    return captionStore();
}

void SetApplicationCaption(const QString& caption)
{
    captionStore() = caption;
}

QString ApplicationTitle()
{
    return QStringLiteral("Bemara Teknik Servis Takibi");
}

QString MakerWebSite()
{
    return QStringLiteral("https://www.bemara.com.tr");
}

QString MakerEMail()
{
    return QStringLiteral("destek@bemara.com.tr");
}

QString MakerMailToUrl()
{
    return QStringLiteral("mailto:") + MakerEMail();
}

QString ExeDir()
{
    return QCoreApplication::applicationDirPath();
}

namespace {

QString& dataDirOverride()
{
    // Empty means no override.
    static QString dir;
    return dir;
}

// Makes the folder with its parents; the folder itself private to the user.
void makePrivateFolder(const QString& dir)
{
    // An existing path is left as it is, mode included; only a folder made here gets 0700.
    if (QFileInfo::exists(dir))
        return;
    // Parents come from mkpath with default modes; the last folder alone is made with ::mkdir so
    // that only its owner may enter it.
    QDir().mkpath(QFileInfo(dir).absolutePath());
    ::mkdir(QFile::encodeName(dir).constData(), 0700);
}

} // namespace

bool IsWritableProgramDir(const QString& dir)
{
    // canonicalFilePath is empty for a path that does not exist, so a missing folder is never
    // writable.
    const QString path = QFileInfo(dir).canonicalFilePath();
    if (path.isEmpty())
        return false;
    // /usr and everything below it never count as a writable program folder, whoever runs the
    // program.
    if (path == QLatin1String("/usr") || path.startsWith(QLatin1String("/usr/")))
        return false;
    const QByteArray native = QFile::encodeName(path);
    if (::access(native.constData(), W_OK) != 0)
        return false;
    // For root, access() grants write to almost any folder, so the mode itself must give write to
    // someone: a folder with mode 0555 gives false.
    if (::geteuid() == 0) {
        struct stat st;
        if (::stat(native.constData(), &st) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return false;
    }
    return true;
}

QString UserDataDir()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // XDG_DATA_HOME is used only when absolute; unset or relative, the folder is
    // ~/.local/share/TeknikServis.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/TeknikServis"));
}

bool UsesUserDataDir()
{
    // The same choice DataDir makes, without creating any folder.
    return dataDirOverride().isEmpty() && !IsWritableProgramDir(ExeDir());
}

QString DataDir()
{
    if (!dataDirOverride().isEmpty())
        return dataDirOverride();
    if (IsWritableProgramDir(ExeDir()))
        return ExeDir();
    const QString dir = UserDataDir();
    // The user folder is created on whichever call first finds it missing.
    makePrivateFolder(dir);
    return dir;
}

void SetDataDir(const QString& dir)
{
    dataDirOverride() = dir;
}

QString LayoutFilePath(const QString& fileName)
{
    // The user's own copy in the data folder wins over the shipped one.
    const QString own = DataDir() + QStringLiteral("/Raporlar/") + fileName;
    if (QFileInfo::exists(own))
        return own;
    return ExeDir() + QStringLiteral("/Raporlar/") + fileName;
}

QString LayoutSavePath(const QString& layoutPath)
{
    const QString own = QDir::cleanPath(DataDir() + QStringLiteral("/Raporlar"));
    const QString shipped = QDir::cleanPath(ExeDir() + QStringLiteral("/Raporlar"));
    const QFileInfo info(layoutPath);
    // A layout is redirected only when the data folder differs from the program folder and the
    // layout lies in the shipped Raporlar folder: /opt/ts/Raporlar/A.rep becomes
    // <DataDir>/Raporlar/A.rep, so shipped files stay unchanged.
    if (own == shipped || QDir::cleanPath(info.absolutePath()) != shipped)
        return layoutPath;
    QDir().mkpath(own);
    return own + QLatin1Char('/') + info.fileName();
}

bool IsValidDateTime(const QString& text)
{
    // Day.month.four-digit-year, optionally followed by hours:minutes or hours:minutes:seconds,
    // with blanks allowed around the whole.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    // QDate takes year, month, day; month 13 or day 30 of February makes it invalid.
    const QDate date(m.capturedView(3).toInt(), m.capturedView(2).toInt(), m.capturedView(1).toInt());
    if (!date.isValid())
        return false;
    if (m.hasCaptured(4)) {
        // Missing seconds count as 0; hour 24 or minute 60 fails QTime::isValid.
        const int seconds = m.hasCaptured(6) ? m.capturedView(6).toInt() : 0;
        if (!QTime::isValid(m.capturedView(4).toInt(), m.capturedView(5).toInt(), seconds))
            return false;
    }
    return true;
}

int MonthOfDate(const QDate& date)
{
    return date.isValid() ? date.month() : -1;
}

QString DayNameTr(const QDate& date, bool mixedCase)
{
    if (!date.isValid())
        return QString();
    // QDate::dayOfWeek: 1 Monday .. 7 Sunday.
    static const char* const mixed[] = {"Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma", "Cumartesi", "Pazar"};
    static const char* const upper[] = {"PAZARTESİ", "SALI", "ÇARŞAMBA", "PERŞEMBE", "CUMA", "CUMARTESİ", "PAZAR"};
    // dayOfWeek runs 1..7, so index is 0..6; the validity check above keeps it from being -1.
    const int index = date.dayOfWeek() - 1;
    return QString::fromUtf8(mixedCase ? mixed[index] : upper[index]);
}

QString MonthNameTr(int month, bool upperCase)
{
    if (month < 1 || month > 12)
        return QString();
    static const char* const mixed[] = {"Ocak",   "Şubat",   "Mart",  "Nisan", "Mayıs", "Haziran",
                                        "Temmuz", "Ağustos", "Eylül", "Ekim",  "Kasım", "Aralık"};
    static const char* const upper[] = {"OCAK",   "ŞUBAT",   "MART",  "NİSAN", "MAYIS", "HAZİRAN",
                                        "TEMMUZ", "AĞUSTOS", "EYLÜL", "EKİM",  "KASIM", "ARALIK"};
    return QString::fromUtf8(upperCase ? upper[month - 1] : mixed[month - 1]);
}

QChar TurkishUpperChar(QChar c)
{
    const char16_t u = c.unicode();
    // ASCII lower case moves up by 32, except i, which becomes dotted İ (U+0130) as Turkish
    // spelling requires.
    if (u >= u'a' && u <= u'z')
        return u == u'i' ? QChar(0x0130) : QChar(char16_t(u - 32));
    switch (u) {
    case 0x00E7:
        return QChar(0x00C7); // ç -> Ç
    case 0x011F:
        return QChar(0x011E); // ğ -> Ğ
    case 0x00F6:
        return QChar(0x00D6); // ö -> Ö
    case 0x00FC:
        return QChar(0x00DC); // ü -> Ü
    case 0x0131:
        return QChar(u'I'); // ı -> I
    case 0x015F:
        return QChar(0x015E); // ş -> Ş
    // Everything else comes back unchanged, upper-case letters and accented letters such as â
    // included.
    default:
        return c;
    }
}

QString TurkishCaseVariants(QChar upper)
{
    static const QString lower = QStringLiteral("abcdefghijklmnopqrstuvwxyz\u00e7\u011f\u0131\u00f6\u015f\u00fc");
    QString variants(upper);
    // Collects upper plus every lower-case letter that upper-cases to it: 'I' gives "Iı" and 'İ'
    // gives "İi", since i maps to İ.
    for (QChar c : lower)
        if (c != upper && TurkishUpperChar(c) == upper && !variants.contains(c))
            variants += c;
    auto byteOf = [](QChar c) {
        return c.unicode() < 0x80 ? int(c.unicode())
                                  : int(static_cast<unsigned char>(win1254::encode(QString(c)).at(0)));
    };
    // Sorted by each character's Windows-1254 byte, so ASCII letters come before Turkish ones.
    std::sort(variants.begin(), variants.end(), [&](QChar a, QChar b) { return byteOf(a) < byteOf(b); });
    return variants;
}

QString TurkishUpper(const QString& text)
{
    QString result = text;
    // Works character by character, so the length never changes.
    for (QChar& c : result)
        c = TurkishUpperChar(c);
    return result;
}

// ------------------------------------------------------------ small files

SmallFile ReadSmallFile(const QString& path, QByteArray* bytes, QString* problem, qint64 limit)
{
    // Cleared first, so every result other than Read leaves bytes empty.
    bytes->clear();
    auto fail = [&](SmallFile result, const QString& why) {
        if (problem)
            *problem = why;
        return result;
    };
    // Non-blocking, so that opening a FIFO never waits for a writer; the kind
    // and size are taken from the open file itself, not from its name.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        // A missing file, or a path through something that is not a folder, is Absent, and problem
        // is not set.
        if (err == ENOENT || err == ENOTDIR)
            return SmallFile::Absent;
        if (err == ENXIO) // a FIFO or socket without a partner
            return fail(SmallFile::Refused, QStringLiteral("düzenli bir dosya değil"));
        return fail(SmallFile::Failed, QString::fromLocal8Bit(::strerror(err)));
    }
    struct stat st;
    SmallFile result = SmallFile::Read;
    QString why;
    // fstat on the descriptor, so the checks apply to the file actually opened, even if its name
    // is swapped meanwhile.
    if (::fstat(fd, &st) != 0) {
        result = SmallFile::Failed;
        why = QString::fromLocal8Bit(::strerror(errno));
    } else if (!S_ISREG(st.st_mode)) {
        result = SmallFile::Refused;
        why = QStringLiteral("düzenli bir dosya değil");
    } else if (st.st_size > limit) {
        result = SmallFile::Refused;
        why = QStringLiteral("dosya çok büyük (en çok %1 KB olabilir)").arg(limit / 1024);
    } else {
        // A file that grows while it is read (or reports no size, as files of
        // /proc do) is still cut at the limit.
        QByteArray data;
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                result = SmallFile::Failed;
                why = QString::fromLocal8Bit(::strerror(errno));
                break;
            }
            if (n == 0)
                break;
            data.append(chunk, n);
            // Checked after each chunk; exactly limit bytes still reads.
            if (data.size() > limit) {
                result = SmallFile::Refused;
                why = QStringLiteral("dosya çok büyük (en çok %1 KB olabilir)").arg(limit / 1024);
                break;
            }
        }
        // Data read before a failure or an overrun is never handed back.
        if (result == SmallFile::Read)
            *bytes = data;
    }
    ::close(fd);
    // problem is written only for Refused and Failed.
    return result == SmallFile::Read ? result : fail(result, why);
}

namespace {

std::function<void(const QString&)>& refusedFileReporter()
{
    // Empty until SetRefusedFileReporter; ReportRefusedFile then falls back to qWarning.
    static std::function<void(const QString&)> reporter;
    return reporter;
}

} // namespace

void SetRefusedFileReporter(const std::function<void(const QString&)>& reporter)
{
    refusedFileReporter() = reporter;
}

QString RefusedFileText(const QString& path, const QString& reason)
{
    return QStringLiteral("\"%1\" dosyası okunmadı (%2); dosya yokmuş gibi devam ediliyor.")
        .arg(QDir::toNativeSeparators(path), reason);
}

bool ReportRefusedFile(const QString& path, const QString& reason)
{
    const QString problem = RefusedFileText(path, reason);
    static QMutex mutex;
    static QSet<QString> reported;
    {
        QMutexLocker lock(&mutex);
        // Keyed by absolute path, so relative and absolute spellings of one file are reported
        // once; links are not resolved.
        const QString key = QFileInfo(path).absoluteFilePath();
        if (reported.contains(key))
            return false;
        reported.insert(key);
    }
    // The reporter runs after the lock is released, so a reporter that itself reports a file
    // cannot deadlock on the non-recursive mutex.
    if (refusedFileReporter())
        refusedFileReporter()(problem);
    else
        qWarning("%s", qUtf8Printable(problem));
    // True only on the first report of a path.
    return true;
}

// ------------------------------------------------------------ typed text

QString WithoutControlChars(const QString& text, bool multiLine)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n') {
            // A lone CR is a line break too: "a\r\nb" with multiLine false gives "a b".
            if (u == u'\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i; // CR LF is one line break
            out += multiLine ? QLatin1Char('\n') : QLatin1Char(' ');
            continue;
        }
        if (u == u'\t') {
            out += QLatin1Char(' ');
            continue;
        }
        // C0 and C1 controls (NUL among them), DEL, and the line and
        // paragraph separators.
        if (c.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029)
            continue;
        // Format characters and other printable ones are kept.
        out += c;
    }
    return out;
}

QString UnstorableCharText(const QString& character)
{
    // toUcs4 joins a surrogate pair into one code point; only the first is used, and an empty text
    // gives 0.
    const char32_t code = character.isEmpty() ? 0 : character.toUcs4().value(0);
    // At least four hex digits, upper case: 7 gives "U+0007", 0x1F600 gives "U+1F600".
    const QString hex = QStringLiteral("U+%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
    // Invisible and format characters are named by code alone.
    const bool visible = QChar::isPrint(code) && QChar::category(code) != QChar::Other_Format;
    const QString shown = visible ? QStringLiteral("\"%1\" (%2)").arg(character, hex) : hex;
    return QStringLiteral("%1 karakteri veritabanına kaydedilemez; yazılmadı.").arg(shown);
}
