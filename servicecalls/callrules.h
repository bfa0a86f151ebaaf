#pragma once
// The rules of a service call, run by the windows on the data module's
// datasets: the customer's count when a new call is saved, and the carry-over
// of a call to another day.
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

class TDataSet;
class TIBQuery;

// ------------------------------------------------------ the customer's count

// The statement that counts a new call for its customer: SERVIS_SAYISI raised
// by one (an empty count taken as 0) and SON_TARIH set to the call's date. One
// statement, no read and write back, so that two workstations saving calls of
// one customer at once never lose a count.
QString CustomerCountStatement(int customerId, const QDate& callDate);

// Runs that statement through the query for a new call of the customer
// (CARI_ID) on the date; a call without a customer (a null id) raises nobody's
// count. Runs in the caller's unit, so that the call and the count are
// committed together. False when no statement ran.
bool CountNewCall(TIBQuery* query, const QVariant& customerId, const QDate& callDate);

// ---------------------------------------------------------------- carry-over

// The columns copied from the source into the copy, in this order.
extern const QStringList kCarryOverColumns;

// The copied columns' values in the current row of the calls.
QVariantMap CarryOverValues(TDataSet* calls);

// One carry-over, inside the caller's unit: the current row of calls is marked
// carried over ("Devredildi") to the target date and posted; a waiting copy
// on the target date, recorded now, with the source's values of the copied
// columns, is appended through copies and posted. copies may be calls itself;
// it must carry no before-save hook, so that the customer's count stays as it
// is.
void WriteCarryOver(TDataSet* calls, TDataSet* copies, const QVariantMap& source, const QDate& target,
                    const QDateTime& now = QDateTime::currentDateTime());
