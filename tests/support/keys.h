#pragma once
// Typing into windows as a user would: key events with their text go to the
// focused widget through the application, so window-level key rules see them.
// (QTest::keyClicks cannot carry Turkish letters.)
#include <QString>
#include <Qt>

class QWidget;

// Each key is done with before the next, as when a person types: also the
// rows a search it started in the background has been asked for (see
// WaitForBackgroundRows).
void TypeText(const QString& text);
void PressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Lets events run until no dataset of the data module waits for rows of a
// background reading (at most a few seconds).
void WaitForBackgroundRows();
// The focused widget, after letting pending events run.
QWidget* Focused();
