/*
 * Fills an empty database with made-up shop data that can be reproduced: lookup lists, customers,
 * service calls and repair requests spread over twelve years up to a few days ahead. Customers are
 * rebuilt from the seed and their index alone, so the calls written first and the customer rows
 * written afterwards carry the same codes, names and addresses. The shared CallHistory gathers
 * each customer's call count and latest call date while calls are written, and those values go
 * into the customer rows. Writer streams each table through one prepared insert in batches. While
 * loading, the large tables' non-constraint indexes and their change triggers are switched off, so
 * this code advances the change-number and id generators itself and sets them at the end.
 */
#include "synthetic.h"

#include "common/core/codes.h"
#include "data/fb.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace {

// ------------------------------------------------------------- vocabulary

// Given names by how common they are, the most common first.
const QStringList kMen = {
    "MEHMET", "MUSTAFA",  "AHMET",   "ALİ",    "HÜSEYİN",  "HASAN",    "İBRAHİM", "İSMAİL", "OSMAN",  "YUSUF",
    "MURAT",  "ÖMER",     "RAMAZAN", "HALİL",  "SÜLEYMAN", "ABDULLAH", "MAHMUT",  "SALİH",  "KEMAL",  "RECEP",
    "EMRE",   "BURAK",    "FATİH",   "ERKAN",  "SERKAN",   "HAKAN",    "ORHAN",   "EMİN",   "METİN",  "YAŞAR",
    "AYDIN",  "CEMAL",    "KADİR",   "YILMAZ", "SERDAR",   "VOLKAN",   "UĞUR",    "GÖKHAN", "ONUR",   "TOLGA",
    "OĞUZ",   "CAN",      "MERT",    "ENES",   "YUNUS",    "EMİRHAN",  "ARDA",    "BERK",   "CEM",    "ERDEM",
    "FERHAT", "GÜRKAN",   "HAMZA",   "İLKER",  "KORAY",    "LEVENT",   "NECATİ",  "OKAN",   "RIZA",   "SEDAT",
    "ŞÜKRÜ",  "TANER",    "TUNCAY",  "UMUT",   "VEDAT",    "YAVUZ",    "ZEKİ",    "BÜLENT", "CENGİZ", "DURSUN",
    "ENGİN",  "FİKRET",   "GÜVEN",   "HİKMET", "İLHAN",    "KAAN",     "NURİ",    "SELİM",  "SİNAN",  "TARIK",
    "TURGAY", "ÜMİT",     "YASİN",   "ZAFER",  "ADEM",     "BAYRAM",   "ERCAN",   "ERHAN",  "EROL",   "HAYDAR",
    "İSA",    "MUHAMMET", "NİHAT",   "SAMET",  "SONER",    "SUAT",     "ŞENOL",   "TAHSİN", "CAHİT",  "DOĞAN"};
// Ordered most common first, like the men's names, because Ranked weights earlier entries more
// heavily.
const QStringList kWomen = {
    "FATMA",  "AYŞE",   "EMİNE",  "HATİCE",  "ZEYNEP", "ELİF",   "MERVE",   "ÖZLEM",  "YASEMİN", "HÜLYA",
    "SULTAN", "ZEHRA",  "ESRA",   "LEYLA",   "KÜBRA",  "DERYA",  "SEVGİ",   "GÜLSÜM", "MELEK",   "HANİFE",
    "SEVİM",  "DİLEK",  "ŞERİFE", "BÜŞRA",   "HAVVA",  "FİLİZ",  "SİBEL",   "GAMZE",  "AYNUR",   "NURAY",
    "ŞEYMA",  "TUBA",   "EBRU",   "PINAR",   "SELİN",  "CEREN",  "DAMLA",   "İREM",   "GİZEM",   "BEYZA",
    "NAZLI",  "ECE",    "DENİZ",  "SEDA",    "ASLI",   "BURCU",  "ÇAĞLA",   "DUYGU",  "ESİN",    "FERİDE",
    "GÜLAY",  "HACER",  "İLKNUR", "KADER",   "MELTEM", "NERGİS", "NİLGÜN",  "ÖZGE",   "RUKİYE",  "SEMRA",
    "SONGÜL", "ŞÜKRAN", "TÜLAY",  "ÜMMÜHAN", "YELİZ",  "YILDIZ", "ZÜLEYHA", "AYTEN",  "BAHAR",   "CANAN",
    "DEMET",  "EDA",    "FUNDA",  "GÜLŞEN",  "HANDE",  "İPEK",   "LALE",    "MÜGE",   "NESRİN",  "PERİHAN",
    "REYHAN", "SEVDA",  "TÜLİN",  "ÜLKÜ",    "YÜKSEL", "ZERRİN", "NURTEN",  "SACİDE", "GÖNÜL",   "BİRSEN"};
// Drawn with exponent 0.8, a flatter spread than given names get.
const QStringList kSurnames = {
    "YILMAZ",   "KAYA",    "DEMİR",    "ŞAHİN",     "ÇELİK",    "YILDIZ",    "YILDIRIM", "ÖZTÜRK", "AYDIN",  "ÖZDEMİR",
    "ARSLAN",   "DOĞAN",   "KILIÇ",    "ASLAN",     "ÇETİN",    "KARA",      "KOÇ",      "KURT",   "ÖZKAN",  "ŞİMŞEK",
    "POLAT",    "ÖZCAN",   "KORKMAZ",  "ÇAKIR",     "ERDOĞAN",  "YAVUZ",     "CAN",      "ACAR",   "ŞEN",    "AKTAŞ",
    "GÜLER",    "YALÇIN",  "GÜNEŞ",    "BOZKURT",   "BULUT",    "KESKİN",    "ÜNAL",     "TURAN",  "GÜL",    "ÖZER",
    "IŞIK",     "KAPLAN",  "AVCI",     "SARI",      "TEKİN",    "TAŞ",       "KÖSE",     "YÜKSEL", "ATEŞ",   "AKSOY",
    "AKIN",     "KARATAŞ", "ÇİFTÇİ",   "ÖZGÜR",     "EROĞLU",   "GÜNDOĞDU",  "ERDEM",    "DURMAZ", "SEVİM",  "UYSAL",
    "KAHRAMAN", "BAŞARAN", "AKBULUT",  "TUNÇ",      "ALTUN",    "DEMİRCİ",   "ORHAN",    "ÇOBAN",  "SÖNMEZ", "GÖK",
    "KARAKAYA", "UÇAR",    "GÜNAY",    "BİLGİN",    "KARAKUŞ",  "ERTÜRK",    "COŞKUN",   "ÖZBEK",  "DİNÇ",   "TOPAL",
    "KARADAĞ",  "KARACA",  "METİN",    "AKGÜL",     "ÇALIŞKAN", "TOPRAK",    "DUMAN",    "BAYRAM", "EKİNCİ", "KARAKOÇ",
    "ALKAN",    "YİĞİT",   "KOCA",     "TUNA",      "ERGÜN",    "ÖZTÜRKMEN", "SAĞLAM",   "TEMİZ",  "UZUN",   "KOÇAK",
    "BAŞ",      "AKAR",    "ALTINTAŞ", "SOYLU",     "ŞAHİNER",  "ERTEKİN",   "GÜLTEKİN", "ÇAM",    "BAYRAK", "DEMİREL",
    "ÖZKAYA",   "ARI",     "BEKTAŞ",   "KARAASLAN", "ÇINAR",    "TÜRK",      "AYHAN"};
const QStringList kFirmRoots = {"ANKA",   "ÇINAR",   "GÜVEN",   "YEŞİL VADİ", "ŞAHİN", "ÖZGÜR",   "DERİN",
                                "KARTAL", "İPEK",    "BEREKET", "ATLAS",      "DOĞUŞ", "EGE",     "KUZEY",
                                "GÜNEY",  "MARMARA", "TOROS",   "KAYI",       "ALTIN", "YILDIZ",  "AKDENİZ",
                                "SEÇKİN", "ÖNDER",   "BAŞKENT", "ANADOLU",    "TUNA",  "ERCİYES", "UMUT",
                                "BİRLİK", "ÖZKAN",   "ÇAĞDAŞ",  "DENİZ",      "GÜNEŞ", "ZİRVE",   "ASYA"};
const QStringList kFirmKinds = {"MUHASEBE",    "ECZANESİ", "İNŞAAT",    "OTELİ",    "MATBAACILIK", "HUKUK BÜROSU",
                                "DİŞ KLİNİĞİ", "LOJİSTİK", "TEKSTİL",   "GIDA",     "MOBİLYA",     "OTOMOTİV",
                                "BİLİŞİM",     "EMLAK",    "KIRTASİYE", "ELEKTRİK", "TURİZM",      "SİGORTA",
                                "YAPI MARKET", "PETROL",   "MİMARLIK",  "OPTİK",    "KUYUMCULUK",  "EĞİTİM KURUMU"};
// The empty entry means no suffix; a suffix is also dropped when it would take the name past 50
// characters.
const QStringList kFirmForms = {"LTD. ŞTİ.", "A.Ş.", "TİC.", "", "VE TİC. LTD. ŞTİ."};
const QStringList kStreets = {"ATATÜRK BULVARI",  "CUMHURİYET CAD.",   "İSTİKLAL CAD.",
                              "GÜLER SOK.",       "ÇANKAYA CAD.",      "MİTHATPAŞA CAD.",
                              "ŞEHİT ADİL CAD.",  "İNÖNÜ CAD.",        "GAZİ MUSTAFA KEMAL BULVARI",
                              "KAVAKLIDERE SOK.", "TUNALI HİLMİ CAD.", "ESKİŞEHİR YOLU",
                              "BAĞDAT CAD.",      "LALE SOK.",         "MENEKŞE SOK.",
                              "FATİH CAD.",       "YUNUS EMRE CAD."};
const QStringList kTowns = {"KIZILAY / ANKARA",   "ÇANKAYA / ANKARA",   "KEÇİÖREN / ANKARA", "YENİMAHALLE / ANKARA",
                            "ETİMESGUT / ANKARA", "SİNCAN / ANKARA",    "MAMAK / ANKARA",    "ALTINDAĞ / ANKARA",
                            "GÖLBAŞI / ANKARA",   "PURSAKLAR / ANKARA", "POLATLI / ANKARA",  "ÇUBUK / ANKARA"};
// Also inserted into PERSONEL; staffFor joins two names in this list's order.
const QStringList kStaff = {"AHMET YILMAZ", "MEHMET KAYA",   "AYŞE DEMİR",  "MUSTAFA ÇELİK",
                            "EMRE ŞAHİN",   "ZEYNEP ÖZTÜRK", "CAN AKSOY",   "BURAK KILIÇ",
                            "SELİN ARSLAN", "KEMAL DOĞAN",   "HAKAN TURAN", "ELİF YÜKSEL"};
// Also inserted into SORUN, as kResults is into SONUC.
const QStringList kProblems = {"BİLGİSAYAR AÇILMIYOR",
                               "YAZICI ARIZASI",
                               "İNTERNET BAĞLANTISI YOK",
                               "VİRÜS TEMİZLİĞİ",
                               "FORMAT VE KURULUM",
                               "AĞ KURULUMU",
                               "MONİTÖR GÖRÜNTÜ VERMİYOR",
                               "KLAVYE / FARE ARIZASI",
                               "PROGRAM KURULUMU",
                               "VERİ KURTARMA",
                               "YAVAŞ ÇALIŞIYOR",
                               "UPS ARIZASI",
                               "E-POSTA AYARLARI",
                               "KAMERA SİSTEMİ",
                               "SUNUCU BAKIMI"};
const QStringList kResults = {"PARÇA DEĞİŞTİ", "YAZILIM GÜNCELLENDİ", "KABLO YENİLENDİ", "FORMAT ATILDI",
                              "AYAR YAPILDI",  "ATÖLYEYE ALINDI",     "TEMİZLİK YAPILDI"};
const QStringList kNotes = {"MÜŞTERİ ÖĞLEDEN SONRA ARANACAK.", "ADRES TARİFİ İÇİN ARAYINIZ.",
                            "YEDEK PARÇA GÖTÜRÜLECEK.", "GARANTİ BELGESİ İSTENECEK.", "ACİL."};
const QStringList kFaults = {"CİHAZ AÇILMIYOR, FAN SESİ GELİYOR.",
                             "EKRANDA GÖRÜNTÜ YOK.",
                             "KAĞIT SIKIŞTIRIYOR, BASKI SOLUK.",
                             "AŞIRI ISINIP KAPANIYOR.",
                             "ŞARJ OLMUYOR.",
                             "MAVİ EKRAN HATASI VERİYOR.",
                             "SES KARTI ÇALIŞMIYOR.",
                             "AKÜ DEĞİŞİMİ İSTENİYOR."};
const QStringList kWorks = {"GÜÇ KAYNAĞI DEĞİŞTİRİLDİ, TEMİZLİK YAPILDI.",
                            "ANAKART ONARILDI.",
                            "İŞLETİM SİSTEMİ YENİDEN KURULDU.",
                            "TONER VE DRAM DEĞİŞTİRİLDİ.",
                            "TERMAL MACUN YENİLENDİ, FAN DEĞİŞTİ.",
                            "AKÜ DEĞİŞTİRİLDİ."};
const QStringList kParts = {
    "GÜÇ KAYNAĞI 450W", "8 GB DDR4 BELLEK", "240 GB SSD", "KLAVYE", "TONER", "AKÜ 12V 7AH", "FAN",
    "DATA KABLOSU",     "ŞARJ ADAPTÖRÜ"};
const QStringList kBrands = {"KINGSTON", "SAMSUNG", "HP", "LOGITECH", "INFORM", "CORSAIR", "CANON", "LENOVO"};
// Mobile prefixes; their count (30) sets the size of the code space used in Customers::make.
const QStringList kMobileOperators = {"501", "505", "506", "507", "530", "531", "532", "533", "534", "535",
                                      "536", "537", "538", "539", "541", "542", "543", "544", "545", "546",
                                      "547", "548", "549", "551", "552", "553", "554", "555", "559", "561"};
// The first code appears four times among seven entries, so pick draws it 4 times in 7.
const QStringList kAreaCodes = {"0312", "0312", "0312", "0312", "0216", "0212", "0232"};

// ------------------------------------------------------------ randomness

// splitmix64: cheap to seed, so every customer has its own stream and its
// data can be made again from its number alone.
struct Rand
{
    // The seed is the whole state, so two Rand objects with the same seed give the same stream.
    explicit Rand(std::uint64_t seed) : s(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // The top 53 bits scaled by 1/2^53, giving a value in [0, 1).
    double real() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Both ends are included: between(9, 17) gives one of 9 values. hi must not be below lo.
    int between(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }
    bool chance(double p) { return real() < p; }
    // The list must not be empty.
    const QString& pick(const QStringList& l) { return l[between(0, static_cast<int>(l.size()) - 1)]; }
    std::uint64_t s;
};

// Picks items of a list by rank, the first ones far more often (names as they
// occur in a population).
class Ranked
{
public:
    explicit Ranked(const QStringList& items, double exponent = 0.9) : items_(items)
    {
        double sum = 0;
        for (int r = 0; r < items.size(); ++r) {
            // Rank r weighs 1/(r+3)^exponent; the +3 keeps the head from dominating. With exponent
            // 0.9 the first item weighs about 0.372 and the second about 0.287.
            sum += 1.0 / std::pow(r + 3.0, exponent);
            cum_.push_back(sum);
        }
    }
    const QString& pick(Rand& r) const
    {
        // A point drawn along the total weight; lower_bound finds the first cumulative sum at or
        // above it.
        const double x = r.real() * cum_.back();
        const auto it = std::lower_bound(cum_.begin(), cum_.end(), x);
        // The min keeps the index inside the list if rounding puts x at or past the last sum.
        return items_[static_cast<int>(std::min<std::ptrdiff_t>(it - cum_.begin(), items_.size() - 1))];
    }

private:
    QStringList items_;
    std::vector<double> cum_;
};

QString twoDigits(int n)
{
    // Zero-padded to two digits: 7 becomes "07".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// ------------------------------------------------------------- customers

struct Customer
{
    // Firms have no surname; an empty surname is how later code tells a firm from a person.
    QString code, name, surname, tel, address;
};

class Customers
{
public:
    Customers(int count, unsigned seed)
        : count_(count), seed_(seed), men_(kMen), women_(kWomen), surnames_(kSurnames, 0.8)
    {
    }

    // Customer i (0-based) as it is written, made again each time from i.
    Customer make(int i) const
    {
        // Mixes the seed with i to give each customer its own stream, separate from the shared
        // Rand, so make(i) returns the same customer every time.
        Rand r(seed_ * 0x100000001b3ULL + static_cast<std::uint64_t>(i) * 0x9e3779b97f4a7c15ULL + 17);
        Customer c;
        // About 12% of customers are firms.
        const bool firm = r.chance(0.12);
        if (firm) {
            c.name = r.pick(kFirmRoots) + QLatin1Char(' ') + r.pick(kFirmKinds);
            const QString form = r.pick(kFirmForms);
            if (!form.isEmpty() && c.name.size() + 1 + form.size() <= 50)
                c.name += QLatin1Char(' ') + form;
        } else {
            const Ranked& given = r.chance(0.5) ? men_ : women_;
            c.name = given.pick(r);
            // 8% of people get a second given name, dropped when it repeats the first.
            if (r.chance(0.08)) {
                const QString second = given.pick(r);
                if (second != c.name)
                    c.name += QLatin1Char(' ') + second;
            }
            c.surname = surnames_.pick(r);
        }
        // Mobiles go to 35% of firms and 85% of people; 80% of those mobiles also serve as the
        // customer code.
        const bool mobile = r.chance(firm ? 0.35 : 0.85);
        if (mobile && r.chance(0.8)) {
            // The telephone as the code, as the card recommends; unique because
            // the number is made from i by a one-to-one mapping.
            const std::uint64_t space = static_cast<std::uint64_t>(kMobileOperators.size()) * 10000000ULL;
            // The multiplier shares no factor with 300,000,000, so distinct i below that size map
            // to distinct n. The quotient picks the prefix and the remainder gives the seven
            // digits.
            const std::uint64_t n = (2654435761ULL * static_cast<std::uint64_t>(i) + 48271ULL) % space;
            const QString op = kMobileOperators[static_cast<int>(n / 10000000ULL)];
            const QString sub = QStringLiteral("%1").arg(n % 10000000ULL, 7, 10, QLatin1Char('0'));
            c.code = op + sub;
            c.tel = QStringLiteral("0%1 %2 %3 %4").arg(op, sub.left(3), sub.mid(3, 2), sub.mid(5, 2));
        } else {
            // Others get C plus the index from 1: i = 41 gives C0000042. The letter keeps these
            // codes apart from the all-digit ones.
            c.code = QStringLiteral("C%1").arg(i + 1, 7, 10, QLatin1Char('0'));
            // These numbers are random and may repeat between customers, since they are not codes.
            if (mobile)
                c.tel = QStringLiteral("0%1 %2 %3 %4")
                            .arg(r.pick(kMobileOperators))
                            .arg(r.between(100, 999))
                            .arg(twoDigits(r.between(0, 99)), twoDigits(r.between(0, 99)));
            else
                c.tel = QStringLiteral("%1 %2 %3 %4")
                            .arg(r.pick(kAreaCodes))
                            .arg(r.between(200, 499))
                            .arg(twoDigits(r.between(0, 99)), twoDigits(r.between(0, 99)));
        }
        // Two lines: street and numbers, then district and city.
        c.address = QStringLiteral("%1 NO: %2/%3\n%4")
                        .arg(r.pick(kStreets))
                        .arg(r.between(1, 180))
                        .arg(r.between(1, 24))
                        .arg(r.pick(kTowns));
        return c;
    }

    // A customer for a call or a request: a few customers call often, most
    // seldom.
    int pickCaller(Rand& r) const { return std::min(count_ - 1, static_cast<int>(count_ * std::pow(r.real(), 1.7))); }
    int count() const { return count_; }

private:
    int count_;
    unsigned seed_;
    Ranked men_, women_, surnames_;
};

// ------------------------------------------------------------------ days

// How many of `total` rows fall on each day of [first, last]: more in later
// years as the shop grew, few on Saturdays and almost none on Sundays, a
// little more in autumn and winter, and some noise from day to day.
std::vector<int> spreadOverDays(const QDate& first, const QDate& last, int total, Rand& r, double futureShare)
{
    // Both ends are included.
    const int days = static_cast<int>(first.daysTo(last)) + 1;
    const QDate today = QDate::currentDate();
    std::vector<double> w(days);
    double sum = 0;
    for (int d = 0; d < days; ++d) {
        const QDate day = first.addDays(d);
        // t runs from 0 to 1; the max avoids a division by zero when the range is a single day.
        const double t = static_cast<double>(d) / std::max(1, days - 1);
        // Grows from 0.3 on the first day to 1.0 on the last.
        double x = 0.3 + 0.7 * t;
        const int dow = day.dayOfWeek();
        // dayOfWeek is 7 on Sunday and 6 on Saturday.
        x *= dow == 7 ? 0.03 : dow == 6 ? 0.45 : 1.0;
        // Peaks at ×1.15 around day 15 of the year and drops to ×0.85 about half a year later.
        x *= 1.0 + 0.15 * std::cos(2.0 * M_PI * (day.dayOfYear() - 15) / 365.0);
        // Daily noise between ×0.75 and ×1.25, drawn from the shared Rand.
        x *= 0.75 + 0.5 * r.real();
        if (day > today)
            x *= futureShare;
        w[d] = x;
        sum += x;
    }
    std::vector<int> counts(days);
    std::vector<std::pair<double, int>> rest;
    int given = 0;
    for (int d = 0; d < days; ++d) {
        // Largest-remainder rounding: each day gets the whole part of its share, then the days
        // with the largest fractions get one more each until the counts add up to total. Three
        // equal days and total 10 give 3, 3, 3, plus 1 for one of them.
        const double exact = total * w[d] / sum;
        counts[d] = static_cast<int>(exact);
        given += counts[d];
        rest.push_back({exact - counts[d], d});
    }
    std::sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (int k = 0; given < total && k < static_cast<int>(rest.size()); ++k, ++given)
        ++counts[rest[k].second];
    return counts;
}

QDate nextWorkingDay(const QDate& day)
{
    QDate d = day.addDays(1);
    // Only Sunday is skipped; a Saturday stays.
    if (d.dayOfWeek() == 7)
        d = d.addDays(1);
    return d;
}

// --------------------------------------------------------------- writing

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

// Rows of one table through one prepared statement, committed in batches of
// their own transactions.
class Writer
{
public:
    // tr_ is declared before st_, so it exists when st_ is built on it here.
    Writer(fb::Connection& con, const QString& table, const QStringList& columns)
        : tr_(std::make_unique<fb::Transaction>(con)), st_(*tr_), table_(table)
    {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        // Table and column names come from this code; only the values are parameters.
        st_.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        clock_.start();
    }
    // finish() may throw, and an exception leaving a destructor during unwinding would end the
    // program, so errors here are dropped; an explicit finish() call lets them reach the caller.
    ~Writer()
    {
        try {
            finish();
        } catch (...) {
        }
    }
    // values must match the constructor's columns in number and order.
    void write(const QVector<QVariant>& values)
    {
        st_.setParams(values);
        st_.execute();
        // Commits every 20,000 rows and reports every 200,000, with the rate taken from the
        // elapsed milliseconds (at least 1).
        if (++written_ % kBatch == 0) {
            tr_->commit();
            if (written_ % (kBatch * 10) == 0)
                out() << "  " << table_ << ": " << written_ << " rows, "
                      << static_cast<qint64>(written_ * 1000.0 / std::max<qint64>(1, clock_.elapsed())) << " rows/s"
                      << Qt::endl;
        }
    }
    void finish() { tr_->commit(); }
    int written() const { return written_; }

private:
    static constexpr int kBatch = 20000;
    std::unique_ptr<fb::Transaction> tr_;
    fb::Statement st_;
    QString table_;
    int written_ = 0;
    QElapsedTimer clock_;
};

int generatorValue(fb::Connection& con, const QString& name)
{
    fb::Transaction tr(con);
    fb::Statement st(tr);
    // GEN_ID with step 0 reads the generator without advancing it.
    st.prepare(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(name));
    st.execute();
    const int v = st.fetch() ? st.value(0).toInt() : 0;
    st.closeCursor();
    tr.commit();
    return v;
}

void setGenerator(fb::Connection& con, const QString& name, int value)
{
    fb::Transaction tr(con);
    // Later inserts by the program then continue after the numbers used here.
    fb::Statement::executeImmediate(tr, QStringLiteral("SET GENERATOR %1 TO %2").arg(name).arg(value));
    tr.commit();
}

// The indexes of the large tables that no constraint owns: kept inactive
// while the rows go in, built once at the end from sorted keys.
QStringList listingIndexes(fb::Connection& con)
{
    fb::Transaction tr(con);
    fb::Statement st(tr);
    // User indexes (system flag 0) that are active now and back no constraint; indexes already
    // inactive are left out, so they stay inactive afterwards.
    st.prepare(QStringLiteral("SELECT I.RDB$INDEX_NAME FROM RDB$INDICES I WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 "
                              "AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0 "
                              "AND I.RDB$RELATION_NAME IN ('CARI', 'SERVIS', 'TEKNIK') AND NOT EXISTS (SELECT 1 "
                              "FROM RDB$RELATION_CONSTRAINTS C WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME)"));
    st.execute();
    QStringList names;
    while (st.fetch())
        names << st.value(0).toString().trimmed();
    tr.commit();
    return names;
}

void setIndexes(fb::Connection& con, const QStringList& names, bool active)
{
    // One transaction per index; Firebird rebuilds an index when it is made active again.
    for (const QString& n : names) {
        fb::Transaction tr(con);
        fb::Statement::executeImmediate(
            tr,
            QStringLiteral("ALTER INDEX %1 %2").arg(n, active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
        tr.commit();
    }
}

// The triggers of the large tables that post the change events and give the
// row versions: kept inactive while the rows go in (nobody needs to hear of
// rows no one has seen yet); the versions are given here, from the same
// generator, in the order the rows are written.
const QStringList kLoadTriggers = {"CARI_AIUD", "CARI_BIU", "SERVIS_AIUD", "SERVIS_BIU", "TEKNIK_AIUD", "TEKNIK_BIU"};

void setTriggers(fb::Connection& con, bool active)
{
    // All triggers change together in one transaction.
    fb::Transaction tr(con);
    for (const QString& t : kLoadTriggers)
        fb::Statement::executeImmediate(tr,
                                        QStringLiteral("ALTER TRIGGER %1 %2")
                                            .arg(t, active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
    tr.commit();
}

class Stamps
{
public:
    // from is the generator's current value; next() increments first, as GEN_ID does, so the first
    // stamp is from + 1.
    explicit Stamps(int from) : last_(from) {}
    int next() { return ++last_; }
    int last() const { return last_; }

private:
    int last_;
};

// Written into SON_TARIH when there is no earlier call.
const QDateTime kEmptyDate(QDate(1899, 12, 30), QTime(0, 0));

QDateTime at(const QDate& d, int h = 0, int m = 0)
{
    return QDateTime(d, QTime(h, m));
}

QString staffFor(Rand& r)
{
    // 75% of visits get one person. Otherwise a second, different person is drawn from one fewer
    // slot and shifted past a: with 12 staff and a = 4, a draw of 4 becomes 5 and a draw of 10
    // becomes 11.
    const int a = r.between(0, static_cast<int>(kStaff.size()) - 1);
    if (!r.chance(0.25))
        return kStaff[a];
    int b = r.between(0, static_cast<int>(kStaff.size()) - 2);
    if (b >= a)
        ++b;
    // In list order, as the staff selection joins them.
    return kStaff[std::min(a, b)] + QStringLiteral(" , ") + kStaff[std::max(a, b)];
}

// ------------------------------------------------------------------ calls

const QStringList kCallColumns = {"DEGISIM_NO", "OTOMATIK",       "CARI_ID",      "CARI_KODU",     "ADI",
                                  "SOYADI",     "TELEFON",        "ADRES",        "SERVIS_SAYSIS", "SORUN",
                                  "SAAT",       "SONUC",          "ACIKLAMA",     "TARIH",         "KAYIT_ZAMANI",
                                  "DURUM",      "SERVIS_ELAMANI", "DEVIR_TARIHI", "SON_TARIH",     "SERVIS_EKLEYEN"};

struct CallHistory
{
    std::vector<int> count;   // calls entered so far, per customer
    std::vector<qint64> last; // Julian day of the latest one, 0 for none
};

QString stateCode(codes::CallState s)
{
    return codes::CallStateCode(s);
}

void writeCalls(fb::Connection& con, const Customers& customers, int total, CallHistory& history, Stamps& stamps,
                Rand& r)
{
    using codes::CallState;
    // Calls run from twelve years ago to three days ahead, with days after today weighted at 0.25.
    const QDate today = QDate::currentDate();
    const QDate first = today.addYears(-12);
    const QDate last = today.addDays(3);
    const std::vector<int> perDay = spreadOverDays(first, last, total, r, 0.25);
    // Call numbers continue from the generator's value, which is written back at the end.
    const int base = generatorValue(con, QStringLiteral("GEN_SERVIS_OTOMATIK"));
    Writer w(con, QStringLiteral("SERVIS"), kCallColumns);
    int id = base;
    int written = 0;
    // Writes one row, advancing the stamp, the id and the written count. SERVIS_SAYSIS gets the
    // customer's number of earlier calls, and SON_TARIH the date of the latest earlier call or
    // kEmptyDate.
    auto put = [&](int cust, const Customer& c, int countBefore, qint64 lastBefore, const QDate& day, CallState state,
                   const QVariant& carriedTo) {
        const int hour = r.between(9, 17);
        const QString problem = r.pick(kProblems);
        QVariant result;
        // A result text only for finished or unsuccessful calls; all other states leave it null.
        if (state == CallState::Tamam)
            result = r.pick(kResults);
        else if (state == CallState::Olumsuz)
            result = QStringLiteral("MÜŞTERİ ADRESTE YOKTU");
        // The call is entered up to two days before the day it is booked for.
        const QDate entered = day.addDays(-r.between(0, 2));
        w.write({stamps.next(),
                 ++id,
                 cust + 1,
                 c.code,
                 c.name,
                 c.surname.isEmpty() ? QVariant() : QVariant(c.surname),
                 c.tel,
                 c.address,
                 countBefore,
                 problem,
                 QStringLiteral("%1:%2").arg(twoDigits(hour), r.chance(0.5) ? "00" : "30"),
                 result,
                 r.chance(0.25) ? QVariant(r.pick(kNotes)) : QVariant(),
                 at(day),
                 at(entered, r.between(8, 18), r.between(0, 59)),
                 stateCode(state),
                 staffFor(r),
                 carriedTo,
                 lastBefore ? at(QDate::fromJulianDay(lastBefore)) : kEmptyDate,
                 r.pick(kStaff)});
        ++written;
    };
    // Targets accumulate, so the second row of a carried call overshooting one day is taken out of
    // the next day's share.
    int target = 0;
    for (int d = 0; d < static_cast<int>(perDay.size()) && written < total; ++d) {
        const QDate day = first.addDays(d);
        const qint64 age = day.daysTo(today);
        // A carried-over call and its copy both count against the days.
        target += perDay[d];
        while (written < target && written < total) {
            const int cust = customers.pickCaller(r);
            const Customer c = customers.make(cust);
            const int countBefore = history.count[cust];
            const qint64 lastBefore = history.last[cust];
            CallState state;
            // Future calls are waiting. Today's are half waiting and half one of states 3–5. In
            // the last week: 60% done, 10% unsuccessful, 8% cancelled, 10% at the service and 12%
            // waiting. Older calls: 80%, 8%, 6% and 6% carried over.
            if (age < 0) {
                state = CallState::Bekliyor;
            } else if (age == 0) {
                state = r.chance(0.5) ? CallState::Bekliyor : static_cast<CallState>(r.between(3, 5));
            } else if (age < 7) {
                const int p = r.between(0, 99);
                state = p < 60   ? CallState::Tamam
                        : p < 70 ? CallState::Olumsuz
                        : p < 78 ? CallState::Iptal
                        : p < 88 ? CallState::Servisde
                                 : CallState::Bekliyor;
            } else {
                const int p = r.between(0, 99);
                state = p < 80   ? CallState::Tamam
                        : p < 88 ? CallState::Olumsuz
                        : p < 94 ? CallState::Iptal
                                 : CallState::Devredildi;
            }
            // History is updated at once, but put receives the values from before this call.
            history.count[cust] = countBefore + 1;
            history.last[cust] = std::max(lastBefore, day.toJulianDay());
            // A carried call writes two rows: the original, carried to the next working day, and a
            // copy on that day that is finished 85% of the time and otherwise unsuccessful. The
            // copy counts towards total but not in the customer's history.
            if (state == CallState::Devredildi) {
                // Carried over to the next working day, where a waiting copy
                // was entered (copies do not count as calls of the customer).
                const QDate to = nextWorkingDay(day);
                put(cust, c, countBefore, lastBefore, day, state, at(to));
                // The copy is skipped when the original used up the last row.
                if (written < total)
                    put(cust, c, countBefore, lastBefore, to, r.chance(0.85) ? CallState::Tamam : CallState::Olumsuz,
                        QVariant());
            } else {
                put(cust, c, countBefore, lastBefore, day, state, QVariant());
            }
        }
    }
    w.finish();
    setGenerator(con, QStringLiteral("GEN_SERVIS_OTOMATIK"), id);
}

// --------------------------------------------------------------- requests

QStringList requestColumns()
{
    QStringList c = {"DEGISIM_NO",      "OTOMATIK",
                     "CARI_ID",         "FORM_NO",
                     "CARI_KODU",       "ADI",
                     "SOYADI",          "TELEFON",
                     "ADRES",           "VARGI_DAIRESI_NO",
                     "TARIH",           "SAAT",
                     "DURUMU",          "URUN",
                     "DIGER_URUN",      "GETIREN",
                     "TESLIM_ALAN",     "SERVIS_TANIMI",
                     "ARIZANIN_TANIMI", "YAPILAN_ISIN_TANIMI"};
    // The item columns come grouped by kind, YURUN1–5, then YMARKA1–5 and so on; the values are
    // appended in the same grouping below.
    for (const char* k : {"YURUN", "YMARKA", "YADET", "YBIRIM", "YTUTAR"})
        for (int i = 1; i <= 5; ++i)
            c << QStringLiteral("%1%2").arg(QLatin1String(k)).arg(i);
    c << "SERVIS_UCRETI"
      << "GENEL_TOPLAM"
      << "SONUC"
      << "TESLIM_EDEN"
      << "TESLIM_TARIHI"
      << "KARGO"
      << "KARGO_TARIHI"
      << "KARGO_FATURA_NO";
    // 53 columns in all: 20, then 25 item columns, then 8.
    return c;
}

void writeRequests(fb::Connection& con, const Customers& customers, int total, Stamps& stamps, Rand& r)
{
    const QDate today = QDate::currentDate();
    const QDate first = today.addYears(-12);
    // Requests run only up to today.
    const std::vector<int> perDay = spreadOverDays(first, today, total, r, 1.0);
    const int base = generatorValue(con, QStringLiteral("GEN_TEKNIK_OTOMATIK"));
    Writer w(con, QStringLiteral("TEKNIK"), requestColumns());
    int id = base;
    // Both start at the generator's value and rise together, so FORM_NO equals OTOMATIK on every
    // row written here.
    int formNo = base;
    // Used for the person who brings in a firm's device.
    const Ranked men(kMen), surnames(kSurnames, 0.8);
    for (int d = 0; d < static_cast<int>(perDay.size()); ++d) {
        const QDate day = first.addDays(d);
        const qint64 age = day.daysTo(today);
        // perDay already sums to total; the written() check is a second bound.
        for (int k = 0; k < perDay[d] && w.written() < total; ++k) {
            const int cust = customers.pickCaller(r);
            const Customer c = customers.make(cust);
            // Recent requests are still in the workshop; older ones went back.
            const int result =
                age < 30 ? r.between(0, 5) : (r.chance(0.9) ? codes::kRequestHandedBack : r.between(1, 5));
            QVector<QVariant> v;
            // Values in requestColumns order. 70% of firms get a tax office and number.
            // SERVIS_TANIMI is "6" 70% of the time and otherwise one of 1, 2, 4, 8, 16, and
            // YAPILAN_ISIN_TANIMI stays null for result 0.
            v << stamps.next() << ++id << cust + 1 << ++formNo << c.code << c.name
              << (c.surname.isEmpty() ? QVariant() : QVariant(c.surname)) << c.tel << c.address
              << (c.surname.isEmpty() && r.chance(0.7)
                      ? QVariant(QStringLiteral("ÇANKAYA V.D. / %1").arg(r.between(1000000, 9999999)))
                      : QVariant())
              << at(day) << QStringLiteral("%1:%2").arg(twoDigits(r.between(9, 18)), twoDigits(r.between(0, 59)))
              << r.between(0, 3) << QString::number(r.between(1, 255))
              << (r.chance(0.2) ? QVariant(QStringLiteral("ÇANTA, ŞARJ ALETİ")) : QVariant())
              << (c.surname.isEmpty() ? men.pick(r) + QLatin1Char(' ') + surnames.pick(r)
                                      : c.name + QLatin1Char(' ') + c.surname)
              << r.pick(kStaff) << QString::number(r.chance(0.7) ? 6 : 1 << r.between(0, 4)) << r.pick(kFaults)
              << (result == 0 ? QVariant() : QVariant(r.pick(kWorks)));
            // Zero to three item lines; the unused slots of the five stay null.
            const int lines = r.between(0, 3);
            QVector<QVariant> part(5), brand(5), qty(5), unit(5), amount(5);
            double sum = 0;
            for (int i = 0; i < lines; ++i) {
                const int n = r.between(1, 3);
                const double price = r.between(50, 2500) + (r.chance(0.5) ? 0.5 : 0.0);
                part[i] = r.pick(kParts);
                brand[i] = r.pick(kBrands);
                qty[i] = n;
                unit[i] = price;
                amount[i] = n * price;
                sum += n * price;
            }
            v << part << brand << qty << unit << amount;
            // The fee is 50 to 400 in steps of 50. Two parts at 120.5 with a fee of 150 give
            // amount 241 and a total of 391.
            const double fee = r.between(1, 8) * 50.0;
            v << fee << sum + fee << result;
            // Only handed-back requests get the staff member and a date 1–10 days later.
            if (result == codes::kRequestHandedBack)
                v << r.pick(kStaff) << at(day.addDays(r.between(1, 10)));
            else
                v << QVariant() << QVariant();
            // 8% are sent by cargo two days after the request, with a six-digit invoice number.
            if (r.chance(0.08))
                v << QStringLiteral("YURTİÇİ KARGO") << at(day.addDays(2))
                  << QString::number(r.between(100000, 999999));
            else
                v << QVariant() << QVariant() << QVariant();
            w.write(v);
        }
    }
    w.finish();
    setGenerator(con, QStringLiteral("GEN_TEKNIK_OTOMATIK"), id);
}

// Declared here so FillSynthetic can call it; the definition follows in the same unnamed
// namespace.
void FillLarge(fb::Connection& con, const SyntheticCounts& counts, unsigned seed, Rand& r, const QElapsedTimer& clock);

} // namespace

void FillSynthetic(fb::Connection& con, const SyntheticCounts& counts, unsigned seed)
{
    QElapsedTimer clock;
    clock.start();
    Rand r(seed);
    // Customers are numbered from 1: the calls and requests refer to them
    // before they are written.
    if (generatorValue(con, QStringLiteral("GEN_CARI_OTOMATIK")) != 0)
        throw fb::Error(QStringLiteral("Sentetik veriler yalnızca boş bir veritabanına yüklenir."));
    {
        fb::Transaction tr(con);
        // The staff, problem and result lists go into their lookup tables in one transaction.
        for (const auto& [table, column, values] :
             {std::tuple{QStringLiteral("PERSONEL"), QStringLiteral("ELEMAN"), kStaff},
              std::tuple{QStringLiteral("SORUN"), QStringLiteral("SORUN"), kProblems},
              std::tuple{QStringLiteral("SONUC"), QStringLiteral("SONUC"), kResults}}) {
            fb::Statement st(tr);
            st.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column));
            for (const QString& v : values) {
                st.setParams({v});
                st.execute();
            }
        }
        tr.commit();
    }
    // The list is taken before switching off, so exactly these indexes are restored.
    const QStringList indexes = listingIndexes(con);
    setIndexes(con, indexes, false);
    setTriggers(con, false);
    try {
        FillLarge(con, counts, seed, r, clock);
    } catch (...) {
        setTriggers(con, true);
        setIndexes(con, indexes, true);
        throw;
    }
    setTriggers(con, true);
    setIndexes(con, indexes, true);
    // The reported time includes rebuilding the indexes.
    out() << "dizinler kuruldu (" << clock.elapsed() / 1000 << " s)" << Qt::endl;
}

namespace {

void FillLarge(fb::Connection& con, const SyntheticCounts& counts, unsigned seed, Rand& r, const QElapsedTimer& clock)
{
    // The change-number triggers are off, so stamps continue from GEN_DEGISIM here and are written
    // back at the end.
    Stamps stamps(generatorValue(con, QStringLiteral("GEN_DEGISIM")));

    // At least one customer keeps pickCaller in range; rows are written only when counts.customers
    // > 0.
    const Customers customers(std::max(1, counts.customers), seed);
    CallHistory history;
    history.count.assign(customers.count(), 0);
    history.last.assign(customers.count(), 0);
    // Calls first: each customer's count and latest date are then known when
    // the customer is written, and no row is ever written twice.
    if (counts.customers > 0 && counts.calls > 0) {
        writeCalls(con, customers, counts.calls, history, stamps, r);
        out() << "servis: " << counts.calls << " (" << clock.elapsed() / 1000 << " s)" << Qt::endl;
    }
    if (counts.customers > 0) {
        Writer w(
            con, QStringLiteral("CARI"),
            {"DEGISIM_NO", "OTOMATIK", "CARI_KODU", "ADI", "SOYADI", "TELEFON", "ADRES", "SERVIS_SAYISI", "SON_TARIH"});
        for (int i = 0; i < counts.customers; ++i) {
            const Customer c = customers.make(i);
            const qint64 last = history.last[i];
            w.write({stamps.next(), i + 1, c.code, c.name, c.surname.isEmpty() ? QVariant() : QVariant(c.surname),
                     c.tel, c.address, history.count[i], last ? at(QDate::fromJulianDay(last)) : kEmptyDate});
        }
        w.finish();
        // Set to the count, because these ids run from 1 to that count.
        setGenerator(con, QStringLiteral("GEN_CARI_OTOMATIK"), counts.customers);
        out() << "cari: " << counts.customers << " (" << clock.elapsed() / 1000 << " s)" << Qt::endl;
    }
    // Only the customer rows need the call history; requests do not.
    history = {};
    if (counts.customers > 0 && counts.requests > 0) {
        writeRequests(con, customers, counts.requests, stamps, r);
        out() << "teknik: " << counts.requests << " (" << clock.elapsed() / 1000 << " s)" << Qt::endl;
    }
    // The program's own triggers then continue after the last stamp given here.
    setGenerator(con, QStringLiteral("GEN_DEGISIM"), stamps.last());
}

} // namespace
