#pragma once
// The one message module of the program: every message
// box goes through here, nothing else calls QMessageBox. Boxes are QMessageBox
// instances with Turkish button texts, parented to the active window.
//
// Tests create a Msg::Script: while one exists no box is shown; each box is
// recorded and answered from the queue of answers the test pushed.
#include <QList>
#include <QMessageBox>
#include <QString>

#include <functional>

namespace Msg {

// The captions of the boxes. The program writes the "!" and "?" captions in
// two spacings, each message with its own; a message keeps the one it has.
inline const QString kBangCaption = QStringLiteral(".:: ! ::.");
inline const QString kBangCaptionTight = QStringLiteral(".::!::.");
inline const QString kQuestionCaption = QStringLiteral(".:: ? ::.");
inline const QString kQuestionCaptionTight = QStringLiteral(".::?::.");
inline const QString kSmileCaption = QStringLiteral(".:: :) ::.");

// The general box: shows (or, under a Script, records) one box and returns the
// button that closed it. The named functions below are built on it; use them.
QMessageBox::StandardButton Show(const QString& text, const QString& caption, QMessageBox::Icon icon,
                                 QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// Warning icon, OK.
void Warning(const QString& text, const QString& caption);
// Information icon, OK.
void Information(const QString& text, const QString& caption);
// Question icon, Yes and No; true only when answered Yes. The default button
// (Enter) and the escape button are No: a stray Enter never deletes, cancels or
// quits anything.
bool Question(const QString& text, const QString& caption);
// Error icon, OK.
void Error(const QString& text, const QString& caption);

// The text of the general error report: "." appended when the last character
// sorts after "." in code order; the empty text stays empty.
QString ErrorReportText(const QString& errorText);
// The application's general error report: error icon, OK, ApplicationTitle() as
// caption, ErrorReportText(errorText) as text.
void ErrorReport(const QString& errorText);

// The text Guard reports for an exception that is not a std::exception.
QString UnknownErrorText();

// Runs the command; a std::exception (what() is UTF-8) or anything else thrown
// out of it is caught and shown through ErrorReport. Nothing escapes.
void Guard(const std::function<void()>& command);

// While the program ends unattended (a termination signal), no box waits for
// a user who is gone: every box returns its safe answer at once (No where
// offered, else OK) and its text goes to the error output. Turning it on also
// closes the boxes shown at that moment, with their safe answer.
void SetUnattended(bool on);
bool Unattended();

// One box as the test script saw it.
struct Shown
{
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;                              // the buttons offered
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton; // the default (Enter) button
    QMessageBox::StandardButton answer = QMessageBox::NoButton;        // what the box returned
    bool scripted = false; // false: no answer was queued, the default answer was used
};

// Test scripting. While a Script exists no box is shown. Answers are taken from
// the queue in order; with the queue empty a box offering No answers No (so a
// question is refused), any other box answers OK (or its first button), and the
// record says it was unscripted. Scripts nest: the newest one records.
class Script
{
public:
    Script();
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Queues the answer of the next box.
    void answer(QMessageBox::StandardButton button);
    // Every box shown since the script was created (or cleared), oldest first.
    const QList<Shown>& shown() const { return shown_; }
    // The answers not used yet.
    qsizetype pending() const { return answers_.size(); }
    void clear();

    // Called by the module; not for tests.
    QMessageBox::StandardButton take(const Shown& box);

    static Script* current();

private:
    QList<QMessageBox::StandardButton> answers_;
    QList<Shown> shown_;
    Script* previous_ = nullptr;
};

} // namespace Msg
