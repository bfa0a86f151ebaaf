#pragma once
// The program's start-up sequence, shared by the program and its tests.
#include <QApplication>

// Application title, Turkish locale and the standard dialogs' translations.
void InitApplication(QApplication& app);

// Runs the whole program: splash, connection, main window, message loop.
// Returns the process's exit code (non-zero when the database could not be
// reached).
int RunProgram(QApplication& app, const QString& programDir = QString());
