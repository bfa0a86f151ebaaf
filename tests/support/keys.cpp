/*
 * Simulates typing by sending key press and release events through QApplication to the widget that
 * would get keyboard input. After each key it runs pending events and waits until no dataset of
 * the data module awaits background rows. The target is looked up again for each event, since a
 * key may move focus or open or close a window.
 */
#include "keys.h"

#include "data/dm.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>

namespace {

// Looks for the focus widget first, then the active modal, then the active window. It returns null
// when there is none, and that ends typing.
QWidget* target()
{
    QWidget* w = QApplication::focusWidget();
    if (!w)
        w = QApplication::activeModalWidget();
    if (!w)
        w = QApplication::activeWindow();
    return w;
}

// Letters map case-insensitively, so 'b' and 'B' both give Key_B. Characters outside A–Z, digits,
// space and newline, such as accented letters, get Key_unknown and rely on the event text.
int keyOf(QChar c)
{
    const QChar u = c.toUpper();
    if (u >= QLatin1Char('A') && u <= QLatin1Char('Z'))
        return Qt::Key_A + (u.unicode() - 'A');
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return Qt::Key_0 + (c.unicode() - '0');
    if (c == QLatin1Char(' '))
        return Qt::Key_Space;
    if (c == QLatin1Char('\n'))
        return Qt::Key_Return;
    return Qt::Key_unknown;
}

} // namespace

void TypeText(const QString& text)
{
    for (QChar c : text) {
        QWidget* w = target();
        if (!w)
            return;
        const int key = keyOf(c);
        // Newline is sent as a carriage return, as the keyboard produces it.
        const QString t = c == QLatin1Char('\n') ? QStringLiteral("\r") : QString(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, t);
        QApplication::sendEvent(w, &press);
        if (QWidget* w2 = target()) {
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, t);
            QApplication::sendEvent(w2, &release);
        }
        QApplication::processEvents();
        WaitForBackgroundRows();
    }
}

void WaitForBackgroundRows()
{
    // Gives up after 15 s even if a dataset is still waiting.
    QDeadlineTimer deadline(15000);
    for (;;) {
        bool waiting = false;
        // With no data module there is nothing to wait for, and the loop returns at once.
        if (DM)
            for (TDataSet* ds : DM->findChildren<TDataSet*>(QString(), Qt::FindDirectChildrenOnly))
                waiting = waiting || ds->AwaitingRows();
        if (!waiting || deadline.hasExpired())
            return;
        // Events run for at most 5 ms, then a 1 ms sleep gives the background reading time without
        // a busy loop.
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

void PressKey(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget* w = target();
    if (!w)
        return;
    QString text;
    if (key == Qt::Key_Escape)
        text = QStringLiteral("\x1b");
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        text = QStringLiteral("\r");
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(w, &press);
    // Running events between press and release lets the release go to whichever widget the press
    // left as the target.
    QApplication::processEvents();
    if (QWidget* w2 = target()) {
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(w2, &release);
    }
    QApplication::processEvents();
    WaitForBackgroundRows();
}

QWidget* Focused()
{
    QApplication::processEvents();
    return QApplication::focusWidget();
}
