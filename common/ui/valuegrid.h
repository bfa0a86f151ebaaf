#pragma once
// A read-only grid of computed rows (no dataset behind it): text, number,
// progress-bar and star-rating columns, sorting by a click on a column title
// (a second click on the same title reverses the order exactly; F9 does the
// same for the current column), and an optional footer row under the columns.
//
// The rows are handed over whole (SetRows), so that a grid of a hundred
// thousand rows fills in one step. Values are kept as given and sorted by
// them: numbers as numbers, text in Turkish alphabetical order. Rows with
// equal values keep the order they were given in.
#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QTableView>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <functional>

enum class ValueKind {
    Text,     // a QString, left-aligned
    Number,   // an integer or a float, right-aligned
    Progress, // a float from 0 to 100, drawn as a bar with its text on it
    Rating    // an integer from 0 to 5, drawn as stars
};

struct ValueColumn
{
    QString title;
    ValueKind kind = ValueKind::Text;
    int width = 100;
    // The text of a value; empty: the value as text (numbers as decimal
    // integers when whole).
    std::function<QString(const QVariant&)> format;
};

class TValueModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TValueModel(QObject* parent = nullptr);

    void SetColumns(const QList<ValueColumn>& columns);
    const QList<ValueColumn>& Columns() const { return columns_; }
    // Replaces every row; the current sort is applied to them.
    void SetRows(QVector<QVector<QVariant>> rows);
    void Clear() { SetRows({}); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // DisplayRole: the text; UserRole: the value; TextAlignmentRole.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // -1 when unsorted.
    int SortColumn() const { return sortColumn_; }
    Qt::SortOrder SortOrder() const { return sortOrder_; }
    // The value and the text at a row as shown (after sorting).
    QVariant Value(int row, int column) const;
    QString Text(int row, int column) const;
    // The row as given to SetRows of a row as shown.
    int SourceRow(int row) const;

private:
    void applySort();
    QString textOf(const QVariant& v, int column) const;

    QList<ValueColumn> columns_;
    QVector<QVector<QVariant>> rows_;
    QVector<int> order_; // shown row -> given row
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

// The footer row: one text under each column that has one, kept under its
// column while columns are resized and the grid scrolls sideways.
class TFooterBar : public QWidget
{
    Q_OBJECT
public:
    explicit TFooterBar(QTableView* view, QWidget* parent = nullptr);
    void SetText(int column, const QString& text);
    QString Text(int column) const;
    void Clear();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QTableView* view_;
    QVector<QString> texts_;
};

class TValueGrid : public QWidget
{
    Q_OBJECT
public:
    explicit TValueGrid(QWidget* parent = nullptr);

    QTableView* View;
    TValueModel* Model;
    TFooterBar* Footer;

    void SetColumns(const QList<ValueColumn>& columns);
    void SetRows(QVector<QVector<QVariant>> rows) { Model->SetRows(std::move(rows)); }
    void Clear();
    int RowCount() const { return Model->rowCount(); }

    // Sorts as clicks on the column's title would leave it, and shows the mark.
    void SortBy(int column, Qt::SortOrder order);
    // What a click on the column's title does: ascending for a new column,
    // the reverse order for the sorted one.
    void ClickTitle(int column);

    void SetFooterVisible(bool visible);
    void SetFooter(int column, const QString& text) { Footer->SetText(column, text); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
