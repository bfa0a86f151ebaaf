#pragma once
// Conversion between the program's Unicode text and the Windows-1254 bytes that
// the database and older ini files use. An exact table: no locale or codec
// library is involved.
#include <QByteArray>
#include <QString>

namespace win1254 {

QString decode(const char* data, qsizetype length);
inline QString decode(const QByteArray& bytes)
{
    return decode(bytes.constData(), bytes.size());
}

// Characters with no Windows-1254 form become '?'.
QByteArray encode(const QString& text);

// True when every character of the text has a Windows-1254 form.
bool representable(const QString& text);

} // namespace win1254

namespace win1254 {

// The first character of the text (a surrogate pair counted as one) that
// Windows-1254 cannot hold; empty when every character has a form.
QString firstUnrepresentable(const QString& text);

} // namespace win1254
