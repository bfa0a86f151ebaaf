/*
 * A read-only table model over rows handed over whole, with a footer strip and a grid widget that
 * joins them. The model keeps the given rows untouched and sorts only order_, a map from shown row
 * to given row. Value, Text and data all read through SourceRow. TValueGrid turns header clicks
 * and F9 into ClickTitle, which picks the order and calls SortBy. TFooterBar repaints whenever the
 * header's geometry or the horizontal scroll changes, so each footer text stays under its column.
 */
#include "common/ui/valuegrid.h"

#include "common/ui/celldelegates.h"
#include "common/ui/dbcontrols.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

// ------------------------------------------------------------------- model

TValueModel::TValueModel(QObject* parent) : QAbstractTableModel(parent) {}

// New columns may not fit the old rows, so rows and the sort are dropped as well; SetRows must
// follow.
void TValueModel::SetColumns(const QList<ValueColumn>& columns)
{
    beginResetModel();
    columns_ = columns;
    rows_.clear();
    order_.clear();
    sortColumn_ = -1;
    sortOrder_ = Qt::AscendingOrder;
    endResetModel();
}

void TValueModel::SetRows(QVector<QVector<QVariant>> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    // order_ must be exactly as long as rows_ before applySort, which indexes keys by given row
    // and refills order_ itself.
    order_.resize(rows_.size());
    std::iota(order_.begin(), order_.end(), 0);
    applySort();
    endResetModel();
}

int TValueModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TValueModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

int TValueModel::SourceRow(int row) const
{
    // A row outside the shown range gives -1, which makes Value return an invalid QVariant rather
    // than index out of range.
    return row >= 0 && row < order_.size() ? order_[row] : -1;
}

QVariant TValueModel::Value(int row, int column) const
{
    const int r = SourceRow(row);
    // A row may hold fewer cells than there are columns; a missing cell reads as an invalid value
    // and shows as empty text.
    if (r < 0 || column < 0 || column >= columns_.size() || column >= rows_[r].size())
        return QVariant();
    return rows_[r][column];
}

QString TValueModel::textOf(const QVariant& v, int column) const
{
    const ValueColumn& c = columns_[column];
    // A format function gets the raw value, null or invalid ones included, and its text wins over
    // every rule below.
    if (c.format)
        return c.format(v);
    if (!v.isValid() || v.isNull())
        return QString();
    if (c.kind != ValueKind::Text) {
        const double d = v.toDouble();
        // Whole values in non-Text columns print as integers, e.g. 12.0 gives "12" and 12.5 falls
        // through to "12.5". The 9e15 bound keeps within the range where a double holds every
        // integer exactly, so the qint64 cast loses nothing.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
            return QString::number(static_cast<qint64>(d));
    }
    return v.toString();
}

QString TValueModel::Text(int row, int column) const
{
    if (column < 0 || column >= columns_.size())
        return QString();
    return textOf(Value(row, column), column);
}

QVariant TValueModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return Text(index.row(), index.column());
    case Qt::UserRole:
        return Value(index.row(), index.column());
    // Number cells align right, Text cells left, and Progress and Rating cells are centred.
    case Qt::TextAlignmentRole: {
        const ValueKind k = columns_[index.column()].kind;
        if (k == ValueKind::Number)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        if (k == ValueKind::Text)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    }
    default:
        return QVariant();
    }
}

QVariant TValueModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || section < 0 || section >= columns_.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return columns_[section].title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (role == Qt::ToolTipRole)
        return QStringLiteral("Sıralamak için başlığa tıklayın ya da F9'a basın; ikinci tıklama sırayı çevirir.");
    return QVariant();
}

void TValueModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columns_.size())
        return;
    // Persistent indexes, such as the current cell, must follow their rows. Each one's given row
    // is recorded before the sort and mapped to its new shown row afterwards. Example: given row 7
    // shown at row 2 before and at row 5 after moves its index to row 5, same column.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QVector<int> sources;
    sources.reserve(before.size());
    for (const QModelIndex& i : before)
        sources << SourceRow(i.row());
    sortColumn_ = column;
    sortOrder_ = order;
    applySort();
    QVector<int> shownOf(rows_.size());
    for (int i = 0; i < order_.size(); ++i)
        shownOf[order_[i]] = i;
    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i)
        after << (sources[i] >= 0 ? index(shownOf[sources[i]], before[i].column()) : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TValueModel::applySort()
{
    const int n = static_cast<int>(rows_.size());
    // Each sort starts again from the given order, so the stable sort always breaks ties by given
    // order, whatever sort came before.
    std::iota(order_.begin(), order_.end(), 0);
    if (sortColumn_ < 0 || n < 2)
        return;
    const int c = sortColumn_;
    auto value = [&](int r) { return c < rows_[r].size() ? rows_[r][c] : QVariant(); };
    // Ascending and stable; the descending order is its exact reverse, so a
    // second click turns the list over.
    if (columns_[c].kind == ValueKind::Text) {
        // Keys are built once per row, so comparisons do not collate strings again. Numeric mode
        // orders digit runs by value, so "Kat 2" comes before "Kat 10".
        QCollator collator(QLocale(QLocale::Turkish, QLocale::Turkey));
        collator.setNumericMode(true);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(n);
        for (int r = 0; r < n; ++r)
            keys.push_back(collator.sortKey(value(r).toString()));
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return keys[a].compare(keys[b]) < 0; });
    } else {
        std::vector<double> keys(n);
        for (int r = 0; r < n; ++r) {
            const QVariant v = value(r);
            // Null, invalid and NaN values all become -INFINITY. They come first when ascending
            // and last when descending, and NaN cannot break the ordering the sort needs.
            const double d = v.isValid() && !v.isNull() ? v.toDouble() : -INFINITY;
            keys[r] = std::isnan(d) ? -INFINITY : d;
        }
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    }
    // Reversing the stable ascending order also reverses ties, so equal rows appear in reverse
    // given order when descending.
    if (sortOrder_ == Qt::DescendingOrder)
        std::reverse(order_.begin(), order_.end());
}

// ------------------------------------------------------------------ footer

TFooterBar::TFooterBar(QTableView* view, QWidget* parent) : QWidget(parent), view_(view)
{
    setObjectName(QStringLiteral("Footer"));
    QHeaderView* h = view->horizontalHeader();
    // Any header resize, move or relayout, and any horizontal scroll, moves the columns, so the
    // footer repaints on each of them.
    connect(h, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(h, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    connect(h, &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

void TFooterBar::SetText(int column, const QString& text)
{
    if (column < 0)
        return;
    // texts_ grows to reach the column; a negative column is ignored.
    if (texts_.size() <= column)
        texts_.resize(column + 1);
    texts_[column] = text;
    update();
}

QString TFooterBar::Text(int column) const
{
    return column >= 0 && column < texts_.size() ? texts_[column] : QString();
}

void TFooterBar::Clear()
{
    texts_.clear();
    update();
}

QSize TFooterBar::sizeHint() const
{
    // One line of text plus 12 pixels of padding; the width is left to the layout.
    return QSize(100, fontMetrics().height() + 12);
}

void TFooterBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xe8, 0xee, 0xf5));
    p.setPen(QColor(0xc5, 0xd0, 0xdc));
    p.drawLine(0, 0, width(), 0);
    QHeaderView* h = view_->horizontalHeader();
    // Columns start where the list's cells start.
    const int left = view_->viewport()->geometry().left() + view_->geometry().left() - geometry().left();
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    for (int c = 0; c < texts_.size(); ++c) {
        // Columns with no text, and hidden columns, draw no cell at all.
        if (texts_[c].isEmpty() || h->isSectionHidden(c))
            continue;
        const QRect cell(left + h->sectionViewportPosition(c), 1, h->sectionSize(c), height() - 1);
        p.setPen(QColor(0xc5, 0xd0, 0xdc));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        p.drawText(cell.adjusted(4, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, texts_[c]);
    }
}

// -------------------------------------------------------------------- grid

TValueGrid::TValueGrid(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    View = new QTableView(this);
    View->setObjectName(QStringLiteral("View"));
    // The model is a child of View and is destroyed with it.
    Model = new TValueModel(View);
    View->setModel(Model);
    View->setSelectionBehavior(QAbstractItemView::SelectRows);
    View->setSelectionMode(QAbstractItemView::SingleSelection);
    View->setEditTriggers(QAbstractItemView::NoEditTriggers);
    View->setWordWrap(false);
    View->setAlternatingRowColors(true);
    View->setProperty("kovanetList", true);
    View->verticalHeader()->hide();
    View->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    View->verticalHeader()->setDefaultSectionSize(ListRowHeight(View));
    QHeaderView* h = View->horizontalHeader();
    h->setHighlightSections(false);
    h->setStretchLastSection(true);
    h->setDefaultAlignment(Qt::AlignCenter);
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(true);
    // Section -1 shows no sort mark, matching the model's unsorted state.
    h->setSortIndicator(-1, Qt::AscendingOrder);
    connect(h, &QHeaderView::sectionClicked, this, &TValueGrid::ClickTitle);
    layout->addWidget(View, 1);
    Footer = new TFooterBar(View, this);
    layout->addWidget(Footer);
    Footer->hide();
    // The filter catches F9 on the list itself; see eventFilter.
    View->installEventFilter(this);
}

void TValueGrid::SetColumns(const QList<ValueColumn>& columns)
{
    Model->SetColumns(columns);
    Footer->Clear();
    View->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    for (int i = 0; i < columns.size(); ++i) {
        View->setColumnWidth(i, columns[i].width);
        QAbstractItemDelegate* d = nullptr;
        if (columns[i].kind == ValueKind::Progress)
            d = new TProgressBarDelegate(View);
        else if (columns[i].kind == ValueKind::Rating)
            d = new TStarRatingDelegate(View);
        // Text and Number columns get nullptr, which clears any delegate a previous column set
        // left on that index.
        View->setItemDelegateForColumn(i, d);
    }
}

void TValueGrid::Clear()
{
    Model->Clear();
    Footer->Clear();
}

void TValueGrid::SortBy(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= Model->columnCount())
        return;
    Model->sort(column, order);
    View->horizontalHeader()->setSortIndicator(column, order);
    // After sorting, the list shows its first rows again.
    View->scrollToTop();
}

void TValueGrid::ClickTitle(int column)
{
    // Only an ascending sort of the same column turns into descending; anything else sorts
    // ascending. Clicking column 2 three times gives ascending, descending, ascending.
    const bool reverse = column == Model->SortColumn() && Model->SortOrder() == Qt::AscendingOrder;
    SortBy(column, reverse ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TValueGrid::SetFooterVisible(bool visible)
{
    Footer->setVisible(visible);
}

bool TValueGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == View && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // F9 without modifiers acts like a click on the current cell's column title, or column 0
        // when no cell is current. It is consumed so the view never sees it.
        if (k->key() == Qt::Key_F9 && k->modifiers() == Qt::NoModifier) {
            const QModelIndex current = View->currentIndex();
            ClickTitle(current.isValid() ? current.column() : 0);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
