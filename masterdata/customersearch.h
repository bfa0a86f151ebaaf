#pragma once
// The customer search's begins-with rule: where the list of customers is
// positioned as the user types, without a new statement.
#include <QString>

class TDataSet;

// The first row (0-based) of the open dataset whose column begins with the
// text, letters compared without regard to case by the Turkish rules; -1 when
// there is none. With ordered set, the rows must come in the database's order
// of that column (Windows-1254 byte order, nulls first): the row is found by
// binary search without reading every row. Otherwise the rows are walked from
// the first.
int FindBeginning(const TDataSet* dataSet, const QString& column, const QString& text, bool ordered);
