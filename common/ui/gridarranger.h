#pragma once
// The arranging grid's rules without a window: the columns and their kinds,
// the rows they read, and how the rows are filtered, sorted, grouped and
// summed. TReportGrid (reportgrid.h) shows what this computes; tests and
// exports use it directly.
//
// Every comparison works on the stored value, never on the text drawn: numbers
// as numbers, dates as dates, option and bit-set columns by their stored code,
// texts in Turkish alphabetical order (QCollator for tr_TR). Each column keeps
// an index of its distinct values (ranks), built once per reading of the rows,
// so that sorting, grouping, filtering and the filter lists cost integer
// comparisons.
#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QStyleOptionViewItem;

// How a column's values are read, compared and drawn.
enum class GridKind {
    Text,     // compared in Turkish alphabetical order
    Memo,     // text drawn on one line, the whole text as tooltip
    Number,   // a number as it is ("12345")
    Amount,   // a number in the column's format ("#,##0.00 TL")
    Date,     // a day: dd.MM.yyyy, compared by the day
    DateTime, // dd.MM.yyyy hh:mm
    Option,   // a stored code 0..n-1 drawn as its caption
    BitSet,   // a stored bit set drawn as the captions of its set bits
    Progress, // a number drawn as a bar from 0 to the column's maximum
    Rating    // a number drawn as stars, 0 to the column's maximum
};

// A total of a column over the rows shown.
enum class GridSummary { None, Sum, Min, Max, Count, Average };

// One column of the grid.
struct ReportColumn
{
    QString name;  // the key: a field name of the dataset, unique in the grid
    QString title; // the header text
    GridKind kind = GridKind::Text;
    int width = 100;
    // Zero: by kind (numbers right, dates and codes centred, texts left).
    Qt::Alignment alignment = {};
    // Amount/Number/Progress: a number format ("#,##0.00 TL", ",0.00", "0 %");
    // Date/DateTime: a QDate format. Empty: the kind's own.
    QString format;
    // Option and BitSet captions, by code or by bit (lowest first).
    QStringList captions;
    // Progress and Rating: the value of a full bar or of all stars.
    double maximum = 100;
    bool visible = true;
    // The text drawn for a stored value; empty function: by kind.
    std::function<QString(const QVariant& value)> text;
    // Paints a cell in place of the kind's drawing; return false to draw it the
    // usual way. The rectangle is option.rect; the row is the source row.
    std::function<bool(QPainter* painter, const QStyleOptionViewItem& option, const QVariant& value, int row)> paint;

    static ReportColumn Make(const QString& name, const QString& title, GridKind kind, int width,
                             const QString& format = QString());
    static ReportColumn Coded(const QString& name, const QString& title, GridKind kind, int width,
                              const QStringList& captions);

    // The alignment used: the column's own or its kind's.
    Qt::Alignment EffectiveAlignment() const;
    // True for the kinds that sum and average.
    bool IsNumeric() const;
    // The text drawn for a stored value.
    QString DisplayText(const QVariant& value) const;
};

// The rows a grid shows: any table of values, one value per column of the
// grid, in the grid's column order (the order of SetColumns, not of the view).
class GridRowSource
{
public:
    virtual ~GridRowSource() = default;
    virtual int RowCount() const = 0;
    virtual QVariant Value(int row, int column) const = 0;
    // A value read once in a pass over every row (an export): a source that
    // keeps what it reads on demand (a dataset's memos) may let it go.
    virtual QVariant PassValue(int row, int column) const { return Value(row, column); }
    // A pass over every row of these columns begins (ends): a source may read
    // what it reads on demand for all rows at once.
    virtual void BeginPass(const QList<int>& columns) const { Q_UNUSED(columns); }
    virtual void EndPass() const {}
};

// Rows held in memory, e.g. a summary computed by a window.
class GridListRows : public GridRowSource
{
public:
    GridListRows() = default;
    explicit GridListRows(QList<QVariantList> rows) : rows_(std::move(rows)) {}
    int RowCount() const override { return static_cast<int>(rows_.size()); }
    QVariant Value(int row, int column) const override
    {
        const QVariantList& r = rows_[row];
        return column < r.size() ? r[column] : QVariant();
    }
    QList<QVariantList>& Rows() { return rows_; }

private:
    QList<QVariantList> rows_;
};

// Filters: a column's filter is one condition, or two joined by "and" or "or".
enum class FilterOp {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Like,    // the drawn text matches a pattern: % any run of characters, _ one character
    NotLike, // the drawn text does not match the pattern
    Empty,   // the cell draws nothing
    NotEmpty
};

struct FilterCondition
{
    FilterOp op = FilterOp::Equal;
    // The value compared with, in the column's stored form (a number, a
    // QDateTime, a text); for Like and NotLike the pattern text.
    QVariant value;
    // The value as the user saw or typed it, for the filter bar.
    QString shown;
};

struct ColumnFilter
{
    QList<FilterCondition> conditions; // one or two
    bool any = false;                  // true: "or", false: "and"
    bool IsSet() const { return !conditions.isEmpty(); }
};

// The Turkish texts of the filter operators: "eşittir", "eşit değildir", ...
QString FilterOpText(FilterOp op);
// "=", "<>", "<", "<=", ">", ">=", "benzer", "benzemez", "boş", "boş değil"
QString FilterOpSymbol(FilterOp op);
// The summary names of the footer menu and of the footer cells: "Toplam",
// "En düşük", "En yüksek", "Sayı", "Ortalama", "Yok".
QString GridSummaryText(GridSummary summary);

// Reads a typed text as a stored value of the column: numbers with a Turkish
// or a plain decimal point ("1.234,5", "1234.5"), dates dd.mm.yyyy, option
// captions (or their codes), texts as they are. Returns an invalid QVariant
// when the text is no value of the column.
QVariant ParseGridValue(const ReportColumn& column, const QString& text);

// The arranging engine.
class GridArranger
{
public:
    struct SortKey
    {
        int column = 0;
        bool descending = false;
        friend bool operator==(const SortKey&, const SortKey&) = default;
    };

    // One line of the arranged view.
    enum class LineKind : quint8 { Row, GroupHeader, GroupFooter };
    struct Line
    {
        LineKind kind = LineKind::Row;
        quint8 level = 0; // group nesting of the line (0: outermost group)
        int index = 0;    // Row: source row; group lines: group number
    };
    struct Group
    {
        int level = 0;
        int column = 0;
        int begin = 0; // range in Ordered()
        int end = 0;
        int parent = -1;
        int row = 0; // a source row of the group (its value)
        bool expanded = true;
    };

    GridArranger();
    ~GridArranger();
    GridArranger(const GridArranger&) = delete;
    GridArranger& operator=(const GridArranger&) = delete;

    void SetColumns(const QList<ReportColumn>& columns);
    const QList<ReportColumn>& Columns() const { return columns_; }
    ReportColumn& Column(int c) { return columns_[c]; }
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    int ColumnByName(const QString& name) const;

    // The rows; not owned. Call RowsChanged() when they change.
    void SetSource(const GridRowSource* source);
    const GridRowSource* Source() const { return source_; }
    void RowsChanged();

    // The arrangement. Each change is applied by the next Arrange().
    void SetSort(const QList<SortKey>& keys);
    const QList<SortKey>& Sort() const { return sort_; }
    void SetGrouping(const QList<SortKey>& groups); // outermost first
    const QList<SortKey>& Grouping() const { return groups_; }
    void SetFilter(int column, const ColumnFilter& filter); // an unset filter clears it
    const ColumnFilter& Filter(int column) const;
    void ClearFilters();
    bool HasFilter() const;
    void SetSummary(int column, GridSummary summary);
    GridSummary Summary(int column) const;
    bool HasSummary() const;
    void SetGroupFooters(bool on);
    bool GroupFooters() const { return groupFooters_; }

    // Applies the filters, the sort and the grouping; keeps the expansion of
    // groups that still exist (new groups start expanded).
    void Arrange();
    // Lines of the view, honouring collapsed groups.
    const std::vector<Line>& Lines() const { return lines_; }
    // The same with every group expanded (what an export writes).
    std::vector<Line> ExpandedLines() const;
    // The filtered rows in their arranged order.
    const std::vector<int>& Ordered() const { return ordered_; }
    int FilteredCount() const { return static_cast<int>(ordered_.size()); }
    const std::vector<Group>& Groups() const { return groups_list_; }
    void SetExpanded(int group, bool expanded);
    void SetAllExpanded(bool expanded);

    // The stored value and the drawn text of a cell.
    QVariant Value(int row, int column) const;
    QString Text(int row, int column) const;
    // The stored value for a pass over every row (see GridRowSource::PassValue).
    QVariant PassValue(int row, int column) const;
    // "Sonuç : Tamam (12 kayıt)"
    QString GroupCaption(int group) const;
    int GroupRowCount(int group) const;

    // The summary of a column over the filtered rows, or over one group's rows;
    // invalid when there is none or no value to summarise.
    QVariant SummaryValue(int column) const;
    QVariant GroupSummaryValue(int group, int column) const;
    // "Toplam: 1.234,50 TL"; empty without a summary.
    QString SummaryText(int column) const;
    QString GroupSummaryText(int group, int column) const;
    // Which summaries make sense for the column (Sayı and Yok always).
    bool SummaryAllowed(int column, GridSummary summary) const;

    // The distinct values of a column among all rows, in sort order, each as
    // a stored value and its text; empty cells are left out.
    struct Distinct
    {
        QVariant value;
        QString text;
    };
    QList<Distinct> DistinctValues(int column) const;

    // "[Sonuç] = 'Tamam' ve [Genel Toplam] > 100"; empty without filters.
    QString FilterText() const;
    QString ColumnFilterText(int column) const;

    // Compares two stored values of a column as sorting does (<0, 0, >0).
    int CompareValues(int column, const QVariant& a, const QVariant& b) const;

private:
    struct Index;
    const Index& IndexOf(int column) const;
    bool RowPasses(int row) const;
    std::vector<char> PassByRank(int column) const;
    void BuildGroups();
    void BuildLines();
    QVariant SummaryOver(int column, int begin, int end) const;
    QString SummaryTextOf(int column, const QVariant& value) const;
    QString GroupKey(int group) const;

    QList<ReportColumn> columns_;
    const GridRowSource* source_ = nullptr;
    QList<SortKey> sort_;
    QList<SortKey> groups_;
    QHash<int, ColumnFilter> filters_;
    QHash<int, GridSummary> summaries_;
    bool groupFooters_ = false;

    mutable std::vector<std::unique_ptr<Index>> indexes_;
    std::vector<int> ordered_;
    std::vector<Group> groups_list_;
    std::vector<Line> lines_;
    QSet<QString> collapsed_;
};
