#pragma once
// Reading a statement's rows a screen at a time in the order of a key that
// gives every row its own place: the statement cut into its parts, the
// conditions that continue the order from a row in either direction, and
// values compared as the database orders them.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>
#include <vector>

namespace rowkeys {

struct SelectParts
{
    QString columns; // the select list as written
    QString table;   // upper case
    QString where;   // the condition without WHERE; empty for none
    QStringList orderBy;
};

// "SELECT columns FROM TABLE [WHERE condition] [ORDER BY a, b]", keywords in
// any case, texts between apostrophes and parentheses skipped; nothing for
// any other statement (several tables, joins, grouping, FIRST or SKIP,
// descending or numbered order columns).
std::optional<SelectParts> SplitSelect(const QString& sql);

// As the database orders one column ascending: null first; texts of a column
// kept in the Turkish order of names (turkish) by TurkishCompare
// (common/core/turkishorder.h), other texts by their Windows-1254 bytes, the
// shorter one as if padded with blanks; numbers and dates by value. Negative,
// zero or positive.
int Compare(const QVariant& a, const QVariant& b, bool turkish = false);
// Key against key, column by column; turkish[i] tells how column i orders
// its texts (none given: by their bytes).
int CompareKeys(const QVariantList& a, const QVariantList& b, const std::vector<bool>& turkish = {});

// One statement of a continuation: its condition (no WHERE) and parameters.
struct Step
{
    QString condition;
    QVector<QVariant> params;
};

// The conditions that give, in the key's order, the rows after the row whose
// key is `at` (forward; with inclusive that row itself first) or, read in
// descending order, the rows before it (backward): one per key column, each
// going on where the one before ends, each served by an index over the key.
std::vector<Step> Continuation(const QStringList& key, const QVariantList& at, bool forward, bool inclusive);

} // namespace rowkeys
