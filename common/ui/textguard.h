#pragma once
// What the program's text inputs take from the keyboard, the clipboard or a
// drop: control characters (a pasted NUL among them) are dropped, and a
// character that the database cannot hold (Windows-1254: emoji, Greek,
// Cyrillic ...) is refused where it is typed or pasted, with a short warning
// naming it, so that nothing is ever saved differently from what the user
// sees.
#include <QValidator>

class QLineEdit;

// The guard of a single-line input: a change bringing an unstorable character
// is undone (the input keeps what it had); control characters are dropped and
// line breaks become blanks.
class TTextGuard : public QValidator
{
    Q_OBJECT
public:
    explicit TTextGuard(QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;
};

// Puts a TTextGuard on the input (replacing none it already has).
void GuardTextInput(QLineEdit* edit);

// For inputs that insert text themselves (memos): cleans the text to be
// inserted; false (after the warning) when it holds an unstorable character
// and must not be inserted at all.
bool AcceptInsertedText(QString& text, bool multiLine);

// The warning for a refused character, shown once the current event is
// handled (never inside a validation); several refusals at once show one.
void ReportUnstorableChar(const QString& character);
