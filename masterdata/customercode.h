#pragma once
// The customer code change's statements: a customer's new code is written into
// its service requests, its service calls and its card. The window asks, the
// statements here run on the data module's query inside the window's unit.
#include <QString>
#include <QStringList>

class TIBQuery;

// True when a customer card holds the code.
bool CustomerCodeInUse(TIBQuery* query, const QString& code);

// The statements that rewrite the old code to the new one, in the order they
// run: the requests (TEKNIK), the calls (SERVIS), the card (CARI).
QStringList CustomerCodeStatements(const QString& oldCode, const QString& newCode);

// Runs the statements through the query, inside the caller's unit. Throws
// DataSetError when not exactly one card held the old code (changed or deleted
// on another workstation meanwhile): the caller's unit then undoes the rest.
void RewriteCustomerCode(TIBQuery* query, const QString& oldCode, const QString& newCode);
