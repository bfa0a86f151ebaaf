#pragma once
// Datasets in the manner of the windows that use them: a connection and one
// transaction shared by every dataset, tables read in the order of a named
// index within a filter condition, queries whose statement text a window
// replaces, fields by name, and the states inactive, browse, edit and insert.
//
// A dataset keeps the rows it read in memory. Memo columns are read when a
// value is first asked for, so opening a large table costs one pass over its
// plain columns only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "data/fb.h"

class TDataSet;
class TIBTransaction;

enum class DSState { Inactive, Browse, Edit, Insert };

// The column of every table that holds the row's version (see schema.sql): a
// dataset reads it with the row but shows it as no field.
inline constexpr char kRowVersionColumn[] = "DEGISIM_NO";
using FieldType = fb::ColumnType;

// A dataset error that is no database error (wrong state, unknown field, a value
// that does not convert). what() is UTF-8.
class DataSetError : public std::runtime_error
{
public:
    explicit DataSetError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A save refused because another workstation saved a change to one of the
// same fields after this row was read (the row's version moved on). fresh()
// is the row as it is now (fields, then the row version).
class RowChangedError : public DataSetError
{
public:
    explicit RowChangedError(const QVector<QVariant>& fresh);
    const QVector<QVariant>& fresh() const { return fresh_; }

private:
    QVector<QVariant> fresh_;
};

// The message of a RowChangedError.
QString RowChangedText();

class TIBDatabase : public QObject
{
    Q_OBJECT
public:
    explicit TIBDatabase(QObject* parent = nullptr);
    ~TIBDatabase() override;

    QString DatabaseName;
    // "user_name=...", "password=...", "lc_ctype=..."
    QStringList Params;
    int SQLDialect = 1;
    TIBTransaction* DefaultTransaction = nullptr;
    std::function<void()> AfterConnect;
    std::function<void()> BeforeDisconnect;

    void Open();
    void Close();
    bool Connected() const { return connection_.attached(); }
    void SetConnected(bool value) { value ? Open() : Close(); }

    fb::Connection& connection() { return connection_; }
    // The key columns of a named index as an ORDER BY list ("ADI, SOYADI").
    QString OrderByForIndex(const QString& indexName);

private:
    fb::Connection connection_;
    std::map<QString, QString> indexOrder_;
};

class TIBTransaction : public QObject
{
    Q_OBJECT
public:
    explicit TIBTransaction(TIBDatabase* db, QObject* parent = nullptr);
    ~TIBTransaction() override;

    QStringList Params; // "read_committed", "rec_version", "nowait"
    bool DefaultActionCommit = true;

    void StartTransaction();
    void Commit();
    void CommitRetaining();
    void Rollback();
    bool InTransaction() const;
    TIBDatabase* Database() const { return db_; }
    fb::Transaction& tr();
    // Ends the transaction by its default action (commit; rollback when the
    // commit fails). Called when the connection closes.
    void EndByDefault();

private:
    TIBDatabase* db_;
    std::unique_ptr<fb::Transaction> tr_;
};

class TField
{
public:
    TField(TDataSet* ds, int index, const QString& name, FieldType type, int size)
        : ds_(ds), index_(index), name_(name), type_(type), size_(size)
    {
    }

    const QString& FieldName() const { return name_; }
    FieldType DataType() const { return type_; }
    int Size() const { return size_; }
    int Index() const { return index_; }
    TDataSet* DataSet() const { return ds_; }
    // The database keeps the column in the Turkish order of names: compare its
    // values by TurkishCompare (common/core/turkishorder.h).
    bool TurkishOrder() const { return turkishOrder_; }
    void SetTurkishOrder(bool on) { turkishOrder_ = on; }

    QVariant Value() const;
    void SetValue(const QVariant& value);
    bool IsNull() const;
    void Clear() { SetValue(QVariant()); }

    QString AsString() const;
    void SetAsString(const QString& text);
    int AsInteger() const;
    void SetAsInteger(int v) { SetValue(v); }
    double AsFloat() const;
    void SetAsFloat(double v) { SetValue(v); }
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& v) { SetValue(v); }

    // Display format of a float field ("###,##0 TL", ",0.00"); empty: plain.
    QString DisplayFormat;
    QString DisplayText() const;

private:
    TDataSet* ds_;
    int index_;
    QString name_;
    FieldType type_;
    int size_;
    bool turkishOrder_ = false;
};

// Formats a number the way display formats ask ("###,##0 TL", ",0.00") with
// Turkish separators.
QString FormatFloat(const QString& format, double value);

enum LocateOption { loCaseInsensitive = 1, loPartialKey = 2 };

class TDataSet : public QObject
{
    Q_OBJECT
public:
    explicit TDataSet(const QString& name, QObject* parent = nullptr);
    ~TDataSet() override;

    TIBDatabase* Database = nullptr;
    TIBTransaction* Transaction = nullptr;

    DSState State() const { return state_; }
    bool Active() const { return state_ != DSState::Inactive; }
    bool Editing() const { return state_ == DSState::Edit || state_ == DSState::Insert; }

    void Open();
    void Close();
    void SetActive(bool value) { value ? Open() : Close(); }
    // Reads the rows again with the current statement and returns to the row
    // with the same OTOMATIK when there is one, to the first row otherwise.
    void Refresh();

    void First();
    void Last();
    void Next();
    void Prior();
    void MoveBy(int distance);
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const { return rows_.empty() && state_ != DSState::Insert; }
    int RecordCount() const { return static_cast<int>(rows_.size()); }
    // 1-based; 0 when there is no current row.
    int RecNo() const { return cur_ + 1; }
    void SetRecNo(int recNo);

    // Fields: several names may be joined by ';' with a QVariantList of values.
    bool Locate(const QString& fields, const QVariant& values, int options = 0);

    TField* FieldByName(const QString& name) const;
    TField* FindField(const QString& name) const;
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField* Fields(int i) const { return fields_[i].get(); }
    QStringList FieldNames() const;

    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts pending changes before the cursor moves or the rows are re-read.
    void CheckBrowseMode();
    bool Modified() const { return modified_; }
    virtual bool CanModify() const { return false; }

    // Values of any row, for grids and reports. A memo is read when first
    // asked for and kept with its row.
    QVariant CellValue(int row, int column) const;
    // The same, but a memo not read yet is read without being kept: for one
    // pass over every row (an export), which would otherwise hold every memo
    // of the table in memory.
    QVariant PeekValue(int row, int column) const;

    // The version of the current row as it was read (while editing: of the
    // row being edited, as it was before the edit; null for a new row or a
    // row not changed since versions came); null when the statement did not
    // read it. Raised by every save of the row, here or elsewhere.
    QVariant RowVersion() const;
    bool HasRowVersion() const { return !columnSlot_.empty() && hasVersion_; }

    // Bound inputs register how to write their pending text into the row; a
    // post writes them all first (a typed value not yet written when the
    // focus is still in its input). The handler goes with its owner.
    void RegisterEditor(QObject* owner, std::function<void()> flush);
    void UnregisterEditor(QObject* owner);
    void UpdateRecord();

    // Suspends the notifications of bound controls while a batch of moves runs.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // Hooks, one handler each, set by the data module or the window shown.
    std::function<void(TDataSet*)> AfterOpen;
    std::function<void(TDataSet*)> AfterInsert;
    std::function<void(TDataSet*)> BeforePost;
    std::function<void(TDataSet*)> AfterPost;
    std::function<void(TDataSet*)> BeforeDelete;
    std::function<void(TDataSet*)> AfterDelete;
    std::function<void(TDataSet*)> AfterScroll;

    // Field values for the current row (the edit buffer while editing).
    QVariant value(int column) const;
    void setValue(int column, const QVariant& value);

signals:
    void StateChange();
    // A field changed (its name) or the whole record did (empty name: moved,
    // opened, refreshed, cancelled).
    void DataChange(const QString& fieldName);
    // The set of rows changed (opened, closed, refreshed, inserted, deleted).
    void RowsReset();
    // One row's values changed after a post.
    void RowUpdated(int row);

protected:
    virtual QString SelectSQL() const = 0;
    // Writes the edit buffer; returns the row as stored.
    // An update compares the row's version with the one read (original): a
    // row changed elsewhere meanwhile in other fields only takes those
    // changes and is written; one changed in a field this save changes too
    // throws RowChangedError, and nothing is written.
    virtual void PostRow(bool inserting, QVector<QVariant>& row, const QVector<QVariant>& original);
    virtual void DeleteRow(const QVector<QVariant>& row);
    // For memos whose blob could not be read by its identity.
    virtual QVariant ReloadValue(int row, int column) const;
    virtual QStringList SelectedFields() const { return {}; }

    void ReadRows();
    void SetState(DSState s);
    void NotifyData(const QString& field);
    void NotifyRows();
    void CheckActive() const;
    int OtomatikIndex() const { return otomatik_; }
    const std::vector<QVector<QVariant>>& Rows() const { return rows_; }
    fb::Transaction& Trans() const;

private:
    void BuildFields(const std::vector<fb::Column>& columns);
    void MoveTo(int row);
    QVariant LoadMemo(int row, int column) const;

    DSState state_ = DSState::Inactive;
    std::vector<std::unique_ptr<TField>> fields_;
    std::map<QString, int> fieldIndex_; // upper-case name
    mutable std::vector<QVector<QVariant>> rows_;
    QVector<QVariant> buffer_;
    QVector<QVariant> original_;
    int cur_ = -1;
    int insertedAt_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    bool modified_ = false;
    int otomatik_ = -1;
    int disableCount_ = 0;
    bool pendingNotify_ = false;
    QString fieldsSignature_;
    // Statement column -> place in a row (-1: not kept); a row holds the
    // fields and, after them, the row version.
    std::vector<int> columnSlot_;
    bool hasVersion_ = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> editors_;
};

class TIBTable : public TDataSet
{
    Q_OBJECT
public:
    using TDataSet::TDataSet;

    QString TableName;
    QString IndexName;
    QString Filter;
    bool Filtered = false;
    // Columns read; empty: every column of the table.
    QStringList FieldList;
    bool ReadOnly = false;

    bool CanModify() const override { return !ReadOnly; }

protected:
    QString SelectSQL() const override;
    void PostRow(bool inserting, QVector<QVariant>& row, const QVector<QVariant>& original) override;
    void DeleteRow(const QVector<QVariant>& row) override;
    QVariant ReloadValue(int row, int column) const override;
    // The row with this OTOMATIK as the database holds it now (fields, then
    // the row version); false when there is none.
    bool ReadRowById(const QVariant& otomatik, QVector<QVariant>& row) const;
};

class TIBQuery : public TDataSet
{
    Q_OBJECT
public:
    using TDataSet::TDataSet;

    // The statement; replacing it closes the query.
    QString SQL() const { return sql_; }
    void SetSQL(const QString& sql);
    // Runs a statement that returns no rows (update, delete, insert).
    void ExecSQL();
    int RowsAffected() const { return rowsAffected_; }

protected:
    QString SelectSQL() const override { return sql_; }

private:
    QString sql_;
    int rowsAffected_ = 0;
};

// A data source: the place where windows attach their state-change and
// data-change handlers for one dataset.
class TDataSource : public QObject
{
    Q_OBJECT
public:
    TDataSource(const QString& name, TDataSet* dataSet, QObject* parent = nullptr);
    TDataSet* DataSet() const { return dataSet_; }
    DSState State() const { return dataSet_ ? dataSet_->State() : DSState::Inactive; }

signals:
    void StateChange();
    void DataChange(const QString& fieldName);

private:
    QPointer<TDataSet> dataSet_;
};

// Puts a value between apostrophes for SQL text, doubling every apostrophe in
// it, so nothing typed can end the literal.
QString QuotedStr(const QString& value);
// 'dd.mm.yyyy'
QString SqlDate(const QDate& date);
