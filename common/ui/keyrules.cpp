/*
 * Installs an application-wide event filter that handles key, focus and shortcut-override events
 * only for widgets inside one window. Focus changes recolour highlightable inputs, F1 to F12 and
 * Esc are claimed before any control's shortcut, keyHook sees each key event next, Enter then
 * moves the focus according to the enter mode, and typed text is upper-cased by TurkishUpper and
 * sent again as a new key press. install() and uninstall() are guarded by installed_, so calling
 * either one twice does nothing more.
 */
#include "common/ui/keyrules.h"

#include "common/core/utils.h"
#include "common/ui/widgetutils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

void FocusNextInput(QWidget* from)
{
    QWidget* window = from->window();
    QWidget* next = from->nextInFocusChain();
    // The walk stops when the chain comes back to the start or ends in null. If no widget
    // qualifies, the focus stays where it is.
    while (next && next != from) {
        if (next->window() == window && next->isVisible() && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus) && !next->focusProxy()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
        next = next->nextInFocusChain();
    }
}

KeyRules::KeyRules(QWidget* window) : QObject(window), window_(window) {}

void KeyRules::install()
{
    if (installed_)
        return;
    qApp->installEventFilter(this);
    installed_ = true;
}

void KeyRules::uninstall()
{
    if (!installed_)
        return;
    qApp->removeEventFilter(this);
    installed_ = false;
}

bool KeyRules::ownsWidget(QObject* o) const
{
    auto* w = qobject_cast<QWidget*>(o);
    // window_ becomes null once the window is destroyed, and from then on no widget counts as
    // owned.
    return w && window_ && (w == window_ || w->window() == window_);
}

bool KeyRules::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::FocusIn && t != QEvent::FocusOut &&
        t != QEvent::ShortcutOverride)
        return false;
    if (!ownsWidget(watched))
        return false;
    auto* w = static_cast<QWidget*>(watched);

    if (t == QEvent::FocusIn || t == QEvent::FocusOut) {
        // Inputs turn yellow on focus in and back to white on focus out. Returning false lets the
        // widget handle the focus change as usual.
        if (highlight && IsHighlightableInput(w)) {
            if (t == QEvent::FocusIn)
                FocusHighlight(QColor(255, 255, 0), Qt::black, w);
            else
                FocusHighlight(Qt::white, Qt::black, w);
        }
        return false;
    }

    auto* ke = static_cast<QKeyEvent*>(event);
    if (t == QEvent::ShortcutOverride) {
        // Function keys and Esc belong to the window, never to a control's
        // own shortcut.
        if ((ke->key() >= Qt::Key_F1 && ke->key() <= Qt::Key_F12) || ke->key() == Qt::Key_Escape) {
            ke->accept();
            return true;
        }
        return false;
    }
    // Only the widget that has the focus (or the window itself) is the real
    // receiver; events passed up to parents are ignored here.
    QWidget* focus = QApplication::focusWidget();
    if (focus && w != focus && w != window_)
        return false;
    if (keyHook && keyHook(w, ke))
        return true;
    // Key releases go only as far as the hook.
    if (t != QEvent::KeyPress)
        return false;

    // Ctrl or Alt with Enter is never turned into Tab. With NextExceptMemo, Enter in a
    // QPlainTextEdit returns false, so the editor inserts its line break, and Enter on a button
    // also returns false, so the button is pressed. Only Next moves the focus from both.
    if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && enter != EnterMode::None &&
        !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const bool memo = qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
        if (!(memo && enter == EnterMode::NextExceptMemo)) {
            if (!qobject_cast<QAbstractButton*>(w) || enter == EnterMode::Next) {
                FocusNextInput(w);
                return true;
            }
        }
        return false;
    }

    if (upperCase && !ke->text().isEmpty()) {
        const QString upper = TurkishUpper(ke->text());
        if (upper != ke->text()) {
            // The new event keeps the key, modifiers, native codes, auto-repeat and count, and
            // swaps only the text. It reaches this filter again because the filter is installed on
            // qApp.
            QKeyEvent replacement(QEvent::KeyPress, ke->key(), ke->modifiers(), ke->nativeScanCode(),
                                  ke->nativeVirtualKey(), ke->nativeModifiers(), upper, ke->isAutoRepeat(),
                                  static_cast<quint16>(ke->count()));
            QCoreApplication::sendEvent(w, &replacement);
            return true;
        }
    }
    return false;
}
