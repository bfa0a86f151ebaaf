#pragma once
// Utilities of the windows: the focus colouring of inputs, the typing of "000"
// and the look-up of report layout files (which warns when one is missing).
#include <QColor>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// Sets the background and text colour of an input control: QLineEdit,
// QPlainTextEdit, QTextEdit, QComboBox, QAbstractSpinBox (date, date-time, spin,
// calculator inputs), option groups (a QGroupBox, or a widget hosting a
// QButtonGroup), and any widget with the dynamic property "kovanetInput" set to
// true. Other widgets are left unchanged.
void FocusHighlight(const QColor& background, const QColor& text, QWidget* control);
// True when FocusHighlight acts on the control.
bool IsHighlightableInput(const QWidget* control);

// Types "000" into the focused widget: three key presses and releases of "0"
// with the text "0", processing pending events after each key.
void TypeTripleZero();

// LayoutFilePath(<name>.fr3) when that file exists; otherwise shows the
// warning "Rapor Dosyası Bulunamıyor.." (caption Msg::kBangCaption) and returns an
// empty string.
QString ReportFilePath(const QString& name);

// Asks the system to open a web address or a "mailto:" address with its
// default program and returns at once; false (after a warning) when the
// system could not. Goes through UrlOpener.
bool OpenUrl(const QUrl& url);

// What OpenUrl calls; QDesktopServices::openUrl by default. Tests replace it
// so that no browser or mail program starts.
extern std::function<bool(const QUrl& url)> UrlOpener;
