/*
 * Fills an empty database with seeded random demo records, all inside one transaction that is
 * committed only at the end. The fixed Turkish word lists feed an Rng, and an Inserter prepares
 * one parameterised INSERT per table whose RETURNING OTOMATIK hands back the generated id, so
 * customer ids can be reused in later rows. FillDemo runs in a fixed order: the lookup tables,
 * then 300 customers kept in memory, then service calls day by day, then the updated per-customer
 * totals, then workshop requests. Dates are counted from QDate::currentDate(), so the calls move
 * along with the day the fill is run.
 */
#include "demodata.h"

#include "data/fb.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <map>
#include <random>

namespace {

// Written one by one into PERSONEL. The same names are also used as the assigned staff, the adder
// and the receiver of calls and requests.
const QStringList kStaff = {QStringLiteral("AHMET YILMAZ"), QStringLiteral("MEHMET KAYA"),
                            QStringLiteral("AYŞE DEMİR"),   QStringLiteral("MUSTAFA ÇELİK"),
                            QStringLiteral("EMRE ŞAHİN"),   QStringLiteral("ZEYNEP ÖZTÜRK")};
// Written into SORUN, and one is picked for every call as its problem text.
const QStringList kProblems = {QStringLiteral("BİLGİSAYAR AÇILMIYOR"),     QStringLiteral("YAZICI ARIZASI"),
                               QStringLiteral("İNTERNET BAĞLANTISI YOK"),  QStringLiteral("VİRÜS TEMİZLİĞİ"),
                               QStringLiteral("FORMAT VE KURULUM"),        QStringLiteral("AĞ KURULUMU"),
                               QStringLiteral("MONİTÖR GÖRÜNTÜ VERMİYOR"), QStringLiteral("KLAVYE / FARE ARIZASI"),
                               QStringLiteral("PROGRAM KURULUMU"),         QStringLiteral("VERİ KURTARMA"),
                               QStringLiteral("YAVAŞ ÇALIŞIYOR"),          QStringLiteral("UPS ARIZASI")};
// Written into SONUC, and one is picked as the result of calls whose state is "3".
const QStringList kResults = {QStringLiteral("PARÇA DEĞİŞTİ"),   QStringLiteral("YAZILIM GÜNCELLENDİ"),
                              QStringLiteral("KABLO YENİLENDİ"), QStringLiteral("FORMAT ATILDI"),
                              QStringLiteral("AYAR YAPILDI"),    QStringLiteral("ATÖLYEYE ALINDI")};
// First names for people. One is also used by teknikRow for the person who brought the device.
const QStringList kFirst = {
    QStringLiteral("ALİ"),     QStringLiteral("VELİ"),   QStringLiteral("HASAN"), QStringLiteral("HÜSEYİN"),
    QStringLiteral("İBRAHİM"), QStringLiteral("FATMA"),  QStringLiteral("EMİNE"), QStringLiteral("HATİCE"),
    QStringLiteral("MURAT"),   QStringLiteral("ÖMER"),   QStringLiteral("ŞÜKRÜ"), QStringLiteral("GÜLŞEN"),
    QStringLiteral("ÇAĞLA"),   QStringLiteral("İSMAİL"), QStringLiteral("OSMAN"), QStringLiteral("SEDA"),
    QStringLiteral("BURAK"),   QStringLiteral("CEREN"),  QStringLiteral("KEMAL"), QStringLiteral("ÖZLEM")};
const QStringList kLast = {QStringLiteral("YILDIZ"), QStringLiteral("AYDIN"), QStringLiteral("ÖZDEMİR"),
                           QStringLiteral("ARSLAN"), QStringLiteral("DOĞAN"), QStringLiteral("KILIÇ"),
                           QStringLiteral("ASLAN"),  QStringLiteral("ÇETİN"), QStringLiteral("KARA"),
                           QStringLiteral("KOÇ"),    QStringLiteral("KURT"),  QStringLiteral("ÖZKAN"),
                           QStringLiteral("ŞİMŞEK"), QStringLiteral("POLAT"), QStringLiteral("ERDOĞAN"),
                           QStringLiteral("GÜNEŞ"),  QStringLiteral("AKSOY"), QStringLiteral("TAŞ")};
// Used only for customers whose number divides by 7. FillDemo cycles through these names and adds
// a branch suffix once the list wraps around.
const QStringList kCompanies = {QStringLiteral("ANKA MUHASEBE LTD."), QStringLiteral("ÇINAR ECZANESİ"),
                                QStringLiteral("GÜVEN İNŞAAT A.Ş."),  QStringLiteral("YEŞİL VADİ OTELİ"),
                                QStringLiteral("ŞAHİN MATBAACILIK"),  QStringLiteral("ÖZGÜR HUKUK BÜROSU"),
                                QStringLiteral("DERİN DİŞ KLİNİĞİ"),  QStringLiteral("KARTAL LOJİSTİK"),
                                QStringLiteral("İPEK TEKSTİL"),       QStringLiteral("BEREKET GIDA PAZARI")};
const QStringList kStreets = {QStringLiteral("ATATÜRK BULVARI"),     QStringLiteral("CUMHURİYET CAD."),
                              QStringLiteral("İSTİKLAL CAD."),       QStringLiteral("GÜLER SOK."),
                              QStringLiteral("ÇANKAYA CAD."),        QStringLiteral("MİTHATPAŞA CAD."),
                              QStringLiteral("ÖRNEK MAH. 12. SOK."), QStringLiteral("ŞEHİT ADİL CAD.")};
const QStringList kTowns = {QStringLiteral("KIZILAY / ANKARA"),   QStringLiteral("ÇANKAYA / ANKARA"),
                            QStringLiteral("KEÇİÖREN / ANKARA"),  QStringLiteral("YENİMAHALLE / ANKARA"),
                            QStringLiteral("ETİMESGUT / ANKARA"), QStringLiteral("SİNCAN / ANKARA")};
const QStringList kParts = {QStringLiteral("GÜÇ KAYNAĞI 450W"),
                            QStringLiteral("8 GB DDR4 BELLEK"),
                            QStringLiteral("240 GB SSD"),
                            QStringLiteral("KLAVYE"),
                            QStringLiteral("TONER"),
                            QStringLiteral("AKÜ 12V 7AH"),
                            QStringLiteral("FAN"),
                            QStringLiteral("DATA KABLOSU")};
const QStringList kBrands = {QStringLiteral("KINGSTON"), QStringLiteral("SAMSUNG"), QStringLiteral("HP"),
                             QStringLiteral("LOGITECH"), QStringLiteral("INFORM"),  QStringLiteral("CORSAIR")};

// Every random choice goes through this one generator, so the whole fill depends only on the seed
// and the order of the calls.
struct Rng
{
    std::mt19937 gen;
    explicit Rng(unsigned seed) : gen(seed) {}
    // Both bounds are included, so between(0, 3) can return 0, 1, 2 or 3.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
    // The list must not be empty: for an empty list the range would be 0..-1.
    const QString& pick(const QStringList& l) { return l[between(0, static_cast<int>(l.size()) - 1)]; }
    // Returns true with probability p: chance(0.25) is true about one time in four.
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(gen) < p; }
};

// Prepares the INSERT once and then runs it for each row. This keeps the cost of preparing out of
// the loops that write hundreds of rows.
class Inserter
{
public:
    Inserter(fb::Transaction& tr, const QString& table, const QStringList& cols) : st_(tr)
    {
        // One "?" per column. Three columns give "?, ?, ?".
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        st_.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING OTOMATIK")
                        .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    }
    // The values must follow the constructor's column order and match it in number. The return
    // value is the OTOMATIK id the engine generated for the row.
    int insert(const QVector<QVariant>& values)
    {
        st_.setParams(values);
        st_.execute();
        return st_.value(0).toInt();
    }

private:
    fb::Statement st_;
};

// Produces a number like "0312 345 07 52". The last two groups are padded with zeros, although
// between(10, 99) already gives two digits.
QString phone(Rng& r)
{
    return QStringLiteral("0312 %1 %2 %3")
        .arg(r.between(200, 499))
        .arg(r.between(10, 99), 2, 10, QLatin1Char('0'))
        .arg(r.between(10, 99), 2, 10, QLatin1Char('0'));
}

// Produces two lines: the street with "NO: building/door", then the town. For example "GÜLER SOK.
// NO: 12/3" and then "SİNCAN / ANKARA".
QString address(Rng& r)
{
    return QStringLiteral("%1 NO: %2/%3\n%4")
        .arg(r.pick(kStreets))
        .arg(r.between(1, 180))
        .arg(r.between(1, 24))
        .arg(r.pick(kTowns));
}

QString staffFor(Rng& r)
{
    QStringList names;
    // About one call in four gets two staff members. The loop draws again whenever it picks a name
    // it already has.
    const int n = r.chance(0.25) ? 2 : 1;
    while (names.size() < n) {
        const QString s = r.pick(kStaff);
        if (!names.contains(s))
            names << s;
    }
    // Joined in list order, as the staff selection does.
    QStringList ordered;
    for (const QString& s : kStaff)
        if (names.contains(s))
            ordered << s;
    // If EMRE ŞAHİN was drawn before AHMET YILMAZ, the result is "AHMET YILMAZ , EMRE ŞAHİN".
    return ordered.join(QStringLiteral(" , "));
}

// In-memory copy of a CARI row. calls and last grow as service calls are generated, and they are
// written back to CARI once all calls exist.
struct Customer
{
    int id;
    QString code, name, surname, tel, address;
    // Counts only the original calls, not the carried-over copies. Before a call is inserted, it
    // also serves as that call's SERVIS_SAYSIS value.
    int calls = 0;
    QDateTime last;
};

// The order here is the order of the values in both calls.insert lists in FillDemo, 18 in total.
const QStringList kServisCols = {
    QStringLiteral("CARI_ID"),       QStringLiteral("CARI_KODU"), QStringLiteral("ADI"),
    QStringLiteral("SOYADI"),        QStringLiteral("TELEFON"),   QStringLiteral("ADRES"),
    QStringLiteral("SERVIS_SAYSIS"), QStringLiteral("SORUN"),     QStringLiteral("SAAT"),
    QStringLiteral("SONUC"),         QStringLiteral("ACIKLAMA"),  QStringLiteral("TARIH"),
    QStringLiteral("KAYIT_ZAMANI"),  QStringLiteral("DURUM"),     QStringLiteral("SERVIS_ELAMANI"),
    QStringLiteral("DEVIR_TARIHI"),  QStringLiteral("SON_TARIH"), QStringLiteral("SERVIS_EKLEYEN")};

// Stored as SON_TARIH for customers without calls, and as the previous date on a customer's first
// call.
const QDateTime kEmptyDate(QDate(1899, 12, 30), QTime(0, 0));

// 18 leading columns, then the 25 part-line columns YURUN1..5 through YTUTAR1..5 grouped by field,
// then 8 closing columns, 51 in all. teknikRow must yield values in exactly this order.
QStringList teknikCols()
{
    QStringList c = {
        QStringLiteral("CARI_ID"),       QStringLiteral("FORM_NO"),          QStringLiteral("CARI_KODU"),
        QStringLiteral("ADI"),           QStringLiteral("SOYADI"),           QStringLiteral("TELEFON"),
        QStringLiteral("ADRES"),         QStringLiteral("VARGI_DAIRESI_NO"), QStringLiteral("TARIH"),
        QStringLiteral("SAAT"),          QStringLiteral("DURUMU"),           QStringLiteral("URUN"),
        QStringLiteral("DIGER_URUN"),    QStringLiteral("GETIREN"),          QStringLiteral("TESLIM_ALAN"),
        QStringLiteral("SERVIS_TANIMI"), QStringLiteral("ARIZANIN_TANIMI"),  QStringLiteral("YAPILAN_ISIN_TANIMI")};
    for (const char* k : {"YURUN", "YMARKA", "YADET", "YBIRIM", "YTUTAR"})
        for (int i = 1; i <= 5; ++i)
            c << QStringLiteral("%1%2").arg(QLatin1String(k)).arg(i);
    c << QStringLiteral("SERVIS_UCRETI") << QStringLiteral("GENEL_TOPLAM") << QStringLiteral("SONUC")
      << QStringLiteral("TESLIM_EDEN") << QStringLiteral("TESLIM_TARIHI") << QStringLiteral("KARGO")
      << QStringLiteral("KARGO_TARIHI") << QStringLiteral("KARGO_FATURA_NO");
    return c;
}

QVector<QVariant> teknikRow(Rng& r, const Customer& c, int formNo, const QDate& day)
{
    QVector<QVariant> v;
    // Drawn first because it decides three things: whether YAPILAN_ISIN_TANIMI is null (sonuc 0),
    // the SONUC value itself, and whether the delivery fields are filled (sonuc 6).
    const int sonuc = r.between(0, 6);
    // The conditional becomes 6 with probability 0.7, otherwise 1 shifted left by 0..4, that is 1,
    // 2, 4, 8 or 16, written as text.
    v << c.id << formNo << c.code << c.name << c.surname << c.tel << c.address
      << (r.chance(0.3) ? QVariant(QStringLiteral("ÇANKAYA V.D. / %1").arg(r.between(1000000, 9999999))) : QVariant())
      << QDateTime(day, QTime(0, 0))
      << QStringLiteral("%1:%2")
             .arg(r.between(9, 18), 2, 10, QLatin1Char('0'))
             .arg(r.between(0, 59), 2, 10, QLatin1Char('0'))
      << r.between(0, 3) << QString::number(r.between(1, 255))
      << (r.chance(0.2) ? QVariant(QStringLiteral("ÇANTA, ŞARJ ALETİ")) : QVariant())
      << r.pick(kFirst) + QLatin1Char(' ') + r.pick(kLast) << r.pick(kStaff)
      << QString::number(r.chance(0.7) ? 6 : 1 << r.between(0, 4))
      << QStringLiteral("CİHAZ AÇILMIYOR, FAN SESİ GELİYOR.")
      << (sonuc == 0 ? QVariant() : QVariant(QStringLiteral("GÜÇ KAYNAĞI DEĞİŞTİRİLDİ, TEMİZLİK YAPILDI.")));
    const int lines = r.between(0, 3);
    // Five null slots per field. Only the first `lines` slots are filled, so a request with two
    // part lines keeps slots 3 to 5 null.
    QVector<QVariant> yurun(5), ymarka(5), yadet(5), ybirim(5), ytutar(5);
    double total = 0;
    for (int i = 0; i < lines; ++i) {
        const int adet = r.between(1, 3);
        // A whole price, half the time with .5 added: 120 becomes 120.5.
        const double birim = r.between(50, 2500) + (r.chance(0.5) ? 0.5 : 0.0);
        yurun[i] = r.pick(kParts);
        ymarka[i] = r.pick(kBrands);
        yadet[i] = adet;
        ybirim[i] = birim;
        // 2 pieces at 120.5 give 241. The sum over all lines is built in total.
        ytutar[i] = adet * birim;
        total += adet * birim;
    }
    // Each vector adds its five elements, in the grouped order of teknikCols.
    v << yurun << ymarka << yadet << ybirim << ytutar;
    const double fee = r.between(1, 8) * 50.0;
    // The fee is 50 to 400 in steps of 50, and GENEL_TOPLAM is parts plus fee. For example 241 +
    // 150 = 391.
    v << fee << total + fee << sonuc;
    // Only sonuc 6 gets TESLIM_EDEN and a TESLIM_TARIHI 1 to 7 days after the request. Other
    // values leave both null.
    if (sonuc == 6)
        v << r.pick(kStaff) << QDateTime(day.addDays(r.between(1, 7)), QTime(0, 0));
    else
        v << QVariant() << QVariant();
    // About one request in ten is shipped: the cargo date is two days after the request, with a
    // six-digit invoice number.
    if (r.chance(0.1))
        v << QStringLiteral("YURTİÇİ KARGO") << QDateTime(day.addDays(2), QTime(0, 0))
          << QString::number(r.between(100000, 999999));
    else
        v << QVariant() << QVariant() << QVariant();
    return v;
}

} // namespace

// Assumes the schema exists and these tables are empty. Each phase opens its Inserter in its own
// block, so its statement is gone before the next phase starts.
void FillDemo(fb::Connection& con, unsigned seed)
{
    Rng r(seed);
    fb::Transaction tr(con);
    {
        Inserter staff(tr, QStringLiteral("PERSONEL"), {QStringLiteral("ELEMAN")});
        for (const QString& s : kStaff)
            staff.insert({s});
        Inserter problems(tr, QStringLiteral("SORUN"), {QStringLiteral("SORUN")});
        for (const QString& s : kProblems)
            problems.insert({s});
        Inserter results(tr, QStringLiteral("SONUC"), {QStringLiteral("SONUC")});
        for (const QString& s : kResults)
            results.insert({s});
    }

    std::vector<Customer> customers;
    {
        Inserter ins(tr, QStringLiteral("CARI"),
                     {QStringLiteral("CARI_KODU"), QStringLiteral("ADI"), QStringLiteral("SOYADI"),
                      QStringLiteral("TELEFON"), QStringLiteral("ADRES"), QStringLiteral("SERVIS_SAYISI"),
                      QStringLiteral("SON_TARIH")});
        // Codes run from C0001 to C0300. Every seventh customer is a company.
        for (int i = 1; i <= 300; ++i) {
            Customer c;
            c.code = QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0'));
            if (i % 7 == 0) {
                c.name = kCompanies[(i / 7) % kCompanies.size()];
                // The suffix starts at i = 70: 70/7 = 10 wraps to company 0, giving "ANKA MUHASEBE
                // LTD. 2. ŞUBE". Similarly i = 294 gives company 2 with "5. ŞUBE".
                if (i / 7 >= kCompanies.size())
                    c.name += QStringLiteral(" %1. ŞUBE").arg(i / 7 / kCompanies.size() + 1);
                c.surname = QString();
            } else {
                c.name = r.pick(kFirst);
                c.surname = r.pick(kLast);
            }
            c.tel = phone(r);
            c.address = address(r);
            // Companies store a null SOYADI instead of an empty string. The starting call count of
            // 0 and kEmptyDate are corrected after all calls exist.
            c.id = ins.insert({c.code, c.name, c.surname.isEmpty() ? QVariant() : QVariant(c.surname), c.tel, c.address,
                               0, kEmptyDate});
            customers.push_back(c);
        }
    }

    // Calls from four weeks back to three days ahead, in every state; some of
    // the waiting calls of earlier days were carried over and some are still
    // waiting for it.
    const QDate today = QDate::currentDate();
    Inserter calls(tr, QStringLiteral("SERVIS"), kServisCols);
    // Days are visited in ascending order, so each new call date for a customer is never earlier
    // than the one before.
    for (int d = -28; d <= 3; ++d) {
        const QDate day = today.addDays(d);
        // Sundays get no calls.
        if (day.dayOfWeek() == 7)
            continue;
        // Future days get 1 to 3 calls, today and past days 4 to 9.
        const int n = d > 0 ? r.between(1, 3) : r.between(4, 9);
        for (int k = 0; k < n; ++k) {
            // Taken by reference so the count and last date build up on the stored customer. The
            // same customer may be drawn many times.
            Customer& c = customers[r.between(0, static_cast<int>(customers.size()) - 1)];
            QString state;
            // Future calls are always "1". Today's calls are half "1" and otherwise "3" to "5". So
            // only past days can produce a "6", which is carried over.
            if (d > 0)
                state = QStringLiteral("1");
            else if (d == 0)
                state = QString::number(r.chance(0.5) ? 1 : r.between(3, 5));
            else {
                const int p = r.between(0, 99);
                // Of 100 draws, 55 give "3", 12 give "4", 8 give "2", 15 give "6", 5 give "5" and
                // 5 give "1".
                state = p < 55   ? QStringLiteral("3")
                        : p < 67 ? QStringLiteral("4")
                        : p < 75 ? QStringLiteral("2")
                        : p < 90 ? QStringLiteral("6")
                        : p < 95 ? QStringLiteral("5")
                                 : QStringLiteral("1");
            }
            const QString problem = r.pick(kProblems);
            const QString time = QStringLiteral("%1:%2")
                                     .arg(r.between(9, 17), 2, 10, QLatin1Char('0'))
                                     .arg(r.chance(0.5) ? 0 : 30, 2, 10, QLatin1Char('0'));
            // The entry time may be up to two days before the call's date.
            const QDateTime entered(day.addDays(-r.between(0, 2)), QTime(r.between(8, 18), r.between(0, 59)));
            const QString staff = staffFor(r);
            QVariant result;
            if (state == QLatin1String("3"))
                result = r.pick(kResults);
            else if (state == QLatin1String("4"))
                result = QStringLiteral("MÜŞTERİ ADRESTE YOKTU");
            // The date of the customer's previous call, stored with this call as SON_TARIH.
            const QDateTime prev = c.calls ? c.last : kEmptyDate;
            QVariant carriedTo;
            QDate copyDay;
            if (state == QLatin1String("6")) {
                // One to three days later, but not after today. From day d = -1, a draw of 3 would
                // give today+2 and is clamped to today. The next check keeps the copy after the
                // original day.
                copyDay = day.addDays(r.between(1, 3));
                if (copyDay > today)
                    copyDay = today;
                if (copyDay <= day)
                    copyDay = day.addDays(1);
                carriedTo = QDateTime(copyDay, QTime(0, 0));
            }
            calls.insert({c.id, c.code, c.name, c.surname.isEmpty() ? QVariant() : QVariant(c.surname), c.tel,
                          c.address, c.calls, problem, time, result,
                          r.chance(0.3) ? QVariant(QStringLiteral("MÜŞTERİ ÖĞLEDEN SONRA ARANACAK.")) : QVariant(),
                          QDateTime(day, QTime(0, 0)), entered, state, staff, carriedTo, prev, r.pick(kStaff)});
            // Counted after the insert, so a customer's first call carries 0.
            ++c.calls;
            if (!c.last.isValid() || QDateTime(day, QTime(0, 0)) > c.last)
                c.last = QDateTime(day, QTime(0, 0));
            if (state == QLatin1String("6")) {
                // The waiting copy on the new date; copies do not count.
                calls.insert({c.id, c.code, c.name, c.surname.isEmpty() ? QVariant() : QVariant(c.surname), c.tel,
                              c.address, c.calls - 1, problem, time, QVariant(), QVariant(),
                              QDateTime(copyDay, QTime(0, 0)), QDateTime(copyDay, QTime(8, 30)), QStringLiteral("1"),
                              staff, QVariant(), prev, r.pick(kStaff)});
            }
        }
    }
    {
        fb::Statement upd(tr);
        upd.prepare(QStringLiteral("UPDATE CARI SET SERVIS_SAYISI = ?, SON_TARIH = ? WHERE OTOMATIK = ?"));
        for (const Customer& c : customers) {
            // Customers who got no calls keep the 0 and kEmptyDate written when they were
            // inserted.
            if (!c.calls)
                continue;
            upd.setParams({c.calls, c.last, c.id});
            upd.execute();
        }
    }
    {
        Inserter req(tr, QStringLiteral("TEKNIK"), teknikCols());
        // 80 requests with FORM_NO 1000 to 1079, each dated 0 to 40 days back, possibly several
        // for the same customer.
        for (int i = 0; i < 80; ++i) {
            const Customer& c = customers[r.between(0, static_cast<int>(customers.size()) - 1)];
            req.insert(teknikRow(r, c, 1000 + i, today.addDays(-r.between(0, 40))));
        }
    }
    // Nothing written above is committed until this point.
    tr.commit();
}
