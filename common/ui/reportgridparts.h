#pragma once
// The pieces of TReportGrid (reportgrid.h): its model and view, its title
// row, group box, footer, filter bar, filter list, custom filter window and
// column chooser. Windows use TReportGrid; tests reach the pieces by their
// object names.
#include "common/ui/reportgrid.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QFrame>
#include <QHash>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeView>

class QButtonGroup;
class QComboBox;
class QLabel;
class QListView;
class QListWidget;
class QRadioButton;
class QStringListModel;
class QToolButton;

// What a dragged column title carries.
namespace gridmime {
inline const char* kType = "application/x-kovanet-gridcolumn";
enum class From { Header, GroupBox, Chooser };
QByteArray Encode(const TReportGrid* grid, int column, From from);
// False when the data is no column of this grid.
bool Decode(const QByteArray& data, const TReportGrid* grid, int* column, From* from);
} // namespace gridmime

// The lines of the arranged view as a flat table.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridModel(TReportGrid* grid);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void Reset();
    const GridArranger::Line* LineAt(int line) const;

private:
    TReportGrid* grid_;
};

class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    GridDelegate(TReportGrid* grid, GridView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TReportGrid* grid_;
    GridView* view_;
};

class GridView : public QTreeView
{
    Q_OBJECT
public:
    explicit GridView(TReportGrid* grid);
    // The indentation of a line's first column.
    int Indent(int level) const { return level * indentStep_; }
    int IndentStep() const { return indentStep_; }
    // The first visible column (logical index), -1 when none.
    int FirstVisibleColumn() const;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void MoveColumnCursor(int step);
    TReportGrid* grid_;
    int indentStep_ = 18;
};

class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeader(TReportGrid* grid);
    // The filter button of a section (viewport coordinates).
    QRect FilterButtonRect(int logical) const;
    // Where a section's title is written, beside its sort arrow and filter
    // button (viewport coordinates, the header's height).
    QRect TitleTextRect(int logical) const;
    // The place a drop at x inserts before (0 .. count).
    int InsertPositionAt(int x) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    QSize sizeHint() const override;

private:
    int HandleAt(int x) const;
    TReportGrid* grid_;
    int pressed_ = -1;
    QPoint pressPos_;
    bool resizing_ = false;
    int dropAt_ = -1;
};

// The box above the rows that takes column titles to group by.
class GridGroupBox : public QWidget
{
    Q_OBJECT
public:
    explicit GridGroupBox(TReportGrid* grid);
    void Rebuild();
    // The grouping place a drop at x inserts before.
    int InsertPositionAt(int x) const;
    QSize sizeHint() const override;
    static QString HintText();

protected:
    void paintEvent(QPaintEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    TReportGrid* grid_;
    QList<QWidget*> chips_;
    int dropAt_ = -1;
};

// One grouped column in the group box.
class GridGroupChip : public QWidget
{
    Q_OBJECT
public:
    GridGroupChip(TReportGrid* grid, int column, QWidget* parent);
    int Column() const { return column_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    TReportGrid* grid_;
    int column_;
    QPoint pressPos_;
    bool pressed_ = false;
};

class GridFooter : public QWidget
{
    Q_OBJECT
public:
    explicit GridFooter(TReportGrid* grid);
    QSize sizeHint() const override;
    // The column under x (footer coordinates); -1 when none.
    int ColumnAt(int x) const;
    // What the cell of each visible column shows at the present widths, alike
    // in every cell: the summaries with their names ("Toplam: 1.234") when
    // each fits its cell; otherwise the values alone, and, when the summaries
    // are all of one kind and the first visible column has none, that kind's
    // name in the first column. Columns without a summary show nothing.
    QHash<int, QString> ShownTexts() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool event(QEvent* e) override;

private:
    int Offset() const;
    // The room for the text in the cell of a column.
    int TextWidth(int column) const;
    TReportGrid* grid_;
};

class GridFilterBar : public QWidget
{
    Q_OBJECT
public:
    explicit GridFilterBar(TReportGrid* grid);
    void Update();
    QString Text() const;
    QToolButton* ClearButton() const { return clear_; }

private:
    TReportGrid* grid_;
    QToolButton* clear_;
    QLabel* label_;
};

// The drop-down list of a column's filter.
class GridFilterList : public QFrame
{
    Q_OBJECT
public:
    GridFilterList(TReportGrid* grid, int column);
    // The texts offered, in order.
    QStringList Items() const;
    // Chooses the item as a click would.
    void Choose(int item);
    QListView* List() const { return list_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TReportGrid* grid_;
    int column_;
    QListView* list_;
    QStringListModel* model_;
    QList<GridArranger::Distinct> values_;
};

// "Özel Süzme": one or two conditions on a column.
class GridFilterDialog : public QDialog
{
    Q_OBJECT
public:
    GridFilterDialog(TReportGrid* grid, int column, QWidget* parent);
    // The filter as entered; unset when the first condition is left empty.
    ColumnFilter Result() const { return result_; }

    QComboBox* Op1;
    QComboBox* Value1;
    QRadioButton* AndBtn;
    QRadioButton* OrBtn;
    QComboBox* Op2;
    QComboBox* Value2;

public slots:
    void accept() override;

private:
    bool ReadCondition(QComboBox* op, QComboBox* value, FilterCondition* out);
    TReportGrid* grid_;
    int column_;
    ColumnFilter result_;
};

// "Özelleştir": the hidden columns, shown again by a drag to the titles or
// by Enter / a double click.
class GridColumnChooser : public QDialog
{
    Q_OBJECT
public:
    explicit GridColumnChooser(TReportGrid* grid);
    void Update();
    QListWidget* List() const { return list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowItem(int row);
    TReportGrid* grid_;
    QListWidget* list_;
    QPoint pressPos_;
};
