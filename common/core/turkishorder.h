#pragma once
// The Turkish alphabetical order of names: the order in which the database
// keeps the name columns (customers' names and surnames, staff, problems and
// results; the collation PXW_TURK of data/schema.sql) and the one rule by
// which the program compares such texts itself, so that a list read from the
// database and a search within it agree row for row.
//
// The letters follow the Turkish alphabet: A B C Ç D E F G Ğ H I İ J K L M N
// O Ö P Q R S Ş T U Ü V W X Y Z. Letter case and the accents of other
// languages (â, é, ñ, ...) do not change a letter's place: "ceylan", "Ceylan"
// and "CEYLAN" sort together, before "ÇINAR"; only two texts that are alike
// letter for letter are told apart by them, lower case first. Blanks,
// punctuation and digits come before the letters; a few signs after them.
// Trailing blanks do not count ("ALİ " sorts and compares as "ALİ"). Two texts
// that differ in anything but trailing blanks never compare equal, so a value
// kept unique by the database stays unique exactly as the characters read.
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <string>

// Negative, zero or positive as a sorts before, with or after b.
int TurkishCompare(QStringView a, QStringView b);

// How the beginning of value compares with text, by the letters' places only
// (case and accents aside), value read as if followed by blanks: zero when
// value begins with text, otherwise the sign of TurkishCompare for the two.
// Along a list in TurkishCompare order the result never falls: the values that
// begin with a text stand together, where the text itself would stand.
int TurkishComparePrefix(QStringView value, QStringView text);

// True when value begins with text by that rule: "çınar", "Çınar" and "ÇINAR"
// begin with "ÇI" (ı and I are one letter, i and İ another), "KÂMİL" with "KA".
bool TurkishBeginsWith(QStringView value, QStringView text);

// The first text in TurkishCompare order that begins with text: each letter
// in its first form (lower case, without accents; "ae" as "ä", which stands
// before it). A database search for the
// first name beginning with text starts from it: NAME >= TurkishSeekStart(text).
QString TurkishSeekStart(QStringView text);

// Appends the text's sort key to key: sort keys compared byte by byte (as
// unsigned bytes, a key that begins another first) come in TurkishCompare's
// order, and two are equal exactly when TurkishCompare finds the texts equal.
// Keys of several columns appended one after another compare as the columns
// do, the first column first. Sorting many names by their keys spares
// comparing their letters again and again.
void AppendTurkishSortKey(std::string& key, QStringView text);
// The same for a text in the Windows-1254 bytes the database holds.
void AppendTurkishSortKey1254(std::string& key, QByteArrayView bytes);
