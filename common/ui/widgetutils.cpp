#include "common/ui/widgetutils.h"

#include "common/core/utils.h"
#include "common/ui/messages.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

bool isOptionGroup(const QWidget* control)
{
    if (qobject_cast<const QGroupBox*>(control))
        return true;
    if (!control->findChildren<QButtonGroup*>(Qt::FindDirectChildrenOnly).isEmpty())
        return true;
    const auto buttons = control->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
    for (const QAbstractButton* button : buttons)
        if (button->group())
            return true;
    return false;
}

bool isOptedIn(const QWidget* control)
{
    const QVariant flag = control->property("kovanetInput");
    return flag.isValid() && flag.toBool();
}

void setRoles(QPalette& palette, std::initializer_list<QPalette::ColorRole> roles, const QColor& colour)
{
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (QPalette::ColorRole role : roles)
            palette.setColor(group, role, colour);
}

} // namespace

bool IsHighlightableInput(const QWidget* control)
{
    if (!control)
        return false;
    return qobject_cast<const QLineEdit*>(control) || qobject_cast<const QPlainTextEdit*>(control) ||
           qobject_cast<const QTextEdit*>(control) || qobject_cast<const QComboBox*>(control) ||
           qobject_cast<const QAbstractSpinBox*>(control) || isOptionGroup(control) || isOptedIn(control);
}

void FocusHighlight(const QColor& background, const QColor& text, QWidget* control)
{
    if (!IsHighlightableInput(control))
        return;
    QPalette palette = control->palette();
    if (qobject_cast<QLineEdit*>(control) || qobject_cast<QPlainTextEdit*>(control) ||
        qobject_cast<QTextEdit*>(control) || qobject_cast<QAbstractSpinBox*>(control)) {
        // Text inputs paint their field with Base; the inner line edit of a spin
        // or date input inherits the palette.
        setRoles(palette, {QPalette::Base}, background);
        setRoles(palette, {QPalette::Text}, text);
    } else if (qobject_cast<QComboBox*>(control)) {
        // An editable drop-down paints Base (its line edit); a plain one is drawn
        // as a button in Fusion and paints Button.
        setRoles(palette, {QPalette::Base, QPalette::Button}, background);
        setRoles(palette, {QPalette::Text, QPalette::ButtonText}, text);
    } else if (isOptionGroup(control) && !isOptedIn(control)) {
        // An option group shows its own Window background; its buttons' labels
        // take WindowText from it.
        setRoles(palette, {QPalette::Window}, background);
        setRoles(palette, {QPalette::WindowText}, text);
        control->setAutoFillBackground(true);
    } else {
        // A data-bound input of ours that opted in: whatever it paints with, and
        // its child widgets inherit.
        setRoles(palette, {QPalette::Base, QPalette::Button, QPalette::Window}, background);
        setRoles(palette, {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}, text);
        if (isOptionGroup(control))
            control->setAutoFillBackground(true);
    }
    control->setPalette(palette);
}

void TypeTripleZero()
{
    // X11 key code 19 and key symbol XK_0 for the "0" key of the main block.
    constexpr quint32 scanCode = 19;
    constexpr quint32 virtualKey = 0x30;
    for (int i = 0; i < 3; ++i) {
        if (QWidget* target = QApplication::focusWidget()) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_0, Qt::NoModifier, scanCode, virtualKey, 0, QStringLiteral("0"));
            QCoreApplication::sendEvent(target, &press);
        }
        if (QWidget* target = QApplication::focusWidget()) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_0, Qt::NoModifier, scanCode, virtualKey, 0,
                              QStringLiteral("0"));
            QCoreApplication::sendEvent(target, &release);
        }
        QCoreApplication::processEvents();
    }
}

QString ReportFilePath(const QString& name)
{
    const QString path = LayoutFilePath(name + QStringLiteral(".fr3"));
    const QFileInfo info(path);
    if (info.exists() && info.isFile())
        return path;
    Msg::Warning(QStringLiteral("Rapor Dosyası Bulunamıyor.."), Msg::kBangCaption);
    return QString();
}

std::function<bool(const QUrl&)> UrlOpener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

bool OpenUrl(const QUrl& url)
{
    const bool opened = UrlOpener && UrlOpener(url);
    if (!opened)
        Msg::Warning(QStringLiteral("\"%1\" açılamadı.").arg(url.toString()), Msg::kBangCaption);
    return opened;
}
