#pragma once
// A thin RAII layer over the Firebird C client library. This is the only place
// in the program that calls the client library; everything above it works with
// QVariant values and Unicode text.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <stdexcept>
#include <vector>

#include <ibase.h>

namespace fb {

// The kinds of database error a shop meets, each told to the user in a
// Turkish sentence of its own.
enum class ErrorKind {
    Other,          // anything else: the engine's text alone
    RowInUse,       // the row is being changed at another workstation
    ConnectionLost, // the connection to the server broke while in use
    Duplicate,      // a value that must be unique is there already
    Unreachable,    // the database could not be reached at all
    DiskFull        // no room left on the disk
};

// A database error. message() is the engine's text (UTF-8 lines joined by
// "\n"); what() is what the user reads: for the errors a shop meets a Turkish
// sentence (userLead()), then the engine's text beneath it as the detail.
class Error : public std::runtime_error
{
public:
    Error(const QString& message, long sqlCode = 0, long gdsCode = 0);
    Error(const QString& message, long sqlCode, const std::vector<long>& gdsCodes, const std::vector<long>& osErrors,
          bool attaching);
    QString message() const { return message_; }
    long sqlCode() const { return sqlCode_; }
    long gdsCode() const { return gdsCode_; }
    // Every engine code of the status vector, and the operating-system error
    // numbers it carried.
    const std::vector<long>& gdsCodes() const { return codes_; }
    const std::vector<long>& osErrors() const { return osErrors_; }
    ErrorKind kind() const { return kind_; }
    // The Turkish sentence of the kind; empty for ErrorKind::Other.
    QString userLead() const;
    // Another attachment holds the row (nowait): trying again shortly may
    // succeed.
    bool lockConflict() const;
    // The operation was cancelled (Connection::cancelOperation).
    bool cancelled() const;

private:
    QString message_;
    long sqlCode_;
    long gdsCode_;
    std::vector<long> codes_;
    std::vector<long> osErrors_;
    ErrorKind kind_ = ErrorKind::Other;
};

// The kind of an error from its engine codes and operating-system errors;
// attaching: the error arose while connecting.
ErrorKind classifyError(const std::vector<long>& gdsCodes, const std::vector<long>& osErrors, bool attaching);
// The Turkish sentence of a kind (empty for Other).
QString userLeadOf(ErrorKind kind);

// The error the status vector reports (call only when it reports one).
Error errorFromStatus(const ISC_STATUS* status, bool attaching = false);
// Throws fb::Error built from the status vector when it reports an error.
void check(const ISC_STATUS* status);

// Prepares the process for the embedded engine: points FIREBIRD at the private
// root beside the programs (laying it out when missing and the folder can be
// written; an installed program ships it) and FIREBIRD_LOCK at the lock folder
// dataDir/firebird/lock (made when missing). dataDir is the program's data
// folder (DataDir() of common/core/utils.h), which is programDir itself for a
// copy in a writable folder: every process that opens a database file must use
// the same lock folder. Must run before the first client-library call.
void prepareLocalEnvironment(const QString& programDir, const QString& dataDir = QString());
// The lock folder prepareLocalEnvironment chooses for a data folder.
QString lockFolder(const QString& dataDir);

struct ConnectParams
{
    QString database; // a file path, or host:path
    QString user = QStringLiteral("SYSDBA");
    QString password = QStringLiteral("qelvirnot");
    QString charset = QStringLiteral("WIN1254");
    int dialect = 1;
    // Pages of the attachment's cache; 0: the engine's default.
    int pageBuffers = 0;
    // Sets the database's forced writes (every page written through to the
    // disk at once) for good: 1 on, 0 off, -1 leaves it as it is.
    int forcedWrites = -1;
};

class Connection
{
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void attach(const ConnectParams& params);
    void detach();
    bool attached() const { return handle_ != 0; }
    // Stops the statement running on this connection in another thread; it
    // fails there as cancelled.
    void cancelOperation();
    isc_db_handle* handle() { return &handle_; }
    int dialect() const { return dialect_; }

    // Creates a new database file (dialect 1, WIN1254) and leaves it attached.
    void create(const ConnectParams& params, int pageSize = 8192);

    // True when this attachment reaches its database through a server (a
    // host:path name, or a local file that a server holds, which the client
    // library then opens over the network); false for the embedded engine.
    bool throughServer();

private:
    isc_db_handle handle_ = 0;
    int dialect_ = 1;
};

class Transaction
{
public:
    enum class Mode {
        // write, read_committed, rec_version, nowait
        ReadWrite,
        // read, read_committed, no_rec_version, nowait: a read that meets a
        // row another transaction changed and has not committed yet fails at
        // once (a lock conflict) instead of reading its last committed form.
        LockingReader,
        // read, read_committed, rec_version, nowait: reads only.
        ReadOnly
    };
    explicit Transaction(Connection& connection, Mode mode = Mode::ReadWrite) : connection_(connection), mode_(mode) {}
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void start();
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    bool active() const { return handle_ != 0; }
    // Starts the transaction when it is not running yet.
    isc_tr_handle* handle();
    Connection& connection() { return connection_; }

private:
    Connection& connection_;
    Mode mode_;
    isc_tr_handle handle_ = 0;
};

enum class ColumnType { Text, Integer, Float, DateTime, Memo, Blob, Boolean };

struct Column
{
    QString name;     // alias as the statement names it
    QString relation; // table, when the column comes straight from one
    ColumnType type = ColumnType::Text;
    int size = 0; // characters for text
    bool nullable = true;
    // Text kept in the Turkish order of names (the collation PXW_TURK of
    // schema.sql): the program compares such values by TurkishCompare
    // (common/core/turkishorder.h), others by their Windows-1254 bytes.
    bool turkishOrder = false;
};

// The identity of a text blob, kept in a row until the text is asked for.
struct BlobId
{
    ISC_QUAD quad{};
    friend bool operator==(const BlobId& a, const BlobId& b)
    {
        return a.quad.gds_quad_high == b.quad.gds_quad_high && a.quad.gds_quad_low == b.quad.gds_quad_low;
    }
};

QString readTextBlob(Transaction& tr, const ISC_QUAD& id);
ISC_QUAD writeTextBlob(Transaction& tr, const QString& text);

class Statement
{
public:
    explicit Statement(Transaction& tr);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void prepare(const QString& sql);
    const QString& sql() const { return sql_; }
    bool prepared() const { return handle_ != 0; }
    bool isSelect() const { return isSelect_; }

    int paramCount() const;
    void setParams(const QVector<QVariant>& values);

    // Runs the statement. For a select a cursor is opened; for a statement with
    // RETURNING the single row is available through value() right away.
    void execute();
    bool fetch();
    void closeCursor();

    // Rows touched by the last insert, update or delete.
    int affectedRows();

    const std::vector<Column>& columns() const { return columns_; }
    int columnIndex(const QString& name) const;
    bool isNull(int column) const;
    // Memo columns come back as BlobId unless loadBlobs is true.
    QVariant value(int column, bool loadBlobs = true) const;
    // The fetched row as the client library left it (fb::ColumnRows copies
    // from it without making values).
    const XSQLVAR& raw(int column) const { return out_->sqlvar[column]; }

    // One statement with no result, run at once.
    static void executeImmediate(Transaction& tr, const QString& sql);

private:
    void describeOutput();
    void release();

    Transaction& tr_;
    isc_stmt_handle handle_ = 0;
    QString sql_;
    bool isSelect_ = false;
    bool hasReturning_ = false;
    bool cursorOpen_ = false;
    std::vector<Column> columns_;
    std::unique_ptr<char[]> outBuffer_;
    std::vector<char> dataStorage_;
    XSQLDA* out_ = nullptr;
    std::unique_ptr<char[]> inBuffer_;
    XSQLDA* in_ = nullptr;
    std::vector<std::vector<char>> inData_;
    std::vector<short> inNull_;
    std::vector<short> outNull_;
};

// The service manager of a database engine: the embedded engine's
// ("service_mgr", which runs the service in this process) or a server's
// ("host:service_mgr"). Backup and restore run inside the engine and report
// their progress as lines of text, read one by one with nextLine(). The
// attachment ends with the object.
class Service
{
public:
    Service() = default;
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    void attach(const QString& serviceManager, const QString& user = QStringLiteral("SYSDBA"),
                const QString& password = QStringLiteral("qelvirnot"));
    void detach();
    bool attached() const { return handle_ != 0; }

    // A full, ordinary backup of the database (a path as the engine sees it)
    // into one backup file, with verbose output.
    void startBackup(const QString& database, const QString& backupFile);
    // A restore of the backup file into a new database file, with verbose
    // output; replace lets the engine overwrite an existing file.
    void startRestore(const QString& backupFile, const QString& database, bool replace = false);

    // Waits for the next line of the running service's output and returns it
    // without its line end in *line; false once the output has ended. An
    // error of the service (a database not found, a backup file that cannot
    // be written) arrives here and is thrown as fb::Error.
    bool nextLine(QString* line);

private:
    void start(const QByteArray& request);
    void waitUntilStopped();

    isc_svc_handle handle_ = 0;
    bool embedded_ = false;
    // Lines already received: one answer may carry several lines.
    QStringList pending_;
    bool ended_ = true;
};

// The service manager that serves a database: "host:service_mgr" for a
// server database named host:path, with the path in *pathOnEngine; for a
// local file "service_mgr" (the embedded engine), or "localhost:service_mgr"
// when throughServer says that a server on this machine holds the file.
QString ServiceManagerFor(const QString& database, bool throughServer, QString* pathOnEngine);

// Dialect-1 dates carry a time of day; QDateTime in local time both ways.
QDateTime fromTimestamp(const ISC_TIMESTAMP& ts);
ISC_TIMESTAMP toTimestamp(const QDateTime& dt);

} // namespace fb

Q_DECLARE_METATYPE(fb::BlobId)
