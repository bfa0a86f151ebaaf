/*
 * Reads and writes the single FIRMA row, the one with OTOMATIK = 1, and turns the details into
 * report variables. The logo's PNG bytes are stored in LOGO as Base64 text and decoded again on
 * reading. UseShopDetailsInReports installs a callback into ReportCommonValues that reads the row
 * again each time it is called.
 */
#include "masterdata/shopdetails.h"

#include "common/core/utils.h"
#include "common/report/reportengine.h"
#include "data/dm.h"

#include <QBuffer>
#include <QImage>

namespace {

// Only the row with OTOMATIK = 1, the same key the write matches on.
const QString kSelect = QStringLiteral("SELECT ADI, ADRES, TELEFON, VERGI_DAIRESI, VERGI_NO, LOGO FROM FIRMA WHERE "
                                       "OTOMATIK = 1");

// A query of its own over the program's connection and transaction.
struct ShopQuery
{
    // A query object of its own, so reading or writing the details does not disturb the module's
    // shared queries.
    TIBQuery q{QStringLiteral("FirmaQR")};
    ShopQuery()
    {
        q.Database = DM->TeknikDB;
        q.Transaction = DM->TeknikTS;
    }
};

} // namespace

ShopDetails ReadShopDetails()
{
    ShopDetails d;
    // Without the data module the result is empty details, and the database is not touched.
    if (!DM)
        return d;
    ShopQuery sq;
    sq.q.SetSQL(kSelect);
    sq.q.Open();
    // When the row does not exist, every field stays empty.
    if (sq.q.RecordCount() > 0) {
        sq.q.First();
        d.name = sq.q.FieldByName(QStringLiteral("ADI"))->AsString();
        d.address = sq.q.FieldByName(QStringLiteral("ADRES"))->AsString();
        d.phone = sq.q.FieldByName(QStringLiteral("TELEFON"))->AsString();
        d.taxOffice = sq.q.FieldByName(QStringLiteral("VERGI_DAIRESI"))->AsString();
        d.taxNumber = sq.q.FieldByName(QStringLiteral("VERGI_NO"))->AsString();
        // The stored Base64 text is turned back into PNG bytes.
        d.logo = QByteArray::fromBase64(sq.q.FieldByName(QStringLiteral("LOGO"))->AsString().toLatin1());
    }
    sq.q.Close();
    return d;
}

void WriteShopDetails(const ShopDetails& d)
{
    DM->RunAsUnit([&d] {
        ShopQuery sq;
        // UPDATE OR INSERT ... MATCHING (OTOMATIK) updates the row with key 1 when it exists and
        // inserts it otherwise, so repeated saves keep one row. The texts are trimmed and quoted,
        // and an empty logo is stored as NULL.
        sq.q.SetSQL(
            QStringLiteral("UPDATE OR INSERT INTO FIRMA (OTOMATIK, ADI, ADRES, TELEFON, VERGI_DAIRESI, "
                           "VERGI_NO, LOGO) VALUES (1, %1, %2, %3, %4, %5, %6) MATCHING (OTOMATIK)")
                .arg(QuotedStr(d.name.trimmed()), QuotedStr(d.address.trimmed()), QuotedStr(d.phone.trimmed()),
                     QuotedStr(d.taxOffice.trimmed()), QuotedStr(d.taxNumber.trimmed()),
                     d.logo.isEmpty() ? QStringLiteral("NULL") : QuotedStr(QString::fromLatin1(d.logo.toBase64()))));
        sq.q.ExecSQL();
    });
}

QVariantMap ShopReportValues(const ShopDetails& d)
{
    QVariantMap v;
    v.insert(QStringLiteral("FIRMA_ADI"), d.name);
    v.insert(QStringLiteral("FIRMA_ADRES"), d.address);
    v.insert(QStringLiteral("FIRMA_TELEFON"), d.phone);
    v.insert(QStringLiteral("FIRMA_VERGI_DAIRESI"), d.taxOffice);
    v.insert(QStringLiteral("FIRMA_VERGI_NO"), d.taxNumber);
    QString tax;
    // For example, office "Merkez" and number "123" give "Merkez V.D. / 123". The number alone
    // gives "123", the office alone gives "Merkez V.D.", and neither gives an empty text.
    if (!d.taxOffice.isEmpty())
        tax = d.taxOffice + QStringLiteral(" V.D.");
    if (!d.taxNumber.isEmpty())
        tax += (tax.isEmpty() ? QString() : QStringLiteral(" / ")) + d.taxNumber;
    v.insert(QStringLiteral("FIRMA_VERGI"), tax);
    v.insert(QStringLiteral("FIRMA_LOGO"),
             d.logo.isEmpty() ? QString()
                              : QStringLiteral("data:image/png;base64,") + QString::fromLatin1(d.logo.toBase64()));
    return v;
}

QByteArray LogoForKeeping(const QImage& picture)
{
    if (picture.isNull())
        return QByteArray();
    QImage kept = picture;
    // Only larger pictures are scaled down, keeping their proportions; smaller ones keep their
    // size.
    if (kept.width() > 360 || kept.height() > 120)
        kept = kept.scaled(360, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    kept.save(&buffer, "PNG");
    return png;
}

void UseShopDetailsInReports()
{
    // The callback checks DM each time a report asks for values, not once at installation.
    ReportCommonValues = [] { return DM ? ShopReportValues(ReadShopDetails()) : QVariantMap(); };
}
