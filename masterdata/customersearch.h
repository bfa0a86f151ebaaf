#pragma once
// The customer search's begins-with rule: where the list of customers is
// positioned as the user types, without a new statement.
#include <QString>

class TDataSet;

// The first row (0-based) of the open dataset whose column begins with the
// text; -1 when there is none. A name column (TField::TurkishOrder: ADI,
// SOYADI) begins with the text by the Turkish order of names
// (TurkishBeginsWith: case and accents aside); a code or a telephone number
// when its letters match without regard to case by the Turkish rules. With
// ordered set, the rows must come in the database's order of that column
// (nulls first; names in the Turkish order, others in Windows-1254 byte
// order): the row is found by binary search without reading every row.
// Otherwise the rows are walked from the first.
int FindBeginning(const TDataSet* dataSet, const QString& column, const QString& text, bool ordered);

// The same over a dataset read a screen at a time in the order of that column
// (TDataSet::Keyed): the database finds the first customer through the
// column's index, without the rows before it being read, and the dataset
// moves to it. False, and the dataset stays, when no customer's column begins
// with the text. A name column begins with the text by the same rule as
// above.
bool SeekBeginning(TDataSet* dataSet, const QString& column, const QString& text);
