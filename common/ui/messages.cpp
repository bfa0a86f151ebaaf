/*
 * Routes every message box through Show, which takes one of three paths. While a Script exists,
 * the newest one records the box and answers it. In unattended mode or without a QApplication, the
 * text is logged and the default answer is returned. Otherwise a modal QMessageBox is shown with
 * Turkish button texts. Scripts form a stack through g_current and each one's previous_. Guard
 * runs a command and reports anything it throws through ErrorReport.
 */
#include "common/ui/messages.h"

#include "common/core/utils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QPointer>

#include <exception>

namespace Msg {
namespace {

// Top of the Script stack: each constructor pushes itself here, and its destructor pops it only
// while it is still on top.
Script* g_current = nullptr;
bool g_unattended = false;

// A settings file or layout refused unread (a FIFO, a device, a huge file) is
// said once, with a warning box, wherever the program meets it.
const bool g_refusedFilesShown = [] {
    SetRefusedFileReporter([](const QString& text) { Warning(text, QStringLiteral(".::!::.")); });
    return true;
}();

// Buttons without a Turkish text get an empty string, and Show then leaves Qt's own label in
// place.
QString turkishText(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok:
        return QStringLiteral("Tamam");
    case QMessageBox::Yes:
        return QStringLiteral("Evet");
    case QMessageBox::No:
        return QStringLiteral("Hayır");
    case QMessageBox::Cancel:
        return QStringLiteral("İptal");
    case QMessageBox::Abort:
        return QStringLiteral("Durdur");
    case QMessageBox::Retry:
        return QStringLiteral("Yeniden Dene");
    case QMessageBox::Ignore:
        return QStringLiteral("Yoksay");
    case QMessageBox::Close:
        return QStringLiteral("Kapat");
    case QMessageBox::YesToAll:
        return QStringLiteral("Tümüne Evet");
    case QMessageBox::NoToAll:
        return QStringLiteral("Tümüne Hayır");
    default:
        return QString();
    }
}

// The answer of a box nobody scripted: No where offered, else OK, else the first
// button offered.
QMessageBox::StandardButton defaultAnswer(QMessageBox::StandardButtons buttons)
{
    if (buttons & QMessageBox::No)
        return QMessageBox::No;
    if (buttons & QMessageBox::Ok)
        return QMessageBox::Ok;
    // No button scans the flags upward, so the lowest flag wins. For example, Abort | Retry gives
    // Abort, and an empty set gives Ok.
    for (unsigned bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1)
        if (buttons & bit)
            return static_cast<QMessageBox::StandardButton>(bit);
    return QMessageBox::Ok;
}

} // namespace

Script::Script() : previous_(g_current)
{
    g_current = this;
}

Script::~Script()
{
    if (g_current == this)
        g_current = previous_;
}

Script* Script::current()
{
    return g_current;
}

void Script::answer(QMessageBox::StandardButton button)
{
    answers_.append(button);
}

void Script::clear()
{
    answers_.clear();
    shown_.clear();
}

QMessageBox::StandardButton Script::take(const Shown& box)
{
    Shown record = box;
    if (!answers_.isEmpty()) {
        record.answer = answers_.takeFirst();
        record.scripted = true;
        // An answer that was not offered is still returned, with only a warning, so a test can see
        // the mismatch.
        if (!(box.buttons & record.answer))
            qWarning("Msg::Script: the answer %d is not among the buttons offered (box \"%s\")", int(record.answer),
                     qUtf8Printable(box.text));
    } else {
        record.answer = defaultAnswer(box.buttons);
        record.scripted = false;
    }
    shown_.append(record);
    return record.answer;
}

QMessageBox::StandardButton Show(const QString& text, const QString& caption, QMessageBox::Icon icon,
                                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    // A box with no buttons is given OK, so it can always be closed.
    if (!buttons)
        buttons = QMessageBox::Ok;
    if (Script* script = Script::current()) {
        Shown box;
        box.text = text;
        box.caption = caption;
        box.icon = icon;
        box.buttons = buttons;
        box.defaultButton = defaultButton;
        return script->take(box);
    }

    // The qobject_cast fails in a console program, whose application object is only a
    // QCoreApplication.
    if (g_unattended || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // Nobody to answer (the program ends unattended, or a console tool):
        // the message goes to the error output.
        qWarning("%s: %s", qUtf8Printable(caption), qUtf8Printable(text));
        return defaultAnswer(buttons);
    }

    // The window is held in a QPointer, so if it is destroyed while the box is open, owner becomes
    // null and is not touched afterwards.
    QPointer<QWidget> owner = QApplication::activeWindow();
    QMessageBox box(icon, caption, text, buttons, owner);
    // A message has a title and a close mark, nothing to minimise or maximise.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    for (QAbstractButton* button : box.buttons()) {
        const QString turkish = turkishText(box.standardButton(button));
        if (!turkish.isEmpty())
            button->setText(turkish);
    }
    // The default is applied only when it is offered. When it is No, Esc also answers No.
    if (defaultButton != QMessageBox::NoButton && (buttons & defaultButton)) {
        box.setDefaultButton(defaultButton);
        if (defaultButton == QMessageBox::No)
            box.setEscapeButton(QMessageBox::No);
    }
    const int result = box.exec();
    // The keyboard goes back to the window the box stood over (a bare X
    // server without a window manager would leave it nowhere).
    if (owner) {
        owner->activateWindow();
        owner->raise();
    }
    // exec() returns the standard button; a box closed without a button (Esc with
    // no escape button) counts as the safest answer.
    if (result == QMessageBox::NoButton || !(buttons & result))
        return defaultAnswer(buttons);
    return static_cast<QMessageBox::StandardButton>(result);
}

void SetUnattended(bool on)
{
    g_unattended = on;
    // Turning the mode off, or running without widgets, only sets the flag.
    if (!on || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            box->done(QMessageBox::NoButton);
}

bool Unattended()
{
    return g_unattended;
}

void Warning(const QString& text, const QString& caption)
{
    Show(text, caption, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok);
}

void Information(const QString& text, const QString& caption)
{
    Show(text, caption, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok);
}

bool Question(const QString& text, const QString& caption)
{
    return Show(text, caption, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void Error(const QString& text, const QString& caption)
{
    Show(text, caption, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok);
}

QString ErrorReportText(const QString& errorText)
{
    // "Disk dolu" gets a period because 'u' sorts after '.', while "Tamam." and "Hata!" stay as
    // they are, since '!' sorts before '.'. "Kod 5" gets one too, because digits sort after '.'.
    if (!errorText.isEmpty() && errorText.back() > QLatin1Char('.'))
        return errorText + QLatin1Char('.');
    return errorText;
}

void ErrorReport(const QString& errorText)
{
    Show(ErrorReportText(errorText), ApplicationTitle(), QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok);
}

QString UnknownErrorText()
{
    return QStringLiteral("Bilinmeyen bir hata oluştu");
}

void Guard(const std::function<void()>& command)
{
    try {
        // An empty command does nothing.
        if (command)
            command();
    } catch (const std::exception& e) {
        // The report is wrapped in its own try, so an exception thrown while reporting is only
        // logged and Guard still returns normally.
        try {
            ErrorReport(QString::fromUtf8(e.what()));
        } catch (...) {
            qWarning("Msg::Guard: the error report failed: %s", e.what());
        }
    } catch (...) {
        try {
            ErrorReport(UnknownErrorText());
        } catch (...) {
            qWarning("Msg::Guard: the error report failed");
        }
    }
}

} // namespace Msg
