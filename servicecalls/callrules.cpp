/*
 * Implements the call rules over datasets and queries that the caller passes in. One part is a
 * single UPDATE that counts a call for its customer. The other is a carry-over that marks the
 * current call and appends a waiting copy that takes the fixed column list from a value map.
 */
#include "servicecalls/callrules.h"

#include "common/core/codes.h"
#include "data/dataset.h"

const QStringList kCarryOverColumns = {
    QStringLiteral("CARI_ID"),       QStringLiteral("CARI_KODU"), QStringLiteral("ADI"),
    QStringLiteral("SOYADI"),        QStringLiteral("TELEFON"),   QStringLiteral("ADRES"),
    QStringLiteral("SERVIS_SAYSIS"), QStringLiteral("SORUN"),     QStringLiteral("SAAT"),
    QStringLiteral("SONUC"),         QStringLiteral("ACIKLAMA"),  QStringLiteral("SERVIS_ELAMANI")};

QString CustomerCountStatement(int customerId, const QDate& callDate)
{
    return QStringLiteral("UPDATE CARI SET SERVIS_SAYISI = COALESCE(SERVIS_SAYISI, 0) + 1, SON_TARIH = ") +
           QuotedStr(callDate.toString(QStringLiteral("dd.MM.yyyy"))) + QStringLiteral(" WHERE OTOMATIK = ") +
           QString::number(customerId);
}

bool CountNewCall(TIBQuery* query, const QVariant& customerId, const QDate& callDate)
{
    // A missing or null id returns before the query is touched, so its current SQL and open state
    // stay as they were.
    if (!customerId.isValid() || customerId.isNull())
        return false;
    query->Close();
    query->SetSQL(CustomerCountStatement(customerId.toInt(), callDate));
    query->ExecSQL();
    return true;
}

QVariantMap CarryOverValues(TDataSet* calls)
{
    QVariantMap m;
    for (const QString& c : kCarryOverColumns)
        m[c] = calls->FieldByName(c)->AsString();
    return m;
}

void WriteCarryOver(TDataSet* calls, TDataSet* copies, const QVariantMap& source, const QDate& target,
                    const QDateTime& now)
{
    calls->Edit();
    calls->FieldByName(QStringLiteral("DURUM"))->SetAsString(codes::CallStateCode(codes::CallState::Devredildi));
    calls->FieldByName(QStringLiteral("DEVIR_TARIHI"))->SetValue(target);
    calls->Post();
    copies->Append();
    copies->FieldByName(QStringLiteral("TARIH"))->SetValue(target);
    copies->FieldByName(QStringLiteral("KAYIT_ZAMANI"))->SetValue(now);
    copies->FieldByName(QStringLiteral("DURUM"))->SetAsString(codes::CallStateCode(codes::CallState::Bekliyor));
    // The values come from the map read beforehand, because when copies is calls itself, Append
    // has already left the source row. Each listed column is written as text.
    for (const QString& c : kCarryOverColumns)
        copies->FieldByName(c)->SetAsString(source.value(c).toString());
    copies->Post();
}
