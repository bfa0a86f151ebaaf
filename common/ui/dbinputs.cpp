/*
 * Implements the bound inputs: a Turkish amount input, a date input with a calendar, a lookup
 * combo box, an option group and a check-box group. Each bound control gives its DataLink a load
 * callback, which copies the field into the control, and a store callback, which copies the
 * control into the field. Every user change first passes through EnsureEditing. The date input
 * marks a typed change as modified and writes it when the focus leaves. The combo box, the option
 * group and the check-box group write to the field as soon as a choice is made. Input errors are
 * thrown as DataSetError and shown through the Msg helpers.
 */
#include "common/ui/dbinputs.h"

#include "common/ui/messages.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// An option or a check box shows plainly where the focus is, whether it came
// by a key, by Enter or by a click.
void ShowFocusMark(QAbstractButton* b)
{
    // The style sheet is set on each button separately and only tints the focused one, so the mark
    // follows the focus however it arrived.
    b->setStyleSheet(QStringLiteral("QRadioButton:focus, QCheckBox:focus { background: #cfe3f7;"
                                    " border-radius: 3px; }"));
}

// Built once on first use and shared by amount formatting, amount parsing and the calendar, so all
// of them use the decimal comma and the point as group separator.
const QLocale& turkish()
{
    static const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    return tr;
}

// Invalid and null values both count as empty, so the controls show blank rather than 0 or a
// default date.
bool isEmptyValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

} // namespace

// ------------------------------------------------------------- TDBAmountEdit

TDBAmountEdit::TDBAmountEdit(QWidget* parent) : TDBEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QString TDBAmountEdit::Format(double value)
{
    // Two decimals with the Turkish separators, so 1234.5 is shown as "1.234,50".
    return turkish().toString(value, 'f', 2);
}

// Spaces anywhere are dropped first. An empty result sets *empty and returns 0, so callers can
// tell a blank input from a typed zero.
double TDBAmountEdit::Parse(const QString& input, bool* empty)
{
    QString text = input.trimmed();
    text.remove(QLatin1Char(' '));
    if (empty)
        *empty = text.isEmpty();
    if (text.isEmpty())
        return 0.0;
    bool ok = false;
    double d = turkish().toDouble(text, &ok);
    if (!ok) {
        // "1234.5": a point and no comma is a decimal point.
        if (!text.contains(QLatin1Char(',')) && text.count(QLatin1Char('.')) == 1)
            d = text.toDouble(&ok);
        else {
            // Any other text that is not Turkish-formatted loses all its points and has its commas
            // turned into points, so "12.34,5" becomes 1234.5.
            QString plain = text;
            plain.remove(QLatin1Char('.'));
            plain.replace(QLatin1Char(','), QLatin1Char('.'));
            d = plain.toDouble(&ok);
        }
    }
    // A text that still does not parse, or gives infinity or NaN, throws. The field is then never
    // written.
    if (!ok || !std::isfinite(d))
        throw DataSetError(QStringLiteral("'%1' geçerli bir tutar değil").arg(input.trimmed()));
    return d;
}

QString TDBAmountEdit::TextOf(TField* f) const
{
    const QVariant v = f->Value();
    // An empty field shows an empty input instead of "0,00".
    return isEmptyValue(v) ? QString() : Format(v.toDouble());
}

void TDBAmountEdit::Store(TField* f)
{
    bool empty = false;
    // Parse may throw here, before the field is touched. A blank input stores null rather than
    // zero.
    const double d = Parse(text(), &empty);
    if (empty)
        f->Clear();
    else
        f->SetAsFloat(d);
}

// ----------------------------------------------------------------- TDateEdit

TDateEdit::TDateEdit(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("DateText"));
    // The mask keeps both points in place and shows unfilled positions as spaces, so the text of
    // an empty input still contains the points.
    Edit->setInputMask(QStringLiteral("99.99.9999; "));
    Edit->setProperty("kovanetInput", true);
    Edit->setMinimumWidth(Edit->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16);
    Button = new QToolButton(this);
    Button->setObjectName(QStringLiteral("CalendarButton"));
    Button->setText(QStringLiteral("..."));
    Button->setToolTip(QStringLiteral("Takvim"));
    // The button never takes the focus, so Tab moves from the text straight to the next control.
    Button->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(Edit, 1);
    lay->addWidget(Button);
    setFocusProxy(Edit);
    connect(Button, &QToolButton::clicked, this, &TDateEdit::ShowCalendar);
    connect(Edit, &QLineEdit::textEdited, this, &TDateEdit::TextEdited);
}

QString TDateEdit::Text() const
{
    // This is the text as the user sees it, with the mask's points and blanks, which is why Date
    // trims it and the store callback strips the points.
    return Edit->displayText();
}

void TDateEdit::SetText(const QString& text)
{
    Edit->setText(text);
}

QDate TDateEdit::Date() const
{
    // An unfinished or impossible date such as 31.02.2024 gives an invalid QDate.
    return QDate::fromString(Text().trimmed(), QStringLiteral("dd.MM.yyyy"));
}

void TDateEdit::SetDate(const QDate& date)
{
    if (date.isValid())
        Edit->setText(date.toString(QStringLiteral("dd.MM.yyyy")));
    else
        Edit->clear();
}

void TDateEdit::Clear()
{
    Edit->clear();
}

void TDateEdit::ShowCalendar()
{
    // The dialog is modal and lives on the stack. The chosen date is only emitted through
    // DatePicked, not written into the text here. The focus goes back to the text whether the
    // dialog was accepted or cancelled.
    QDialog dlg(this);
    dlg.setWindowTitle(CalendarTitle);
    auto* lay = new QVBoxLayout(&dlg);
    auto* cal = new QCalendarWidget(&dlg);
    cal->setLocale(turkish());
    cal->setFirstDayOfWeek(Qt::Monday);
    cal->setGridVisible(true);
    const QDate current = Date();
    cal->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    lay->addWidget(cal);
    connect(cal, &QCalendarWidget::activated, &dlg, &QDialog::accept);
    connect(cal, &QCalendarWidget::clicked, &dlg, &QDialog::accept);
    if (dlg.exec() == QDialog::Accepted) {
        const QDate d = cal->selectedDate();
        emit DatePicked(d);
    }
    Edit->setFocus();
}

// --------------------------------------------------------------- TDBDateEdit

TDBDateEdit::TDBDateEdit(QWidget* parent) : TDateEdit(parent)
{
    link_ = new DataLink(
        this,
        [this] {
            // Only the date part of the field's value is shown; a time is dropped.
            TField* f = link_->Field();
            const QVariant v = f ? f->Value() : QVariant();
            if (isEmptyValue(v))
                Edit->clear();
            else
                Edit->setText(v.toDateTime().toString(QStringLiteral("dd.MM.yyyy")));
        },
        [this] {
            TField* f = link_->Field();
            if (!f)
                return;
            // The copy is needed because remove changes it in place. If only points and blanks are
            // left, the field is cleared instead of failing to parse.
            QString digits = Text();
            if (digits.remove(QLatin1Char('.')).trimmed().isEmpty()) {
                f->Clear();
                return;
            }
            const QDate d = Date();
            // An incomplete or impossible date throws and leaves the field as it was.
            if (!d.isValid())
                throw DataSetError(QStringLiteral("'%1' geçerli bir tarih değil").arg(Text()));
            f->SetValue(d);
        });
    // The filter sees keys before the line edit applies them, and sees the focus leaving the inner
    // text.
    Edit->installEventFilter(this);
    // textEdited fires only for the user's own changes, so loading a value never marks the input
    // as modified. The change is written later, by Flush when the focus leaves.
    connect(this, &TDateEdit::TextEdited, this, [this] {
        Msg::Guard([this] {
            if (link_->EnsureEditing())
                link_->modified = true;
        });
    });
    // A date picked from the calendar is written at once instead of waiting for the focus to
    // leave.
    connect(this, &TDateEdit::DatePicked, this, [this](const QDate& d) {
        Msg::Guard([&] {
            if (!link_->EnsureEditing())
                return;
            SetDate(d);
            link_->modified = true;
            link_->Flush();
        });
    });
}

void TDBDateEdit::Bind(TDataSource* source, const QString& fieldName)
{
    link_->Bind(source, fieldName);
}

bool TDBDateEdit::eventFilter(QObject* o, QEvent* e)
{
    if (o == Edit && e->type() == QEvent::KeyPress && !Edit->isReadOnly()) {
        auto* ke = static_cast<QKeyEvent*>(e);
        const QString t = ke->text();
        // Backspace, Delete and printable keys without Ctrl count as changes; Ctrl shortcuts such
        // as copy pass through untouched. When editing cannot start, or starting it throws,
        // returning true swallows the key so the text keeps showing the field.
        const bool changes = ke->key() == Qt::Key_Backspace || ke->key() == Qt::Key_Delete ||
                             (!t.isEmpty() && t.at(0).isPrint() && !(ke->modifiers() & Qt::ControlModifier));
        if (changes) {
            bool ok = false;
            try {
                ok = link_->EnsureEditing();
            } catch (const std::exception& ex) {
                Msg::ErrorReport(QString::fromUtf8(ex.what()));
            }
            if (!ok)
                return true;
        }
    }
    if (o == Edit && e->type() == QEvent::FocusOut) {
        try {
            // The error is reported and the focus is put back through a queued call, because the
            // focus is still moving away when this event runs. The event still reaches the line
            // edit, since the function returns false.
            link_->Flush();
        } catch (const std::exception& ex) {
            QTimer::singleShot(0, Edit, [this] { Edit->setFocus(); });
            Msg::ErrorReport(QString::fromUtf8(ex.what()));
        }
    }
    return false;
}

// ------------------------------------------------------------ TDBLookupCombo

TDBLookupCombo::TDBLookupCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setProperty("kovanetInput", true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(16);
    // The store callback is empty because a choice is written as soon as it is made.
    link_ = new DataLink(
        this, [this] { ShowValue(); },
        [this] {
            // Written when chosen; nothing pending.
        });
    connect(this, &QComboBox::activated, this, [this](int index) {
        // Set while the items are rebuilt or the value is shown, so those index changes are not
        // taken as the user's choice.
        if (loading_)
            return;
        Choose(itemText(index));
    });
}

void TDBLookupCombo::Bind(TDataSource* source, const QString& fieldName, TDataSet* list, const QString& listField)
{
    list_ = list;
    listField_ = listField;
    if (list) {
        // Any change to the list's rows rebuilds the items.
        connect(list, &TDataSet::RowsReset, this, &TDBLookupCombo::ReloadList);
        connect(list, &TDataSet::RowsInserted, this, &TDBLookupCombo::ReloadList);
        connect(list, &TDataSet::RowsRemoved, this, &TDBLookupCombo::ReloadList);
        connect(list, &TDataSet::RowUpdated, this, &TDBLookupCombo::ReloadList);
    }
    link_->Bind(source, fieldName);
    ReloadList();
}

void TDBLookupCombo::ReloadList()
{
    loading_ = true;
    clear();
    if (list_ && list_->Active()) {
        // One item is added per list row, from listField's column. An inactive list or an unknown
        // field leaves the combo box empty.
        TField* f = list_->FindField(listField_);
        if (f)
            for (int r = 0; r < list_->RecordCount(); ++r)
                addItem(list_->CellValue(r, f->Index()).toString());
    }
    loading_ = false;
    ShowValue();
}

void TDBLookupCombo::showPopup()
{
    // An empty combo box, for example when the list was not yet active at Bind, is filled just
    // before it opens.
    if (count() == 0)
        ReloadList();
    QComboBox::showPopup();
}

void TDBLookupCombo::ShowValue()
{
    loading_ = true;
    TField* f = link_->Field();
    const QString v = f ? f->AsString() : QString();
    if (v.isEmpty()) {
        setCurrentIndex(-1);
    } else {
        int i = findText(v, Qt::MatchExactly);
        if (i < 0) {
            // A value that is no longer in the list still shows.
            addItem(v);
            i = count() - 1;
        }
        setCurrentIndex(i);
    }
    loading_ = false;
}

void TDBLookupCombo::Choose(const QString& text)
{
    Msg::Guard([&] {
        // When editing cannot start, the display is reset to the field's value, undoing the shown
        // choice. Choosing the text the field already holds writes nothing.
        if (!link_->EnsureEditing()) {
            ShowValue();
            return;
        }
        TField* f = link_->Field();
        if (f && f->AsString() != text)
            f->SetAsString(text);
    });
}

void TDBLookupCombo::keyPressEvent(QKeyEvent* e)
{
    // Delete with no modifiers sets the field to null and is consumed, so the combo box's own
    // handling never sees it.
    if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier) {
        Msg::Guard([&] {
            if (!link_->EnsureEditing())
                return;
            if (TField* f = link_->Field())
                f->Clear();
        });
        e->accept();
        return;
    }
    const int before = currentIndex();
    QComboBox::keyPressEvent(e);
    // Keyboard selection (arrows, letters) chooses as a click would.
    if (!loading_ && currentIndex() != before && currentIndex() >= 0 && !view()->isVisible())
        Choose(currentText());
}

// ------------------------------------------------------------- TDBRadioGroup

TDBRadioGroup::TDBRadioGroup(const QString& title, const QStringList& items, const QVariantList& values, int columns,
                             QWidget* parent)
    : QGroupBox(title, parent), values_(values)
{
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setSpacing(4);
    // The number of rows is rounded up, and buttons fill column by column: 7 items in 3 columns
    // give 3 rows, and item 4 lands at row 1, column 1.
    const int perColumn = (static_cast<int>(items.size()) + columns - 1) / std::max(1, columns);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        ShowFocusMark(b);
        // The button id is the index into both items and values_.
        group_->addButton(b, i);
        grid->addWidget(b, i % perColumn, i / perColumn);
    }
    link_ = new DataLink(
        this,
        [this] {
            TField* f = link_->Field();
            const QVariant v = f ? f->Value() : QVariant();
            // Values are compared as text. When values_ repeats a value, the last match wins.
            int index = -1;
            if (!isEmptyValue(v))
                for (int i = 0; i < values_.size(); ++i)
                    if (values_[i].toString() == v.toString())
                        index = i;
            // Exclusivity is switched off for a moment because an exclusive group cannot uncheck
            // its checked button, which an empty or unmatched value needs.
            group_->setExclusive(false);
            for (QAbstractButton* b : group_->buttons())
                b->setChecked(group_->id(b) == index);
            group_->setExclusive(true);
        },
        [] {});
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) { Choose(id); });
}

void TDBRadioGroup::Bind(TDataSource* source, const QString& fieldName)
{
    link_->Bind(source, fieldName);
}

QList<QAbstractButton*> TDBRadioGroup::Buttons() const
{
    return group_->buttons();
}

int TDBRadioGroup::ItemIndex() const
{
    return group_->checkedId();
}

void TDBRadioGroup::Choose(int index)
{
    Msg::Guard([&] {
        // A refused edit reloads the buttons from the field, undoing the click. An index outside
        // values_ writes an invalid QVariant. Clicked is emitted whether or not the field changed.
        if (!link_->EnsureEditing()) {
            link_->Reload();
            return;
        }
        if (TField* f = link_->Field())
            f->SetValue(values_.value(index));
    });
    emit Clicked(index);
}

// ------------------------------------------------------------- TDBCheckGroup

TDBCheckGroup::TDBCheckGroup(const QString& title, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(title, parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setSpacing(4);
    const int perColumn = (static_cast<int>(items.size()) + columns - 1) / std::max(1, columns);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QCheckBox(items[i], this);
        ShowFocusMark(b);
        boxes_ << b;
        grid->addWidget(b, i % perColumn, i / perColumn);
        // clicked fires only for user clicks. Toggle reads all the boxes together, not just the
        // one that was clicked.
        connect(b, &QCheckBox::clicked, this, [this] { Toggle(); });
    }
    link_ = new DataLink(
        this,
        [this] {
            TField* f = link_->Field();
            quint32 bits = 0;
            if (f) {
                bool ok = false;
                // The field's text is read as a bit set, so "5" checks boxes 0 and 2. Non-numeric
                // text, zero or a negative number clears every box. loading_ keeps Toggle from
                // writing during this.
                const qlonglong v = f->AsString().trimmed().toLongLong(&ok);
                if (ok && v > 0)
                    bits = static_cast<quint32>(v);
            }
            loading_ = true;
            for (int i = 0; i < boxes_.size(); ++i)
                boxes_[i]->setChecked(bits & (1u << i));
            loading_ = false;
        },
        [] {});
}

void TDBCheckGroup::Bind(TDataSource* source, const QString& fieldName)
{
    link_->Bind(source, fieldName);
}

QList<QAbstractButton*> TDBCheckGroup::Boxes() const
{
    return boxes_;
}

quint32 TDBCheckGroup::Bits() const
{
    // Box i sets bit i, so checking the first and third boxes gives 5.
    quint32 bits = 0;
    for (int i = 0; i < boxes_.size(); ++i)
        if (boxes_[i]->isChecked())
            bits |= 1u << i;
    return bits;
}

void TDBCheckGroup::Toggle()
{
    if (loading_)
        return;
    // The bits are read before EnsureEditing, so the value written is the set the user clicked
    // even if starting the edit reloads the boxes. A refused edit reloads them and so undoes the
    // click. The set is stored as decimal text.
    const quint32 bits = Bits();
    Msg::Guard([&] {
        if (!link_->EnsureEditing()) {
            link_->Reload();
            return;
        }
        if (TField* f = link_->Field())
            f->SetAsString(QString::number(bits));
    });
}
