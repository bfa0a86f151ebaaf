/*
 * Shows report rows in a grouped, sorted and filtered grid with a footer of summaries, and exports
 * them. Rows come from a GridRowSource: a dataset wrapped in DataSetRows, a list held by
 * GridListRows, or a source owned by the caller. GridArranger turns them into a flat list of lines
 * (rows, group headers, group footers), which GridModel exposes one model row per line, each cell
 * computed when drawn. Every change of rows, sort, grouping or filter goes through Rearrange,
 * which resets the model, puts the cursor back on the same source row, refreshes the parts and
 * emits ArrangementChanged. The header has its own column model, so column places and widths
 * survive those resets. Most entry points first call AwaitRows, so rows still to come have arrived
 * before anything is arranged.
 */
#include "common/ui/reportgrid.h"

#include "common/core/xlswriter.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/reportgridparts.h"
#include "data/dataset.h"

#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace gridstyle {
const QColor kGroupBack(233, 238, 245);
const QColor kGroupLine(197, 207, 221);
const QColor kGroupFooterBack(240, 242, 236);
const QColor kBand(242, 245, 249);
const QColor kStar(242, 176, 30);
// A light bar with a darker edge: the value written over it stays readable.
const QColor kBar(176, 206, 242);
const QColor kBarEdge(92, 140, 204);
} // namespace gridstyle

namespace {

// A dataset's rows, each grid column reading the field of its name.
class DataSetRows : public GridRowSource
{
public:
    // The columns are copied and mapped at once. The map is redone on each reset of the dataset's
    // rows, since its fields can change with each opening.
    DataSetRows(TDataSet* dataSet, const QList<ReportColumn>& columns) : dataSet_(dataSet), columns_(columns) { Map(); }
    // Each grid column maps to the dataset field of the same name, or to -1 when the dataset is
    // missing, inactive, or has no such field.
    void Map()
    {
        fields_.clear();
        for (const ReportColumn& c : columns_) {
            const TField* f = dataSet_ && dataSet_->Active() ? dataSet_->FindField(c.name) : nullptr;
            fields_.push_back(f ? f->Index() : -1);
        }
    }
    // An inactive or destroyed dataset gives zero rows, so the grid shows empty rather than
    // reading a closed table.
    int RowCount() const override { return dataSet_ && dataSet_->Active() ? dataSet_->RecordCount() : 0; }
    QVariant Value(int row, int column) const override
    {
        // A column past the map or without a field reads as an invalid QVariant, which the grid
        // shows as an empty cell.
        const int f = column < int(fields_.size()) ? fields_[column] : -1;
        return f < 0 || !dataSet_ ? QVariant() : dataSet_->CellValue(row, f);
    }
    // PassValue reads through PeekValue. It is used during an export pass, between BeginPass and
    // EndPass.
    QVariant PassValue(int row, int column) const override
    {
        const int f = column < int(fields_.size()) ? fields_[column] : -1;
        return f < 0 || !dataSet_ ? QVariant() : dataSet_->PeekValue(row, f);
    }
    // Grid columns are turned into field indexes, skipping unmapped ones, so that the dataset can
    // read the memos of the pass ahead.
    void BeginPass(const QList<int>& columns) const override
    {
        std::vector<int> fields;
        for (int c : columns)
            if (c >= 0 && c < int(fields_.size()) && fields_[c] >= 0)
                fields.push_back(fields_[c]);
        if (dataSet_)
            dataSet_->ReadMemosAhead(fields);
    }
    // EndPass lets go of what ReadMemosAhead read for the pass.
    void EndPass() const override
    {
        if (dataSet_)
            dataSet_->ForgetMemos();
    }

private:
    // QPointer turns a destroyed dataset into null, which every reader above checks.
    QPointer<TDataSet> dataSet_;
    QList<ReportColumn> columns_;
    std::vector<int> fields_;
};

// The header's own model: the column titles. The view's model is reset at
// every arrangement; a header sharing it would forget the columns' places
// and widths each time.
class GridColumnsModel : public QAbstractTableModel
{
public:
    explicit GridColumnsModel(TReportGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}
    // The model has no rows; the header only uses columnCount and headerData.
    int rowCount(const QModelIndex& = {}) const override { return 0; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : grid_->ColumnCount();
    }
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || section < 0 || section >= grid_->ColumnCount())
            return QVariant();
        if (role == Qt::DisplayRole)
            return grid_->Columns()[section].title;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return QVariant();
    }
    // An empty reset is enough: it makes the header read columnCount and the titles again after
    // SetColumns.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    TReportGrid* grid_;
};

// Progress and Rating are written as plain numbers, and date-times as dates.
XlsWriter::Kind XlsKindOf(GridKind k)
{
    switch (k) {
    case GridKind::Number:
    case GridKind::Progress:
    case GridKind::Rating:
        return XlsWriter::Kind::Number;
    case GridKind::Amount:
        return XlsWriter::Kind::Amount;
    case GridKind::Date:
    case GridKind::DateTime:
        return XlsWriter::Kind::Date;
    default:
        return XlsWriter::Kind::Text;
    }
}

// The captions of coded values already written, by column and stored value:
// a large view repeats a handful of them.
using CaptionCache = QHash<int, QHash<QString, QString>>;

// The value written for a cell: numbers and dates as themselves, codes as
// their captions, texts (memos with their line breaks) as stored.
QVariant ExportValue(const GridArranger& a, int row, int column, CaptionCache& captions)
{
    const ReportColumn& c = a.Columns()[column];
    const QVariant v = a.PassValue(row, column);
    // A missing or null value becomes an empty cell.
    if (!v.isValid() || v.isNull())
        return QVariant();
    // A column flagged as text is written as its display text, whatever its kind.
    if (c.text)
        return c.DisplayText(v);
    switch (c.kind) {
    case GridKind::Number:
    case GridKind::Amount:
    case GridKind::Progress:
    case GridKind::Rating: {
        // A stored number is written as a double. A string is tried as a trimmed number in the C
        // locale: " 12.5 " becomes 12.5, while "12,5" or "abc" stay as text.
        if (v.metaType().id() != QMetaType::QString)
            return v.toDouble();
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? QVariant(d) : QVariant(v.toString());
    }
    case GridKind::Date:
    case GridKind::DateTime:
        // Dates and date-times are passed on as stored.
        return v;
    case GridKind::Option:
    case GridKind::BitSet: {
        // captions[column] creates the column's map on first use.
        QHash<QString, QString>& known = captions[column];
        const QString key = v.toString();
        auto it = known.constFind(key);
        // A stored value's caption is computed the first time the value appears and reused after.
        if (it == known.cend())
            it = known.insert(key, c.DisplayText(v));
        return it.value();
    }
    default:
        return v.toString();
    }
}

// Hands over the lines of the spreadsheet one by one (the titles first), so
// that a large view is never held twice in memory.
void ForEachExportLine(const TReportGrid& grid, const std::function<void(const QVariantList&, bool)>& emitLine)
{
    const GridArranger& a = grid.Arranger();
    const QList<int> cols = grid.VisibleColumns();
    // The source reads what it can of the pass at once, and lets it go after.
    struct Pass
    {
        const GridRowSource* source;
        ~Pass()
        {
            if (source)
                source->EndPass();
        }
    } pass{a.Source()};
    // A grid with no source writes only the titles, and a summary if one is shown.
    if (pass.source)
        pass.source->BeginPass(cols);
    CaptionCache captions;
    QVariantList values;
    // The first line handed over holds the visible columns' titles in their on-screen order, with
    // the bold flag set.
    for (int c : cols)
        values.append(a.Columns()[c].title);
    emitLine(values, true);
    // The walk goes over ExpandedLines(), not the view's Lines().
    for (const GridArranger::Line& l : a.ExpandedLines()) {
        values.clear();
        bool bold = false;
        switch (l.kind) {
        case GridArranger::LineKind::Row:
            for (int c : cols)
                values.append(ExportValue(a, l.index, c, captions));
            break;
        // A group header line carries only its caption, in the first cell, marked bold.
        case GridArranger::LineKind::GroupHeader:
            bold = true;
            values.append(a.GroupCaption(l.index));
            break;
        case GridArranger::LineKind::GroupFooter:
            // Empty group summaries become empty cells, so the values still line up under the
            // columns.
            for (int c : cols) {
                const QString t = a.GroupSummaryText(l.index, c);
                values.append(t.isEmpty() ? QVariant() : QVariant(t));
            }
            break;
        }
        emitLine(values, bold);
    }
    // The grand summary line is written only when the footer is shown and some column has a
    // summary.
    if (grid.FooterVisible() && a.HasSummary()) {
        values.clear();
        for (int c : cols) {
            const QString t = a.SummaryText(c);
            values.append(t.isEmpty() ? QVariant() : QVariant(t));
        }
        emitLine(values, true);
    }
}

} // namespace

// ================================================================== grid

TReportGrid::TReportGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReportGrid"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    // The view is given its header and model before the header gets a model of its own.
    groupBox_ = new GridGroupBox(this);
    view_ = new GridView(this);
    model_ = new GridModel(this);
    header_ = new GridHeader(this);
    view_->setHeader(header_);
    view_->setModel(model_);
    // This must follow view_->setModel: QTreeView::setModel hands the view's model to its header,
    // which would replace the columns model if set earlier.
    auto* columnsModel = new GridColumnsModel(this);
    header_->setModel(columnsModel);
    view_->setItemDelegate(new GridDelegate(this, view_));
    footer_ = new GridFooter(this);
    filterBar_ = new GridFilterBar(this);

    lay->addWidget(groupBox_);
    lay->addWidget(view_, 1);
    lay->addWidget(footer_);
    lay->addWidget(filterBar_);
    // Focus given to the grid goes to the view, where the keyboard commands live.
    setFocusProxy(view_);

    // The footer draws its cells along the header's sections, so it repaints on every resize and
    // move.
    connect(header_, &QHeaderView::sectionResized, this, [this] {
        footer_->update();
        emit ArrangementChanged();
    });
    connect(header_, &QHeaderView::sectionMoved, this, [this] {
        footer_->update();
        view_->viewport()->update();
        emit ArrangementChanged();
    });
    // A double-click on a section's edge fits the column to its contents.
    connect(header_, &QHeaderView::sectionHandleDoubleClicked, this, [this](int logical) { FitColumn(logical); });
    connect(header_, &QHeaderView::geometriesChanged, footer_, qOverload<>(&QWidget::update));
    // Scrolling sideways repaints the footer, keeping its cells in line with the columns.
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, qOverload<>(&QWidget::update));
    // The signal carries the source row, or -1 when the cursor is on a group line.
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { emit CurrentRowChanged(CurrentRow()); });
}

TReportGrid::~TReportGrid()
{
    // The dataset connections are cut first, so a dataset reset during teardown reaches no
    // half-destroyed grid.
    for (const auto& c : dataSetConnections_)
        disconnect(c);
    if (chooser_)
        delete chooser_;
    // The parts ask the grid for its columns and lines while they are hidden
    // and destroyed (a shown grid is closed by QWidget's destructor, after
    // this one has destroyed the columns): they go now, while it is whole,
    // the view first, whose signals reach the other parts.
    delete view_;
    // findChild is asked again after each deletion, because deleting a part changes the children
    // list.
    while (QWidget* part = findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete part;
}

void TReportGrid::SetFeatures(Features features)
{
    features_ = features;
    // Each optional part is shown only when its feature is on.
    groupBox_->setVisible(features_ & Grouping);
    filterBar_->setVisible(features_ & Filtering);
    footer_->setVisible(features_ & Footer);
    header_->viewport()->update();
}

void TReportGrid::SetColumns(const QList<ReportColumn>& columns)
{
    arranger_.SetColumns(columns);
    // A bound dataset gets a new row source mapped for the new columns. A list source from SetRows
    // is kept, and an outside source set with SetSource stays with the arranger.
    if (dataSet_)
        ownSource_ = std::make_unique<DataSetRows>(dataSet_, columns);
    if (ownSource_)
        arranger_.SetSource(ownSource_.get());
    // The header's columns model is reset before the view's, so the new section count exists when
    // widths are set below.
    static_cast<GridColumnsModel*>(header_->model())->Reset();
    model_->Reset();
    hiddenWidths_.clear();
    for (int c = 0; c < columns.size(); ++c) {
        // A column is never narrower than its title: declared width 40 with a title needing 95
        // gives 95.
        const int width = std::max(columns[c].width, TitleWidth(c));
        header_->resizeSection(c, width);
        header_->setSectionHidden(c, !columns[c].visible);
        // A hidden section's size would be lost, so its width is remembered in hiddenWidths_.
        if (!columns[c].visible)
            hiddenWidths_.insert(c, width);
    }
    Rearrange();
}

void TReportGrid::BindDataSet(TDataSet* dataSet)
{
    // Connections to the previous dataset are cut before the new one is bound, so only one dataset
    // drives the grid.
    for (const auto& c : dataSetConnections_)
        disconnect(c);
    dataSetConnections_.clear();
    dataSet_ = dataSet;
    // A null dataset is allowed; its source then reports no rows.
    ownSource_ = std::make_unique<DataSetRows>(dataSet, arranger_.Columns());
    arranger_.SetSource(ownSource_.get());
    if (dataSet) {
        dataSetConnections_.append(connect(dataSet, &TDataSet::RowsReset, this, &TReportGrid::DataSetRowsReset));
        // An updated row is treated like a reset: the fields are remapped and the lines
        // rearranged.
        dataSetConnections_.append(connect(dataSet, &TDataSet::RowUpdated, this, &TReportGrid::DataSetRowsReset));
    }
    DataSetRowsReset();
}

void TReportGrid::DataSetRowsReset()
{
    // Only a dataset source has fields to remap; list and outside sources go straight to
    // RowsChanged.
    if (auto* rows = dynamic_cast<DataSetRows*>(ownSource_.get()))
        rows->Map();
    RowsChanged();
}

void TReportGrid::SetRows(const QList<QVariantList>& rows)
{
    for (const auto& c : dataSetConnections_)
        disconnect(c);
    dataSetConnections_.clear();
    dataSet_ = nullptr;
    // The grid owns its copy of the list and stops following any dataset.
    ownSource_ = std::make_unique<GridListRows>(rows);
    arranger_.SetSource(ownSource_.get());
    RowsChanged();
}

void TReportGrid::SetSource(const GridRowSource* source)
{
    for (const auto& c : dataSetConnections_)
        disconnect(c);
    dataSetConnections_.clear();
    dataSet_ = nullptr;
    ownSource_.reset();
    // The outside source is not owned: the caller keeps it alive while it is set.
    arranger_.SetSource(source);
    RowsChanged();
}

void TReportGrid::SetRowsToCome(std::function<void()> await)
{
    // The callback runs once, on the next call that needs the rows.
    awaitRows_ = std::move(await);
}

void TReportGrid::AwaitRows() const
{
    if (!awaitRows_)
        return;
    // The callback is moved out and cleared before it runs. A call back into AwaitRows from inside
    // it, for example through a Rearrange, returns at once, and it never runs twice.
    const std::function<void()> await = std::move(awaitRows_);
    awaitRows_ = nullptr;
    await();
}

void TReportGrid::RowsChanged()
{
    arranger_.RowsChanged();
    Rearrange();
}

void TReportGrid::Rearrange()
{
    const int row = CurrentRow();
    int col = CurrentColumn();
    arranger_.Arrange();
    model_->Reset();
    const auto& lines = arranger_.Lines();
    int line = row >= 0 ? LineOfRow(row) : -1;
    // A current row filtered away, or a cursor on a group line (row -1), falls back to the first
    // line.
    if (line < 0 && !lines.empty())
        line = 0;
    // A current column that is now hidden gives way to the first visible column.
    if (col < 0 || header_->isSectionHidden(col))
        col = view_->FirstVisibleColumn();
    if (line >= 0 && col >= 0) {
        const QModelIndex idx = model_->index(line, col);
        view_->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // A current line within the first screen shows from the top (its
        // group captions included); a later one comes into sight.
        const int rowHeight = std::max(1, ListRowHeight(view_));
        if (line < view_->viewport()->height() / rowHeight)
            view_->scrollToTop();
        else
            view_->scrollTo(idx);
    }
    header_->viewport()->update();
    // The group box, footer, filter bar and chooser are rebuilt from the new arrangement.
    groupBox_->Rebuild();
    footer_->update();
    filterBar_->Update();
    if (chooser_)
        chooser_->Update();
    emit ArrangementChanged();
}

void TReportGrid::Refresh()
{
    // The model computes every cell when drawn: a repaint shows the change.
    // (A change signal over all rows would make the view measure every row.)
    view_->viewport()->update();
    header_->viewport()->update();
    footer_->update();
    filterBar_->Update();
    // ArrangementChanged is emitted here too, so listeners see summary and alignment changes that
    // needed no Rearrange.
    emit ArrangementChanged();
}

int TReportGrid::LineOfRow(int sourceRow) const
{
    // A linear scan over the lines; -1 when the row has no line in the current arrangement.
    const auto& lines = arranger_.Lines();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == GridArranger::LineKind::Row && lines[i].index == sourceRow)
            return static_cast<int>(i);
    return -1;
}

// ------------------------------------------------------------------ sorting

void TReportGrid::SortBy(int column, bool descending)
{
    AwaitRows();
    if (column < 0 || column >= ColumnCount())
        return;
    // The single key replaces any earlier sort keys.
    arranger_.SetSort({GridArranger::SortKey{column, descending}});
    // A grouped column sorts its groups.
    SetGroupDescending(column, descending);
    Rearrange();
}

void TReportGrid::SetSort(const QList<GridArranger::SortKey>& keys)
{
    AwaitRows();
    arranger_.SetSort(keys);
    Rearrange();
}

void TReportGrid::TitleClicked(int column, Qt::KeyboardModifiers modifiers)
{
    AwaitRows();
    // Clicks do nothing without the Sorting feature.
    if (!(features_ & Sorting) || column < 0 || column >= ColumnCount())
        return;
    QList<GridArranger::SortKey> keys = arranger_.Sort();
    // at is the column's place among the sort keys, or -1 when it is not sorted.
    int at = -1;
    for (int i = 0; i < keys.size(); ++i)
        if (keys[i].column == column)
            at = i;
    const QList<int> grouped = GroupColumns();
    // For a grouped column the sort keys stay unchanged; only its groups' direction flips.
    if (grouped.contains(column)) {
        // The title of a grouped column turns its groups round.
        for (const auto& g : arranger_.Grouping())
            if (g.column == column)
                SetGroupDescending(column, !g.descending);
        return;
    }
    // Ctrl takes the column out of the sort. Shift flips its direction, or appends it ascending as
    // the last key. A plain click makes it the only key.
    if (modifiers & Qt::ControlModifier) {
        if (at >= 0)
            keys.removeAt(at);
    } else if (modifiers & Qt::ShiftModifier) {
        if (at >= 0)
            keys[at].descending = !keys[at].descending;
        else
            keys.append({column, false});
    } else {
        // Only the sole, ascending key turns descending. Clicking A three times gives A ascending,
        // then descending, then ascending. With keys [A, B], a click on A gives A ascending alone.
        const bool descending = keys.size() == 1 && at == 0 && !keys[0].descending;
        keys = {{column, descending}};
    }
    arranger_.SetSort(keys);
    Rearrange();
}

// ------------------------------------------------------------------ grouping

QList<int> TReportGrid::GroupColumns() const
{
    QList<int> out;
    for (const auto& g : arranger_.Grouping())
        out.append(g.column);
    return out;
}

void TReportGrid::GroupBy(int column, int position)
{
    AwaitRows();
    if (column < 0 || column >= ColumnCount())
        return;
    // position counts among the group keys as they are before this call.
    QList<GridArranger::SortKey> groups = arranger_.Grouping();
    bool descending = false;
    int was = -1;
    for (int i = 0; i < groups.size(); ++i)
        if (groups[i].column == column) {
            was = i;
            descending = groups[i].descending;
        }
    // A column already grouped is moved and keeps its direction. Grouping [A, B, C] with
    // GroupBy(A, 2) removes A, lowers position to 1 and gives [B, A, C].
    if (was >= 0) {
        groups.removeAt(was);
        if (position > was)
            --position;
    } else {
        // Grouping by a sorted column keeps its direction.
        QList<GridArranger::SortKey> keys = arranger_.Sort();
        // A new group takes the direction its column has in the sort, or ascending when it is
        // unsorted.
        for (int i = 0; i < keys.size(); ++i)
            if (keys[i].column == column)
                descending = keys[i].descending;
    }
    // A negative or too-large position appends the group at the end.
    if (position < 0 || position > groups.size())
        position = static_cast<int>(groups.size());
    groups.insert(position, {column, descending});
    arranger_.SetGrouping(groups);
    Rearrange();
}

void TReportGrid::Ungroup(int column)
{
    AwaitRows();
    QList<GridArranger::SortKey> groups = arranger_.Grouping();
    // A column that is not grouped changes nothing and causes no Rearrange.
    for (int i = 0; i < groups.size(); ++i)
        if (groups[i].column == column) {
            groups.removeAt(i);
            arranger_.SetGrouping(groups);
            Rearrange();
            return;
        }
}

void TReportGrid::ClearGrouping()
{
    AwaitRows();
    arranger_.SetGrouping({});
    Rearrange();
}

void TReportGrid::SetGroupDescending(int column, bool descending)
{
    AwaitRows();
    QList<GridArranger::SortKey> groups = arranger_.Grouping();
    for (auto& g : groups)
        if (g.column == column && g.descending != descending) {
            g.descending = descending;
            arranger_.SetGrouping(groups);
            Rearrange();
            return;
        }
}

void TReportGrid::SetGroupExpanded(int group, bool expanded)
{
    // This is only a model reset, not a full Rearrange: the footer and other parts are not
    // refreshed and no ArrangementChanged is emitted.
    const int row = CurrentRow();
    arranger_.SetExpanded(group, expanded);
    model_->Reset();
    // Stay on the group line.
    const auto& lines = arranger_.Lines();
    int line = row >= 0 ? LineOfRow(row) : -1;
    // When the current row is gone into the collapsed group, the cursor lands on that group's
    // header line.
    if (line < 0)
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == GridArranger::LineKind::GroupHeader && lines[i].index == group)
                line = static_cast<int>(i);
    int col = CurrentColumn();
    if (col < 0)
        col = view_->FirstVisibleColumn();
    if (line >= 0 && col >= 0) {
        const QModelIndex idx = model_->index(line, col);
        view_->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view_->scrollTo(idx);
    }
}

void TReportGrid::SetAllGroupsExpanded(bool expanded)
{
    // A model reset alone; the cursor is not put back here.
    arranger_.SetAllExpanded(expanded);
    model_->Reset();
}

// ------------------------------------------------------------------ filters

void TReportGrid::SetFilter(int column, const ColumnFilter& filter)
{
    AwaitRows();
    if (column < 0 || column >= ColumnCount())
        return;
    arranger_.SetFilter(column, filter);
    Rearrange();
}

void TReportGrid::ClearFilter(int column)
{
    AwaitRows();
    // ClearFilter sets an empty ColumnFilter. Its own AwaitRows leaves nothing for SetFilter's
    // call, since the callback is cleared after one run.
    SetFilter(column, ColumnFilter());
}

void TReportGrid::ClearFilters()
{
    AwaitRows();
    arranger_.ClearFilters();
    Rearrange();
}

QString TReportGrid::FilterBarText() const
{
    return filterBar_->Text();
}

// ------------------------------------------------------------------ footer

void TReportGrid::SetSummary(int column, GridSummary summary)
{
    AwaitRows();
    // A summary the column does not allow is refused. Summaries are computed when drawn, so a
    // repaint through Refresh is enough.
    if (column < 0 || column >= ColumnCount() || !arranger_.SummaryAllowed(column, summary))
        return;
    arranger_.SetSummary(column, summary);
    Refresh();
}

void TReportGrid::SetFooterVisible(bool on)
{
    // The footer shows only when the Footer feature is on, whatever is asked.
    footer_->setVisible(on && (features_ & Footer));
    emit ArrangementChanged();
}

bool TReportGrid::FooterVisible() const
{
    // isHidden reflects the grid's own setting even while the grid itself is not shown, unlike
    // isVisible.
    return !footer_->isHidden();
}

void TReportGrid::SetGroupFootersVisible(bool on)
{
    AwaitRows();
    arranger_.SetGroupFooters(on);
    Rearrange();
}

void TReportGrid::SetGroupBoxVisible(bool on)
{
    groupBox_->setVisible(on && (features_ & Grouping));
}

bool TReportGrid::GroupBoxVisible() const
{
    return !groupBox_->isHidden();
}

// ------------------------------------------------------------------ columns

int TReportGrid::ColumnPosition(int column) const
{
    return column < 0 || column >= ColumnCount() ? -1 : header_->visualIndex(column);
}

// Logical column indexes in on-screen order, hidden ones included.
QList<int> TReportGrid::ColumnOrder() const
{
    QList<int> order;
    for (int v = 0; v < header_->count(); ++v)
        order.append(header_->logicalIndex(v));
    return order;
}

// Each listed column moves to the next place. From [0, 1, 2], the order [2, 0] moves 2 to place 0
// giving [2, 0, 1], and 0 is then already at place 1. Columns not listed keep their relative order
// after the listed ones.
void TReportGrid::SetColumnOrder(const QList<int>& order)
{
    int place = 0;
    for (int c : order) {
        // Indexes out of range are skipped and take no place.
        if (c < 0 || c >= ColumnCount())
            continue;
        const int from = header_->visualIndex(c);
        if (from < place)
            continue; // already placed (a repeated column)
        header_->moveSection(from, place);
        ++place;
    }
}

void TReportGrid::MoveColumn(int column, int position)
{
    if (column < 0 || column >= ColumnCount())
        return;
    // position is a visual index, clamped to the header's range.
    position = std::clamp(position, 0, header_->count() - 1);
    const int from = header_->visualIndex(column);
    if (from != position)
        header_->moveSection(from, position);
}

void TReportGrid::SetColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= ColumnCount())
        return;
    // Hiding is refused when the column is the only visible one.
    if (!visible && VisibleColumns() == QList<int>{column})
        return; // the last visible column stays
    // The width is saved before hiding, because QHeaderView reports 0 as a hidden section's size.
    if (!visible && !header_->isSectionHidden(column))
        hiddenWidths_.insert(column, header_->sectionSize(column));
    header_->setSectionHidden(column, !visible);
    if (visible)
        hiddenWidths_.remove(column);
    // A cursor on the hidden column moves to the first visible column.
    if (!visible && CurrentColumn() == column)
        SetCurrentColumn(view_->FirstVisibleColumn());
    footer_->update();
    view_->viewport()->update();
    if (chooser_)
        chooser_->Update();
    emit ArrangementChanged();
}

bool TReportGrid::ColumnVisible(int column) const
{
    return column >= 0 && column < ColumnCount() && !header_->isSectionHidden(column);
}

QList<int> TReportGrid::VisibleColumns() const
{
    QList<int> out;
    for (int c : ColumnOrder())
        if (!header_->isSectionHidden(c))
            out.append(c);
    return out;
}

void TReportGrid::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= ColumnCount())
        return;
    // No column gets narrower than the header's minimum section size.
    width = std::max(width, header_->minimumSectionSize());
    // A hidden section keeps the size for its showing.
    header_->resizeSection(column, width);
    if (header_->isSectionHidden(column))
        hiddenWidths_.insert(column, width);
}

int TReportGrid::ColumnWidth(int column) const
{
    if (column < 0 || column >= ColumnCount())
        return 0;
    // A hidden column reports its remembered width, or its declared width when none was
    // remembered.
    if (header_->isSectionHidden(column))
        return hiddenWidths_.value(column, Columns()[column].width);
    return header_->sectionSize(column);
}

void TReportGrid::SetColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column < 0 || column >= ColumnCount())
        return;
    // The alignment lives in the arranger's column, where the model's TextAlignmentRole and the
    // column menu read it.
    arranger_.Column(column).alignment = alignment;
    Refresh();
}

int TReportGrid::TitleWidth(int column) const
{
    if (column < 0 || column >= ColumnCount())
        return 0;
    QFont bold = header_->font();
    bold.setBold(true);
    // The text's margins (4 + 4), the sort arrow (11), the filter button
    // with its margins (20), and room to centre.
    const int arrow = features_ & (Sorting | Grouping) ? 11 : 0;
    const int filter = features_ & Filtering ? 20 : 0;
    // For a title 60 pixels wide in bold, with sorting and filtering on: 60 + 8 + 11 + 20 + 5 =
    // 104.
    return QFontMetrics(bold).horizontalAdvance(arranger_.Columns()[column].title) + 8 + arrow + filter + 5;
}

void TReportGrid::FitColumn(int column)
{
    AwaitRows();
    if (column < 0 || column >= ColumnCount())
        return;
    const ReportColumn& c = arranger_.Columns()[column];
    const QFontMetrics fm(view_->font());
    int width = TitleWidth(column);
    // Progress bars and stars are not text, so their width is the larger of the title and the
    // declared width.
    if (c.kind == GridKind::Progress || c.kind == GridKind::Rating) {
        width = std::max(width, c.width);
    } else {
        const auto values = arranger_.DistinctValues(column);
        for (const auto& d : values)
            width = std::max(width, fm.horizontalAdvance(d.text) + 16);
    }
    // The first visible column also holds the group indent, one step per grouped column.
    if (column == view_->FirstVisibleColumn())
        width += view_->Indent(static_cast<int>(arranger_.Grouping().size()));
    // Fitting never makes a column wider than 600 pixels.
    width = std::min(width, 600);
    header_->resizeSection(column, width);
}

void TReportGrid::FitAllColumns()
{
    for (int c : VisibleColumns())
        FitColumn(c);
}

// ------------------------------------------------------------------ current

int TReportGrid::CurrentRow() const
{
    const QModelIndex idx = view_->currentIndex();
    if (!idx.isValid())
        return -1;
    const GridArranger::Line* l = model_->LineAt(idx.row());
    // Group header and footer lines have no source row and give -1.
    return l && l->kind == GridArranger::LineKind::Row ? l->index : -1;
}

void TReportGrid::SetCurrentRow(int sourceRow)
{
    const int line = LineOfRow(sourceRow);
    // A row with no line, for example one filtered out, leaves the cursor where it is.
    if (line < 0)
        return;
    int col = CurrentColumn();
    if (col < 0)
        col = view_->FirstVisibleColumn();
    // With no visible column, column 0 is used.
    const QModelIndex idx = model_->index(line, std::max(col, 0));
    view_->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_->scrollTo(idx);
}

int TReportGrid::CurrentColumn() const
{
    const QModelIndex idx = view_->currentIndex();
    return idx.isValid() ? idx.column() : -1;
}

void TReportGrid::SetCurrentColumn(int column)
{
    if (column < 0 || column >= ColumnCount())
        return;
    QModelIndex idx = view_->currentIndex();
    if (!idx.isValid()) {
        if (model_->rowCount() == 0)
            return;
        idx = model_->index(0, column);
        // With no current cell yet, the first line becomes current and selected.
        view_->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        idx = model_->index(idx.row(), column);
        // NoUpdate moves only the cursor's column; the selected row stays as it is.
        view_->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    }
    view_->scrollTo(idx);
    view_->viewport()->update();
}

QTreeView* TReportGrid::View() const
{
    return view_;
}

QHeaderView* TReportGrid::Header() const
{
    return header_;
}

// ------------------------------------------------------------------ menus

void TReportGrid::ShowColumnMenu(int column, const QPoint& globalPos)
{
    if (!(features_ & ColumnMenu) || column < 0 || column >= ColumnCount())
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ColumnMenu"));
    const QList<GridArranger::SortKey> keys = arranger_.Sort();
    // The checks show only when the column is the sole sort key.
    const bool sortedAsc = keys.size() == 1 && keys[0].column == column && !keys[0].descending;
    const bool sortedDesc = keys.size() == 1 && keys[0].column == column && keys[0].descending;

    if (features_ & Sorting) {
        QAction* asc =
            menu.addAction(QStringLiteral("Artan Sıralama"), this, [this, column] { SortBy(column, false); });
        asc->setCheckable(true);
        asc->setChecked(sortedAsc);
        QAction* desc =
            menu.addAction(QStringLiteral("Azalan Sıralama"), this, [this, column] { SortBy(column, true); });
        desc->setCheckable(true);
        desc->setChecked(sortedDesc);
        menu.addSeparator();
    }
    if (features_ & Grouping) {
        QAction* group = menu.addAction(QStringLiteral("Bu alana göre gruplandır"));
        group->setCheckable(true);
        group->setChecked(GroupColumns().contains(column));
        // The toggle's new state picks grouping by the column or ungrouping it.
        connect(group, &QAction::triggered, this, [this, column](bool on) {
            if (on)
                GroupBy(column);
            else
                Ungroup(column);
        });
        QAction* box = menu.addAction(QStringLiteral("Kutuya göre gruplandır"));
        box->setCheckable(true);
        box->setChecked(GroupBoxVisible());
        connect(box, &QAction::triggered, this, [this](bool on) { SetGroupBoxVisible(on); });
        menu.addSeparator();
    }
    QMenu* align = menu.addMenu(QStringLiteral("Hizalama"));
    auto* alignGroup = new QActionGroup(align);
    // Only the horizontal part is compared, so a vertical flag does not hide the check.
    const Qt::Alignment now = arranger_.Columns()[column].EffectiveAlignment() & Qt::AlignHorizontal_Mask;
    const struct
    {
        const char* text;
        Qt::Alignment alignment;
    } alignments[] = {{"Sola Hizala", Qt::AlignLeft}, {"Sağa Hizala", Qt::AlignRight}, {"Ortala", Qt::AlignHCenter}};
    for (const auto& a : alignments) {
        QAction* act = align->addAction(QString::fromUtf8(a.text));
        act->setCheckable(true);
        act->setChecked(now == a.alignment);
        alignGroup->addAction(act);
        // Vertical centring is added to whichever horizontal choice is made.
        const Qt::Alignment al = a.alignment | Qt::AlignVCenter;
        connect(act, &QAction::triggered, this, [this, column, al] { SetColumnAlignment(column, al); });
    }
    menu.addSeparator();
    if (features_ & Arranging) {
        QAction* hide = menu.addAction(QStringLiteral("Bu sütunu kaldır"), this,
                                       [this, column] { SetColumnVisible(column, false); });
        // The hide entry is disabled when the column is the last visible one or already hidden.
        hide->setEnabled(VisibleColumns().size() > 1 && ColumnVisible(column));
        menu.addAction(QStringLiteral("Alan Seçicisi"), this, [this] { ShowColumnChooser(); });
        menu.addSeparator();
    }
    menu.addAction(QStringLiteral("En Uygun"), this, [this, column] { FitColumn(column); });
    menu.addAction(QStringLiteral("En Uygun (tüm sütunlar)"), this, [this] { FitAllColumns(); });
    if (features_ & Footer) {
        menu.addSeparator();
        QAction* footer = menu.addAction(QStringLiteral("Alt bilgi"));
        footer->setCheckable(true);
        footer->setChecked(FooterVisible());
        connect(footer, &QAction::triggered, this, [this](bool on) { SetFooterVisible(on); });
        if (features_ & Grouping) {
            // This entry switches the group footer lines (GroupFootersVisible).
            QAction* groupFooters = menu.addAction(QStringLiteral("Grup başlıkları"));
            groupFooters->setCheckable(true);
            groupFooters->setChecked(GroupFootersVisible());
            connect(groupFooters, &QAction::triggered, this, [this](bool on) { SetGroupFootersVisible(on); });
        }
    }
    menu.exec(globalPos);
}

void TReportGrid::ShowFooterMenu(int column, const QPoint& globalPos)
{
    if (!(features_ & Footer) || column < 0 || column >= ColumnCount())
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("FooterMenu"));
    // The action group makes the six summary entries exclusive. Entries the column does not allow
    // are shown disabled.
    auto* group = new QActionGroup(&menu);
    for (GridSummary s : {GridSummary::Sum, GridSummary::Min, GridSummary::Max, GridSummary::Count,
                          GridSummary::Average, GridSummary::None}) {
        QAction* act = menu.addAction(GridSummaryText(s), this, [this, column, s] { SetSummary(column, s); });
        act->setCheckable(true);
        act->setChecked(Summary(column) == s);
        act->setEnabled(arranger_.SummaryAllowed(column, s));
        group->addAction(act);
    }
    menu.exec(globalPos);
}

void TReportGrid::ShowFilterList(int column)
{
    AwaitRows();
    // Hidden columns get no filter list.
    if (!(features_ & Filtering) || column < 0 || column >= ColumnCount() || !ColumnVisible(column))
        return;
    // Only one filter list is open at a time: an older one is deleted first.
    for (GridFilterList* old : findChildren<GridFilterList*>())
        delete old;
    auto* list = new GridFilterList(this, column);
    list->setAttribute(Qt::WA_DeleteOnClose);
    // The column is scrolled into sight first, so the list's position below its title can be
    // computed.
    view_->scrollTo(model_->index(std::max(0, view_->currentIndex().row()), column));
    const int x = header_->sectionViewportPosition(column);
    // The list opens under the column's title. A section starting left of the viewport gives x 0.
    const QPoint at = header_->viewport()->mapToGlobal(QPoint(std::max(0, x), header_->height()));
    list->move(at);
    list->show();
    list->List()->setFocus();
}

bool TReportGrid::ShowCustomFilter(int column)
{
    AwaitRows();
    if (!(features_ & Filtering) || column < 0 || column >= ColumnCount())
        return false;
    GridFilterDialog dlg(this, column, window());
    // A cancelled dialog leaves the filter unchanged and returns false.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    SetFilter(column, dlg.Result());
    return true;
}

void TReportGrid::ShowColumnChooser()
{
    if (!(features_ & Arranging))
        return;
    // The chooser is created once and kept, shown again on each call.
    if (!chooser_)
        chooser_ = new GridColumnChooser(this);
    chooser_->Update();
    chooser_->show();
    chooser_->raise();
    chooser_->activateWindow();
    // Enter shows the chosen column: the list takes the keys.
    chooser_->List()->setFocus();
}

// ------------------------------------------------------------------ export

QList<QVariantList> TReportGrid::ExportTable() const
{
    AwaitRows();
    QList<QVariantList> out;
    // The whole export is held in memory here, unlike ExportXls, which writes each line as it is
    // handed over.
    ForEachExportLine(*this, [&out](const QVariantList& values, bool) { out.append(values); });
    return out;
}

void TReportGrid::ExportXls(const QString& path, const QString& sheetName) const
{
    AwaitRows();
    const QList<int> cols = VisibleColumns();
    QStringList titles;
    QList<XlsWriter::Kind> kinds;
    for (int c : cols) {
        titles.append(arranger_.Columns()[c].title);
        // A text-flagged column is written as text; the others by their kind.
        kinds.append(arranger_.Columns()[c].text ? XlsWriter::Kind::Text : XlsKindOf(arranger_.Columns()[c].kind));
    }
    XlsWriter w;
    w.addSheet(sheetName, titles, kinds);
    bool first = true;
    ForEachExportLine(*this, [&](const QVariantList& values, bool bold) {
        if (first)
            first = false; // the titles, written by addSheet
        else
            w.addRow(values, bold);
    });
    // The file is written only after every line is added.
    w.save(path);
}

// ================================================================== model

GridModel::GridModel(TReportGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

int GridModel::rowCount(const QModelIndex& parent) const
{
    // One model row per arranged line; the lines are flat, so no parent has children.
    return parent.isValid() ? 0 : static_cast<int>(grid_->arranger_.Lines().size());
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : grid_->ColumnCount();
}

const GridArranger::Line* GridModel::LineAt(int line) const
{
    const auto& lines = grid_->arranger_.Lines();
    return line >= 0 && line < int(lines.size()) ? &lines[line] : nullptr;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    const GridArranger::Line* l = LineAt(index.row());
    if (!l)
        return QVariant();
    const GridArranger& a = grid_->arranger_;
    const int col = index.column();
    if (col < 0 || col >= a.ColumnCount())
        return QVariant();
    const ReportColumn& c = a.Columns()[col];
    switch (l->kind) {
    case GridArranger::LineKind::Row:
        switch (role) {
        case Qt::DisplayRole:
            return a.Text(l->index, col);
        case Qt::ToolTipRole:
            // Tooltips are given only for memo, bit-set and text cells with non-blank text. A memo
            // shows its raw value, the others their display text.
            if (c.kind == GridKind::Memo || c.kind == GridKind::BitSet || c.kind == GridKind::Text) {
                const QVariant v = a.Value(l->index, col);
                const QString t = c.kind == GridKind::Memo ? v.toString() : c.DisplayText(v);
                if (!t.trimmed().isEmpty())
                    return t;
            }
            return QVariant();
        case Qt::TextAlignmentRole:
            return int(c.EffectiveAlignment());
        case Qt::BackgroundRole:
        case Qt::ForegroundRole:
            // RowColors chooses colours per source row; an invalid colour leaves the default.
            if (grid_->RowColors) {
                QColor back, text;
                grid_->RowColors(l->index, back, text);
                const QColor& chosen = role == Qt::BackgroundRole ? back : text;
                if (chosen.isValid())
                    return chosen;
            }
            return QVariant();
        case Qt::UserRole:
            // UserRole carries the raw stored value rather than the display text.
            return a.Value(l->index, col);
        default:
            return QVariant();
        }
    case GridArranger::LineKind::GroupHeader:
        // A group caption is given only for the first visible column; drawRow paints it across the
        // whole line.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return col == grid_->view_->FirstVisibleColumn() ? a.GroupCaption(l->index) : QString();
        return QVariant();
    case GridArranger::LineKind::GroupFooter:
        if (role == Qt::DisplayRole)
            return a.GroupSummaryText(l->index, col);
        if (role == Qt::TextAlignmentRole)
            return int(c.EffectiveAlignment());
        return QVariant();
    }
    return QVariant();
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < grid_->ColumnCount())
        return grid_->Columns()[section].title;
    return QVariant();
}

void GridModel::Reset()
{
    beginResetModel();
    endResetModel();
}

// ================================================================== delegate

GridDelegate::GridDelegate(TReportGrid* grid, GridView* view) : QStyledItemDelegate(view), grid_(grid), view_(view) {}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Every line has the same height, as setUniformRowHeights in the view expects.
    s.setHeight(ListRowHeight(view_));
    return s;
}

namespace {

void DrawStar(QPainter* p, const QRectF& r, bool filled, double fraction)
{
    QPainterPath path;
    const QPointF c = r.center();
    const double outer = std::min(r.width(), r.height()) / 2.0;
    const double inner = outer * 0.45;
    // Ten points go around from the top at 36° steps, alternating the outer radius and 0.45 of it,
    // forming a five-pointed star.
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double rad = i % 2 == 0 ? outer : inner;
        const QPointF pt(c.x() + rad * std::cos(angle), c.y() + rad * std::sin(angle));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    p->setPen(QPen(QColor(170, 140, 60), 0.8));
    p->setBrush(Qt::NoBrush);
    if (filled) {
        p->save();
        // The fill is clipped to the left fraction of the box: 0.5 fills the left half of the
        // star.
        p->setClipRect(QRectF(r.left(), r.top(), r.width() * fraction, r.height()));
        p->fillPath(path, gridstyle::kStar);
        p->restore();
    }
    p->drawPath(path);
}

} // namespace

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = static_cast<const GridModel*>(index.model());
    const GridArranger::Line* l = model->LineAt(index.row());
    if (!l)
        return;
    QStyleOptionViewItem opt = option;
    const int col = index.column();
    // Nested lines in the first visible column get an indent strip in the group colour, and the
    // cell is drawn to its right.
    if (l->level > 0 && col == view_->FirstVisibleColumn()) {
        const int ind = std::min(view_->Indent(l->level), opt.rect.width());
        painter->fillRect(QRect(opt.rect.left(), opt.rect.top(), ind, opt.rect.height()), gridstyle::kGroupBack);
        opt.rect.setLeft(opt.rect.left() + ind);
    }
    // Group footers are drawn here in full: tinted background, top line and italic summary, with
    // no default painting.
    if (l->kind == GridArranger::LineKind::GroupFooter) {
        painter->fillRect(opt.rect, gridstyle::kGroupFooterBack);
        painter->setPen(gridstyle::kGroupLine);
        painter->drawLine(opt.rect.topLeft(), opt.rect.topRight());
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            QFont f = opt.font;
            f.setItalic(true);
            painter->setFont(f);
            painter->setPen(opt.palette.color(QPalette::Text));
            const QRect r = opt.rect.adjusted(4, 0, -4, 0);
            const Qt::Alignment al = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
            painter->drawText(r, int(al), QFontMetrics(f).elidedText(text, Qt::ElideRight, r.width()));
        }
        return;
    }

    const GridArranger& a = grid_->Arranger();
    const ReportColumn& c = a.Columns()[col];
    const int row = l->index;
    // The column's paint hook gets the first chance; when it returns false, progress and rating
    // columns get the built-in drawing.
    const bool custom = c.paint || c.kind == GridKind::Progress || c.kind == GridKind::Rating;
    if (!custom) {
        QStyledItemDelegate::paint(painter, opt, index);
    } else {
        initStyleOption(&opt, index);
        opt.text.clear();
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, w);
        const QVariant value = a.Value(row, col);
        bool done = c.paint && c.paint(painter, opt, value, row);
        if (!done && (value.isValid() && !value.isNull())) {
            const double v = value.toDouble();
            // A maximum of 0 or less counts as 100.
            const double maximum = c.maximum > 0 ? c.maximum : 100;
            if (c.kind == GridKind::Progress) {
                const QRect frame = opt.rect.adjusted(3, 3, -4, -4);
                const double frac = std::clamp(v / maximum, 0.0, 1.0);
                painter->save();
                painter->setPen(QColor(150, 160, 175));
                painter->setBrush(QColor(250, 251, 253));
                painter->drawRect(frame);
                // Value 30 with maximum 100 gives a fraction of 0.3; a frame 101 pixels wide gets
                // a 30-pixel bar.
                const QRect bar(frame.left() + 1, frame.top() + 1, int((frame.width() - 1) * frac), frame.height() - 1);
                painter->fillRect(bar, gridstyle::kBar);
                if (bar.width() > 0)
                    painter->fillRect(QRect(bar.right(), bar.top(), 1, bar.height()), gridstyle::kBarEdge);
                // The text dark on the light frame whatever the row's colours.
                painter->setPen(QColor(20, 30, 45));
                painter->drawText(frame.adjusted(4, 0, -4, 0), Qt::AlignCenter, a.Text(row, col));
                painter->restore();
            } else if (c.kind == GridKind::Rating) {
                // The star count is the rounded maximum, kept within 1 to 10, so a maximum of 0
                // (read as 100) gives 10 stars and 5 gives 5.
                const int stars = std::clamp(int(std::lround(maximum)), 1, 10);
                // Each star is as tall as the cell less 6 pixels, but no wider than the cell's
                // width less 6 split among the stars.
                const double size = std::min<double>(opt.rect.height() - 6, (opt.rect.width() - 6) / double(stars));
                const double total = size * stars;
                double x = opt.rect.center().x() - total / 2.0;
                const double y = opt.rect.center().y() - size / 2.0;
                painter->save();
                painter->setRenderHint(QPainter::Antialiasing);
                for (int i = 0; i < stars; ++i, x += size) {
                    // Star i is filled by v − i within 0 to 1: a value of 3.5 gives three full
                    // stars, a half star and an empty one.
                    const double fill = std::clamp(v - i, 0.0, 1.0);
                    DrawStar(painter, QRectF(x, y, size, size), fill > 0, fill);
                }
                painter->restore();
            }
        }
    }
    // The cell the keyboard commands act on.
    const QModelIndex current = view_->currentIndex();
    if (view_->hasFocus() && current.row() == index.row() && current.column() == col) {
        painter->save();
        QPen pen(opt.palette.color(QPalette::HighlightedText), 1, Qt::DotLine);
        painter->setPen(pen);
        // The original rect is used, so the dotted frame surrounds the whole cell, indent
        // included.
        painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
        painter->restore();
    }
}

// ================================================================== view

GridView::GridView(TReportGrid* grid) : QTreeView(grid), grid_(grid)
{
    setObjectName(QStringLiteral("GridView"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // No tree decoration and no indentation: grouping indents are drawn by the delegate and
    // drawRow.
    setIndentation(0);
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setExpandsOnDoubleClick(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // One indent step is at least 16 pixels, or the font's height if larger.
    indentStep_ = std::max(16, fontMetrics().height());
    QPalette pal = palette();
    pal.setColor(QPalette::AlternateBase, gridstyle::kBand);
    setPalette(pal);
}

int GridView::FirstVisibleColumn() const
{
    // Columns are scanned in on-screen order; -1 when every column is hidden.
    for (int v = 0; v < header()->count(); ++v) {
        const int l = header()->logicalIndex(v);
        if (!header()->isSectionHidden(l))
            return l;
    }
    return -1;
}

void GridView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* m = static_cast<const GridModel*>(model());
    const GridArranger::Line* l = m->LineAt(index.row());
    if (!l || l->kind != GridArranger::LineKind::GroupHeader) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    const int first = FirstVisibleColumn();
    const int left = first >= 0 ? header()->sectionViewportPosition(first) : 0;
    QRect r = option.rect;
    r.setLeft(left);
    // The group band runs from the first visible column to the viewport's right edge or past it to
    // the columns' end.
    r.setRight(std::max(viewport()->width(), left + header()->length()));
    const bool selected = selectionModel()->isRowSelected(index.row(), QModelIndex());
    painter->save();
    painter->fillRect(r, selected ? option.palette.color(QPalette::Highlight) : gridstyle::kGroupBack);
    painter->setPen(gridstyle::kGroupLine);
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    // The caption stays in sight when the columns are scrolled sideways.
    const int x0 = std::max(left, 0) + Indent(l->level);
    const QRect arrow(x0, r.top(), indentStep_, r.height());
    QStyleOption arrowOpt;
    arrowOpt.rect = arrow.adjusted(3, 3, -3, -3);
    arrowOpt.palette = option.palette;
    const GridArranger::Group& g = grid_->Arranger().Groups()[l->index];
    painter->setPen(selected ? option.palette.color(QPalette::HighlightedText) : option.palette.color(QPalette::Text));
    painter->setBrush(painter->pen().color());
    // A triangle: pointing down when open, right when closed.
    const QPointF c = QRectF(arrow).center();
    const double s = indentStep_ * 0.22;
    QPolygonF tri;
    if (g.expanded)
        tri << QPointF(c.x() - s, c.y() - s / 2) << QPointF(c.x() + s, c.y() - s / 2) << QPointF(c.x(), c.y() + s);
    else
        tri << QPointF(c.x() - s / 2, c.y() - s) << QPointF(c.x() - s / 2, c.y() + s) << QPointF(c.x() + s, c.y());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->drawPolygon(tri);
    painter->setRenderHint(QPainter::Antialiasing, false);
    QFont f = option.font;
    f.setBold(true);
    painter->setFont(f);
    const QRect textRect(arrow.right() + 4, r.top(), r.right() - arrow.right() - 8, r.height());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(f).elidedText(grid_->Arranger().GroupCaption(l->index), Qt::ElideRight,
                                                 std::max(0, textRect.width())));
    // The focus frame marks the current group line across its whole band.
    if (hasFocus() && currentIndex().row() == index.row()) {
        QStyleOptionFocusRect fo;
        fo.rect = r.adjusted(0, 0, -1, -1);
        fo.palette = option.palette;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fo, painter, this);
    }
    painter->restore();
}

void GridView::paintEvent(QPaintEvent* e)
{
    QTreeView::paintEvent(e);
    // The empty-view message appears only when a filter is active, not for a source with no rows.
    if (model()->rowCount() == 0 && grid_->Arranger().HasFilter()) {
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(viewport()->rect(), Qt::AlignCenter, QStringLiteral("Süzmeye uyan kayıt yok"));
    }
}

void GridView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    // Group captions stand still while the columns move sideways: the pixels
    // moved along with the columns would carry them out of sight.
    if (dx != 0 && !grid_->Arranger().Groups().empty())
        viewport()->update();
}

void GridView::MoveColumnCursor(int step)
{
    const QList<int> cols = grid_->VisibleColumns();
    if (cols.isEmpty())
        return;
    int at = cols.indexOf(grid_->CurrentColumn());
    // A cursor column not among the visible ones moves to the first visible column, and the step
    // is ignored.
    at = at < 0 ? 0 : std::clamp(at + step, 0, int(cols.size()) - 1);
    grid_->SetCurrentColumn(cols[at]);
}

void GridView::keyPressEvent(QKeyEvent* e)
{
    const auto* m = static_cast<const GridModel*>(model());
    const QModelIndex cur = currentIndex();
    const GridArranger::Line* l = cur.isValid() ? m->LineAt(cur.row()) : nullptr;
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const TReportGrid::Features f = grid_->GetFeatures();
    const int column = grid_->CurrentColumn() >= 0 ? grid_->CurrentColumn() : FirstVisibleColumn();
    auto belowTitle = [&](int col) {
        const int x = std::max(0, header()->sectionViewportPosition(col));
        return header()->viewport()->mapToGlobal(QPoint(x, header()->height()));
    };
    const int key = e->key();

    // Shift+F10 or the Menu key opens the column menu under the current column's title.
    if ((key == Qt::Key_F10 && mods == Qt::ShiftModifier) || (key == Qt::Key_Menu && mods == Qt::NoModifier)) {
        grid_->ShowColumnMenu(column, belowTitle(column));
        return;
    }
    if ((key == Qt::Key_F10 && mods == (Qt::ControlModifier | Qt::ShiftModifier)) ||
        (key == Qt::Key_Menu && mods == Qt::ControlModifier)) {
        // Ctrl+Shift+F10 or Ctrl+Menu opens the footer menu at the current column's place on the
        // footer bar.
        const QPoint at = grid_->FooterBar()->mapToGlobal(
            QPoint(std::max(0, header()->sectionViewportPosition(column)) + viewport()->x(), 0));
        grid_->ShowFooterMenu(column, at);
        return;
    }
    if (key == Qt::Key_Down && mods == Qt::AltModifier) {
        grid_->ShowFilterList(column);
        return;
    }
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        if (f & TReportGrid::Arranging) {
            const QList<int> cols = grid_->VisibleColumns();
            const int at = cols.indexOf(column);
            // The move steps over hidden columns: the target is the neighbour among the visible
            // columns.
            const int to = at + (key == Qt::Key_Left ? -1 : 1);
            if (at >= 0 && to >= 0 && to < cols.size())
                grid_->MoveColumn(column, grid_->ColumnPosition(cols[to]));
            scrollTo(currentIndex());
        }
        return;
    }
    const bool groupLine = l && l->kind == GridArranger::LineKind::GroupHeader;
    // Plain Left and Right never reach QTreeView. On a group line they open or close the group, or
    // move the cursor column when there is nothing to open or close.
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && mods == Qt::NoModifier) {
        if (groupLine) {
            const GridArranger::Group& g = grid_->Arranger().Groups()[l->index];
            if (key == Qt::Key_Right && !g.expanded)
                grid_->SetGroupExpanded(l->index, true);
            else if (key == Qt::Key_Left && g.expanded)
                grid_->SetGroupExpanded(l->index, false);
            else
                MoveColumnCursor(key == Qt::Key_Left ? -1 : 1);
        } else {
            MoveColumnCursor(key == Qt::Key_Left ? -1 : 1);
        }
        return;
    }
    // Plus and Minus open and close a group with any modifiers.
    if ((key == Qt::Key_Plus || key == Qt::Key_Minus) && groupLine) {
        grid_->SetGroupExpanded(l->index, key == Qt::Key_Plus);
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier && l) {
        if (groupLine) {
            grid_->SetGroupExpanded(l->index, !grid_->Arranger().Groups()[l->index].expanded);
        } else if (l->kind == GridArranger::LineKind::Row) {
            emit grid_->RowActivated(l->index);
        }
        return;
    }
    if (key == Qt::Key_Escape) {
        // Esc is passed on to the parent, so a dialog holding the grid can close.
        e->ignore();
        return;
    }
    QTreeView::keyPressEvent(e);
}

void GridView::mousePressEvent(QMouseEvent* e)
{
    const QModelIndex idx = indexAt(e->position().toPoint());
    const auto* m = static_cast<const GridModel*>(model());
    const GridArranger::Line* l = idx.isValid() ? m->LineAt(idx.row()) : nullptr;
    if (l && l->kind == GridArranger::LineKind::GroupHeader && e->button() == Qt::LeftButton) {
        const int first = FirstVisibleColumn();
        const int x0 = std::max(first >= 0 ? header()->sectionViewportPosition(first) : 0, 0) + Indent(l->level);
        const int x = e->position().toPoint().x();
        // The base handler runs first, so the clicked line becomes current before its group is
        // toggled.
        QTreeView::mousePressEvent(e);
        // Only a click in the arrow's box, one indent step plus 4 pixels from the caption's start,
        // toggles the group.
        if (x >= x0 && x < x0 + indentStep_ + 4) {
            const int group = l->index;
            grid_->SetGroupExpanded(group, !grid_->Arranger().Groups()[group].expanded);
        }
        return;
    }
    QTreeView::mousePressEvent(e);
}

void GridView::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QModelIndex idx = indexAt(e->position().toPoint());
    const auto* m = static_cast<const GridModel*>(model());
    const GridArranger::Line* l = idx.isValid() ? m->LineAt(idx.row()) : nullptr;
    if (!l) {
        QTreeView::mouseDoubleClickEvent(e);
        return;
    }
    // A double-click on a line never reaches the base handler. A group line toggles, a row emits
    // RowActivated, and a group footer does nothing.
    if (l->kind == GridArranger::LineKind::GroupHeader)
        grid_->SetGroupExpanded(l->index, !grid_->Arranger().Groups()[l->index].expanded);
    else if (l->kind == GridArranger::LineKind::Row)
        emit grid_->RowActivated(l->index);
}
