/*
 * Shared helpers for the whole program: a process-wide caption, Turkish day names, month names and
 * upper-casing, a check of dd.MM.yyyy date strings, focus colouring of input widgets, synthetic
 * typing of three zeros, and finding report files beside the executable. FocusHighlight depends on
 * IsHighlightableInput and the anonymous helpers to decide which palette roles a widget paints
 * with. It then writes those roles for the active and inactive colour groups only.
 */
#include "common/utils.h"

#include "common/messages.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTime>
#include <QVariant>
#include <QWidget>

namespace {

// The caption lives in a function-local static, so it is built on first use whichever translation
// unit asks for it first.
QString& captionStore()
{
    static QString caption;
    return caption;
}

} // namespace

QString ApplicationCaption()
{
    return captionStore();
}

void SetApplicationCaption(const QString& caption)
{
    captionStore() = caption;
}

QString ApplicationTitle()
{
    return QStringLiteral("Bemara Teknik Servis Takibi");
}

QString ExeDir()
{
    return QCoreApplication::applicationDirPath();
}

bool IsValidDateTime(const QString& text)
{
    // The pattern checks only digit counts: d.M.yyyy, then optional H:m and optional :s, with
    // whitespace allowed around. Ranges are left to QDate and QTime. For example, "31.02.2024"
    // matches the pattern but fails at the date check, "1.2.2024 9:05" passes with seconds taken
    // as 0, and "1.2.2024 25:00" fails the time check.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    const QDate date(m.capturedView(3).toInt(), m.capturedView(2).toInt(), m.capturedView(1).toInt());
    if (!date.isValid())
        return false;
    if (m.hasCaptured(4)) {
        const int seconds = m.hasCaptured(6) ? m.capturedView(6).toInt() : 0;
        if (!QTime::isValid(m.capturedView(4).toInt(), m.capturedView(5).toInt(), seconds))
            return false;
    }
    return true;
}

int MonthOfDate(const QDate& date)
{
    // Returns -1 for an invalid date instead of QDate's 0, so callers get a value that no real
    // month can have.
    return date.isValid() ? date.month() : -1;
}

QString DayNameTr(const QDate& date, bool mixedCase)
{
    if (!date.isValid())
        return QString();
    // QDate::dayOfWeek: 1 Monday .. 7 Sunday.
    static const char* const mixed[] = {"Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma", "Cumartesi", "Pazar"};
    static const char* const upper[] = {"PAZARTESİ", "SALI", "ÇARŞAMBA", "PERŞEMBE", "CUMA", "CUMARTESİ", "PAZAR"};
    // For a valid date dayOfWeek is 1..7, so the index is 0..6. Invalid dates have already
    // returned.
    const int index = date.dayOfWeek() - 1;
    return QString::fromUtf8(mixedCase ? mixed[index] : upper[index]);
}

QString MonthNameTr(int month, bool upperCase)
{
    if (month < 1 || month > 12)
        return QString();
    static const char* const mixed[] = {"Ocak",   "Şubat",   "Mart",  "Nisan", "Mayıs", "Haziran",
                                        "Temmuz", "Ağustos", "Eylül", "Ekim",  "Kasım", "Aralık"};
    static const char* const upper[] = {"OCAK",   "ŞUBAT",   "MART",  "NİSAN", "MAYIS", "HAZİRAN",
                                        "TEMMUZ", "AĞUSTOS", "EYLÜL", "EKİM",  "KASIM", "ARALIK"};
    // Month 1 maps to index 0 of whichever table is chosen.
    return QString::fromUtf8(upperCase ? upper[month - 1] : mixed[month - 1]);
}

// Unlike QChar::toUpper, dotted i becomes İ (U+0130) and dotless ı becomes plain I. Other ASCII
// lower-case letters shift down by 32, the six Turkish letters below map explicitly, and
// everything else comes back unchanged. For example, "çiı" becomes "ÇİI".
QChar TurkishUpperChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z')
        return u == u'i' ? QChar(0x0130) : QChar(char16_t(u - 32));
    switch (u) {
    case 0x00E7:
        return QChar(0x00C7); // ç -> Ç
    case 0x011F:
        return QChar(0x011E); // ğ -> Ğ
    case 0x00F6:
        return QChar(0x00D6); // ö -> Ö
    case 0x00FC:
        return QChar(0x00DC); // ü -> Ü
    case 0x0131:
        return QChar(u'I'); // ı -> I
    case 0x015F:
        return QChar(0x015E); // ş -> Ş
    default:
        return c;
    }
}

// Works one character at a time, so the result always has the same length as the input; "istanbul"
// becomes "İSTANBUL".
QString TurkishUpper(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        c = TurkishUpperChar(c);
    return result;
}

namespace {

// A widget counts as an option group when it is a QGroupBox, owns a QButtonGroup directly, or has
// a direct child button that belongs to a button group. Grandchildren are never examined.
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
    // A widget opts in with a dynamic property set to true. A missing property gives an invalid
    // QVariant and therefore false.
    const QVariant flag = control->property("kovanetInput");
    return flag.isValid() && flag.toBool();
}

void setRoles(QPalette& palette, std::initializer_list<QPalette::ColorRole> roles, const QColor& colour)
{
    // The Disabled colour group is left alone, so a disabled widget keeps its normal colours.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (QPalette::ColorRole role : roles)
            palette.setColor(group, role, colour);
}

} // namespace

bool IsHighlightableInput(const QWidget* control)
{
    // Null is rejected here because every helper below dereferences the widget.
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
    // The branches are tried in order. An option group that has also opted in skips the third
    // branch and lands in the last one, which sets every role.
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
        // A group box that does not fill its background never paints Window, so the colour would
        // not show without this.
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

// Sends three press/release pairs of the main-block 0 key to whichever widget has focus, as if the
// user typed "000".
void TypeTripleZero()
{
    // X11 key code 19 and key symbol XK_0 for the "0" key of the main block.
    constexpr quint32 scanCode = 19;
    constexpr quint32 virtualKey = 0x30;
    for (int i = 0; i < 3; ++i) {
        // Focus is looked up again before each event, because handling a key may move focus
        // elsewhere or clear it. With no focused widget the event is skipped.
        if (QWidget* target = QApplication::focusWidget()) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_0, Qt::NoModifier, scanCode, virtualKey, 0, QStringLiteral("0"));
            QCoreApplication::sendEvent(target, &press);
        }
        if (QWidget* target = QApplication::focusWidget()) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_0, Qt::NoModifier, scanCode, virtualKey, 0,
                              QStringLiteral("0"));
            QCoreApplication::sendEvent(target, &release);
        }
        // Lets the effects of each digit, such as a change of focus, settle before the next digit
        // is sent.
        QCoreApplication::processEvents();
    }
}

QString ReportFilePath(const QString& name)
{
    // A name "X" gives "<executable dir>/Raporlar/X.fr3".
    const QString path = ExeDir() + QStringLiteral("/Raporlar/") + name + QStringLiteral(".fr3");
    const QFileInfo info(path);
    // A directory with that name fails too. On failure the user is warned and an empty string is
    // returned, so callers must test for it.
    if (info.exists() && info.isFile())
        return path;
    Msg::Warning(QStringLiteral("Rapor Dosyası Bulunamıyor.."), QStringLiteral(".:: ! ::."));
    return QString();
}
