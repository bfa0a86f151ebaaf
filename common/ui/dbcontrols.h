#pragma once
// Inputs, lists and the navigator bound to a field of a data-module dataset
// through its data source. They show the current row, follow moves and
// refreshes, write typed values back into the row, and start editing when the
// user types into a browsing row (a new row on an empty table).
#include <QAbstractTableModel>
#include <QColor>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QWidget>

#include <functional>

#include "data/dataset.h"

class QToolButton;

// What every bound input shares: the binding and the automatic edit.
class DataLink : public QObject
{
    Q_OBJECT
public:
    DataLink(QWidget* control, std::function<void()> load, std::function<void()> store);

    void Bind(TDataSource* source, const QString& fieldName);
    TDataSource* Source() const { return source_; }
    TDataSet* DataSet() const { return source_ ? source_->DataSet() : nullptr; }
    TField* Field() const;
    const QString& FieldName() const { return fieldName_; }

    // Puts the row into editing before the user's change lands: edit on a
    // browsing row, a new row on an empty table. False when the control must
    // not change (no dataset, or it cannot be edited).
    bool EnsureEditing();
    bool Editable() const;

    // The control's text differs from the field and is to be written.
    bool modified = false;
    // Writes a pending change into the row (and clears modified).
    void Flush();
    void Reload();

private:
    void OnDataChange(const QString& field);
    void OnStateChange();

    QWidget* control_;
    QPointer<TDataSource> source_;
    QString fieldName_;
    std::function<void()> load_;
    std::function<void()> store_;
    bool busy_ = false;
};

// Single-line text input over a text, integer, float or date field.
class TDBEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* parent = nullptr);
    void Bind(TDataSource* source, const QString& fieldName, int maxLength = -1);
    DataLink* Link() const { return link_; }
    // Runs when the focus leaves the input for another control of its window
    // (not when another window or a pop-up takes it), after the typed value
    // was written.
    std::function<void()> OnExit;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    // The text shown for the field's value; amounts override it.
    virtual QString TextOf(TField* f) const;
    virtual void Store(TField* f);

    DataLink* link_;
};

// Multi-line text over a memo or a long text field.
class TDBMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* parent = nullptr);
    void Bind(TDataSource* source, const QString& fieldName, int maxLength = -1);
    DataLink* Link() const { return link_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    DataLink* link_;
    int maxLength_ = -1;
};

// One column of a bound list.
struct GridColumn
{
    QString field;
    QString title;
    int width = 120;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Float columns: a display format such as "###,##0 TL"; dates: a QDate
    // format ("dd.MM.yyyy").
    QString format;
};

class TDataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TDataSetModel(TDataSet* dataSet, QList<GridColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // A dataset read a screen at a time gives its next rows when the list
    // reaches its end.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    const QList<GridColumn>& Columns() const { return columns_; }
    TDataSet* DataSet() const { return dataSet_; }
    QString DisplayText(int row, int column) const;

    // Colours of a row: background and text, set by the owner (state colours).
    std::function<void(int row, bool selected, QColor& background, QColor& text)> RowColors;
    int currentRow = -1;

private:
    int FieldIndex(int column) const;

    QPointer<TDataSet> dataSet_;
    QList<GridColumn> columns_;
    mutable QVector<int> fieldIndex_;
    // The rows as the views were told of them.
    int count_ = 0;
};

// A read-only list of a dataset's rows; the selected row is the dataset's
// current row both ways.
class TDBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);
    void Bind(TDataSource* source, const QList<GridColumn>& columns);
    TDataSetModel* Model() const { return model_; }
    TDataSet* DataSet() const { return source_ ? source_->DataSet() : nullptr; }

signals:
    void RowActivated();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void SyncFromDataSet();
    void OnCurrentChanged(const QModelIndex& current);
    // The rows before the first one held, when the list is scrolled to its
    // top; the rows in sight stay where they are.
    void FetchBackward();

    QPointer<TDataSource> source_;
    TDataSetModel* model_ = nullptr;
    bool syncing_ = false;
    bool fetchingBack_ = false;
};

// First, previous, next and last over a dataset.
class TDBNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit TDBNavigator(QWidget* parent = nullptr);
    void Bind(TDataSource* source);
    QToolButton* FirstBtn;
    QToolButton* PriorBtn;
    QToolButton* NextBtn;
    QToolButton* LastBtn;

private:
    void UpdateButtons();
    QPointer<TDataSource> source_;
};

// The standard row padding of the program's lists: Turkish capitals keep
// their dots.
int ListRowHeight(const QWidget* w);
// The colour of the frame around a list's current row.
QColor RowFrameColor();
