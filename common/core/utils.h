#pragma once
// Common utilities without windows: the shared window caption, the program's
// folder, date checks, Turkish day and month names and Turkish upper-casing.
#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QString>

#include <functional>

// The one title-bar text of every window; the main window sets it when shown.
QString ApplicationCaption();
void SetApplicationCaption(const QString& caption);

// The application title (the task-bar text), the caption of the
// general error report: "Bemara Teknik Servis Takibi".
QString ApplicationTitle();

// The maker's addresses.
QString MakerWebSite();   // "https://www.bemara.com.tr"
QString MakerEMail();     // "destek@bemara.com.tr"
QString MakerMailToUrl(); // "mailto:destek@bemara.com.tr"

// The folder of the executable, without a trailing separator. The program's
// shipped files lie there: the report layouts, schema.sql, the private
// Firebird root.
QString ExeDir();

// The folder of everything the program writes: "Server.ini", "Ayarlar.ini",
// "Rapor.ini", "BMData/Kovanet.gdb", the user's own layouts ("Raporlar") and
// the embedded engine's lock folder. It is ExeDir() when the program may write
// there (the build, a portable copy), so such a copy behaves as it always
// has. An installed program's folder is read-only: then it is the user's own
// folder UserDataDir(), made (private to the user) when first asked for.
// Every part of the program asks this function; tests may point it elsewhere
// with SetDataDir (an empty text returns to the rule).
QString DataDir();
void SetDataDir(const QString& dir);
// True when DataDir() is the user's folder instead of the program's
// (an installed program).
bool UsesUserDataDir();
// "$XDG_DATA_HOME/TeknikServis", or "~/.local/share/TeknikServis" when that
// variable is unset, empty or not an absolute path.
QString UserDataDir();
// True when the program may keep its files in the folder: it is not part of
// the system's read-only tree (/usr) and the process may write into it. Root
// may write everywhere, so for root the folder's permission bits decide: a
// folder made read-only (chmod a-w) counts as read-only for root too.
bool IsWritableProgramDir(const QString& dir);

// A report layout by its file name ("SRapor.frf"): the user's own copy in
// DataDir()/Raporlar when there is one, else the one shipped in
// ExeDir()/Raporlar (the same folder for a copy in a writable folder).
QString LayoutFilePath(const QString& fileName);
// Where an edited layout is saved: the file itself, unless it is one shipped
// with an installed program; then the user's own copy in DataDir()/Raporlar.
QString LayoutSavePath(const QString& layoutPath);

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

// The program's own small files (ini files, report layouts) lie in folders a
// user can write to. Only a regular file of sane size is read: a FIFO, a
// device, a folder or a file larger than kSmallFileLimit is refused unread, so
// that nothing can hang or exhaust the program.
inline constexpr qint64 kSmallFileLimit = 1024 * 1024;

enum class SmallFile {
    Read,    // the bytes were read
    Absent,  // there is no such file
    Refused, // not a regular file, or too large: treat it as absent
    Failed   // it exists but could not be read (permissions, I/O)
};

// Reads the whole file when it is a regular file of at most limit bytes.
// reason receives why (in Turkish) for Refused and Failed.
SmallFile ReadSmallFile(const QString& path, QByteArray* bytes, QString* reason = nullptr,
                        qint64 limit = kSmallFileLimit);

// The sentence that names a refused file and says why.
QString RefusedFileText(const QString& path, const QString& reason);
// Reports a refused file (RefusedFileText) through the reporter the first
// time it is refused in this run; false when it was reported before. The reporter is the program's
// warning box (the user-interface layer installs it); without one the text
// goes to the error output.
bool ReportRefusedFile(const QString& path, const QString& reason);
void SetRefusedFileReporter(const std::function<void(const QString& text)>& reporter);

// Typed or pasted text as an input takes it: control characters are dropped.
// A line break or tab becomes one blank in a single-line input; a memo
// (multiLine) keeps its line breaks as "\n" and turns a tab into a blank.
QString WithoutControlChars(const QString& text, bool multiLine);

// The message for a character that the database cannot hold (Windows-1254):
// it names the character and, for one that cannot be seen, its code.
QString UnstorableCharText(const QString& character);

// The characters a stored value may have where a text compared without regard
// to case has the upper-case letter `upper`: the letter and every letter that
// TurkishUpperChar turns into it, in the order of their Windows-1254 bytes
// (the order of the database's listing indexes).
QString TurkishCaseVariants(QChar upper);
