#pragma once
// Opening the program's windows by class name.
//
// Every opening creates a new instance of the window, shows it modally and
// destroys it when it returns; nothing is handed back. To add a window, include
// its header in windows.cpp and add one line to the table there:
//     {QStringLiteral("TElemanForm"), Make<TElemanForm>},
// The class must derive from QDialog and take (QWidget* parent).
#include <QString>

#include "common/ui/widgetutils.h" // OpenUrl

#include <functional>

class QDialog;
class QWidget;

// Creates the window of the class, shows it modally (exec) and destroys it.
// A window that the program does not have yet shows an information note.
void OpenWindow(const QString& className, QWidget* parent);

using WindowFactory = std::function<QDialog*(QWidget* parent)>;

// True when OpenWindow can make a window of the class.
bool WindowAvailable(const QString& className);

// Adds (or, with an empty factory, removes) a window kind at run time; for
// tests' stand-in windows. The built-in table is in windows.cpp.
void RegisterWindow(const QString& className, const WindowFactory& factory);

// The text of the note shown for a window that is not available yet.
QString WindowNotReadyText();

// Called with every opening request just before the window is shown modally;
// the window is null when the note is shown instead. The window is destroyed
// after exec() returns, so a hook keeps no pointer to it. Empty by default
// (tests use it to see which window was asked for and to close it).
extern std::function<void(const QString& className, QDialog* window)> OnWindowOpened;
