#pragma once
// The printed service request: the layout "Raporlar/Istek.frf" beside the
// executable, rendered over the request shown in the request form.
//
// What the layout reads:
//   {{#frDBDataSet1}} ... {{/frDBDataSet1}}  the current request (one pass), with every
//                                     column of TEKNIK by its name ({{FORM_NO}},
//                                     {{ADI}}, {{YTUTAR1}}, ...) and the readable
//                                     forms DURUMU_ADI, SONUC_ADI, URUN_ADI and
//                                     SERVIS_TANIMI_ADI
//   {{X1}} .. {{X8}}                  "X" when the "ÜRÜN" box 1..8 is ticked
//                                     (PC, Monitör, Printer, UPS, Scanner,
//                                     Speaker, Elektrik Kablosu, Yazıcı Kablosu),
//                                     otherwise empty
//   {{ST1}} .. {{ST4}}                "X" when the "Servis Tanımı" box 1..4 is
//                                     ticked, otherwise empty
// Variable names are matched without regard to letter case.
#include <QString>
#include <QVariant>

#include <functional>

#include "common/report/reportengine.h"

class QWidget;

// LayoutFilePath("Istek.frf") (the user's own copy, else the shipped one); in
// the folder set below instead when one is set.
QString IstekLayoutPath();
// Another folder for the layout (tests); the empty text returns to
// LayoutFilePath.
void SetIstekLayoutDir(const QString& dir);

// The value of a mark for the ticked boxes (bit k of each set is box k + 1):
// "X" or the empty text for X1..X8 and ST1..ST4 in any letter case; an invalid
// QVariant for every other name, which the engine then resolves itself.
QVariant IstekVariable(const QString& name, quint32 urun, quint32 servisTanimi);
ReportVariables IstekVariables(quint32 urun, quint32 servisTanimi);

// What the printed request offers besides the request's fields:
//   TARIH_YAZI             the date TARIH in words ("5 Mart 2024 Salı")
//   DURUMU_ADI             the coverage ("Garanti Kapsamında", ...)
//   SONUC_ADI              the result ("Bakılıyor", ...)
//   URUN_ADI, SERVIS_TANIMI_ADI  the ticked items of the bit sets, joined by ", "
// The captions are the request form's, from common/core/codes.h.
QList<ReportDerivedColumn> IstekColumns();

// The current row of TeknikTB as the report's one-row section "frDBDataSet1".
ReportDataSet IstekData();

// The preview (title "İstek Formu") and the designer. Both read the layout
// afresh; a missing layout shows "Rapor Dosyası Bulunamıyor..\r\n" and the
// path (caption Msg::kBangCaption) and nothing else happens. Errors of the engine
// are thrown (ReportError).
void PreviewIstek(QWidget* parent, quint32 urun, quint32 servisTanimi);
void DesignIstek(QWidget* parent, quint32 urun, quint32 servisTanimi);

// Told about every report prepared for the preview, before the preview shows.
extern std::function<void(const TReport&)> OnIstekPrepared;
