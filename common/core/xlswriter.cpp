/*
 * Builds a BIFF8 workbook in memory and writes it out as the "Workbook" stream of a compound file
 * through libgsf. Rows become cell records as they are added. Texts go into a shared-string pool
 * whose duplicates are found through a hash index, numbers and dates go into NUMBER records, and
 * each distinct combination of format, bold and wrap gets one XF record. A sheet that reaches
 * kMaxRowsPerSheet rows goes on in a new sheet with the same titles and kinds. writeStream lays
 * out the globals, the shared strings and the sheets, patching each sheet's start offset into its
 * BOUNDSHEET record; toBytes sends that stream into memory and save sends it into a QSaveFile.
 */
#include "common/core/xlswriter.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include <cstdio>
#include <unistd.h>

namespace {

// Record types.
constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kCodepage = 0x0042;
constexpr quint16 kWindow1 = 0x003D;
constexpr quint16 kDateMode = 0x0022;
constexpr quint16 kFont = 0x0031;
constexpr quint16 kFormat = 0x041E;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kStyle = 0x0293;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kSst = 0x00FC;
constexpr quint16 kExtSst = 0x00FF;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kDefColWidth = 0x0055;
constexpr quint16 kColInfo = 0x007D;
constexpr quint16 kDimensions = 0x0200;
constexpr quint16 kWindow2 = 0x023E;
constexpr quint16 kLabelSst = 0x00FD;
constexpr quint16 kNumber = 0x0203;

// The most data one record carries.
constexpr int kMaxRecordData = 8224;

// Number formats: built-in general and "#,##0.00", our dates.
constexpr int kFmtGeneral = 0;
// 164 and 165 are not built-in formats: writeStream defines them with FORMAT records that carry
// their patterns.
constexpr int kFmtAmount = 4;
constexpr int kFmtDate = 164;
constexpr int kFmtDateTime = 165;

// XF 0..14 are style records, 15 the default cell record; ours follow.
constexpr int kFirstCellXf = 16;
// Font index 4 does not exist in the format: the fifth font record is font 5.
constexpr int kBoldFont = 5;

// Little-endian values into a buffer: at[0..size).
void store16(char* at, quint16 v)
{
    // The low byte is stored first; store32 and storeDouble build on this, so every value is
    // written little-endian.
    at[0] = char(v & 0xFF);
    at[1] = char(v >> 8);
}
void store32(char* at, quint32 v)
{
    store16(at, quint16(v & 0xFFFF));
    store16(at + 2, quint16(v >> 16));
}
void storeDouble(char* at, double v)
{
    quint64 bits;
    // memcpy copies the double's bit pattern unchanged; the low 32 bits are written first.
    std::memcpy(&bits, &v, sizeof bits);
    store32(at, quint32(bits & 0xFFFFFFFFu));
    store32(at + 4, quint32(bits >> 32));
}

void put8(QByteArray& b, quint8 v)
{
    b.append(char(v));
}
void put16(QByteArray& b, quint16 v)
{
    char c[2];
    store16(c, v);
    b.append(c, 2);
}
void put32(QByteArray& b, quint32 v)
{
    char c[4];
    store32(c, v);
    b.append(c, 4);
}
// Overwrites four bytes that are already in place; writeStream uses it to set sheet offsets once
// the sizes are known.
void patch32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

void record(QByteArray& out, quint16 type, const QByteArray& data)
{
    // Each record is its 16-bit type, its 16-bit data length, then the data.
    Q_ASSERT(data.size() <= kMaxRecordData);
    put16(out, type);
    put16(out, quint16(data.size()));
    out.append(data);
}

// A single character above 0xFF makes the whole string two bytes per character; otherwise every
// character is stored as one byte, its low byte.
bool needsHighBytes(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return true;
    return false;
}

void appendChars(QByteArray& b, const QString& s, qsizetype from, qsizetype count, bool high)
{
    const qsizetype at = b.size();
    // The buffer is grown once and then filled through a pointer, so there is no append per
    // character.
    b.resize(at + count * (high ? 2 : 1));
    char* out = b.data() + at;
    const QChar* in = s.constData() + from;
    if (high) {
        for (qsizetype i = 0; i < count; ++i)
            store16(out + 2 * i, in[i].unicode());
    } else {
        for (qsizetype i = 0; i < count; ++i)
            out[i] = char(in[i].unicode());
    }
}

// XLUnicodeString with a 16-bit length (FORMAT).
QByteArray unicodeString16(const QString& s)
{
    QByteArray b;
    const bool high = needsHighBytes(s);
    put16(b, quint16(s.size()));
    put8(b, high ? 1 : 0);
    appendChars(b, s, 0, s.size(), high);
    return b;
}

// ShortXLUnicodeString with an 8-bit length (FONT, BOUNDSHEET).
QByteArray unicodeString8(const QString& s)
{
    QByteArray b;
    const bool high = needsHighBytes(s);
    // Only sheet names, cut to 31 characters by uniqueSheetName, and the fixed font name pass
    // through here, so the length fits 8 bits.
    put8(b, quint8(s.size()));
    put8(b, high ? 1 : 0);
    appendChars(b, s, 0, s.size(), high);
    return b;
}

QByteArray bof(quint16 kind)
{
    QByteArray b;
    put16(b, 0x0600); // BIFF8
    put16(b, kind);   // 0x0005 workbook globals, 0x0010 worksheet
    put16(b, 0x0DBB); // build
    put16(b, 0x07CC); // year
    put32(b, 0);      // file history
    put32(b, 0x06);   // lowest version that can read all records
    return b;
}

QByteArray font(bool bold)
{
    QByteArray b;
    put16(b, 200);              // 10 points in twentieths
    put16(b, 0);                // not italic, not struck out
    put16(b, 0x7FFF);           // automatic colour
    put16(b, bold ? 700 : 400); // weight
    put16(b, 0);                // no super- or subscript
    put8(b, 0);                 // no underline
    put8(b, 0);                 // family
    put8(b, 1);                 // default character set
    put8(b, 0);
    b.append(unicodeString8(QStringLiteral("Arial")));
    return b;
}

QByteArray xf(int fontIndex, int format, bool style, bool wrap)
{
    QByteArray b;
    put16(b, quint16(fontIndex));
    put16(b, quint16(format));
    // Locked; a style record has no parent (0xFFF), a cell record has style 0.
    put16(b, style ? 0xFFF5 : 0x0001);
    put8(b, quint8(0x20 | (wrap ? 0x08 : 0))); // general, bottom aligned, wrap
    put8(b, 0);                                // no rotation
    put8(b, 0);                                // no indent
    // Attributes of this record that apply: for a style record a set bit means
    // "not given here", for a cell record it means "given here".
    put8(b, style ? 0xF4 : 0xFC);
    put32(b, 0);      // no borders
    put32(b, 0);      // no border colours, no fill
    put16(b, 0x20C0); // pattern colours: window text and background
    return b;
}

// Days since 30.12.1899 with the time as fraction: the 1900 date system, valid
// from 01.03.1900 on.
double serialDate(const QDateTime& dt)
{
    // Example: 01.03.1900 12:00 is 61 days after the base, plus 43,200,000 / 86,400,000 = 0.5,
    // giving 61.5.
    static const QDate base(1899, 12, 30);
    return double(base.daysTo(dt.date())) + double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
}

bool hasTimeOfDay(const QDateTime& dt)
{
    // Midnight counts as no time of day, so such a value gets the date-only format and text.
    return dt.time().isValid() && dt.time() != QTime(0, 0);
}

QString dateText(const QDateTime& dt)
{
    return hasTimeOfDay(dt) ? dt.toString(QStringLiteral("dd.MM.yyyy hh:mm"))
                            : dt.toString(QStringLiteral("dd.MM.yyyy"));
}

// The longest line of a text, in characters.
int displayWidth(const QString& text)
{
    // Example: "ab\ncde" gives 3, the length of its longer line.
    int widest = 0, line = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            widest = std::max(widest, line);
            line = 0;
        } else {
            ++line;
        }
    }
    return std::max(widest, line);
}

// The digits before the point of a number, at least one.
int integerDigits(double value)
{
    // Values below 10, including 0 and fractions, give 1 without calling log10; 1234.5 gives
    // floor(3.09) + 1 = 4.
    const double a = std::fabs(value);
    return a < 10 ? 1 : int(std::floor(std::log10(a))) + 1;
}

void ensureGsf()
{
    // gsf_init runs only once per process, even when toBytes and save are both called or are
    // called from several threads.
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

} // namespace

XlsWriter::XlsWriter() = default;
XlsWriter::~XlsWriter() = default;

// Example: "Liste/2024" becomes "Liste_2024"; if that name is taken, ignoring case, the next try
// is "Liste_2024 (2)". The base is cut so that the suffix still fits in 31 characters: a
// 31-character base becomes its first 27 characters plus " (2)".
QString XlsWriter::uniqueSheetName(const QString& wanted) const
{
    QString base;
    for (QChar c : wanted)
        base.append(QStringLiteral("[]:*?/\\").contains(c) ? QLatin1Char('_') : c);
    base = base.trimmed();
    // A sheet name may not start or end with an apostrophe.
    while (base.startsWith(QLatin1Char('\'')))
        base.remove(0, 1);
    while (base.endsWith(QLatin1Char('\'')))
        base.chop(1);
    if (base.isEmpty())
        base = QStringLiteral("Sayfa%1").arg(sheets_.size() + 1);
    base.truncate(31);
    auto taken = [this](const QString& n) {
        return std::any_of(sheets_.begin(), sheets_.end(),
                           [&n](const Sheet& s) { return s.name.compare(n, Qt::CaseInsensitive) == 0; });
    };
    QString name = base;
    for (int i = 2; taken(name); ++i) {
        const QString suffix = QStringLiteral(" (%1)").arg(i);
        name = base.left(31 - suffix.size()) + suffix;
    }
    return name;
}

void XlsWriter::startSheet(const QString& baseName, int part, const QStringList& titles, const QList<Kind>& kinds)
{
    // The column limit is checked before anything changes, so a refused sheet leaves the writer as
    // it was.
    if (titles.size() > kMaxColumns)
        throw XlsError(QStringLiteral("Bir sayfada en çok %1 sütun olabilir.").arg(kMaxColumns));
    Sheet sheet;
    sheet.baseName = baseName;
    sheet.part = part;
    sheet.titles = titles;
    sheet.kinds = kinds;
    // A continuation part is named "base (part)", and uniqueSheetName may add a further suffix if
    // that name is already used.
    sheet.name = uniqueSheetName(part == 1 ? baseName : QStringLiteral("%1 (%2)").arg(baseName).arg(part));
    sheets_.push_back(std::move(sheet));
    // The titles become bold row 0, so every continuation sheet also starts with the header row.
    if (!titles.isEmpty()) {
        QVariantList row;
        for (const QString& t : titles)
            row.append(t);
        writeRow(sheets_.back(), row, true);
    }
}

void XlsWriter::addSheet(const QString& name, const QStringList& titles, const QList<Kind>& kinds)
{
    startSheet(name, 1, titles, kinds);
}

// Only sheets started later carry these titles; the title row of the current sheet has already
// been written and stays as it is.
void XlsWriter::setContinuationTitles(const QStringList& titles)
{
    if (sheets_.empty())
        startSheet(QStringLiteral("Sayfa1"), 1, {}, {});
    sheets_.back().titles = titles;
}

void XlsWriter::addRow(const QVariantList& values, bool bold)
{
    if (values.size() > kMaxColumns)
        throw XlsError(QStringLiteral("Bir sayfada en çok %1 sütun olabilir.").arg(kMaxColumns));
    if (sheets_.empty())
        startSheet(QStringLiteral("Sayfa1"), 1, {}, {});
    // rows includes the title row, so a full sheet holds kMaxRowsPerSheet rows, header included.
    if (sheets_.back().rows >= kMaxRowsPerSheet) {
        // Copies: starting a sheet may move the full one.
        const Sheet& full = sheets_.back();
        const QString baseName = full.baseName;
        const QStringList titles = full.titles;
        const QList<Kind> kinds = full.kinds;
        startSheet(baseName, full.part + 1, titles, kinds);
    }
    writeRow(sheets_.back(), values, bold);
}

void XlsWriter::writeRow(Sheet& sheet, const QVariantList& values, bool bold)
{
    // The row number is taken even when every value is empty, so an empty row still leaves a gap.
    const int row = sheet.rows++;
    for (int col = 0; col < values.size(); ++col) {
        const QVariant& v = values[col];
        if (!v.isValid() || v.isNull())
            continue;
        // Columns beyond the list of kinds are treated as Auto.
        const Kind kind = col < sheet.kinds.size() ? sheet.kinds[col] : Kind::Auto;
        const int type = v.userType();
        if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
            // A QDate becomes midnight, which hasTimeOfDay treats as no time, so it gets the
            // date-only format.
            const QDateTime dt = type == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
            // A date before 1900 is none a workbook can hold; it is the empty
            // date (30.12.1899) of a customer without calls: an empty cell.
            if (!dt.isValid() || dt.date().year() < 1900)
                continue;
            // Before 01.03.1900 the date system has no true serial: keep the text.
            if (kind == Kind::Text || dt.date() < QDate(1900, 3, 1))
                writeText(sheet, row, col, dateText(dt), bold);
            else
                writeNumber(sheet, row, col, serialDate(dt), hasTimeOfDay(dt) ? kFmtDateTime : kFmtDate, bold);
            continue;
        }
        const bool integral = type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong ||
                              type == QMetaType::ULongLong || type == QMetaType::Long || type == QMetaType::ULong ||
                              type == QMetaType::Short || type == QMetaType::UShort;
        const bool floating = type == QMetaType::Double || type == QMetaType::Float;
        // Kind::Text sends a number on to toString below, so it is stored as text.
        if ((integral || floating) && kind != Kind::Text) {
            const double d = v.toDouble();
            if (!std::isfinite(d))
                continue;
            int format = kFmtGeneral;
            // Example: an int 12 with Auto gets the general format and width 2, while a double
            // 12.5 with Auto, or any number with Amount, gets "#,##0.00".
            if (kind == Kind::Amount || (floating && (kind == Kind::Auto || kind == Kind::Date)))
                format = kFmtAmount;
            writeNumber(sheet, row, col, d, format, bold);
            continue;
        }
        if (type == QMetaType::Bool) {
            writeText(sheet, row, col, v.toBool() ? QStringLiteral("Evet") : QStringLiteral("Hayır"), bold);
            continue;
        }
        const QString text = v.toString();
        // An empty text writes no cell, so it uses no shared string.
        if (!text.isEmpty())
            writeText(sheet, row, col, text, bold);
    }
}

void XlsWriter::writeText(Sheet& sheet, int row, int col, const QString& original, bool bold)
{
    QString text = original;
    // Both "\r\n" and a lone "\r" become "\n", so wrapping and displayWidth see one line-break
    // character.
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    // The cut text plus CutMark is exactly kMaxCellText long; cutTexts_ counts how many cells were
    // shortened this way.
    if (text.size() > kMaxCellText) {
        const QString mark = CutMark();
        text.truncate(kMaxCellText - mark.size());
        // Never leave half of a surrogate pair.
        if (text.back().isHighSurrogate())
            text.chop(1);
        text += mark;
        ++cutTexts_;
    }
    const quint32 index = sharedString(text);
    // stringRefs_ counts every reference, repeats included, for the SST header; strings_ holds
    // only the distinct texts.
    ++stringRefs_;
    // Only text that contains a line break gets a wrapping XF, so single-line cells keep the
    // shared plain style.
    const bool wrap = text.contains(QLatin1Char('\n'));
    char tail[4];
    store32(tail, index);
    addCell(sheet, kLabelSst, row, col, xfIndex(kFmtGeneral, bold, wrap), tail, sizeof tail, displayWidth(text));
}

// The text is encoded into the reused encoded_ buffer, in the same form it is stored in pool_, so
// lookup compares raw bytes.
quint32 XlsWriter::sharedString(const QString& text)
{
    const bool high = needsHighBytes(text);
    encoded_.clear();
    appendChars(encoded_, text, 0, text.size(), high);
    return findOrAddEncoded(high, text.size());
}

quint32 XlsWriter::findOrAddEncoded(bool high, qsizetype chars)
{
    auto hashOf = [](const char* data, qsizetype size, bool high) {
        // A different seed for two-byte strings keeps the same bytes in the two widths apart in
        // the hash; the comparison below also checks the width.
        return qHash(QByteArrayView(data, size), high ? 0x9e3779b9u : 0u);
    };
    // Open addressing, at most half full.
    if ((strings_.size() + 1) * 2 > slots_.size()) {
        std::vector<quint32> grown(std::max<size_t>(1024, slots_.size() * 2), 0);
        const size_t mask = grown.size() - 1;
        for (size_t i = 0; i < strings_.size(); ++i) {
            const SharedString& s = strings_[i];
            // Rehashing reads each string's bytes from pool_, so nothing but the offsets has to be
            // stored per string.
            size_t h = hashOf(pool_.constData() + s.at, s.chars * (s.high ? 2 : 1), s.high) & mask;
            while (grown[h])
                h = (h + 1) & mask;
            grown[h] = quint32(i + 1);
        }
        slots_.swap(grown);
    }
    const size_t mask = slots_.size() - 1;
    size_t h = hashOf(encoded_.constData(), encoded_.size(), high) & mask;
    // Linear probing goes on until an empty slot; a match needs the same width, the same number of
    // characters and the same bytes.
    while (const quint32 slot = slots_[h]) {
        const SharedString& s = strings_[slot - 1];
        if (s.high == high && s.chars == chars &&
            std::memcmp(pool_.constData() + s.at, encoded_.constData(), size_t(encoded_.size())) == 0)
            return slot - 1;
        h = (h + 1) & mask;
    }
    // A new string records its offset in pool_ and its length; the slot found by the probe gets
    // its 1-based index.
    strings_.push_back({pool_.size(), quint16(chars), high});
    pool_.append(encoded_);
    slots_[h] = quint32(strings_.size());
    return quint32(strings_.size() - 1);
}

// Called twice by writeStream: first with a sink that only measures, then with one that writes.
// Both passes must give the same bytes, because the first pass fixes the sheet offsets and the
// EXTSST buckets. Each bucket marks every perBucket-th string by its offset from the start of the
// SST record and by its offset inside its own record, counting the 4-byte header.
void XlsWriter::writeSst(const RecordSink& sink, int perBucket, std::vector<std::pair<quint32, quint16>>& buckets) const
{
    // A string's header never splits; when its characters do, the continued
    // part starts with a byte that tells their width again.
    buckets.clear();
    quint32 written = 0; // bytes of the records handed on
    QByteArray cur;
    put32(cur, stringRefs_);
    put32(cur, quint32(strings_.size()));
    quint16 curType = kSst;
    auto flush = [&]() {
        sink(curType, cur);
        written += quint32(4 + cur.size());
        cur.clear();
        curType = kContinue;
    };
    for (size_t i = 0; i < strings_.size(); ++i) {
        const SharedString& s = strings_[i];
        const int charSize = s.high ? 2 : 1;
        // If the header plus at least one character (none for an empty string) does not fit, a
        // CONTINUE record starts first, so no header is ever split.
        if (cur.size() + 3 + (s.chars == 0 ? 0 : charSize) > kMaxRecordData)
            flush();
        if (i % size_t(perBucket) == 0)
            buckets.emplace_back(quint32(written + 4 + cur.size()), quint16(4 + cur.size()));
        put16(cur, s.chars);
        put8(cur, s.high ? 1 : 0);
        qsizetype done = 0;
        while (done < s.chars) {
            // Room is counted in characters. Example: a two-byte string of 5000 characters with
            // 100 bytes already used fits (8224 - 100) / 2 = 4062 characters; the other 938 go
            // into a CONTINUE record after its width byte.
            qsizetype room = (kMaxRecordData - cur.size()) / charSize;
            if (room == 0) {
                flush();
                put8(cur, s.high ? 1 : 0);
                room = (kMaxRecordData - 1) / charSize;
            }
            const qsizetype n = std::min<qsizetype>(room, s.chars - done);
            cur.append(pool_.constData() + s.at + done * charSize, n * charSize);
            done += n;
        }
    }
    // The last record is always handed on, so an SST record is written even when there are no
    // strings.
    flush();
}

void XlsWriter::addCell(Sheet& sheet, quint16 type, int row, int col, quint16 xf, const char* tail, int tailSize,
                        int width)
{
    // The 6 bytes of row, column and XF plus a tail of at most 8 bytes (a double) fit in 16.
    char data[16];
    store16(data, quint16(row));
    store16(data + 2, quint16(col));
    store16(data + 4, xf);
    std::memcpy(data + 6, tail, tailSize);
    const int size = 6 + tailSize;
    constexpr qsizetype kPiece = 1024 * 1024;
    // Cells go into pieces of about 1 MB instead of one ever-growing array. A record never spans
    // two pieces, and cellBytes keeps the total for the sheet offsets.
    if (sheet.cells.empty() || sheet.cells.back().size() + 4 + size > kPiece) {
        sheet.cells.emplace_back();
        sheet.cells.back().reserve(kPiece);
    }
    char head[4];
    store16(head, type);
    store16(head + 2, quint16(size));
    QByteArray& piece = sheet.cells.back();
    piece.append(head, 4);
    piece.append(data, size);
    sheet.cellBytes += 4 + size;
    sheet.columns = std::max(sheet.columns, col + 1);
    if (int(sheet.widths.size()) <= col)
        sheet.widths.resize(col + 1, 0);
    sheet.widths[col] = std::max(sheet.widths[col], width);
}

void XlsWriter::writeNumber(Sheet& sheet, int row, int col, double value, int format, bool bold)
{
    // Widths from the digits alone (no text is made for every number).
    int width = 10;
    if (format == kFmtDateTime)
        width = 16;
    else if (format == kFmtAmount)
        width = (integerDigits(value) + 3) * 4 / 3 + 2;
    else if (format == kFmtGeneral)
        width = value == std::floor(value) && std::fabs(value) < 1e15 ? integerDigits(value) + (value < 0 ? 1 : 0) : 16;
    char tail[8];
    storeDouble(tail, value);
    addCell(sheet, kNumber, row, col, xfIndex(format, bold, false), tail, sizeof tail, width);
}

// The index is kFirstCellXf plus the position in xfs_, which matches the order in which
// writeStream writes the XF records, so entries are only ever appended.
quint16 XlsWriter::xfIndex(int format, bool bold, bool wrap)
{
    for (size_t i = 0; i < xfs_.size(); ++i)
        if (xfs_[i].format == format && xfs_[i].bold == bold && xfs_[i].wrap == wrap)
            return quint16(kFirstCellXf + i);
    xfs_.push_back({format, bold, wrap});
    return quint16(kFirstCellXf + xfs_.size() - 1);
}

// The heads and tails are built first because their sizes, together with cellBytes, fix where each
// sheet starts in the stream.
void XlsWriter::writeStream(const std::function<bool(const QByteArray&)>& put) const
{
    // The sheets' sizes fix the positions written into BOUNDSHEET: each sheet
    // is its head, its cells and its tail, written as they are (no copy of
    // the cells).
    std::vector<QByteArray> heads, tails;
    for (size_t s = 0; s < sheets_.size(); ++s) {
        const Sheet& sh = sheets_[s];
        QByteArray out;
        record(out, kBof, bof(0x0010));
        QByteArray d;
        put16(d, 8);
        record(out, kDefColWidth, d);
        for (int col = 0; col < int(sh.widths.size()); ++col) {
            d.clear();
            // Example: a widest text of 5 characters gives 7, raised to the minimum of 8; the
            // width is stored as 8 * 256.
            const int chars = std::clamp(sh.widths[col] + 2, 8, 60);
            put16(d, quint16(col));
            put16(d, quint16(col));
            put16(d, quint16(chars * 256));
            put16(d, 15);
            put16(d, 0);
            put16(d, 0);
            record(out, kColInfo, d);
        }
        d.clear();
        put32(d, 0);
        // The dimensions are row 0 up to, but not including, rows, and column 0 up to, but not
        // including, columns.
        put32(d, quint32(sh.rows));
        put16(d, 0);
        put16(d, quint16(sh.columns));
        put16(d, 0);
        record(out, kDimensions, d);
        heads.push_back(out);
        out.clear();
        d.clear();
        put16(d, s == 0 ? 0x06B6 : 0x00B6); // grid, headers, zeros; the first sheet selected
        put16(d, 0);
        put16(d, 0);
        put16(d, 0x40);
        put16(d, 0);
        put16(d, 0);
        put16(d, 0);
        put32(d, 0);
        record(out, kWindow2, d);
        record(out, kEof, {});
        tails.push_back(out);
    }

    QByteArray g;
    record(g, kBof, bof(0x0005));
    QByteArray d;
    put16(d, 1200); // texts are UTF-16
    record(g, kCodepage, d);
    d.clear();
    put16(d, 0x01E0);
    put16(d, 0x005A);
    put16(d, 0x3FCF);
    put16(d, 0x2A4E);
    put16(d, 0x0038);
    put16(d, 0); // active sheet
    put16(d, 0); // first visible tab
    put16(d, 1); // selected tabs
    put16(d, 0x0258);
    record(g, kWindow1, d);
    d.clear();
    put16(d, 0); // 1900 date system
    record(g, kDateMode, d);
    for (int i = 0; i < 4; ++i)
        record(g, kFont, font(false));
    record(g, kFont, font(true)); // font 5
    d.clear();
    put16(d, kFmtDate);
    d.append(unicodeString16(QStringLiteral("dd\\.mm\\.yyyy")));
    record(g, kFormat, d);
    d.clear();
    put16(d, kFmtDateTime);
    d.append(unicodeString16(QStringLiteral("dd\\.mm\\.yyyy\\ hh:mm")));
    record(g, kFormat, d);
    // 15 style XFs and the default cell XF fill indices 0 to 15, so the entries of xfs_ start at
    // kFirstCellXf.
    for (int i = 0; i < 15; ++i)
        record(g, kXf, xf(0, 0, true, false));
    record(g, kXf, xf(0, 0, false, false));
    for (const CellXf& x : xfs_)
        record(g, kXf, xf(x.bold ? kBoldFont : 0, x.format, false, x.wrap));
    d.clear();
    put16(d, 0x8000); // built-in style "Normal" on XF 0
    put8(d, 0);
    put8(d, 0xFF);
    record(g, kStyle, d);

    std::vector<qsizetype> positionFields;
    for (const Sheet& sh : sheets_) {
        d.clear();
        put32(d, 0); // patched below
        put8(d, 0);  // visible
        put8(d, 0);  // worksheet
        d.append(unicodeString8(sh.name));
        // The offset field is the first data word, 4 bytes after the start of this record's
        // header.
        positionFields.push_back(g.size() + 4);
        record(g, kBoundSheet, d);
    }

    // The shared strings go to the file as they are made, after the records
    // above: a first pass only measures them, for the places of the sheets.
    const quint32 unique = quint32(strings_.size());
    // About 128 buckets with at least 8 strings each: 5000 distinct strings give (5000 + 127) /
    // 128 = 40 per bucket.
    const int perBucket = std::max<int>(8, int((unique + 127) / 128));
    std::vector<std::pair<quint32, quint16>> buckets;
    quint32 sstSize = 0;
    writeSst([&sstSize](quint16, const QByteArray& data) { sstSize += quint32(4 + data.size()); }, perBucket, buckets);
    QByteArray after;
    d.clear();
    put16(d, quint16(perBucket));
    for (const auto& b : buckets) {
        // The SST follows the globals directly, so a bucket's absolute position is the size of the
        // globals plus its offset within the SST.
        put32(d, quint32(g.size()) + b.first);
        put16(d, b.second);
        put16(d, 0);
    }
    record(after, kExtSst, d);
    record(after, kEof, {});

    // The first sheet starts after the globals, the SST, EXTSST and EOF; each later sheet starts
    // after the previous one's head, cells and tail.
    quint32 pos = quint32(g.size()) + sstSize + quint32(after.size());
    for (size_t s = 0; s < sheets_.size(); ++s) {
        patch32(g, positionFields[s], pos);
        pos += quint32(heads[s].size() + sheets_[s].cellBytes + tails[s].size());
    }
    // A false put stops the writing; callers find out through their own flag, because this returns
    // nothing.
    if (!put(g))
        return;
    bool ok = true;
    QByteArray chunk;
    writeSst(
        [&](quint16 type, const QByteArray& data) {
            record(chunk, type, data);
            // SST records are collected into chunks of about 256 KB before they are handed to put.
            if (chunk.size() >= 256 * 1024) {
                ok = ok && put(chunk);
                chunk.clear();
            }
        },
        perBucket, buckets);
    if (!ok || !put(chunk) || !put(after))
        return;
    for (size_t s = 0; s < sheets_.size(); ++s) {
        if (!put(heads[s]))
            return;
        for (const QByteArray& piece : sheets_[s].cells)
            if (!put(piece))
                return;
        if (!put(tails[s]))
            return;
    }
    // Readers expect the workbook stream outside the small-block area.
    if (pos < 4096)
        put(QByteArray(4096 - pos, '\0'));
}

QByteArray XlsWriter::workbookStream() const
{
    QByteArray out;
    // Only the raw workbook stream is collected, without the compound-file container that toBytes
    // and save add.
    writeStream([&out](const QByteArray& b) {
        out.append(b);
        return true;
    });
    return out;
}

namespace {

// Writes the workbook stream as the "Workbook" stream of a compound file into
// the sink; false when anything failed.
bool WriteCompound(const XlsWriter& w, GsfOutput* sink)
{
    ensureGsf();
    // The child stream and the container are closed and released even after a failed write, and
    // the child is closed before the container.
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    if (!ole)
        return false;
    GsfOutput* child = gsf_outfile_new_child(ole, "Workbook", FALSE);
    bool ok = child != nullptr;
    if (child) {
        w.writeStream([&](const QByteArray& b) {
            // Once ok is false, && skips further writes and put returns false, so writeStream
            // stops.
            ok = ok && gsf_output_write(child, gsize(b.size()), reinterpret_cast<const guint8*>(b.constData()));
            return ok;
        });
        ok = gsf_output_close(child) && ok;
        g_object_unref(child);
    }
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    g_object_unref(ole);
    return ok;
}

} // namespace

QByteArray XlsWriter::toBytes() const
{
    GsfOutput* sink = gsf_output_memory_new();
    const bool ok = WriteCompound(*this, sink);
    QByteArray bytes;
    if (ok) {
        // The bytes belong to the memory sink, so they are copied before the sink is released.
        const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
        bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(gsf_output_size(sink)));
    }
    if (!gsf_output_is_closed(sink))
        gsf_output_close(sink);
    g_object_unref(sink);
    // An empty result also counts as failure, so callers never get an empty workbook.
    if (!ok || bytes.isEmpty())
        throw XlsError(QStringLiteral("Excel dosyası oluşturulamadı."));
    return bytes;
}

void XlsWriter::save(const QString& path) const
{
    // Written straight into the save file's temporary file (no copy of the
    // workbook in memory), which replaces the target only when complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw XlsError(
            QStringLiteral("Dosya yazılamıyor: %1\n%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    // The stdio stream works on a duplicate descriptor, so closing it when the sink is released
    // leaves QSaveFile's own handle open for commit.
    const int fd = ::dup(file.handle());
    FILE* stream = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!stream && fd >= 0)
        ::close(fd);
    bool ok = false;
    if (stream) {
        ensureGsf();
        GsfOutput* sink = gsf_output_stdio_new_FILE(QFile::encodeName(path).constData(), stream, FALSE);
        if (sink) {
            ok = WriteCompound(*this, sink);
            if (!gsf_output_is_closed(sink))
                ok = gsf_output_close(sink) && ok;
            g_object_unref(sink); // closes the stream
        } else {
            ::fclose(stream);
        }
    }
    // On any failure cancelWriting discards the temporary file and the target stays unchanged; the
    // message gives the file's own error when there is one.
    if (!ok || !file.commit()) {
        const QString why =
            file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("Excel dosyası oluşturulamadı.");
        file.cancelWriting();
        throw XlsError(QStringLiteral("Dosya yazılamıyor: %1\n%2").arg(QDir::toNativeSeparators(path), why));
    }
}
