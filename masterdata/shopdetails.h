#pragma once
// The shop's own details, kept in the database (table FIRMA, one row) and
// printed in the head of every printout through the report variables
//   FIRMA_ADI, FIRMA_ADRES, FIRMA_TELEFON, FIRMA_VERGI_DAIRESI, FIRMA_VERGI_NO,
//   FIRMA_VERGI   ("<tax office> V.D. / <number>", empty when neither is kept)
//   FIRMA_LOGO    the logo as an image address for <img src="{{FIRMA_LOGO}}">
//                 (empty when none is kept)
// A layout that uses none of them prints as before.
#include <QByteArray>
#include <QString>
#include <QVariantMap>

class QImage;

struct ShopDetails
{
    QString name;
    QString address;
    QString phone;
    QString taxOffice;
    QString taxNumber;
    QByteArray logo; // PNG
};

// The details kept; all empty when none are.
ShopDetails ReadShopDetails();
// Keeps the details (the only row of FIRMA).
void WriteShopDetails(const ShopDetails& details);

// The report variables of the details.
QVariantMap ShopReportValues(const ShopDetails& details);

// The picture as it is kept: at most 360 x 120 pixels, PNG. Empty for a
// null image.
QByteArray LogoForKeeping(const QImage& picture);

// Every report made from now on reads the shop's details (once per report).
void UseShopDetailsInReports();
