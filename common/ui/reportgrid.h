#pragma once
// The arranging grid: a read-only table over the rows of a dataset (or of any
// row source) that the user sorts, groups, filters, totals and rearranges,
// and that writes what it shows to a spreadsheet. It knows nothing of the
// shop: a window gives it columns and rows.
//
//     auto* grid = new TReportGrid(this);
//     grid->SetColumns({
//         ReportColumn::Make("FORM_NO", "Form No", GridKind::Number, 70),
//         ReportColumn::Make("ADI", "Adı", GridKind::Text, 140),
//         ReportColumn::Make("TARIH", "Tarih", GridKind::Date, 85),
//         ReportColumn::Coded("SONUC", "Sonuç", GridKind::Option, 130, captions),
//         ReportColumn::Make("GENEL_TOPLAM", "Genel Toplam", GridKind::Amount, 110, "#,##0.00 TL"),
//     });
//     grid->BindDataSet(DM->TeknikQR);   // columns name the dataset's fields
//     // or: grid->SetRows({{1, "ŞÜKRÜ", QDate(...), 2, 150.0}, ...});  one value per column
//     grid->SortBy(grid->ColumnIndex("ADI"));
//     grid->SetSummary(grid->ColumnIndex("GENEL_TOPLAM"), GridSummary::Sum);
//
// Columns are addressed by their index in SetColumns() (the "column"), never
// by their place on the screen (the "position"). Kinds: Text, Memo (one line,
// the whole text as tooltip), Number, Amount, Date, DateTime, Option and
// BitSet (drawn as their captions, sorted by the stored code), Progress (a
// bar up to the column's maximum) and Rating (stars). A column's `paint`
// function draws its cells itself; RowColors colours whole rows.
//
// What the user can do, each also by keys (SetFeatures() turns parts off; a
// plain sortable list with a footer is SetFeatures(TReportGrid::Sorting |
// TReportGrid::Footer)):
// - click a title to sort by it (again: reverse; Shift adds a sort column,
//   Ctrl removes one); the title menu (right click, Shift+F10 or the menu key
//   on the current column) sorts, groups, aligns, hides, fits widths, shows
//   the column chooser, the footer and the group footers;
// - drag a title into the group box to group by it (nested), drag it back
//   out to ungroup; Left/Right or -/+ collapse and expand a group row;
// - drag titles to reorder columns (Ctrl+Shift+Left/Right moves the current
//   one), drag title edges to resize (double click: best width);
// - the filter button of a title (Alt+Down) lists "(Tümü)", "(Özel...)",
//   "(Boş Olanlar)", "(Boş Olmayanlar)" and the column's values; the filter
//   bar below shows the filter ("<Süzme Yok>" without one) and clears it;
// - the footer menu (right click on the footer, Ctrl+Shift+F10) picks the
//   column's total: "Toplam", "En düşük", "En yüksek", "Sayı", "Ortalama",
//   "Yok", over the rows the filter lets through.
#include "common/ui/gridarranger.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QHeaderView;
class QTreeView;
class TDataSet;
class GridView;
class GridModel;
class GridHeader;
class GridGroupBox;
class GridFooter;
class GridFilterBar;
class GridColumnChooser;

class TReportGrid : public QWidget
{
    Q_OBJECT
public:
    enum Feature {
        Sorting = 0x01,
        Grouping = 0x02,
        Filtering = 0x04,
        ColumnMenu = 0x08,
        Footer = 0x10,    // the footer row with its menu
        Arranging = 0x20, // moving, hiding and showing columns
        AllFeatures = 0xFF
    };
    Q_DECLARE_FLAGS(Features, Feature)

    explicit TReportGrid(QWidget* parent = nullptr);
    ~TReportGrid() override;

    void SetFeatures(Features features);
    Features GetFeatures() const { return features_; }

    // The columns (this resets the arrangement).
    void SetColumns(const QList<ReportColumn>& columns);
    const QList<ReportColumn>& Columns() const { return arranger_.Columns(); }
    int ColumnCount() const { return arranger_.ColumnCount(); }
    // The column of a name (case ignored); -1 when there is none.
    int ColumnIndex(const QString& name) const { return arranger_.ColumnByName(name); }

    // The rows: a dataset's (the grid follows its opening, closing and
    // re-reading; each column reads the field of its name), rows held by the
    // grid, or a source owned by the caller (then call RowsChanged()).
    void BindDataSet(TDataSet* dataSet);
    void SetRows(const QList<QVariantList>& rows);
    void SetSource(const GridRowSource* source);
    void RowsChanged();
    // Rows still to come (read in the background, the first of them shown):
    // a command that needs every row (sorting, grouping, filtering, totals,
    // best widths, the export) first calls `await`, which returns once they
    // are all in and shown; null when every row is there.
    void SetRowsToCome(std::function<void()> await);
    bool RowsToCome() const { return bool(awaitRows_); }

    // Sorting.
    void SortBy(int column, bool descending = false);
    void SetSort(const QList<GridArranger::SortKey>& keys);
    QList<GridArranger::SortKey> Sort() const { return arranger_.Sort(); }
    // What a click on the title does (modifiers as the click's).
    void TitleClicked(int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Grouping, outermost first; position -1 appends.
    void GroupBy(int column, int position = -1);
    void Ungroup(int column);
    void ClearGrouping();
    QList<int> GroupColumns() const;
    void SetGroupDescending(int column, bool descending);
    void SetGroupExpanded(int group, bool expanded);
    void SetAllGroupsExpanded(bool expanded);

    // Filtering.
    void SetFilter(int column, const ColumnFilter& filter);
    void ClearFilter(int column);
    void ClearFilters();
    const ColumnFilter& Filter(int column) const { return arranger_.Filter(column); }
    // The filter bar's text.
    QString FilterBarText() const;

    // Footer and group footers.
    void SetSummary(int column, GridSummary summary);
    GridSummary Summary(int column) const { return arranger_.Summary(column); }
    QString FooterText(int column) const { return arranger_.SummaryText(column); }
    void SetFooterVisible(bool on);
    bool FooterVisible() const;
    void SetGroupFootersVisible(bool on);
    bool GroupFootersVisible() const { return arranger_.GroupFooters(); }
    void SetGroupBoxVisible(bool on);
    bool GroupBoxVisible() const;

    // Columns on the screen.
    // The place of a column among all columns, hidden ones included (0 = first).
    int ColumnPosition(int column) const;
    // The columns in their places, hidden ones included.
    QList<int> ColumnOrder() const;
    // Puts the columns in this order (columns missing from it follow in
    // their present order).
    void SetColumnOrder(const QList<int>& order);
    void MoveColumn(int column, int position);
    void SetColumnVisible(int column, bool visible);
    bool ColumnVisible(int column) const;
    // The visible columns in their order.
    QList<int> VisibleColumns() const;
    void SetColumnWidth(int column, int width);
    int ColumnWidth(int column) const;
    // The least width that shows a column's title whole beside its sort
    // arrow and filter button; columns start at least this wide.
    int TitleWidth(int column) const;
    void SetColumnAlignment(int column, Qt::Alignment alignment);
    void FitColumn(int column);
    void FitAllColumns();

    // The arranged view.
    const GridArranger& Arranger() const { return arranger_; }
    // The source row of the current line; -1 on a group line or none.
    int CurrentRow() const;
    void SetCurrentRow(int sourceRow);
    // The column the keyboard commands act on.
    int CurrentColumn() const;
    void SetCurrentColumn(int column);

    // The menus and windows of the grid, as the mouse and the keys open them.
    void ShowColumnMenu(int column, const QPoint& globalPos);
    void ShowFooterMenu(int column, const QPoint& globalPos);
    void ShowFilterList(int column);
    // The custom filter window; true when it was confirmed.
    bool ShowCustomFilter(int column);
    void ShowColumnChooser();

    // The spreadsheet of what the grid shows: the visible columns in their
    // order with their titles, the rows the filter lets through in the
    // current sort, every group expanded (group rows carry their caption in
    // the first cell, group footers and the footer their totals as shown).
    // Throws XlsError; an unwritable file leaves nothing behind.
    void ExportXls(const QString& path, const QString& sheetName) const;
    // The same content as rows of values (the first row the titles).
    QList<QVariantList> ExportTable() const;

    QTreeView* View() const;
    QHeaderView* Header() const;
    GridGroupBox* GroupBox() const { return groupBox_; }
    GridFooter* FooterBar() const { return footer_; }
    GridFilterBar* FilterBar() const { return filterBar_; }

    // Colours of a whole row by its source row; leave them for the usual ones.
    std::function<void(int row, QColor& background, QColor& text)> RowColors;

signals:
    void CurrentRowChanged(int row);
    // Enter or a double click on a row.
    void RowActivated(int row);
    // Sort, grouping, filter, summaries, column order, visibility or width changed.
    void ArrangementChanged();

private:
    friend class GridView;
    friend class GridModel;
    friend class GridHeader;
    friend class GridGroupBox;
    friend class GridFooter;

    void Rearrange();
    void Refresh(); // after a change that keeps the lines (widths, summaries)
    void AwaitRows() const;
    void DataSetRowsReset();
    int LineOfRow(int sourceRow) const;

    GridArranger arranger_;
    Features features_ = AllFeatures;
    std::unique_ptr<GridRowSource> ownSource_;
    QPointer<TDataSet> dataSet_;
    QList<QMetaObject::Connection> dataSetConnections_;

    GridGroupBox* groupBox_;
    GridView* view_;
    GridModel* model_;
    GridHeader* header_;
    GridFooter* footer_;
    GridFilterBar* filterBar_;
    QPointer<GridColumnChooser> chooser_;
    // The widths of hidden columns (their sections report none).
    QHash<int, int> hiddenWidths_;
    mutable std::function<void()> awaitRows_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TReportGrid::Features)
