/*
 * Builds the navigation bar as a column of sections, each a caption button followed by a scrolling
 * page of item buttons, and keeps exactly one page visible. AddSection appends the caption and
 * page to the bar's vertical layout, and AddItem inserts buttons into a section's body.
 * OpenSection shows one page and marks its caption through the "acik" property, which the style
 * sheet reads. The bar filters key presses on every caption and item it creates, so eventFilter
 * handles Enter and the arrow keys without subclassing the buttons. opened_ stays -1 until the
 * first section is added.
 */
#include "app/navbar.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The selectors match the dynamic properties that AddSection and AddItem set on their widgets, not
// object names, so one sheet on the bar styles every section.
const char* const kStyle = R"(
TNavBar {
    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #EEF3FA, stop:1 #DDE7F3);
    border: none;
    border-right: 1px solid #9FB3CC;
}
QPushButton[bolum="true"] {
    text-align: left;
    padding: 8px 12px;
    color: white;
    font-weight: bold;
    border: none;
    border-top: 1px solid #6E9AC9;
    border-bottom: 1px solid #173A66;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4677AE, stop:1 #2A5688);
}
QPushButton[bolum="true"]:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5689C2, stop:1 #33649A);
}
QPushButton[bolum="true"][acik="true"] {
    color: #3A2600;
    border-top: 1px solid #FBE0A6;
    border-bottom: 1px solid #B9781C;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F9D27A, stop:1 #EBA43A);
}
QPushButton[bolum="true"]:focus {
    text-decoration: underline;
}
QScrollArea[bolumSayfasi="true"] {
    background: transparent;
    border: none;
}
QWidget[bolumGovdesi="true"] {
    background: transparent;
}
QToolButton[oge="true"] {
    color: #1B2B40;
    background: transparent;
    border: 1px solid transparent;
    border-radius: 6px;
    padding: 4px 4px 3px 4px;
}
QToolButton[oge="true"]:hover {
    background: #D2E2F5;
    border-color: #8FB0D8;
}
QToolButton[oge="true"]:pressed {
    background: #B7CEEC;
    border-color: #5F88BC;
}
QToolButton[oge="true"]:focus {
    border-color: #2A5688;
}
)";

// Style sheets do not re-evaluate property selectors when a dynamic property changes, so unpolish
// and polish are needed for the caption to take its new "acik" rules.
void repolish(QWidget* w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

} // namespace

TNavBar::TNavBar(QWidget* parent) : QFrame(parent)
{
    setStyleSheet(QString::fromLatin1(kStyle));
    layout_ = new QVBoxLayout(this);
    // The one-pixel right margin keeps the children from covering the 1px right border that the
    // style sheet draws.
    layout_->setContentsMargins(0, 0, 1, 0);
    layout_->setSpacing(0);
}

int TNavBar::AddSection(const QString& caption)
{
    // The index is the section's position before it is appended; the third section gets 2 and the
    // object name "Bolum3".
    const int index = int(sections_.size());
    Section s;
    s.header = new QPushButton(caption, this);
    s.header->setObjectName(QStringLiteral("Bolum%1").arg(index + 1));
    s.header->setProperty("bolum", true);
    s.header->setProperty("acik", false);
    s.header->setCursor(Qt::PointingHandCursor);
    s.header->setFocusPolicy(Qt::TabFocus);
    s.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The index is captured by value, so each caption keeps opening its own section as more are
    // added.
    connect(s.header, &QPushButton::clicked, this, [this, index] { OpenSection(index); });
    // Lets Enter on the caption reach eventFilter.
    s.header->installEventFilter(this);

    s.page = new QScrollArea(this);
    s.page->setProperty("bolumSayfasi", true);
    s.page->setFrameShape(QFrame::NoFrame);
    // The body follows the page's width and only scrolls vertically, since the horizontal bar is
    // always off.
    s.page->setWidgetResizable(true);
    s.page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s.page->viewport()->setAutoFillBackground(false);
    s.body = new QWidget;
    s.body->setProperty("bolumGovdesi", true);
    s.body->setAutoFillBackground(false);
    s.items = new QVBoxLayout(s.body);
    s.items->setContentsMargins(10, 8, 10, 8);
    s.items->setSpacing(4);
    // The stretch stays last because AddItem inserts before it, which keeps the items packed at
    // the top.
    s.items->addStretch(1);
    s.page->setWidget(s.body);
    // Hidden until OpenSection picks this section.
    s.page->setVisible(false);

    layout_->addWidget(s.header);
    // Stretch factor 1 gives the pages all spare height, so the open page fills the bar and the
    // captions after it sit at the bottom.
    layout_->addWidget(s.page, 1);
    sections_.append(s);
    // Only the first section added opens itself.
    if (opened_ < 0)
        OpenSection(index);
    return index;
}

QToolButton* TNavBar::AddItem(int section, const QString& text, const QIcon& icon, const QString& hint)
{
    // An out-of-range section creates nothing and returns null.
    if (section < 0 || section >= sections_.size())
        return nullptr;
    Section& s = sections_[section];
    auto* button = new QToolButton(s.body);
    button->setProperty("oge", true);
    button->setText(text);
    button->setIcon(icon);
    button->setIconSize(QSize(40, 40));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(70);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    if (!hint.isEmpty())
        button->setToolTip(hint);
    button->installEventFilter(this);
    // Before the stretch that keeps the items at the top.
    s.items->insertWidget(s.items->count() - 1, button);
    // Keeps the item order for Items and for Up and Down navigation.
    s.buttons.append(button);
    return button;
}

QString TNavBar::SectionCaption(int section) const
{
    return section >= 0 && section < sections_.size() ? sections_[section].header->text() : QString();
}

QPushButton* TNavBar::SectionButton(int section) const
{
    return section >= 0 && section < sections_.size() ? sections_[section].header : nullptr;
}

QList<QToolButton*> TNavBar::Items(int section) const
{
    return section >= 0 && section < sections_.size() ? sections_[section].buttons : QList<QToolButton*>();
}

void TNavBar::OpenSection(int section)
{
    // Reopening the open section does nothing, so SectionOpened is not emitted twice.
    if (section < 0 || section >= sections_.size() || section == opened_)
        return;
    // Focus is checked before the pages change because hiding the old page can move the focus
    // elsewhere.
    QWidget* focus = window()->focusWidget();
    const bool focusInBar = focus && isAncestorOf(focus);
    opened_ = section;
    for (int i = 0; i < sections_.size(); ++i) {
        Section& s = sections_[i];
        const bool open = i == section;
        s.page->setVisible(open);
        s.header->setProperty("acik", open);
        repolish(s.header);
    }
    if (focusInBar)
        FocusFirstItem();
    // Emitted only after every page and caption shows the new state.
    emit SectionOpened(section);
}

void TNavBar::FocusFirstItem()
{
    // Before any section exists opened_ is -1 and Items returns an empty list, so nothing happens.
    const QList<QToolButton*> items = Items(opened_);
    if (!items.isEmpty())
        items.first()->setFocus(Qt::OtherFocusReason);
}

bool TNavBar::eventFilter(QObject* watched, QEvent* e)
{
    // Only key presses are handled, and only once a section exists.
    if (e->type() != QEvent::KeyPress || opened_ < 0)
        return QFrame::eventFilter(watched, e);
    // Enter on a section's caption opens the section and goes to its first
    // item, as a click or the space bar does (the section may be open already).
    for (int i = 0; i < sections_.size(); ++i) {
        if (watched != sections_[i].header)
            continue;
        auto* key = static_cast<QKeyEvent*>(e);
        // Any modifier but the keypad one lets the key pass: keypad Enter opens, Ctrl+Enter does
        // not.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || (key->modifiers() & ~Qt::KeypadModifier))
            return QFrame::eventFilter(watched, e);
        OpenSection(i);
        // Also needed when the section was already open, where OpenSection returns early without
        // moving focus.
        FocusFirstItem();
        return true;
    }
    // Only the open section's items are navigated; items of the other sections are hidden.
    const QList<QToolButton*>& items = sections_[opened_].buttons;
    auto* button = qobject_cast<QToolButton*>(watched);
    const int at = button ? int(items.indexOf(button)) : -1;
    if (at < 0)
        return QFrame::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return QFrame::eventFilter(watched, e);
    switch (key->key()) {
    case Qt::Key_Up:
        // Wraps around: with 4 items, Up on item 0 gives (0 + 4 - 1) % 4 = 3, and Down on item 3
        // gives 0.
        items[(at + items.size() - 1) % items.size()]->setFocus(Qt::TabFocusReason);
        return true;
    case Qt::Key_Down:
        items[(at + 1) % items.size()]->setFocus(Qt::TabFocusReason);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // click() emits clicked just as a mouse press does.
        button->click();
        return true;
    default:
        return QFrame::eventFilter(watched, e);
    }
}
