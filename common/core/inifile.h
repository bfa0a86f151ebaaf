#pragma once
// The program's ini files ("Server.ini", "Ayarlar.ini", "Rapor.ini"): plain
// "[Section]" and "Key=Value" lines. QSettings is not used: it escapes section
// names ("[%D6zel%20Rapor]").
//
// - Section and key names are kept verbatim and looked up without regard to
//   letter case, as Windows ini files are; blanks around names and values are
//   ignored. The first of duplicate keys or sections wins.
// - The order of sections, keys, comments and blank lines is preserved; a new key
//   goes after the last key of its section, a new section at the end.
// - load() reads UTF-8 (a byte-order mark is skipped); bytes that are not valid
//   UTF-8 are decoded as Windows-1254. A missing file is an empty file; so is
//   one that is no regular file or larger than 1 MiB, which is reported once
//   (ReadSmallFile, ReportRefusedFile).
// - save() writes UTF-8 atomically (QSaveFile), never throws, and returns false
//   with errorString() on failure; reporting it is the caller's business.
#include <QList>
#include <QString>
#include <QStringList>

class IniFile
{
public:
    IniFile() = default;
    // Sets the path and loads the file (see load()).
    explicit IniFile(const QString& path);

    QString path() const { return path_; }
    void setPath(const QString& path) { path_ = path; }

    // Replaces the contents with the file's. A missing or refused file gives
    // an empty ini and true; a file that exists but cannot be read gives false
    // (contents empty, errorString() set).
    bool load();
    // Writes the contents to path(). False on failure, with errorString().
    bool save() const;
    QString errorString() const { return error_; }

    // True when the last load() found bytes that are not UTF-8 and decoded them
    // as Windows-1254.
    bool wasWindows1254() const { return wasWindows1254_; }

    // Parses / renders the text form.
    void parse(const QString& text);
    QString toText() const;

    QString readString(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    // Decimal (optionally signed), or hexadecimal with a "0x" or "$" prefix
    // (up to 32 bits, as Windows reads them); anything else, an empty value or
    // a number out of range gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);

    bool sectionExists(const QString& section) const;
    bool keyExists(const QString& section, const QString& key) const;
    void eraseSection(const QString& section);
    void deleteKey(const QString& section, const QString& key);

    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // The integer rule of readInteger on one text; ok tells whether it was a number.
    static int parseInteger(const QString& text, bool* ok);

private:
    struct Line
    {
        QString key; // empty: a raw line (comment, blank or junk), kept as text
        QString value;
        QString raw;         // the line as read
        bool asRead = false; // true: written back as raw; false: key=value
    };
    struct Section
    {
        QString name;   // as written between the brackets, blanks trimmed
        QString header; // the header line as read, or empty for a new section
        QList<Line> lines;
    };

    static QString fold(const QString& name);
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;
    static const Line* findKey(const Section& section, const QString& key);

    QString path_;
    mutable QString error_;
    QList<Line> preamble_; // lines before the first section
    QList<Section> sections_;
    QString newline_ = QStringLiteral("\n");
    bool wasWindows1254_ = false;
};
