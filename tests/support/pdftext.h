#pragma once
// Reads the text back out of the PDF files that the program writes (Qt's PDF
// writer: compressed content streams, embedded fonts with Unicode maps, glyphs
// shown as hexadecimal strings). One string per page, in page order; each text
// run of the page on a line of its own.
#include <QString>
#include <QStringList>

// Empty list when the file cannot be read or holds no page.
QStringList PdfPageTexts(const QString& path);
