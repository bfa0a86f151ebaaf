#pragma once
// The keyboard and focus rules of a window: every typed letter upper-cased by
// the Turkish rules before the focused input sees it, Enter as Tab where the
// window wants it, and the yellow focus colour of inputs. The window sees
// every key before its controls do.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

enum class EnterMode {
    None,           // Enter has no window-level effect
    NextExceptMemo, // moves to the next input; a memo keeps its line break
    Next            // always moves to the next input, memos included
};

// Moves the focus to the next input in tab order, as Tab would.
void FocusNextInput(QWidget* from);

class KeyRules : public QObject
{
    Q_OBJECT
public:
    explicit KeyRules(QWidget* window);

    bool upperCase = true;
    bool highlight = true;
    EnterMode enter = EnterMode::None;
    // Called for every key press and release meant for the window's controls
    // before anything else; returning true swallows the event.
    std::function<bool(QWidget* receiver, QKeyEvent* e)> keyHook;

    // Active from the window's first show until it is hidden.
    void install();
    void uninstall();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ownsWidget(QObject* o) const;
    QPointer<QWidget> window_;
    bool installed_ = false;
};
