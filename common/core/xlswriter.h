#pragma once
// The spreadsheet writer: a real Excel 97 workbook (.xls, BIFF8 records in a
// compound file). Texts go into the shared string table (Unicode, so Turkish
// letters survive), numbers and dates are number cells with formats: dates
// "dd.mm.yyyy" (with " hh:mm" when they carry a time of day), amounts
// "#,##0.00"; a date before 1900 (the empty date 30.12.1899) leaves its cell
// empty. Titles are bold. A sheet holds at most 65,536 rows; further rows
// continue on a new sheet named "<name> (2)", "<name> (3)", ... that repeats
// the titles.
//
//     XlsWriter w;
//     w.addSheet("Servisler", {"Tarih", "Adı", "Tutar"},
//                {XlsWriter::Kind::Date, XlsWriter::Kind::Text, XlsWriter::Kind::Amount});
//     w.addRow({QDate(2024, 3, 5), "Şükrü", 1234.5});
//     w.save(path);   // throws XlsError
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <stdexcept>
#include <vector>

// A workbook that could not be made or written; what() is UTF-8 Turkish text.
class XlsError : public std::runtime_error
{
public:
    explicit XlsError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class XlsWriter
{
public:
    // How a column's values are written.
    //  Auto:   by the value's type: texts as text, integers as plain numbers,
    //          floating-point numbers as amounts, dates as dates.
    //  Text:   every value as text (dates as dd.mm.yyyy, numbers as typed).
    //  Number: numbers in the general format, other values by their type.
    //  Amount: numbers as amounts, other values by their type.
    //  Date:   dates as dates, other values by their type.
    enum class Kind { Auto, Text, Number, Amount, Date };

    static constexpr int kMaxRowsPerSheet = 65536;
    static constexpr int kMaxColumns = 256;
    // Longer texts are cut to this many characters (the limit of a cell),
    // the last of them the cut mark, so that a shortened cell shows it.
    static constexpr int kMaxCellText = 32767;
    static QString CutMark() { return QStringLiteral(" …[kesildi]"); }

    XlsWriter();
    ~XlsWriter();
    XlsWriter(const XlsWriter&) = delete;
    XlsWriter& operator=(const XlsWriter&) = delete;

    // Starts a new sheet. Non-empty titles are written bold as its first row and
    // repeated on every continuation sheet; kinds apply by column (missing ones
    // are Auto). The name is made valid for a sheet (at most 31 characters, none
    // of []:*?/\) and unique in the workbook.
    void addSheet(const QString& name, const QStringList& titles = {}, const QList<Kind>& kinds = {});
    // The titles that continuation sheets repeat from now on (not written now).
    void setContinuationTitles(const QStringList& titles);
    // Appends one row to the current sheet (a sheet "Sayfa1" is started when
    // there is none). Null and invalid values leave their cell empty. Throws
    // XlsError for more than kMaxColumns values.
    void addRow(const QVariantList& values, bool bold = false);

    int sheetCount() const { return static_cast<int>(sheets_.size()); }
    QString sheetName(int index) const { return sheets_[index].name; }
    // Rows written to the sheet, titles included.
    int rowCount(int index) const { return sheets_[index].rows; }
    // Texts that were longer than a cell holds and were cut.
    int cutTexts() const { return cutTexts_; }

    // The whole file: the compound document with its "Workbook" stream.
    QByteArray toBytes() const;
    // Writes the file through a temporary file renamed at the end: on failure
    // (XlsError) no partial file is left and an existing file is unchanged.
    void save(const QString& path) const;

    // The bare BIFF8 stream (the content of the "Workbook" stream).
    QByteArray workbookStream() const;
    // The same in pieces, in order, each handed to put; put returns false to stop.
    void writeStream(const std::function<bool(const QByteArray&)>& put) const;

private:
    struct Sheet
    {
        QString name;
        QString baseName;
        int part = 1;
        QStringList titles;
        QList<Kind> kinds;
        // The LABELSST and NUMBER records, in pieces of about a megabyte: a
        // large sheet never needs one block of twice its size and the copy
        // into it while it grows.
        std::vector<QByteArray> cells;
        qsizetype cellBytes = 0;
        int rows = 0;
        int columns = 0;
        std::vector<int> widths; // characters
    };

    void startSheet(const QString& baseName, int part, const QStringList& titles, const QList<Kind>& kinds);
    void writeRow(Sheet& sheet, const QVariantList& values, bool bold);
    void writeText(Sheet& sheet, int row, int col, const QString& text, bool bold);
    void writeNumber(Sheet& sheet, int row, int col, double value, int format, bool bold);
    // One cell record: its row, column and format, then `tail` (at most 10
    // bytes); the sheet's columns and the column's width grow to hold it.
    static void addCell(Sheet& sheet, quint16 type, int row, int col, quint16 xf, const char* tail, int tailSize,
                        int width);
    quint16 xfIndex(int format, bool bold, bool wrap);
    QString uniqueSheetName(const QString& wanted) const;

    // The shared strings as they go into the file: the characters of each, one
    // byte a character when none is above U+00FF, else two, one after another
    // in a pool; a table of their places finds a string written before.
    struct SharedString
    {
        qsizetype at;
        quint16 chars;
        bool high;
    };
    quint32 sharedString(const QString& text);
    quint32 findOrAddEncoded(bool high, qsizetype chars);
    using RecordSink = std::function<void(quint16 type, const QByteArray& data)>;
    // The SST and its CONTINUE records; the places of every perBucket-th
    // string from the start of the SST (for EXTSST).
    void writeSst(const RecordSink& sink, int perBucket, std::vector<std::pair<quint32, quint16>>& buckets) const;

    std::vector<Sheet> sheets_;
    QByteArray pool_;
    std::vector<SharedString> strings_;
    std::vector<quint32> slots_; // index + 1 of a string, 0 free
    QByteArray encoded_;         // the string being looked up
    quint32 stringRefs_ = 0;
    int cutTexts_ = 0;
    struct CellXf
    {
        int format;
        bool bold;
        bool wrap;
    };
    std::vector<CellXf> xfs_;
};
