/*
 * Cleans and checks text before it reaches an input. Control characters are stripped first, then
 * the first character that Windows-1254 cannot represent makes the change refused. The validator
 * and AcceptInsertedText both send refusals to ReportUnstorableChar, which puts the warning off
 * until the event loop runs again.
 */
#include "common/ui/textguard.h"

#include "common/core/utils.h"
#include "common/core/win1254.h"
#include "common/ui/messages.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>

void ReportUnstorableChar(const QString& character)
{
    // Stays set until the queued warning runs, so several refusals before then (one validation per
    // keystroke or paste) show a single warning, naming the first refused character.
    static bool pending = false;
    if (pending)
        return;
    pending = true;
    QTimer::singleShot(0, qApp, [character] {
        pending = false;
        Msg::Warning(UnstorableCharText(character), QStringLiteral(".::!::."));
    });
}

bool AcceptInsertedText(QString& text, bool multiLine)
{
    text = WithoutControlChars(text, multiLine);
    const QString bad = win1254::firstUnrepresentable(text);
    if (bad.isEmpty())
        return true;
    ReportUnstorableChar(bad);
    return false;
}

TTextGuard::TTextGuard(QObject* parent) : QValidator(parent) {}

QValidator::State TTextGuard::validate(QString& input, int& pos) const
{
    const QString clean = WithoutControlChars(input, false);
    if (clean != input) {
        // The cursor stays behind what was typed: as many characters before
        // it as were dropped before it.
        const QString before = WithoutControlChars(input.left(pos), false);
        // Example: input "a", NUL, "b" with pos 3 cleans to "ab"; the part before the cursor
        // cleans to "ab" too, so pos becomes 2.
        pos = static_cast<int>(std::min(before.size(), clean.size()));
        input = clean;
    }
    const QString bad = win1254::firstUnrepresentable(input);
    if (bad.isEmpty())
        return Acceptable;
    ReportUnstorableChar(bad);
    return Invalid;
}

void GuardTextInput(QLineEdit* edit)
{
    if (edit && !edit->validator())
        edit->setValidator(new TTextGuard(edit));
}
