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

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "data/fb.h"
#include "data/rowkeys.h"

class QTimer;
namespace fb {
class BackgroundReader;
class SearchCopy;
class PackedRows;
} // namespace fb

class TDataSet;
class TIBTransaction;

enum class DSState { Inactive, Browse, Edit, Insert };

// The column of every table that holds the row's version (see schema.sql): a
// dataset reads it with the row but shows it as no field.
inline constexpr char kRowVersionColumn[] = "DEGISIM_NO";
using FieldType = fb::ColumnType;

// A dataset error that is no database error (wrong state, unknown field, a value
// that does not convert). what() is UTF-8.
// Questions over the keys of a dataset read by key (TDataSet::KeysWhere,
// FirstKeyWhere, CompareKeys), asked of the dataset itself or, off the
// window's thread, on its background reader's connection.
struct KeyQuestions
{
    std::function<std::vector<QVariantList>(const QString& condition, const QVector<QVariant>& params, int limit,
                                            const QString& walkedBy)>
        keysWhere;
    std::function<QVariantList(const QString& condition, const QVector<QVariant>& params)> firstKeyWhere;
    std::function<int(const QVariantList& a, const QVariantList& b)> compareKeys;
};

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
    // The parameters a second connection to the same database needs.
    fb::ConnectParams ConnectionParams() const;
    // The key columns of a named index as an ORDER BY list ("ADI, SOYADI").
    QString OrderByForIndex(const QString& indexName);
    struct IndexInfo
    {
        QString name;
        QStringList segments;
        bool descending = false;
    };
    // The active indexes of a table.
    const std::vector<IndexInfo>& IndexesOf(const QString& table);
    // Counts the connections made: what was prepared on an earlier one is
    // no longer valid.
    int Generation() const { return generation_; }

private:
    fb::Connection connection_;
    std::map<QString, QString> indexOrder_;
    std::map<QString, std::vector<IndexInfo>> indexes_;
    int generation_ = 0;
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
    // A second, read-only transaction on the connection whose reads fail at
    // once at a row another transaction changed and has not committed: it
    // tells how far the committed changes reach (TDataSet::RefreshChanges).
    fb::Transaction& Reader();
    // The values of the change generator read on this connection, with when
    // they were read (TDataSet::RefreshChanges).
    void NoteChangeGenerator(qint64 value);
    // The newest value read at or before `when`; the oldest one kept when
    // none is that old; `otherwise` when none was read.
    qint64 ChangeGeneratorAt(std::chrono::steady_clock::time_point when, qint64 otherwise) const;
    // Ends the transaction by its default action (commit; rollback when the
    // commit fails). Called when the connection closes.
    void EndByDefault();

private:
    TIBDatabase* db_;
    std::unique_ptr<fb::Transaction> tr_;
    std::unique_ptr<fb::Transaction> reader_;
    std::deque<std::pair<std::chrono::steady_clock::time_point, qint64>> generatorSeen_;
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

    // Rows read a screen at a time in the order of their key, as the lists
    // and the moves need them, instead of all at opening: for large tables.
    // The dataset then holds a stretch of its result, no more than a few
    // screens around the rows in use: RecordCount and RecNo count within that
    // stretch, while Bof and Eof, First and Last, Locate and the moves work on
    // the whole result. Needs a statement whose order gives every row its
    // place (a table by a listing index, a query of one table, see
    // rowkeys::SplitSelect); any other is read whole.
    bool FetchOnDemand = false;
    // Reading by key now.
    bool Keyed() const { return keyed_; }
    // Rows beyond the held stretch, after or before it.
    bool CanFetchForward() const { return Active() && !atTail_; }
    bool CanFetchBackward() const { return Active() && !atHead_; }
    // Reads the next screen of rows after (before) the held ones; the count
    // (for a background reading: asks for them, 0).
    int FetchForward();
    int FetchBackward();
    // The current row is the first (last) of the whole result.
    bool AtFirstRow() const;
    bool AtLastRow() const;
    // Rows read from the database since the dataset was made: the work the
    // openings, moves and refreshes cost.
    qint64 RowsRead() const { return rowsRead_; }
    // The row version up to which every change is held; -1 when changes are
    // brought in by reading every row again.
    qint64 ChangesHeldUpTo() const { return lastSeen_; }
    // Reading by key: the key (values of the order's columns) of the first
    // row of the result, in the dataset's order, that also meets `condition`
    // (SQL, "?" for each of params); empty when none. Nothing moves.
    QVariantList FirstKeyWhere(const QString& condition, const QVector<QVariant>& params);
    // Reading by key: the keys of up to `limit` rows of the result that also
    // meet `condition`, in no particular order; fewer than `limit` are all
    // there are. walkedBy: a column whose index the database walks in order
    // to them, stopping at the limit (without it the database may gather
    // every row meeting the condition first).
    std::vector<QVariantList> KeysWhere(const QString& condition, const QVector<QVariant>& params, int limit,
                                        const QString& walkedBy = QString());
    // Reading by key: moves to the first row whose key is at or after `key`,
    // the rows around it read.
    void SeekKey(const QVariantList& key);
    // Reading by key: the columns of the key, and two keys compared as the
    // database orders them (each column by its own order, see
    // rowkeys::Compare).
    const QStringList& KeyNames() const { return keyNames_; }
    int CompareKeys(const QVariantList& a, const QVariantList& b) const;
    // The three questions above, asked of this dataset now.
    KeyQuestions Questions();
    // Reading by key without holding up the window: `find` asks its
    // questions on the background reader's connection and thread and answers
    // the key of the row to go to (empty: none); back on the window's thread
    // the dataset moves there (SeekKey) and tells SeekAnswered. A newer seek,
    // a background reading or closing the dataset drops an unanswered one.
    void SeekInBackground(std::function<QVariantList(const KeyQuestions&)> find);
    // A seek in the background was asked for and has not been answered.
    bool Seeking() const { return seekJob_ != 0 && seekJob_ == backgroundJob_; }

    // Opens with the statement read on a connection and a thread of its own
    // (fb::BackgroundReader): the dataset is open at once, still empty, and
    // its rows come in as they are found, a screen at a time (then as the
    // list or the moves ask for more), the first becoming the current row.
    // For searches over large tables that must never hold up the window. A
    // statement the database refuses fails here, at once; closing or opening
    // again drops the rows still to come.
    void OpenInBackground();
    // Rows of a background reading may still come.
    bool Fetching() const { return Active() && background_ && !atTail_; }
    // Rows of a background reading were asked for and have not come yet.
    bool AwaitingRows() const { return Fetching() && static_cast<int>(rows_.size()) < requested_; }
    // Lets the connection of the background readings go now (it goes by
    // itself a few seconds after the dataset closes).
    void ReleaseBackground();
    // A copy of the searched columns of the dataset's table (a search
    // window's, for as long as it is open): a background reading of
    // "SELECT * FROM table WHERE column LIKE '...'" over one of them finds
    // its rows in the copy instead of in a pass over the table, the rows
    // themselves read as the statement gives them. The copy is read in the
    // background half a second on (or by the first search); null lets it go.
    void SetSearchCopy(std::shared_ptr<fb::SearchCopy> copy);
    const fb::SearchCopy* SearchCopyInUse() const { return searchCopy_.get(); }

    // Opens a read-only dataset with its rows packed as the database sent
    // them (see fb::PackedRows), for reports over many rows: the whole result
    // read at once, values made only when asked for (CellValue, PeekValue,
    // the fields of the current row), no QVariant kept per cell. The moves,
    // Locate and Refresh work as usual; reading by key and reading in the
    // background do not apply. Until the dataset closes.
    void OpenPacked();
    // The same on rows of SelectSQL() read elsewhere (fb::PackedReader).
    void OpenPacked(std::unique_ptr<fb::PackedRows> rows);
    bool Packed() const { return packed_ != nullptr; }
    // A packed dataset about to give the memos of these fields for every row
    // (an export) reads their texts in one statement, the rows found by
    // OTOMATIK, instead of one blob after another; a memo changed since the
    // rows were read, or a long one, is still read by its own blob, so the
    // texts are the ones the rows were read with. Held until ForgetMemos.
    // Does nothing for other datasets.
    void ReadMemosAhead(const std::vector<int>& fields);
    void ForgetMemos();
    // Memo texts a packed dataset holds.
    qsizetype MemosHeld() const;

    // Brings in what changed in the table since the rows were read: changed
    // rows are put in their place in the order (or taken out when they no
    // longer meet the filter), deleted ones removed, and the cursor stays on
    // its row, or goes to the first row when its row is gone. The database
    // tells which rows changed (row versions and the log of deleted rows,
    // see schema.sql); when that cannot be told (the log no longer reaches
    // back far enough, or a great many rows changed) the rows are read again
    // as Refresh does.
    void RefreshChanges();

    void First();
    void Last();
    void Next();
    void Prior();
    void MoveBy(int distance);
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const { return rows_.empty() && state_ != DSState::Insert; }
    int RecordCount() const;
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
    // The set of rows changed as a whole (opened, closed, refreshed).
    void RowsReset();
    // One row's values changed after a post or a change elsewhere.
    void RowUpdated(int row);
    // Rows came into (went out of) the held stretch at first, the rows after
    // them moving on (back).
    void RowsInserted(int first, int count);
    void RowsRemoved(int first, int count);
    // A background reading handed over rows (finished: the last of them).
    void Fetched(bool finished);
    // A background reading ended with the database's error.
    void FetchFailed(const QString& message);
    // A seek in the background was answered (found: the dataset moved), or
    // the database refused it.
    void SeekAnswered(bool found);
    void SeekFailed(const QString& message);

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
    // The statement as a table, a condition and an order for reading by key;
    // false when it has none.
    virtual bool StatementShape(rowkeys::SelectParts& shape) const;
    // The table whose changes RefreshChanges brings in; empty for none.
    virtual QString ChangedTable() const { return {}; }

    void ReadRows();
    // The order that gives every row of the shape its place: its ORDER BY
    // completed by an index of the table, OTOMATIK last.
    QStringList KeyFor(const rowkeys::SelectParts& shape) const;
    void SetState(DSState s);
    void NotifyData(const QString& field);
    void NotifyRows();
    void ShowEnd();
    void CheckActive() const;
    int OtomatikIndex() const { return otomatik_; }
    const std::vector<QVector<QVariant>>& Rows() const { return rows_; }
    fb::Transaction& Trans() const;

private:
    using Row = QVector<QVariant>;
    void BuildFields(const std::vector<fb::Column>& columns);
    void MapPackedFields();
    void MoveTo(int row);
    QVariant LoadMemo(int row, int column) const;

    void OpenRows();
    int FindHeld(const std::vector<int>& cols, const QVariantList& wanted, int options, int from) const;

    // Reading by key (datasetrows.cpp).
    fb::Statement& Prepared(const QString& sql);
    QString KeyedWhere(const QString& condition) const;
    // The rows around a key, as a statement gives its columns (before the
    // key: nearest first).
    struct RowsAround
    {
        std::vector<Row> before, after;
        bool read = false;
    };
    void SeekAnswer(int job, const QVariantList& key, const QString& error, RowsAround around);
    void SeekKey(const QVariantList& key, RowsAround* around);
    void CheckGeneration();
    void ForgetStatements();
    int FetchInto(fb::Statement& st, std::vector<Row>& out, int limit);
    bool PrepareKey();
    QString PageSql(const QString& condition, bool descending, int first) const;
    int ReadSteps(const std::vector<rowkeys::Step>& steps, bool descending, std::vector<Row>& out, int limit);
    void ReadHead();
    void ReadTail();
    void ReadAround(const QVariantList& key);
    // The rows held become those read around a key (before it, nearest
    // first; from it on).
    void TakeAround(std::vector<Row>& before, std::vector<Row>& after);
    QVariantList KeyOf(const Row& row) const;
    int PlaceOf(const QVariantList& key, bool* outside) const;
    void TrimHead();
    void TrimTail();
    bool LocateByQuery(const QVariantList& values, const std::vector<int>& cols);
    void PlaceRow(bool inserting, const Row& row);
    void BackgroundRows(int job, std::vector<Row> rows, bool finished, const QString& error);
    fb::BackgroundReader& Reader();
    // Changes (datasetrows.cpp).
    qint64 WatchFrom();
    void StartWatching(qint64 settledBefore);
    qint64 SettledUpTo(qint64 from, qint64 generator, int* changedRows);
    bool ApplyChanges(qint64 from);
    void EmitInserted(int first, int count);
    void EmitRemoved(int first, int count);
    void EmitUpdated(int row);

    static constexpr int kPage = 100;
    static constexpr int kMaxHeld = 1000;
    static constexpr int kMostChanges = 500;
    // Up to this many changed rows are read one by one, more in one pass.
    static constexpr size_t kFewChanges = 32;
    // How far back the changes are walked and read again at every refresh.
    static constexpr std::chrono::seconds kChangeOverlap{5};
    bool keyed_ = false;
    bool atHead_ = true;
    bool atTail_ = true;
    rowkeys::SelectParts shape_;
    std::vector<int> keySlots_;
    // For each key column: its texts are in the Turkish order of names.
    std::vector<bool> keyTurkish_;
    QStringList keyNames_;
    int trimmedAtHead_ = 0;
    // Changes up to this row version are in the rows held; -1: not followed.
    qint64 lastSeen_ = -1;
    qint64 rowsRead_ = 0;
    std::map<QString, std::unique_ptr<fb::Statement>> statements_;
    std::map<QString, std::unique_ptr<fb::Statement>> probes_;
    int statementsGeneration_ = -1;
    bool background_ = false;
    int backgroundJob_ = 0;
    int seekJob_ = 0;
    int requested_ = 0;
    std::unique_ptr<fb::BackgroundReader> reader_;
    std::shared_ptr<fb::SearchCopy> searchCopy_;
    // The columns of the last search of the copy, and its statement.
    std::vector<fb::Column> copyColumns_;
    QString copyColumnsSql_;
    int copyColumnsGeneration_ = -1;
    // The rows of OpenPacked (rows_ then stays empty).
    std::unique_ptr<fb::PackedRows> packed_;
    std::vector<int> fieldColumn_; // field -> statement column there
    bool wantPacked_ = false;
    std::unique_ptr<fb::PackedRows> givenRows_; // for OpenPacked(rows)
    QTimer* releaseTimer_ = nullptr;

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
    bool StatementShape(rowkeys::SelectParts& shape) const override;
    QString ChangedTable() const override { return TableName.toUpper(); }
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
    QVariant ReloadValue(int row, int column) const override;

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
