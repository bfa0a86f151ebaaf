/*
 * Reads, edits and writes an ini file while keeping untouched text as it was. load reads the bytes
 * through ReadSmallFile and decodes them as UTF-8, falling back to win1254::decode. parse then
 * splits the text into preamble lines and named sections, each line keeping its raw text. Lookups
 * and writes fold names so that case and both Turkish i's are ignored, and a write changes only
 * the line concerned. save renders the text with toText, writing unchanged lines verbatim with the
 * file's own line break, and stores it through QSaveFile.
 */
#include "common/core/inifile.h"

#include "common/core/utils.h"
#include "common/core/win1254.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

IniFile::IniFile(const QString& path) : path_(path)
{
    // Loads at once; a failure leaves the file empty, with the reason in error_.
    load();
}

QString IniFile::fold(const QString& name)
{
    // Windows compares ini names without regard to case. Both Turkish i's fold to
    // "i" so that a name written under either case rule is found.
    QString s = name.trimmed();
    // U+0130 and U+0131 become plain i before case folding, so "DİL", "dıl" and "dil" all fold to
    // "dil".
    for (QChar& c : s)
        if (c.unicode() == 0x0130 || c.unicode() == 0x0131)
            c = QLatin1Char('i');
    return s.toCaseFolded();
}

bool IniFile::load()
{
    error_.clear();
    wasWindows1254_ = false;
    // The old contents are dropped first, so a failed or absent read leaves an empty file rather
    // than stale sections.
    parse(QString());
    if (path_.isEmpty()) {
        error_ = QStringLiteral("Ini dosyasının yolu boş");
        return false;
    }
    QByteArray bytes;
    QString problem;
    switch (ReadSmallFile(path_, &bytes, &problem)) {
    case SmallFile::Read:
        break;
    case SmallFile::Absent:
        // A missing file is not an error: it reads as empty, and a later save creates it.
        return true;
    case SmallFile::Refused:
        // A FIFO, a device or a huge file: said once, then read as empty.
        ReportRefusedFile(path_, problem);
        return true;
    case SmallFile::Failed:
        error_ = problem;
        return false;
    }
    // The UTF-8 byte-order mark is dropped so it cannot stick to the first line or section name.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Stateless decoding of the whole buffer; any invalid sequence sets the error, and then
    // win1254 decodes the bytes instead and wasWindows1254_ records it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        text = win1254::decode(bytes);
        wasWindows1254_ = true;
    }
    parse(text);
    return true;
}

bool IniFile::save() const
{
    error_.clear();
    if (path_.isEmpty()) {
        error_ = QStringLiteral("Ini dosyasının yolu boş");
        return false;
    }
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        error_ = file.errorString();
        return false;
    }
    // The text is always written as UTF-8, so saving a file read with win1254 converts it.
    const QByteArray bytes = toText().toUtf8();
    if (file.write(bytes) != bytes.size()) {
        error_ = file.errorString();
        // Discarding the temporary file leaves the file on disk unchanged after a short write.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error_ = file.errorString();
        return false;
    }
    return true;
}

void IniFile::parse(const QString& text)
{
    preamble_.clear();
    sections_.clear();
    // toText reuses this break: CRLF if the text holds any, otherwise LF, and an empty text also
    // gets LF.
    newline_ = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    if (text.isEmpty())
        return;

    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Lone CRs left after collapsing the CRLF pairs also count as breaks.
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    // Without this, "a\n" would split into "a" and "", and toText would write "a\n\n".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the final line break

    // Lines before the first header go to the preamble, and each header then sends the following
    // lines into its own section.
    QList<Line>* target = &preamble_;
    for (const QString& raw : lines) {
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            // A line starting with '[' but having no ']' stays an ordinary line, while "[]" opens
            // a section with an empty name.
            if (close > 0) {
                Section section;
                section.name = trimmed.mid(1, close - 1).trimmed();
                // The raw header is kept so that toText reproduces its spacing.
                section.header = raw;
                sections_.append(section);
                target = &sections_.last().lines;
                continue;
            }
        }
        Line line;
        line.raw = raw;
        // toText writes an asRead line's raw text back unchanged until writeString renders it
        // anew.
        line.asRead = true;
        // Lines starting with ';' or '#' never get a key, even when they contain '='.
        if (!trimmed.startsWith(QLatin1Char(';')) && !trimmed.startsWith(QLatin1Char('#'))) {
            const qsizetype eq = raw.indexOf(QLatin1Char('='));
            // A line starting with '=' or with a blank key gets no key; " port = 21 " gives key
            // "port" and value "21".
            if (eq > 0) {
                const QString key = raw.left(eq).trimmed();
                if (!key.isEmpty()) {
                    line.key = key;
                    line.value = raw.mid(eq + 1).trimmed();
                }
            }
        }
        target->append(line);
    }
}

QString IniFile::toText() const
{
    QString out;
    auto emitLines = [&](const QList<Line>& lines) {
        for (const Line& line : lines) {
            if (line.asRead)
                out += line.raw;
            else
                out += line.key + QLatin1Char('=') + line.value;
            out += newline_;
        }
    };
    emitLines(preamble_);
    for (const Section& section : sections_) {
        // Sections created by writeString have no header text and are rendered as "[name]".
        out += section.header.isEmpty() ? QLatin1Char('[') + section.name + QLatin1Char(']') : section.header;
        out += newline_;
        emitLines(section.lines);
    }
    return out;
}

IniFile::Section* IniFile::findSection(const QString& name)
{
    const QString folded = fold(name);
    for (Section& section : sections_)
        if (fold(section.name) == folded)
            return &section;
    return nullptr;
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    // Reuses the non-const search, which only reads.
    return const_cast<IniFile*>(this)->findSection(name);
}

const IniFile::Line* IniFile::findKey(const Section& section, const QString& key)
{
    const QString folded = fold(key);
    for (const Line& line : section.lines)
        if (!line.key.isEmpty() && fold(line.key) == folded)
            return &line;
    return nullptr;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Section* s = findSection(section);
    if (!s)
        return defaultValue;
    const Line* line = findKey(*s, key);
    // The value comes back trimmed as parse stored it, with no quote or escape handling.
    return line ? line->value : defaultValue;
}

int IniFile::parseInteger(const QString& text, bool* ok)
{
    *ok = false;
    QStringView s = QStringView(text).trimmed();
    bool negative = false;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        negative = s.front() == QLatin1Char('-');
        s = s.mid(1);
    }
    // A '$' or "0x" prefix (any case) after the sign switches to hexadecimal, so "-$10" gives -16.
    int base = 10;
    if (s.startsWith(QLatin1Char('$'))) {
        base = 16;
        s = s.mid(1);
    } else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        s = s.mid(2);
    }
    // An empty digit string, such as "-" or "$", fails with *ok false.
    if (s.isEmpty())
        return 0;
    quint64 value = 0;
    for (QChar c : s) {
        int digit;
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (base == 16 && u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (base == 16 && u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            return 0;
        value = value * base + digit;
        // Stopping beyond 32 bits keeps the accumulation from overflowing, so "$100000000" fails.
        if (value > 0xFFFFFFFFull)
            return 0;
    }
    qint64 result;
    if (base == 16) {
        // Hexadecimal fills 32 bits: $FFFFFFFF is -1, as Windows reads it.
        result = static_cast<qint32>(static_cast<quint32>(value));
    } else {
        // Decimal allows -2147483648 through 2147483647, so "2147483648" fails.
        if (value > (negative ? 0x80000000ull : 0x7FFFFFFFull))
            return 0;
        result = static_cast<qint64>(value);
    }
    if (negative)
        result = -result;
    // "-$80000000" fails here, because negating -2147483648 leaves the int range.
    if (result < INT_MIN || result > INT_MAX)
        return 0;
    *ok = true;
    return static_cast<int>(result);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const Section* s = findSection(section);
    if (!s)
        return defaultValue;
    const Line* line = findKey(*s, key);
    if (!line)
        return defaultValue;
    bool ok = false;
    const int value = parseInteger(line->value, &ok);
    // A value that does not parse falls back to the default, as a missing key does.
    return ok ? value : defaultValue;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // A line break would start a new line of the file.
    QString clean = value;
    // Line breaks become spaces and the value is trimmed, matching how parse reads values back.
    clean.replace(QLatin1String("\r\n"), QLatin1String(" "));
    clean.replace(QLatin1Char('\r'), QLatin1Char(' '));
    clean.replace(QLatin1Char('\n'), QLatin1Char(' '));
    clean = clean.trimmed();

    Section* s = findSection(section);
    if (!s) {
        // Separate the new section from what stands before it by a blank line.
        QList<Line>& before = sections_.isEmpty() ? preamble_ : sections_.last().lines;
        // The blank line is added only when something precedes the new section and the part before
        // it is empty or ends in a non-blank line.
        if ((!sections_.isEmpty() || !preamble_.isEmpty()) &&
            (before.isEmpty() || !before.last().key.isEmpty() || !before.last().raw.trimmed().isEmpty())) {
            Line blank;
            blank.asRead = true;
            before.append(blank);
        }
        Section created;
        created.name = section.trimmed();
        sections_.append(created);
        s = &sections_.last();
    }
    const QString folded = fold(key);
    qsizetype lastKey = -1;
    for (qsizetype i = 0; i < s->lines.size(); ++i) {
        Line& line = s->lines[i];
        if (line.key.isEmpty())
            continue;
        if (fold(line.key) == folded) {
            if (line.value != clean) {
                line.value = clean;
                // An unchanged value keeps its original text, while a changed one is rewritten as
                // key=value without spaces.
                line.asRead = false; // rendered anew
            }
            // Only the first matching key is updated, and duplicates below it stay as they are.
            return;
        }
        lastKey = i;
    }
    Line line;
    line.key = key.trimmed();
    line.value = clean;
    // After the last key; a section of only blanks and comments gets it first,
    // before a blank line that separates it from the next section.
    qsizetype at = lastKey + 1;
    if (lastKey < 0) {
        at = 0;
        // With no keys, the new line goes before the first blank line, so leading comments stay
        // above it.
        while (at < s->lines.size() && !s->lines[at].raw.trimmed().isEmpty())
            ++at; // keep leading comments above
    }
    s->lines.insert(at, line);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

bool IniFile::sectionExists(const QString& section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::keyExists(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    return s && findKey(*s, key);
}

void IniFile::eraseSection(const QString& section)
{
    const QString folded = fold(section);
    for (qsizetype i = 0; i < sections_.size();) {
        // Every section with a matching name is removed along with its lines, although lookups see
        // only the first.
        if (fold(sections_[i].name) == folded)
            sections_.removeAt(i);
        else
            ++i;
    }
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    Section* s = findSection(section);
    if (!s)
        return;
    const QString folded = fold(key);
    for (qsizetype i = 0; i < s->lines.size();) {
        // Every line with this key in the first matching section is removed, and the comments
        // around them stay.
        if (!s->lines[i].key.isEmpty() && fold(s->lines[i].key) == folded)
            s->lines.removeAt(i);
        else
            ++i;
    }
}

QStringList IniFile::sections() const
{
    QStringList names;
    // Names come back as written, in file order, with duplicates included.
    for (const Section& section : sections_)
        names.append(section.name);
    return names;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList names;
    if (const Section* s = findSection(section))
        for (const Line& line : s->lines)
            if (!line.key.isEmpty())
                names.append(line.key);
    return names;
}
