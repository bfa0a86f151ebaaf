#pragma once
// The money of a service request: the line total of a spare part with its
// rounding rule, and the grand total of the five lines and the service fee,
// kept up to date in the request's row as the amounts are typed.
#include <QString>
#include <QVariant>

class TDataSet;

// The spare-part lines of a request: YURUN1..5, YADET1..5, YBIRIM1..5, YTUTAR1..5.
constexpr int kRequestPartLines = 5;

// The largest amount a price or fee input takes (in either sign): every total
// stays a finite number that shows in full digits.
constexpr double kMaxRequestAmount = 1e15;

// Rounds to the nearest whole number, a half to the even neighbour.
double RoundHalfEven(double value);

// The line total of a spare part: 0 for a quantity below 1 (empty counts as
// 0), 0 for a unit price that rounds (half to even) below 1 (empty counts as
// 0), otherwise quantity times price, unrounded.
double RequestLineTotal(const QVariant& quantity, const QVariant& unitPrice);

// The five line totals and the service fee added up, unrounded; empty values
// count as 0.
double RequestGrandTotal(const QVariantList& lineTotals, const QVariant& fee);

// Follows the change of one field of a request being edited: a quantity or
// unit price (YADETn, YBIRIMn) writes its line total YTUTARn and the grand
// total GENEL_TOPLAM; a line total or the fee (SERVIS_UCRETI) writes the grand
// total. Any other field, and a request not being edited, changes nothing.
void FollowRequestAmounts(TDataSet* request, const QString& fieldName);
