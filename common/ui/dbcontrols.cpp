/*
 * Binds widgets to dataset fields. DataLink ties a control to a TDataSource field: it reloads the
 * control on data or state changes, puts the dataset into editing before a change, and writes the
 * text back through Flush on focus loss or at the dataset's call. TDBEdit and TDBMemo supply the
 * load and store functions. TDataSetModel shows a dataset as a table for TDBGrid, which keeps its
 * current row and the dataset's record in step both ways. ColumnFitter sizes a grid's columns, and
 * TDBNavigator moves through the dataset.
 */
#include "common/ui/dbcontrols.h"
#include "common/core/inifile.h"
#include "common/ui/placement.h"

#include "common/ui/messages.h"
#include "common/ui/textguard.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

// ------------------------------------------------------------------ DataLink

DataLink::DataLink(QWidget* control, std::function<void()> load, std::function<void()> store)
    : QObject(control), control_(control), load_(std::move(load)), store_(std::move(store))
{
}

// Rebinding first drops the old source's connections and editor registration, so the old field is
// no longer reloaded or flushed; the control is then reloaded from the new field, or cleared for a
// null source.
void DataLink::Bind(TDataSource* source, const QString& fieldName)
{
    if (source_) {
        disconnect(source_, nullptr, this, nullptr);
        if (source_->DataSet())
            source_->DataSet()->UnregisterEditor(this);
    }
    source_ = source;
    fieldName_ = fieldName;
    if (source_) {
        connect(source_, &TDataSource::DataChange, this, &DataLink::OnDataChange);
        connect(source_, &TDataSource::StateChange, this, &DataLink::OnStateChange);
        if (source_->DataSet())
            source_->DataSet()->RegisterEditor(this, [this] { Flush(); });
    }
    Reload();
}

TField* DataLink::Field() const
{
    TDataSet* ds = DataSet();
    // Null while the dataset is closed or lacks the field, so load and store see nothing then.
    if (!ds || !ds->Active())
        return nullptr;
    return ds->FindField(fieldName_);
}

bool DataLink::Editable() const
{
    TDataSet* ds = DataSet();
    return ds && ds->Active() && ds->CanModify() && ds->FindField(fieldName_);
}

// An empty dataset gets a new record by Append; otherwise the current record goes into Edit.
// Returns false when the field can't be edited or editing didn't start; the dataset's exceptions
// pass to the caller.
bool DataLink::EnsureEditing()
{
    TDataSet* ds = DataSet();
    if (!Editable())
        return false;
    if (ds->Editing())
        return true;
    // Append and Edit send DataChange; busy_ keeps OnDataChange from reloading the control and
    // wiping the change about to be made.
    busy_ = true;
    try {
        if (ds->IsEmpty())
            ds->Append();
        else
            ds->Edit();
    } catch (...) {
        // busy_ is reset on failure too; left set, it would make the link ignore every later
        // change.
        busy_ = false;
        throw;
    }
    busy_ = false;
    return ds->Editing();
}

void DataLink::Flush()
{
    if (!modified)
        return;
    TDataSet* ds = DataSet();
    // With the dataset no longer editing, or the field gone, the pending text is dropped instead
    // of stored.
    if (!ds || !ds->Editing() || !Field()) {
        modified = false;
        return;
    }
    store_();
    modified = false;
}

void DataLink::Reload()
{
    // modified is cleared before load_, so loaded text doesn't count as a user change.
    modified = false;
    load_();
}

void DataLink::OnDataChange(const QString& field)
{
    if (busy_)
        return;
    // An empty field name stands for the whole record (a move or a reopen); otherwise only this
    // link's field, in any case, reloads.
    if (field.isEmpty() || field.compare(fieldName_, Qt::CaseInsensitive) == 0)
        Reload();
}

void DataLink::OnStateChange()
{
    TDataSet* ds = DataSet();
    // Only closing reloads, which clears the control.
    if (ds && !ds->Active())
        Reload();
}

// ------------------------------------------------------------------- TDBEdit

namespace {

// True for keys that change the text: cut, paste, undo, redo, word deletions, Backspace, Delete,
// and printable characters typed without Ctrl or Alt.
bool changesText(QKeyEvent* e)
{
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo) ||
        e->matches(QKeySequence::Redo) || e->matches(QKeySequence::DeleteEndOfWord) ||
        e->matches(QKeySequence::DeleteStartOfWord))
        return true;
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)
        return true;
    const QString t = e->text();
    return !t.isEmpty() && t.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

void reportAndKeepFocus(QWidget* w, const std::exception& ex)
{
    // Focus is given back on the next pass of the event loop, after the focus change under way has
    // finished; set at once it would be taken away again.
    QTimer::singleShot(0, w, [w] { w->setFocus(); });
    Msg::ErrorReport(QString::fromUtf8(ex.what()));
}

} // namespace

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent)
{
    setProperty("kovanetInput", true);
    GuardTextInput(this);
    link_ = new DataLink(
        this,
        [this] {
            TField* f = link_->Field();
            const QString t = f ? TextOf(f) : QString();
            if (text() != t)
                setText(t);
            // The field's size limits the input only for text fields, and only when Bind set no
            // limit of its own.
            if (f && f->DataType() == FieldType::Text && property("kovanetExplicitMax").toInt() <= 0 && f->Size() > 0)
                setMaxLength(f->Size());
            // Typing goes on at the end of the shown value; an input without
            // the focus shows the start of a long one.
            deselect();
            setCursorPosition(hasFocus() ? static_cast<int>(text().size()) : 0);
        },
        [this] {
            if (TField* f = link_->Field())
                Store(f);
        });
    connect(this, &QLineEdit::textEdited, this, [this] {
        // A paste from the context menu reaches here without a key.
        try {
            // Any user edit marks the link modified once editing has started, so Flush will store
            // it.
            if (link_->EnsureEditing())
                link_->modified = true;
        } catch (const std::exception& ex) {
            Msg::ErrorReport(QString::fromUtf8(ex.what()));
        }
    });
}

void TDBEdit::Bind(TDataSource* source, const QString& fieldName, int maxLength)
{
    if (maxLength > 0) {
        setMaxLength(maxLength);
        // The explicit limit is kept in a property so that a later load does not replace it with
        // the field's size.
        setProperty("kovanetExplicitMax", maxLength);
    }
    link_->Bind(source, fieldName);
}

QString TDBEdit::TextOf(TField* f) const
{
    // A date before 1900 is the empty date (30.12.1899) of a customer
    // without calls: nothing to show.
    if (f->DataType() == FieldType::DateTime && !f->IsNull() && f->AsDateTime().date().year() < 1900)
        return QString();
    // A float with a display format shows its formatted text; other values show their plain
    // string.
    return f->DataType() == FieldType::Float && !f->DisplayFormat.isEmpty() ? f->DisplayText() : f->AsString();
}

void TDBEdit::Store(TField* f)
{
    f->SetAsString(text());
}

void TDBEdit::keyPressEvent(QKeyEvent* e)
{
    // A change goes through only once the dataset is editing; when that can't start or fails, the
    // key is swallowed and the text stays as the record has it.
    if (!isReadOnly() && changesText(e)) {
        try {
            if (!link_->EnsureEditing()) {
                e->accept();
                return;
            }
        } catch (const std::exception& ex) {
            Msg::ErrorReport(QString::fromUtf8(ex.what()));
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TDBEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    try {
        link_->Flush();
    } catch (const std::exception& ex) {
        // When the flush fails, the error is shown, focus is returned, and OnExit does not run.
        reportAndKeepFocus(this, ex);
        return;
    }
    // OnExit runs when focus moves within the window, not when another window or a popup takes it.
    if (OnExit && e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        Msg::Guard(OnExit);
}

// ------------------------------------------------------------------- TDBMemo

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setProperty("kovanetInput", true);
    setTabChangesFocus(true);
    link_ = new DataLink(
        this,
        [this] {
            TField* f = link_->Field();
            const QString t = f ? f->AsString() : QString();
            if (toPlainText() != t) {
                // Signals are blocked while loading, so textChanged does not mark loaded text as
                // modified.
                const QSignalBlocker block(this);
                setPlainText(t);
            }
        },
        [this] {
            if (TField* f = link_->Field())
                f->SetAsString(toPlainText());
        });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Text beyond maxLength_ is cut off with signals blocked, and the cursor stays where it
        // was or moves to the new end: with a limit of 10 and the cursor at 12, it lands at 10.
        if (maxLength_ > 0 && toPlainText().size() > maxLength_) {
            const QSignalBlocker block(this);
            const QTextCursor c = textCursor();
            setPlainText(toPlainText().left(maxLength_));
            QTextCursor end = textCursor();
            end.setPosition(std::min(c.position(), maxLength_));
            setTextCursor(end);
        }
        TDataSet* ds = link_->DataSet();
        // A change counts as the user's only while the dataset is editing.
        if (ds && ds->Editing())
            link_->modified = true;
    });
}

void TDBMemo::Bind(TDataSource* source, const QString& fieldName, int maxLength)
{
    maxLength_ = maxLength;
    link_->Bind(source, fieldName);
}

void TDBMemo::keyPressEvent(QKeyEvent* e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (!isReadOnly() && !e->text().isEmpty() && !enter) {
        // A typed character the database cannot hold is refused here.
        QString typed = e->text();
        if (!AcceptInsertedText(typed, true)) {
            e->accept();
            return;
        }
    }
    // Enter is added because changesText does not count it, yet in a memo it inserts a line break.
    if (!isReadOnly() && (changesText(e) || enter)) {
        try {
            if (!link_->EnsureEditing()) {
                e->accept();
                return;
            }
        } catch (const std::exception& ex) {
            Msg::ErrorReport(QString::fromUtf8(ex.what()));
            e->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TDBMemo::insertFromMimeData(const QMimeData* source)
{
    try {
        if (!link_->EnsureEditing())
            return;
    } catch (const std::exception& ex) {
        Msg::ErrorReport(QString::fromUtf8(ex.what()));
        return;
    }
    // Pasted or dropped text: plain text only, control characters dropped,
    // refused whole when it holds a character the database cannot hold.
    if (!source || !source->hasText())
        return;
    QString text = source->text();
    if (!AcceptInsertedText(text, true))
        return;
    // Inserted through the cursor, so the text goes in at the caret and textChanged marks the link
    // modified.
    textCursor().insertText(text);
    ensureCursorVisible();
}

void TDBMemo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    try {
        link_->Flush();
    } catch (const std::exception& ex) {
        reportAndKeepFocus(this, ex);
    }
}

// ------------------------------------------------------------ TDataSetModel

TDataSetModel::TDataSetModel(TDataSet* dataSet, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), dataSet_(dataSet), columns_(std::move(columns))
{
    // count_ follows the dataset's signals instead of being asked each time, so the begin/end
    // insert and remove calls see counts that match them.
    count_ = dataSet->Active() ? dataSet->RecordCount() : 0;
    connect(dataSet, &TDataSet::RowsReset, this, [this] {
        beginResetModel();
        fieldIndex_.clear();
        count_ = dataSet_ && dataSet_->Active() ? dataSet_->RecordCount() : 0;
        endResetModel();
    });
    connect(dataSet, &TDataSet::RowsInserted, this, [this](int first, int count) {
        // count rows from first: 3 rows inserted at 5 are rows 5 to 7.
        beginInsertRows({}, first, first + count - 1);
        count_ += count;
        endInsertRows();
    });
    connect(dataSet, &TDataSet::RowsRemoved, this, [this](int first, int count) {
        beginRemoveRows({}, first, first + count - 1);
        count_ -= count;
        endRemoveRows();
    });
    connect(dataSet, &TDataSet::RowUpdated, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
}

int TDataSetModel::rowCount(const QModelIndex& parent) const
{
    // A closed dataset shows no rows, whatever count_ holds.
    if (parent.isValid() || !dataSet_ || !dataSet_->Active())
        return 0;
    return count_;
}

bool TDataSetModel::canFetchMore(const QModelIndex& parent) const
{
    // More rows are fetched forward only while the dataset is not editing.
    return !parent.isValid() && dataSet_ && dataSet_->CanFetchForward() && !dataSet_->Editing();
}

void TDataSetModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        Msg::Guard([this] { dataSet_->FetchForward(); });
}

int TDataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

int TDataSetModel::FieldIndex(int column) const
{
    // Column-to-field positions are looked up on first use and cached until a reset clears them; a
    // column whose field is missing maps to -1 and shows empty.
    if (fieldIndex_.size() != columns_.size()) {
        fieldIndex_.resize(columns_.size());
        for (int i = 0; i < columns_.size(); ++i) {
            TField* f = dataSet_ ? dataSet_->FindField(columns_[i].field) : nullptr;
            fieldIndex_[i] = f ? f->Index() : -1;
        }
    }
    return fieldIndex_[column];
}

QString TDataSetModel::DisplayText(int row, int column) const
{
    const int fi = FieldIndex(column);
    if (fi < 0)
        return QString();
    const QVariant v = dataSet_->CellValue(row, fi);
    if (!v.isValid() || v.isNull())
        return QString();
    TField* f = dataSet_->Fields(fi);
    const QString& format = columns_[column].format;
    switch (f->DataType()) {
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.date().year() < 1900) // the empty date
            return QString();
        if (!format.isEmpty())
            return dt.toString(format);
        // Without a column format, midnight shows the date alone.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    }
    case FieldType::Float: {
        // The column's format wins over the field's DisplayFormat; with neither, two decimals in
        // the Turkish locale.
        const QString fmt = format.isEmpty() ? f->DisplayFormat : format;
        if (!fmt.isEmpty())
            return FormatFloat(fmt, v.toDouble());
        return QLocale(QLocale::Turkish, QLocale::Turkey).toString(v.toDouble(), 'f', 2);
    }
    case FieldType::Memo: {
        QString s = v.toString();
        // Line breaks become spaces so a memo stays on one line in the list.
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return s;
    }
    default:
        return v.toString();
    }
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !dataSet_ || !dataSet_->Active())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(columns_[index.column()].alignment);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        if (!RowColors)
            return QVariant();
        QColor bg, fg;
        // For colours, a row counts as selected only when it is the current row.
        RowColors(index.row(), index.row() == currentRow, bg, fg);
        const QColor& c = role == Qt::BackgroundRole ? bg : fg;
        // An invalid colour leaves the view's default.
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation o, int role) const
{
    // The indicator column: the mark of the current row.
    if (o == Qt::Vertical) {
        // The vertical header shows the mark on the current row only.
        if (role == Qt::DisplayRole)
            return section == currentRow ? QStringLiteral("\u25B6") : QString();
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return QVariant();
    }
    if (o != Qt::Horizontal || section < 0 || section >= columns_.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return columns_[section].title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return QVariant();
}

// ------------------------------------------------------------------- TDBGrid

namespace {

// Row colours set by the owner win over the selection's: a selected row keeps
// its own background when it has one, and its text takes the owner's colour.
// The current row has a frame around it as a whole; no cell has a focus box of
// its own.
class RowColorDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const auto* model = qobject_cast<const TDataSetModel*>(index.model());
        // The frame, two pixels wide, is drawn over the normal painting, on the model's current
        // row only.
        if (!model || index.row() != model->currentRow)
            return;
        const auto* view = qobject_cast<const QTableView*>(parent());
        // Hidden columns at either end are skipped so the frame's sides fall on the first and last
        // visible columns.
        int first = 0, last = model->columnCount() - 1;
        if (view) {
            while (first < last && view->isColumnHidden(first))
                ++first;
            while (last > first && view->isColumnHidden(last))
                --last;
        }
        painter->save();
        QPen pen(RowFrameColor(), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        const QRect r = option.rect;
        painter->drawLine(r.left(), r.top() + 1, r.right() + 1, r.top() + 1);
        painter->drawLine(r.left(), r.bottom(), r.right() + 1, r.bottom());
        // Every cell draws the top and bottom; only the outer visible cells draw the sides, so the
        // row gets one rectangle.
        if (index.column() == first)
            painter->drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom());
        if (index.column() == last)
            painter->drawLine(r.right(), r.top() + 1, r.right(), r.bottom());
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* opt, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(opt, index);
        // No cell gets a focus box; the frame marks the row.
        opt->state &= ~QStyle::State_HasFocus;
        if (!(opt->state & QStyle::State_Selected))
            return;
        const QVariant bg = index.data(Qt::BackgroundRole);
        const QVariant fg = index.data(Qt::ForegroundRole);
        if (bg.isValid()) {
            // An owner background on a selected row clears the selected state, so the selection
            // colour is not painted and the row keeps its own.
            opt->state &= ~QStyle::State_Selected;
            opt->backgroundBrush = bg.value<QColor>();
        }
        if (fg.isValid()) {
            // The owner's text colour is set for both the selected and the plain text.
            opt->palette.setColor(QPalette::HighlightedText, fg.value<QColor>());
            opt->palette.setColor(QPalette::Text, fg.value<QColor>());
        }
    }
};

} // namespace

namespace {

// The widths of a list's columns: each as wide as its title and the texts of
// the first rows need, all of them together as wide as the list, shrunk
// towards their titles' widths when the list is narrower; or the widths the
// user dragged, kept in "Ayarlar.ini" (section "<window> / <list>", a key per
// field) for the window's next opening.
class ColumnFitter : public QObject
{
public:
    explicit ColumnFitter(TDBGrid* grid) : QObject(grid), grid_(grid)
    {
        grid->viewport()->installEventFilter(this);
        // Only resizes made with the left mouse button down are saved.
        connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
            // A drag of the user's; the list's own fitting and stretching are none.
            if (!fitting_ && (QGuiApplication::mouseButtons() & Qt::LeftButton))
                SaveUserWidths();
        });
    }

    // Saved widths win when every column has one. Otherwise each column takes its title plus 24 or
    // its widest text in the first 200 rows plus 16, capped at the viewport. Spare room goes by
    // width: 100 and 50 in 300 become 200 and 100. When the columns are too wide, each shrinks
    // towards its least: least 60 and 40, widths 200 and 100, room 200 give share 0.5 and widths
    // 130 and 70.
    void Fit()
    {
        auto* model = grid_->Model();
        // fitting_ also keeps a fit from starting inside another.
        if (!model || fitting_)
            return;
        const int n = model->columnCount();
        const int room = grid_->viewport()->width();
        if (n == 0 || room <= 0)
            return;
        QVector<int> widths(n, 0);
        if (!UserWidths(widths)) {
            const QFontMetrics fm(grid_->font());
            const QFontMetrics hfm(grid_->horizontalHeader()->font());
            const int rows = std::min(model->rowCount(), 200);
            QVector<int> least(n);
            int wanted = 0, leastTotal = 0;
            for (int c = 0; c < n; ++c) {
                least[c] = hfm.horizontalAdvance(model->Columns()[c].title) + 24;
                int w = least[c];
                for (int r = 0; r < rows; ++r)
                    w = std::max(w, fm.horizontalAdvance(model->DisplayText(r, c)) + 16);
                widths[c] = std::min(w, room);
                wanted += widths[c];
                leastTotal += least[c];
            }
            if (wanted <= room) {
                // The room left goes to the columns by their widths.
                const int extra = room - wanted;
                for (int c = 0; c < n; ++c)
                    widths[c] += int(qint64(extra) * widths[c] / wanted);
            } else if (leastTotal < wanted) {
                // When the titles need more than the room, the share is 0 and each column keeps
                // its title's width, wider than the list.
                const double share = std::max(0.0, double(room - leastTotal) / double(wanted - leastTotal));
                for (int c = 0; c < n; ++c)
                    widths[c] = least[c] + int((widths[c] - least[c]) * share);
            }
        }
        // Set while the widths are applied so the sectionResized signals they cause are not saved
        // as the user's.
        fitting_ = true;
        for (int c = 0; c < n; ++c)
            grid_->setColumnWidth(c, widths[c]);
        fitting_ = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == grid_->viewport() && event->type() == QEvent::Resize)
            Fit();
        return QObject::eventFilter(watched, event);
    }

private:
    // "<window's placement> / <list>"; empty when the window keeps no placement.
    QString Section() const
    {
        // Only a PlacementKeeper that is a direct child of the window counts, and the list needs
        // an object name.
        const auto* keeper = grid_->window()->findChild<PlacementKeeper*>(QString(), Qt::FindDirectChildrenOnly);
        if (!keeper || grid_->objectName().isEmpty())
            return QString();
        return keeper->section() + QStringLiteral(" / ") + grid_->objectName();
    }

    bool UserWidths(QVector<int>& widths) const
    {
        const QString section = Section();
        if (section.isEmpty())
            return false;
        IniFile ini;
        ini.setPath(SettingsFilePath());
        if (!ini.load() || !ini.sectionExists(section))
            return false;
        const auto& columns = grid_->Model()->Columns();
        for (int c = 0; c < columns.size(); ++c) {
            const int w = ini.readInteger(section, columns[c].field, 0);
            // A missing width (read as 0) or one outside 8 to 4000 discards all the saved widths,
            // not only that column's.
            if (w < 8 || w > 4000)
                return false;
            widths[c] = w;
        }
        return true;
    }

    void SaveUserWidths()
    {
        const QString section = Section();
        if (section.isEmpty() || !grid_->Model())
            return;
        IniFile ini;
        ini.setPath(SettingsFilePath());
        if (!ini.load())
            return;
        const auto& columns = grid_->Model()->Columns();
        // Every column's width is written, not only the one dragged.
        for (int c = 0; c < columns.size(); ++c)
            ini.writeInteger(section, columns[c].field, grid_->columnWidth(c));
        ini.save();
    }

    TDBGrid* grid_;
    bool fitting_ = false;
};

} // namespace

QColor RowFrameColor()
{
    return QColor(0x20, 0x20, 0x20);
}

int ListRowHeight(const QWidget* w)
{
    return w->fontMetrics().height() + 10;
}

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    setWordWrap(false);
    // The indicator column at the left shows the current row's mark.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionsClickable(false);
    verticalHeader()->setHighlightSections(false);
    // The indicator column is just wider than a line of text, enough for the mark.
    verticalHeader()->setFixedWidth(fontMetrics().height() + 4);
    verticalHeader()->setDefaultSectionSize(ListRowHeight(this));
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setProperty("kovanetList", true);
    setItemDelegate(new RowColorDelegate(this));
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { emit RowActivated(); });
}

void TDBGrid::Bind(TDataSource* source, const QList<GridColumn>& columns)
{
    source_ = source;
    // Rebinding replaces the model; the old one is deleted first.
    delete model_;
    model_ = new TDataSetModel(source->DataSet(), columns, this);
    setModel(model_);
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, columns[i].width);
    // Found by object name so that rebinding reuses the fitter instead of installing a second
    // event filter.
    auto* fitter = static_cast<ColumnFitter*>(
        findChild<QObject*>(QStringLiteral("kovanetColumnFitter"), Qt::FindDirectChildrenOnly));
    if (!fitter) {
        fitter = new ColumnFitter(this);
        fitter->setObjectName(QStringLiteral("kovanetColumnFitter"));
    }
    connect(model_, &QAbstractItemModel::modelReset, fitter, [fitter] { fitter->Fit(); });
    fitter->Fit();
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { OnCurrentChanged(current); });
    connect(source, &TDataSource::DataChange, this, [this](const QString& field) {
        // Only whole-record changes move the current row; a field change does not.
        if (field.isEmpty())
            SyncFromDataSet();
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { SyncFromDataSet(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Reaching the top of the scroll range asks the dataset for earlier rows.
        if (value == verticalScrollBar()->minimum())
            FetchBackward();
    });
    // Rows taken away above the ones in sight leave these in their place.
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        QScrollBar* bar = verticalScrollBar();
        // Keeps the same rows in sight: with the top at 10 and rows 2 to 4 removed it moves to 7;
        // with rows 8 to 15 removed, only rows 8 and 9 lie above, giving 8.
        if (first < bar->value())
            bar->setValue(std::max(0, bar->value() - (std::min(last, bar->value() - 1) - first + 1)));
    });
    SyncFromDataSet();
}

void TDBGrid::FetchBackward()
{
    TDataSet* ds = DataSet();
    // fetchingBack_ keeps the scroll change below from starting another fetch.
    if (fetchingBack_ || !ds || !ds->CanFetchBackward() || ds->Editing())
        return;
    fetchingBack_ = true;
    int n = 0;
    Msg::Guard([&] { n = ds->FetchBackward(); });
    fetchingBack_ = false;
    // The fetched rows come in at the top, so the scroll value moves down by their number to keep
    // the same rows in sight.
    if (n > 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + n);
}

void TDBGrid::SyncFromDataSet()
{
    TDataSet* ds = DataSet();
    if (!ds || !model_)
        return;
    // RecNo is one-based; a closed dataset or a record being inserted gives no current row.
    const int row = ds->Active() && ds->State() != DSState::Insert ? ds->RecNo() - 1 : -1;
    const int old = model_->currentRow;
    model_->currentRow = row;
    // syncing_ stops OnCurrentChanged from sending this selection change back to the dataset.
    syncing_ = true;
    if (row >= 0 && row < model_->rowCount()) {
        const QModelIndex idx = model_->index(row, std::max(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
    } else {
        selectionModel()->clearSelection();
    }
    syncing_ = false;
    // The old and new current rows repaint for the frame and the mark.
    if (old != row) {
        const int rows = model_->rowCount();
        for (int r : {old, row}) {
            if (r < 0 || r >= rows)
                continue;
            emit model_->dataChanged(model_->index(r, 0), model_->index(r, model_->columnCount() - 1));
            emit model_->headerDataChanged(Qt::Vertical, r, r);
        }
    }
}

void TDBGrid::OnCurrentChanged(const QModelIndex& current)
{
    if (syncing_ || !current.isValid())
        return;
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || ds->RecNo() == current.row() + 1)
        return;
    Msg::Guard([&] { ds->SetRecNo(current.row() + 1); });
    // After the move, the grid takes whatever record the dataset is on, which may differ when the
    // move failed.
    SyncFromDataSet();
}

void TDBGrid::keyPressEvent(QKeyEvent* e)
{
    // Enter without modifiers activates the row instead of moving down.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        emit RowActivated();
        e->accept();
        return;
    }
    // Moves past the rows held, and to the ends of the whole result, go
    // through the dataset.
    TDataSet* ds = DataSet();
    // Only for a Keyed dataset that is not editing: Up on the first held row, PageUp within the
    // first page, and Ctrl+Home or Ctrl+End go through the dataset. Other keys are the table
    // view's.
    if (ds && ds->Active() && ds->Keyed() && !ds->Editing()) {
        const bool ctrl = e->modifiers() & Qt::ControlModifier;
        // The rows in sight less one: a 300-pixel viewport with 25-pixel rows gives 11.
        const int page = std::max(1, viewport()->height() / std::max(1, rowHeight(0)) - 1);
        std::function<void()> move;
        if (e->key() == Qt::Key_Up && ds->RecNo() <= 1)
            move = [ds] { ds->Prior(); };
        else if (e->key() == Qt::Key_PageUp && ds->RecNo() <= page)
            move = [ds, page] { ds->MoveBy(-page); };
        else if (e->key() == Qt::Key_Home && ctrl)
            move = [ds] { ds->First(); };
        else if (e->key() == Qt::Key_End && ctrl)
            move = [ds] { ds->Last(); };
        if (move) {
            Msg::Guard(move);
            SyncFromDataSet();
            e->accept();
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

// -------------------------------------------------------------- TDBNavigator

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    auto make = [&](const QString& name, QStyle::StandardPixmap icon, const QString& hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(hint);
        b->setAutoRaise(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(20, 20));
        lay->addWidget(b);
        return b;
    };
    FirstBtn =
        make(QStringLiteral("FirstBtn"), QStyle::SP_MediaSkipBackward, QStringLiteral("İlk Kayıt (Ctrl - PgUp)"));
    PriorBtn = make(QStringLiteral("PriorBtn"), QStyle::SP_MediaSeekBackward, QStringLiteral("Önceki Kayıt (PgUp)"));
    NextBtn = make(QStringLiteral("NextBtn"), QStyle::SP_MediaSeekForward, QStringLiteral("Sonraki kayıt (PgDown)"));
    LastBtn = make(QStringLiteral("LastBtn"), QStyle::SP_MediaSkipForward, QStringLiteral("Son Kayıt (Ctrl - PgDown)"));
    // Makes a click handler for a TDataSet move; it does nothing before Bind or without a dataset.
    auto act = [this](void (TDataSet::*move)()) {
        return [this, move] {
            if (source_ && source_->DataSet())
                Msg::Guard([&] { (source_->DataSet()->*move)(); });
        };
    };
    connect(FirstBtn, &QToolButton::clicked, this, act(&TDataSet::First));
    connect(PriorBtn, &QToolButton::clicked, this, act(&TDataSet::Prior));
    connect(NextBtn, &QToolButton::clicked, this, act(&TDataSet::Next));
    connect(LastBtn, &QToolButton::clicked, this, act(&TDataSet::Last));
    UpdateButtons();
}

void TDBNavigator::Bind(TDataSource* source)
{
    source_ = source;
    connect(source, &TDataSource::StateChange, this, &TDBNavigator::UpdateButtons);
    connect(source, &TDataSource::DataChange, this, [this](const QString& f) {
        if (f.isEmpty())
            UpdateButtons();
    });
    UpdateButtons();
}

void TDBNavigator::UpdateButtons()
{
    TDataSet* ds = source_ ? source_->DataSet() : nullptr;
    // The buttons need a browsing, non-empty dataset; while editing or inserting, all four are
    // off.
    const bool usable = ds && ds->State() == DSState::Browse && !ds->IsEmpty();
    // The first and the last of the whole result, also when only a stretch
    // of it is held.
    FirstBtn->setEnabled(usable && !ds->AtFirstRow());
    PriorBtn->setEnabled(usable && !ds->AtFirstRow());
    NextBtn->setEnabled(usable && !ds->AtLastRow());
    LastBtn->setEnabled(usable && !ds->AtLastRow());
}
