#pragma once
// The program's start-up sequence, shared by the program and its tests.
#include <QApplication>

// Application title, Turkish locale and the standard dialogs' translations;
// a termination signal or the engine's shutdown ends the program in order
// (EndProgramOrderly).
void InitApplication(QApplication& app);

// Ends the program as a close does, with nobody to answer: no box is shown or
// left open, every unsaved edit is dropped, every window's event loop ends,
// and RunProgram then commits and closes the connection and returns 0.
void EndProgramOrderly();
// True once EndProgramOrderly was asked for.
bool EndingOrderly();

// Runs the whole program: splash, connection, main window, message loop.
// Returns the process's exit code (non-zero when the database could not be
// reached).
int RunProgram(QApplication& app, const QString& programDir = QString());
