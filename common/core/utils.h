#pragma once
// Common utilities without windows: the shared window caption, the program's
// folder, date checks, Turkish day and month names and Turkish upper-casing.
#include <QChar>
#include <QDate>
#include <QString>

// The one title-bar text of every window; the main window sets it when shown.
QString ApplicationCaption();
void SetApplicationCaption(const QString& caption);

// The application title (the task-bar text), the caption of the
// general error report: "Bemara Teknik Servis Takibi".
QString ApplicationTitle();

// The folder of the executable, without a trailing separator.
QString ExeDir();

// True when the text is a Turkish short date "dd.mm.yyyy", optionally followed
// by blanks and a time of day "hh:mm" or "hh:mm:ss", naming a real date and
// time. Leading and trailing blanks are allowed; day, month and the time parts
// may have one or two digits (as the regional-settings conversion reads them,
// "5.3.2008" is valid), the year has four. The empty text, "  .  .    " and
// 31.02.2008 are false. Never reports.
bool IsValidDateTime(const QString& text);

// The month 1 to 12 of the date; -1 for an invalid date.
int MonthOfDate(const QDate& date);

// The Turkish name of the date's weekday: "Pazar" when mixedCase, else "PAZAR".
// Empty for an invalid date.
QString DayNameTr(const QDate& date, bool mixedCase);

// The Turkish name of the month 1 to 12: "OCAK" when upperCase, else "Ocak".
// Any other number gives the empty text.
QString MonthNameTr(int month, bool upperCase);

// Turkish upper case of one typed character, the Unicode form of the
// Windows-1254 table: a-z (i excepted) to A-Z, i to İ, ı to I, ç ğ ö
// ü ş to Ç Ğ Ö Ü Ş. Every other character is returned unchanged.
QChar TurkishUpperChar(QChar c);
// TurkishUpperChar applied to every character.
QString TurkishUpper(const QString& text);
