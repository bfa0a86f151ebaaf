#include "common/core/turkishorder.h"

#include "common/core/win1254.h"

#include <QHash>

#include <array>

namespace {

// A character's weight: its place in the alphabet (primary) and, among the
// forms of one letter, its rank (secondary). A character that the database
// spreads over two places (ä as "ae", ß as "ss") has a second weight.
struct Weight
{
    quint16 primary = 0;
    quint8 secondary = 0;
    bool expands = false;
    quint16 primary2 = 0;
    quint8 secondary2 = 0;
};

// The letters in their order, one group per place in the alphabet, each
// group's forms in their own order, lower case before upper case. ä and Ä
// read as A followed by e or E and stand first among the lower and the upper
// case forms of A; ß after s and S, read as S followed by s.
const char16_t* const kLetterGroups[] = {u"äaåàâáãæÄAÅÀÂÁÃÆ",
                                         u"bB",
                                         u"cC",
                                         u"çÇ",
                                         u"dD",
                                         u"eéêëèEÉÊËÈ",
                                         u"fF",
                                         u"gG",
                                         u"ğĞ",
                                         u"hH",
                                         u"ıïîíìIÍÎÏÌ",
                                         u"iİ",
                                         u"jJ",
                                         u"kK",
                                         u"lL",
                                         u"mM",
                                         u"nñNÑ",
                                         u"oóòôõOÓÔÒÕ",
                                         u"öÖ",
                                         u"pP",
                                         u"qQ",
                                         u"rR",
                                         u"sSß",
                                         u"şŞ",
                                         u"tT",
                                         u"uûùúUÚÛÙ",
                                         u"üÜ",
                                         u"vV",
                                         u"wW",
                                         u"xX",
                                         u"yÿY",
                                         u"zZ"};

class Table
{
public:
    Table()
    {
        // Windows-1254 bytes: controls, blank, punctuation and digits up to
        // '@' in their byte order; then the letters; then the other signs in
        // their byte order, with × Ø ÷ ø last.
        quint16 next = 1;
        auto sign = [&](int byte) { setByte(byte, Weight{next++, 0, false, 0, 0}); };
        for (int b = 1; b <= 64; ++b)
            sign(b);
        for (const char16_t* group : kLetterGroups) {
            const quint16 primary = next++;
            const QString forms = QString::fromUtf16(group);
            // The first form that stands for the letter alone.
            firstForm_.insert(primary, forms.at(forms.at(0) == QChar(u'ä') ? 1 : 0));
            for (int rank = 0; rank < forms.size(); ++rank)
                weights_.insert(forms.at(rank).unicode(), Weight{primary, quint8(rank), false, 0, 0});
        }
        for (int b : {91, 92, 93, 94, 95, 96})
            sign(b);
        for (int b = 123; b <= 191; ++b)
            sign(b);
        for (int b : {215, 216, 247, 248})
            sign(b);
        expand(u'ä', u'e');
        expand(u'Ä', u'E');
        expand(u'ß', u's');
        // The ASCII part is looked up without hashing.
        for (char16_t c = 1; c < 128; ++c)
            ascii_[c] = weights_.value(c);
        blank_ = ascii_[u' '];
    }

    Weight Of(char16_t c) const
    {
        if (c < 128 && ascii_[c].primary)
            return ascii_[c];
        const auto it = weights_.constFind(c);
        if (it != weights_.cend())
            return *it;
        // Nothing the database holds: after everything, by code.
        return Weight{quint16(256 + c), 0, false, 0, 0};
    }
    const Weight& Blank() const { return blank_; }
    QChar FirstForm(quint16 primary) const { return firstForm_.value(primary); }
    bool IsLetter(quint16 primary) const { return firstForm_.contains(primary); }

private:
    void setByte(int byte, const Weight& w)
    {
        const QString c = win1254::decode(QByteArray(1, char(byte)));
        weights_.insert(c.at(0).unicode(), w);
    }
    void expand(char16_t c, char16_t second)
    {
        Weight w = weights_.value(c);
        const Weight s = weights_.value(second);
        w.expands = true;
        w.primary2 = s.primary;
        w.secondary2 = s.secondary;
        weights_.insert(c, w);
    }

    QHash<char16_t, Weight> weights_;
    QHash<quint16, QChar> firstForm_;
    std::array<Weight, 128> ascii_{};
    Weight blank_;
};

const Table& table()
{
    static const Table t;
    return t;
}

// The weights of a text one after another, the second weight of a character
// that expands included.
class Weights
{
public:
    explicit Weights(QStringView text) : text_(text) {}

    bool Next(quint16& primary, quint8& secondary)
    {
        if (pending_) {
            pending_ = false;
            primary = pendingPrimary_;
            secondary = pendingSecondary_;
            return true;
        }
        if (pos_ >= text_.size())
            return false;
        const Weight w = table().Of(text_.at(pos_++).unicode());
        primary = w.primary;
        secondary = w.secondary;
        if (w.expands) {
            pending_ = true;
            pendingPrimary_ = w.primary2;
            pendingSecondary_ = w.secondary2;
        }
        return true;
    }

private:
    QStringView text_;
    qsizetype pos_ = 0;
    bool pending_ = false;
    quint16 pendingPrimary_ = 0;
    quint8 pendingSecondary_ = 0;
};

QStringView withoutTrailingBlanks(QStringView text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

// The weights of each Windows-1254 byte, the second weight of a character that
// expands included.
struct ByteWeights
{
    std::array<quint16, 2> primary{};
    std::array<quint8, 2> secondary{};
    int count = 0;
};

const std::array<ByteWeights, 256>& byteWeights()
{
    static const std::array<ByteWeights, 256> weights = [] {
        std::array<ByteWeights, 256> w{};
        for (int b = 0; b < 256; ++b) {
            const QString c = win1254::decode(QByteArray(1, char(b)));
            Weights of(c);
            ByteWeights& bw = w[static_cast<size_t>(b)];
            while (bw.count < 2 &&
                   of.Next(bw.primary[static_cast<size_t>(bw.count)], bw.secondary[static_cast<size_t>(bw.count)]))
                ++bw.count;
        }
        return w;
    }();
    return weights;
}

// The key: the primary weights (two bytes each, high byte first; never 0),
// two zero bytes, then the secondary weights (a byte each). A text whose
// letters begin another's ends with the zero bytes where the other goes on,
// and comes first; texts alike letter for letter have as many secondary
// weights, the first that differs deciding, as TurkishCompare does.
template <typename Each>
void appendKey(std::string& key, Each&& each)
{
    each([&](quint16 primary, quint8) {
        key.push_back(char(primary >> 8));
        key.push_back(char(primary & 0xFF));
    });
    key.push_back('\0');
    key.push_back('\0');
    each([&](quint16, quint8 secondary) { key.push_back(char(secondary)); });
}

} // namespace

int TurkishCompare(QStringView a, QStringView b)
{
    Weights wa(withoutTrailingBlanks(a));
    Weights wb(withoutTrailingBlanks(b));
    int secondaryDifference = 0;
    for (;;) {
        quint16 pa = 0, pb = 0;
        quint8 sa = 0, sb = 0;
        const bool moreA = wa.Next(pa, sa);
        const bool moreB = wb.Next(pb, sb);
        if (!moreA || !moreB) {
            if (moreA != moreB)
                return moreA ? 1 : -1;
            return secondaryDifference;
        }
        if (pa != pb)
            return sign(int(pa) - int(pb));
        if (!secondaryDifference && sa != sb)
            secondaryDifference = sign(int(sa) - int(sb));
    }
}

int TurkishComparePrefix(QStringView value, QStringView text)
{
    Weights wv(value);
    Weights wt(text);
    quint16 pt = 0;
    quint8 st = 0;
    while (wt.Next(pt, st)) {
        quint16 pv = 0;
        quint8 sv = 0;
        if (!wv.Next(pv, sv))
            pv = table().Blank().primary;
        if (pv != pt)
            return sign(int(pv) - int(pt));
    }
    return 0;
}

bool TurkishBeginsWith(QStringView value, QStringView text)
{
    return TurkishComparePrefix(value, text) == 0;
}

QString TurkishSeekStart(QStringView text)
{
    const QStringView trimmed = withoutTrailingBlanks(text);
    QString out;
    out.reserve(trimmed.size() + 2);
    const Table& t = table();
    for (QChar c : trimmed) {
        const Weight w = t.Of(c.unicode());
        if (!t.IsLetter(w.primary)) {
            out += c;
            continue;
        }
        out += t.FirstForm(w.primary);
        if (w.expands)
            out += t.FirstForm(w.primary2);
    }
    // "ä" stands before every other text of the letters A and E.
    out.replace(QStringLiteral("ae"), QStringLiteral("\u00E4"));
    return out;
}

void AppendTurkishSortKey(std::string& key, QStringView text)
{
    const QStringView trimmed = withoutTrailingBlanks(text);
    appendKey(key, [&](auto&& put) {
        Weights w(trimmed);
        quint16 primary = 0;
        quint8 secondary = 0;
        while (w.Next(primary, secondary))
            put(primary, secondary);
    });
}

void AppendTurkishSortKey1254(std::string& key, QByteArrayView bytes)
{
    qsizetype n = bytes.size();
    while (n > 0 && bytes[n - 1] == ' ')
        --n;
    const auto& table = byteWeights();
    key.reserve(key.size() + 3 * size_t(n) + 2);
    appendKey(key, [&](auto&& put) {
        for (qsizetype i = 0; i < n; ++i) {
            const ByteWeights& w = table[static_cast<uchar>(bytes[i])];
            for (int k = 0; k < w.count; ++k)
                put(w.primary[static_cast<size_t>(k)], w.secondary[static_cast<size_t>(k)]);
        }
    });
}
