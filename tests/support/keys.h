#pragma once
// Typing into windows as a user would: key events with their text go to the
// focused widget through the application, so window-level key rules see them.
// (QTest::keyClicks cannot carry Turkish letters.)
#include <QString>
#include <Qt>

class QWidget;

void TypeText(const QString& text);
void PressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The focused widget, after letting pending events run.
QWidget* Focused();
