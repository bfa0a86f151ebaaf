#include "common/core/utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTime>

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

QString ExeDir()
{
    return QCoreApplication::applicationDirPath();
}

bool IsValidDateTime(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    const QDate date(m.capturedView(3).toInt(), m.capturedView(2).toInt(), m.capturedView(1).toInt());
    if (!date.isValid())
        return false;
    if (m.hasCaptured(4)) {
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
    default:
        return c;
    }
}

QString TurkishUpper(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        c = TurkishUpperChar(c);
    return result;
}
