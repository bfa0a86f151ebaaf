/*
 * Maps the one-character state code of a service call to its enum value, caption, row background,
 * selected-text colour, HTML colour and carry-over refusal. It also turns the stored option values
 * and bit sets of a workshop request into captions. Every function ending in Of first parses the
 * stored text through CallStateOf and gives the empty result when that fails, so an unknown code
 * shares the empty path. The lists are function-local statics, built once on first use and
 * returned by reference, and callers index them by stored value or bit position.
 */
#include "common/core/codes.h"

#include <QVariant>

namespace codes {

const QList<CallState>& AllCallStates()
{
    // Kept in code order, so position k holds the state whose code is k+1.
    static const QList<CallState> states = {CallState::Bekliyor, CallState::Iptal,    CallState::Tamam,
                                            CallState::Olumsuz,  CallState::Servisde, CallState::Devredildi};
    return states;
}

const QList<CallState>& ChoosableCallStates()
{
    // Devredildi is left out, so this list stops at code 5.
    static const QList<CallState> states = {CallState::Bekliyor, CallState::Iptal, CallState::Tamam, CallState::Olumsuz,
                                            CallState::Servisde};
    return states;
}

QString CallStateCode(CallState state)
{
    // The enum's values are the codes themselves, so Tamam (3) gives "3".
    return QString::number(static_cast<int>(state));
}

std::optional<CallState> CallStateOf(const QString& code)
{
    const QString c = code.trimmed();
    // Only a single character from 1 to 6 is accepted, so "", "0", "7" and "12" all give nothing;
    // this keeps the cast below within the named states.
    if (c.size() != 1 || c[0] < QLatin1Char('1') || c[0] > QLatin1Char('6'))
        return std::nullopt;
    // Subtracting the code of '0' turns the character into its digit, so '5' becomes 5, Servisde.
    return static_cast<CallState>(c[0].unicode() - '0');
}

QString CallStateCaption(CallState state)
{
    switch (state) {
    case CallState::Bekliyor:
        return QStringLiteral("Bekliyor");
    case CallState::Iptal:
        return QStringLiteral("İptal");
    case CallState::Tamam:
        return QStringLiteral("Tamam");
    case CallState::Olumsuz:
        return QStringLiteral("Olumsuz");
    case CallState::Servisde:
        return QStringLiteral("Servisde");
    case CallState::Devredildi:
        return QStringLiteral("Devredildi");
    }
    // Reached only for an integer cast to CallState outside the named values, which gets an empty
    // caption.
    return QString();
}

QString CallStateCaptionOf(const QString& code)
{
    const auto state = CallStateOf(code);
    return state ? CallStateCaption(*state) : QString();
}

std::optional<Rgb> CallStateBackground(CallState state)
{
    switch (state) {
    case CallState::Bekliyor:
        // A waiting call has no colour of its own, so its row keeps the list's background.
        return std::nullopt;
    case CallState::Iptal:
        return Rgb{252, 230, 216};
    case CallState::Tamam:
        return Rgb{221, 221, 255};
    case CallState::Olumsuz:
        return Rgb{255, 255, 0};
    case CallState::Servisde:
        return Rgb{249, 188, 250};
    case CallState::Devredildi:
        return Rgb{220, 245, 216};
    }
    return std::nullopt;
}

std::optional<Rgb> CallStateBackgroundOf(const QString& code)
{
    const auto state = CallStateOf(code);
    // An unknown code and a waiting call both end here as nothing, so callers cannot tell them
    // apart.
    return state ? CallStateBackground(*state) : std::nullopt;
}

Rgb SelectedCallText(const QString& code)
{
    // No background gives white and any state colour gives red; for example "1" gives white and
    // "3" gives red.
    if (!CallStateBackgroundOf(code))
        return Rgb{255, 255, 255};
    return Rgb{255, 0, 0};
}

QString CallStateHtmlColourOf(const QString& code)
{
    const auto rgb = CallStateBackgroundOf(code);
    if (!rgb)
        return QString();
    // Each channel is printed as two lowercase hex digits padded with 0, so Tamam's {221, 221,
    // 255} becomes "#ddddff".
    return QStringLiteral("#%1%2%3")
        .arg(rgb->r, 2, 16, QLatin1Char('0'))
        .arg(rgb->g, 2, 16, QLatin1Char('0'))
        .arg(rgb->b, 2, 16, QLatin1Char('0'));
}

QString CarryOverRefusal(CallState state)
{
    // An empty result means no refusal, so a waiting call or one carried over already may be
    // carried over.
    switch (state) {
    case CallState::Iptal:
        return QStringLiteral("Bu Servis İptal Edilmiş.. Devir İşlemi Yapılamaz..");
    case CallState::Tamam:
        return QStringLiteral("Bu Servis Tamamlanmış..Devir İşlemi Yapılamaz..");
    case CallState::Olumsuz:
        return QStringLiteral("Bu Servis Olumsuz sonuçlanmış.. Devir İşlemi Yapılamaz..");
    case CallState::Servisde:
        return QStringLiteral("Bu Servise şu an personel gitmiş durumda .. Devir İşlemi Yapılamaz..");
    case CallState::Bekliyor:
    case CallState::Devredildi:
        break;
    }
    return QString();
}

QString CarryOverRefusalOf(const QString& code)
{
    const auto state = CallStateOf(code);
    return state ? CarryOverRefusal(*state) : QString();
}

const QStringList& CoverageCaptions(Captions which)
{
    // Position k is the caption for stored value k, and the two lists differ only in the
    // abbreviation of the first entry.
    static const QStringList form = {QStringLiteral("Garanti Kapsamında"), QStringLiteral("Sözleşmeli"),
                                     QStringLiteral("Bakım Anlaşmalı"), QStringLiteral("Ücretli")};
    static const QStringList grid = {QStringLiteral("Gar.Kapsamında"), QStringLiteral("Sözleşmeli"),
                                     QStringLiteral("Bakım Anlaşmalı"), QStringLiteral("Ücretli")};
    return which == Captions::RequestForm ? form : grid;
}

const QStringList& RequestResultCaptions()
{
    // Position 6, "Teslim Edildi", is the value kRequestHandedBack names.
    static const QStringList captions = {QStringLiteral("Bakılıyor"),
                                         QStringLiteral("Tamam"),
                                         QStringLiteral("Parça Bekleniyor"),
                                         QStringLiteral("Yazılım Bekleniyor"),
                                         QStringLiteral("Fiyat Onayı Bekleniyor"),
                                         QStringLiteral("Olumsuz"),
                                         QStringLiteral("Teslim Edildi")};
    return captions;
}

const QStringList& ProductCaptions(Captions which)
{
    // Used as bit captions: bit k of the stored number picks entry k, so 5 (bits 0 and 2) gives
    // "PC, Printer".
    static const QStringList form = {QStringLiteral("PC"),
                                     QStringLiteral("Monitör"),
                                     QStringLiteral("Printer"),
                                     QStringLiteral("UPS"),
                                     QStringLiteral("Scanner"),
                                     QStringLiteral("Speaker"),
                                     QStringLiteral("Elektrik Kablosu"),
                                     QStringLiteral("Yazıcı Kablosu")};
    // Differs from the form list only in the spelling of the fourth entry.
    static const QStringList grid = {QStringLiteral("PC"),
                                     QStringLiteral("Monitör"),
                                     QStringLiteral("Printer"),
                                     QStringLiteral("Ups"),
                                     QStringLiteral("Scanner"),
                                     QStringLiteral("Speaker"),
                                     QStringLiteral("Elektrik Kablosu"),
                                     QStringLiteral("Yazıcı Kablosu")};
    return which == Captions::RequestForm ? form : grid;
}

const QStringList& ServiceTypeCaptions(Captions which)
{
    // The form and grid lists differ only in the abbreviation inside the fourth entry.
    static const QStringList form = {QStringLiteral("Müşterinin Yerinde"), QStringLiteral("Kendi Teknik Servisimizde"),
                                     QStringLiteral("Normal Mesai Saatlerinde"),
                                     QStringLiteral("Kendi Teknik Servisimizde (N.M.D)"),
                                     QStringLiteral("Merkez Servise Gönderildi.")};
    static const QStringList grid = {QStringLiteral("Müşterinin Yerinde"), QStringLiteral("Kendi Teknik Servisimizde"),
                                     QStringLiteral("Normal Mesai Saatlerinde"),
                                     QStringLiteral("Kendi Teknik Servisimizde (M.S.D.)"),
                                     QStringLiteral("Merkez Servise Gönderildi.")};
    return which == Captions::RequestForm ? form : grid;
}

QString OptionCaption(const QVariant& stored, const QStringList& captions)
{
    // An invalid or null variant gives no caption rather than entry 0.
    if (!stored.isValid() || stored.isNull())
        return QString();
    bool ok = false;
    // Going through text accepts both an integer and its text with blanks around it, so 2 and " 2"
    // both pick entry 2.
    const int v = stored.toString().trimmed().toInt(&ok);
    // Text that is not an integer, or a value outside the list, gives an empty caption; for
    // example, 4 is out of range for the four coverage captions.
    if (!ok || v < 0 || v >= captions.size())
        return QString();
    return captions[v];
}

QString BitSetCaptions(const QVariant& stored, const QStringList& captions)
{
    bool ok = false;
    // The decimal text is read as a 64-bit integer, and unreadable text such as "" or "abc" gives
    // an empty result.
    const qlonglong bits = stored.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return QString();
    QStringList on;
    // Only bits below the caption count are looked at, so higher set bits are ignored and 0 joins
    // to an empty string.
    for (int k = 0; k < captions.size(); ++k)
        if (bits & (qlonglong(1) << k))
            on.append(captions[k]);
    return on.join(QStringLiteral(", "));
}

} // namespace codes
