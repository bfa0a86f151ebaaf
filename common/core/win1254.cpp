/*
 * Converts between Unicode text and Windows-1254 bytes with a built-in table. toUnicode maps one
 * byte: bytes below 0x80 stay as they are, 0x80..0x9F go through kHigh, and the rest keep their
 * Latin-1 value except six Turkish letters. ReverseTable inverts toUnicode once, on the first call
 * of reverse(), into an array indexed by UTF-16 unit in which 0 means "no byte". encode,
 * representable and firstUnrepresentable all look characters up there and treat U+0000 apart,
 * because the table cannot mark it.
 */
#include "common/core/win1254.h"

#include <array>

namespace win1254 {
namespace {

// 0x80..0x9F differ from Latin-1; 0 marks the five undefined bytes.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0,      0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0,      0x0178};

char16_t toUnicode(unsigned char c)
{
    if (c < 0x80)
        return c;
    if (c < 0xA0)
        return kHigh[c - 0x80] ? kHigh[c - 0x80] : c;
    switch (c) {
    case 0xD0:
        return 0x011E; // Ğ
    case 0xDD:
        return 0x0130; // İ
    case 0xDE:
        return 0x015E; // Ş
    case 0xF0:
        return 0x011F; // ğ
    case 0xFD:
        return 0x0131; // ı
    case 0xFE:
        return 0x015F; // ş
    default:
        return c;
    }
}

struct ReverseTable
{
    std::array<unsigned char, 0x10000> bytes{};
    ReverseTable()
    {
        // Byte 0 is skipped so that a 0 entry can mean "no form". A Latin-1 letter whose byte now
        // means a Turkish letter gets no entry: U+00D0, whose byte 0xD0 decodes to Ğ, encodes to
        // '?'.
        for (int c = 1; c < 256; ++c)
            bytes[toUnicode(static_cast<unsigned char>(c))] = static_cast<unsigned char>(c);
    }
};

const ReverseTable& reverse()
{
    // A function-local static is built once, on first use, even when several threads call this at
    // the same time.
    static const ReverseTable table;
    return table;
}

} // namespace

QString decode(const char* data, qsizetype length)
{
    // Each byte becomes exactly one UTF-16 unit, so the text has the same length as the input.
    QString out(length, Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < length; ++i)
        dst[i] = QChar(toUnicode(static_cast<unsigned char>(data[i])));
    return out;
}

QByteArray encode(const QString& text)
{
    const auto& table = reverse();
    QByteArray out(text.size(), Qt::Uninitialized);
    char* dst = out.data();
    const QChar* src = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = src[i].unicode();
        // NUL has no table entry because 0 marks a missing form, so it is passed through here as
        // byte 0 rather than turned into '?'.
        if (u == 0) {
            dst[i] = 0;
            continue;
        }
        const unsigned char b = table.bytes[u];
        dst[i] = static_cast<char>(b ? b : '?');
    }
    return out;
}

bool representable(const QString& text)
{
    const auto& table = reverse();
    for (QChar c : text)
        if (c.unicode() != 0 && table.bytes[c.unicode()] == 0)
            return false;
    return true;
}

} // namespace win1254

namespace win1254 {

QString firstUnrepresentable(const QString& text)
{
    const auto& table = reverse();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u == 0 || table.bytes[u] != 0)
            continue;
        // A surrogate pair is returned whole, so the message names the whole character and not
        // half of it.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            return text.mid(i, 2);
        return text.mid(i, 1);
    }
    return QString();
}

} // namespace win1254
