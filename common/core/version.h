#pragma once
#include <QString>

// The version of the program as "a.b.c.d", read from the file-version record
// in the executable file; empty when the file carries none or cannot be read.
// Reads the file on every call.
QString VersionText();
QString VersionTextOf(const QString& executablePath);
