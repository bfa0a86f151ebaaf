/*
 * Extracts the text of each page of a PDF using regular expressions over the raw bytes. Objects
 * are cut out at their "N 0 obj" headers, Flate streams are inflated, ToUnicode maps are read per
 * font object, and font resource names are tied to object numbers. Pages come from the Kids array
 * of the first Pages node. Each page's content stream is scanned for BT, ET, Tf, Tj and TJ, and
 * hex glyph codes become text through the current font's map.
 */
#include "pdftext.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QtEndian>

namespace {

struct PdfObject
{
    // Holds the bytes between the object header and its stream keyword or endobj.
    QByteArray dict;
    QByteArray stream; // decoded
};

QByteArray inflate(const QByteArray& data)
{
    // qUncompress wants the expected size in front; it grows as needed.
    QByteArray framed(4, '\0');
    // The prefix is only a size hint of four times the input, with a minimum of 64 bytes. For
    // example, 100 compressed bytes announce 400.
    qToBigEndian<quint32>(quint32(std::max<qsizetype>(data.size() * 4, 64)), framed.data());
    framed.append(data);
    return qUncompress(framed);
}

QHash<int, PdfObject> readObjects(const QByteArray& pdf)
{
    QHash<int, PdfObject> objects;
    static const QRegularExpression head(QStringLiteral("(\\d+) 0 obj\\b"));
    // Latin-1 maps each byte to one character, so match offsets in latin are also byte offsets in
    // pdf.
    const QString latin = QString::fromLatin1(pdf);
    auto it = head.globalMatch(latin);
    while (it.hasNext()) {
        const auto m = it.next();
        const int id = m.captured(1).toInt();
        const qsizetype start = m.capturedEnd();
        const qsizetype end = pdf.indexOf("endobj", start);
        // An object without endobj ends the scan, and later objects are not read.
        if (end < 0)
            break;
        PdfObject obj;
        const qsizetype streamAt = pdf.indexOf("stream", start);
        // A stream keyword counts only when it lies before this object's endobj.
        if (streamAt >= 0 && streamAt < end) {
            obj.dict = pdf.mid(start, streamAt - start);
            qsizetype dataStart = streamAt + 6;
            // Skips the end of line after the keyword, whether CR LF or LF.
            if (pdf[dataStart] == '\r')
                ++dataStart;
            if (pdf[dataStart] == '\n')
                ++dataStart;
            // Searching backwards from endobj finds the last endstream inside this object.
            const qsizetype dataEnd = pdf.lastIndexOf("endstream", end);
            QByteArray raw = pdf.mid(dataStart, dataEnd - dataStart);
            obj.stream = obj.dict.contains("/FlateDecode") ? inflate(raw) : raw;
        } else {
            obj.dict = pdf.mid(start, end - start);
        }
        // When an object number repeats, the later object in the file replaces the earlier one.
        objects.insert(id, obj);
    }
    return objects;
}

QString utf16FromHex(const QByteArray& hex)
{
    QString s;
    // Reads four hex digits per UTF-16 unit, so "00480069" gives "Hi". A trailing group shorter
    // than four is ignored.
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
        s.append(QChar(char16_t(hex.mid(i, 4).toUInt(nullptr, 16))));
    return s;
}

QHash<uint, QString> readCMap(const QByteArray& cmap)
{
    QHash<uint, QString> map;
    static const QRegularExpression chars(QStringLiteral("beginbfchar(.*?)endbfchar"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression ranges(QStringLiteral("beginbfrange(.*?)endbfrange"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression pair(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    static const QRegularExpression range(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(?:<([0-9A-Fa-f]+)>|\\[([^\\]]*)\\])"));
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    const QString text = QString::fromLatin1(cmap);
    for (auto it = chars.globalMatch(text); it.hasNext();) {
        for (auto p = pair.globalMatch(it.next().captured(1)); p.hasNext();) {
            const auto m = p.next();
            map.insert(m.captured(1).toUInt(nullptr, 16), utf16FromHex(m.captured(2).toLatin1()));
        }
    }
    for (auto it = ranges.globalMatch(text); it.hasNext();) {
        for (auto r = range.globalMatch(it.next().captured(1)); r.hasNext();) {
            const auto m = r.next();
            const uint lo = m.captured(1).toUInt(nullptr, 16);
            const uint hi = m.captured(2).toUInt(nullptr, 16);
            if (!m.captured(3).isEmpty()) {
                const uint base = m.captured(3).toUInt(nullptr, 16);
                // Maps consecutive codes from a base value. For example, <0003> <0005> <0041> maps
                // 3, 4 and 5 to A, B and C. At most 65536 codes are taken from one range.
                for (uint g = lo; g <= hi && g - lo < 65536; ++g)
                    map.insert(g, QString(QChar(char16_t(base + (g - lo)))));
            } else {
                // In the array form, each code gets the next hex string, stopping at hi or when
                // the strings run out.
                uint g = lo;
                for (auto h = hex.globalMatch(m.captured(4)); h.hasNext() && g <= hi; ++g)
                    map.insert(g, utf16FromHex(h.next().captured(1).toLatin1()));
            }
        }
    }
    return map;
}

int ref(const QByteArray& dict, const char* key)
{
    // Finds a reference "KEY n 0 R" and returns n, so "/Contents 12 0 R" gives 12. Returns -1 when
    // there is none.
    const QRegularExpression re(
        QStringLiteral("%1\\s+(\\d+)\\s+0\\s+R").arg(QRegularExpression::escape(QString::fromLatin1(key))));
    const auto m = re.match(QString::fromLatin1(dict));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

QStringList PdfPageTexts(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty list.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QHash<int, PdfObject> objects = readObjects(f.readAll());

    // Font objects with a Unicode map, by object number.
    QHash<int, QHash<uint, QString>> fontMaps;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        // The maps are keyed by the font object that holds /ToUnicode, not by the map object.
        const int cmapRef = ref(it.value().dict, "/ToUnicode");
        if (cmapRef >= 0 && objects.contains(cmapRef))
            fontMaps.insert(it.key(), readCMap(objects[cmapRef].stream));
    }
    // Resource names of fonts ("/F7 7 0 R").
    QHash<QString, int> fontNames;
    static const QRegularExpression fontDict(QStringLiteral("/Font\\s*<<(.*?)>>"),
                                             QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression entry(QStringLiteral("/(\\w+)\\s+(\\d+)\\s+0\\s+R"));
    // Names from every object share one table, and a name seen twice keeps the number inserted
    // last.
    for (const PdfObject& o : objects) {
        for (auto fd = fontDict.globalMatch(QString::fromLatin1(o.dict)); fd.hasNext();)
            for (auto e = entry.globalMatch(fd.next().captured(1)); e.hasNext();) {
                const auto m = e.next();
                fontNames.insert(m.captured(1), m.captured(2).toInt());
            }
    }
    // The pages in the order of the page tree.
    QList<int> pages;
    static const QRegularExpression kids(QStringLiteral("/Kids\\s*\\[([^\\]]*)\\]"));
    static const QRegularExpression kid(QStringLiteral("(\\d+)\\s+0\\s+R"));
    // Only the first Pages node is read, and its Kids are taken directly as the pages.
    for (const PdfObject& o : objects) {
        if (!o.dict.contains("/Type /Pages") && !o.dict.contains("/Type/Pages"))
            continue;
        const auto m = kids.match(QString::fromLatin1(o.dict));
        for (auto k = kid.globalMatch(m.captured(1)); k.hasNext();)
            pages.append(k.next().captured(1).toInt());
        break;
    }

    // The capture groups are: 1 for BT or ET, 2 for the font name of Tf, 3 for a hex string shown
    // by Tj, 4 for the array of TJ.
    static const QRegularExpression op(
        QStringLiteral("(BT|ET)\\b|/(\\w+)\\s+[\\d.]+\\s+Tf|<([0-9A-Fa-f]*)>\\s*Tj|\\[([^\\]]*)\\]\\s*TJ"));
    static const QRegularExpression hexString(QStringLiteral("<([0-9A-Fa-f]*)>"));
    QStringList texts;
    for (int page : pages) {
        // A missing reference gives -1, which looks up a default object with an empty stream, so
        // the page has no content.
        const int contents = ref(objects.value(page).dict, "/Contents");
        const QString content = QString::fromLatin1(objects.value(contents).stream);
        QHash<uint, QString> map;
        QStringList runs;
        QString run;
        auto show = [&](const QString& hex) {
            // Codes are read as four hex digits each. A code missing from the map adds nothing,
            // and a tab becomes a space.
            for (qsizetype i = 0; i + 4 <= hex.size(); i += 4) {
                QString ch = map.value(hex.mid(i, 4).toUInt(nullptr, 16));
                if (ch == QLatin1String("\t"))
                    ch = QStringLiteral(" ");
                run += ch;
            }
        };
        for (auto it = op.globalMatch(content); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(1) == QLatin1String("BT")) {
                run.clear();
            } else if (m.captured(1) == QLatin1String("ET")) {
                // Each text object becomes one trimmed line, and empty ones are dropped.
                if (!run.trimmed().isEmpty())
                    runs.append(run.trimmed());
                run.clear();
            } else if (!m.captured(2).isEmpty()) {
                // An unknown font name, or a font without a map, leaves an empty map, so the text
                // shown in it is dropped.
                map = fontMaps.value(fontNames.value(m.captured(2), -1));
            } else if (m.capturedStart(3) >= 0 && !m.captured(0).endsWith(QLatin1String("TJ"))) {
                show(m.captured(3));
            } else {
                // Within a TJ array only the hex strings are shown, so the numeric spacing between
                // them adds no space.
                for (auto h = hexString.globalMatch(m.captured(4)); h.hasNext();)
                    show(h.next().captured(1));
            }
        }
        // Every page gets an entry, which is empty when the page had no text.
        texts.append(runs.join(QLatin1Char('\n')));
    }
    return texts;
}
