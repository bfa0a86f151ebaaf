/*
 * Checks whether a customer code is in use and rewrites a code across the requests, calls and card
 * tables on one caller-supplied query.
 */
#include "masterdata/customercode.h"

#include "data/dataset.h"

bool CustomerCodeInUse(TIBQuery* query, const QString& code)
{
    query->Close();
    query->SetSQL(QStringLiteral("SELECT count(*) FROM CARI WHERE CARI_KODU=") + QuotedStr(code));
    query->Open();
    // Reads the count(*) result by the column name COUNT; the query is closed again before
    // returning.
    const int used = query->FieldByName(QStringLiteral("COUNT"))->AsInteger();
    query->Close();
    return used > 0;
}

QStringList CustomerCodeStatements(const QString& oldCode, const QString& newCode)
{
    QStringList statements;
    // The card table comes last, so the row count checked below belongs to CARI.
    for (const char* table : {"TEKNIK", "SERVIS", "CARI"})
        statements << QStringLiteral("UPDATE ") + QLatin1String(table) + QStringLiteral(" SET CARI_KODU=") +
                          QuotedStr(newCode) + QStringLiteral(" WHERE CARI_KODU=") + QuotedStr(oldCode);
    return statements;
}

void RewriteCustomerCode(TIBQuery* query, const QString& oldCode, const QString& newCode)
{
    query->Close();
    int cards = 0;
    for (const QString& sql : CustomerCodeStatements(oldCode, newCode)) {
        query->SetSQL(sql);
        query->ExecSQL();
        // Overwritten on each statement, so after the loop it holds only the CARI update's count.
        cards = query->RowsAffected();
    }
    // If the card was deleted meanwhile, cards is 0. The throw leaves the TEKNIK and SERVIS
    // updates already run for the caller's unit to undo.
    if (cards != 1)
        throw DataSetError(QStringLiteral("%1 kodlu cari kartı bulunamadı; başka bir iş istasyonunda "
                                          "değiştirilmiş ya da silinmiş olabilir")
                               .arg(oldCode));
}
