/*
 * Wraps the engine's C client API, reached through api::get(), in small classes. Connection holds
 * an attachment; Transaction holds a transaction on it that starts on first use; Statement holds a
 * prepared statement with its own output and parameter buffers; Service holds an attachment to the
 * service manager whose output is read line by line. Each call fills an ISC_STATUS_ARRAY, and
 * check or errorFromStatus turns a failure into fb::Error, whose kind picks a lead text for the
 * user. Text crosses to the engine as Windows-1254 bytes, and timestamps are converted through
 * kFirebirdEpoch.
 */
#include "data/fb.h"
#include "common/core/utils.h"
#include "common/core/win1254.h"
#include "data/fbapi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <unistd.h>

#ifndef KOVANET_INTL_LIBRARY
// A build may define these paths; they are only the sources that prepareLocalEnvironment copies
// into the program's private engine folder.
#define KOVANET_INTL_LIBRARY "/usr/lib/x86_64-linux-gnu/firebird/3.0/intl/libfbintl.so"
#endif
#ifndef KOVANET_MSG_FILE
#define KOVANET_MSG_FILE "/usr/lib/x86_64-linux-gnu/firebird/3.0/firebird.msg"
#endif

namespace fb {

// A single code: codes_ holds it only when it is nonzero, and what() is the message alone, with no
// lead text.
Error::Error(const QString& message, long sqlCode, long gdsCode)
    : std::runtime_error(message.toStdString()), message_(message), sqlCode_(sqlCode), gdsCode_(gdsCode)
{
    if (gdsCode)
        codes_.push_back(gdsCode);
}

namespace {

// The lead text, a blank line, then the engine's message; a kind with no lead gives the message
// alone.
QString displayText(const QString& message, ErrorKind kind)
{
    const QString lead = userLeadOf(kind);
    return lead.isEmpty() ? message : lead + QStringLiteral("\n\n") + message;
}

} // namespace

// what() carries the lead text shown to the user, while message() keeps only the engine's text.
// gdsCode() is the first code of the status.
Error::Error(const QString& message, long sqlCode, const std::vector<long>& gdsCodes, const std::vector<long>& osErrors,
             bool attaching)
    : std::runtime_error(displayText(message, classifyError(gdsCodes, osErrors, attaching)).toStdString()),
      message_(message), sqlCode_(sqlCode), gdsCode_(gdsCodes.empty() ? 0 : gdsCodes.front()), codes_(gdsCodes),
      osErrors_(osErrors), kind_(classifyError(gdsCodes, osErrors, attaching))
{
}

QString Error::userLead() const
{
    return userLeadOf(kind_);
}

bool Error::lockConflict() const
{
    // Only the first code is compared here, whereas classifyError searches all codes;
    // isc_lock_timeout gives the RowInUse kind but is not a lock conflict for this test.
    return gdsCode_ == isc_lock_conflict || gdsCode_ == isc_update_conflict || gdsCode_ == isc_deadlock;
}

bool Error::cancelled() const
{
    return gdsCode_ == isc_cancelled;
}

// The order of the tests sets the priority. For example, a status with both a unique-key violation
// and ENOSPC is DiskFull, and one with both a duplicate and a lock conflict is Duplicate.
ErrorKind classifyError(const std::vector<long>& codes, const std::vector<long>& osErrors, bool attaching)
{
    auto has = [&codes](std::initializer_list<long> wanted) {
        for (long c : codes)
            for (long w : wanted)
                if (c == w)
                    return true;
        return false;
    };
    for (long e : osErrors)
        if (e == ENOSPC || e == EDQUOT)
            return ErrorKind::DiskFull;
    if (has({isc_unique_key_violation, isc_no_dup}))
        return ErrorKind::Duplicate;
    if (has({isc_lock_conflict, isc_update_conflict, isc_deadlock, isc_lock_timeout}))
        return ErrorKind::RowInUse;
    const bool network = has({isc_network_error, isc_net_read_err, isc_net_write_err, isc_net_connect_err,
                              isc_net_init_error, isc_conn_lost, isc_lost_db_connection, isc_connect_reject});
    // While attaching, I/O, open, unavailable and shutdown errors mean the database could not be
    // reached. After attaching, network and shutdown errors mean the connection was lost.
    if (attaching) {
        if (network || has({isc_io_error, isc_io_open_err, isc_unavailable, isc_shutdown, isc_sys_request}))
            return ErrorKind::Unreachable;
        return ErrorKind::Other;
    }
    if (network || has({isc_shutdown, isc_att_shutdown, isc_bad_db_handle}))
        return ErrorKind::ConnectionLost;
    return ErrorKind::Other;
}

QString userLeadOf(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::RowInUse:
        return QStringLiteral("Bu kayıt şu anda başka bir bilgisayarda değiştiriliyor; değişiklik kaydedilemedi. "
                              "Biraz sonra yeniden deneyin.");
    case ErrorKind::ConnectionLost:
        return QStringLiteral("Veritabanıyla bağlantı koptu; son değişiklik kaydedilmemiş olabilir. "
                              "Programı kapatıp yeniden açın.");
    case ErrorKind::Duplicate:
        return QStringLiteral("Bu değer başka bir kayıtta zaten var; aynı değer ikinci kez kaydedilemez.");
    case ErrorKind::Unreachable:
        return QStringLiteral("Veritabanına ulaşılamıyor. Sunucunun açık, ağ bağlantısının ve veritabanı "
                              "dosyasının yerinde olduğunu denetleyin.");
    case ErrorKind::DiskFull:
        return QStringLiteral("Diskte yer kalmadı; değişiklik kaydedilemedi. Diskte yer açıp yeniden deneyin.");
    case ErrorKind::Other:
        break;
    }
    // Other has no lead text.
    return QString();
}

Error errorFromStatus(const ISC_STATUS* status, bool attaching)
{
    const long sqlCode = api::get().isc_sqlcode(status);
    std::vector<long> codes;
    std::vector<long> osErrors;
    // The status vector is a run of tags, each followed by its arguments, ending at isc_arg_end.
    // Engine codes and OS error numbers are collected. A counted string takes two slots (length
    // and pointer); every other tag takes one.
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS tag = *p++;
        switch (tag) {
        case isc_arg_gds:
            codes.push_back(static_cast<long>(*p++));
            break;
        case isc_arg_unix:
            osErrors.push_back(static_cast<long>(*p++));
            break;
        case isc_arg_cstring:
            p += 2;
            break;
        default: // a string, a number, an interpreted text, a SQL state, a warning...
            ++p;
            break;
        }
    }
    QStringList lines;
    const ISC_STATUS* p = status;
    char buf[1024];
    // fb_interpret moves p through the vector, writing one message per call, and returns 0 when
    // none is left.
    while (api::get().fb_interpret(buf, sizeof buf, &p) > 0) {
        // Server messages come in the connection's character set.
        const QByteArray bytes(buf);
        QString line = QString::fromUtf8(bytes);
        // Bytes that are not valid UTF-8 come out with replacement characters, and are then
        // decoded as Windows-1254 instead.
        if (line.contains(QChar::ReplacementCharacter))
            line = win1254::decode(bytes);
        lines << line;
    }
    // The message is never empty; without any text it names the first code, or 0.
    if (lines.isEmpty())
        lines << QStringLiteral("Veritabanı hatası (%1)").arg(codes.empty() ? 0 : codes.front());
    return Error(lines.join(QLatin1Char('\n')), sqlCode, codes, osErrors, attaching);
}

void check(const ISC_STATUS* status)
{
    // An error is status[0] == 1 with a nonzero status[1]; a status holding only warnings passes.
    if (!(status[0] == 1 && status[1] != 0))
        return;
    throw errorFromStatus(status);
}

namespace {

void ensureFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    // The file is rewritten only when it is missing or its content differs. A failure to open it
    // for writing leaves it as it is, and nothing is reported.
    if (f.open(QIODevice::ReadOnly) && f.readAll() == content)
        return;
    f.close();
    QFile out(path);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(content);
}

// A hard link when the file system allows it, otherwise a real copy: the
// engine refuses a symbolic link to its character-set module.
void ensureCopy(const QString& from, const QString& to)
{
    // An existing target is never replaced, and a missing source is skipped.
    if (QFileInfo::exists(to) || !QFileInfo::exists(from))
        return;
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        QFile::copy(from, to);
}

} // namespace

QString lockFolder(const QString& dataDir)
{
    // Lock files go in firebird/lock under the given folder.
    return QDir(dataDir).filePath(QStringLiteral("firebird/lock"));
}

void prepareLocalEnvironment(const QString& programDir, const QString& dataDir)
{
    // Every timestamp read becomes a local date and time. With TZ unset the C
    // library checks /etc/localtime anew (a file status call) at each such
    // conversion: a list of 100,000 rows with two dates paid for 200,000 of
    // them. Naming the same file makes it read once for the run.
    if (qEnvironmentVariableIsEmpty("TZ") && QFile::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
    // FIREBIRD points here whether or not the folder could be filled below.
    const QString root = QDir(programDir).filePath(QStringLiteral("firebird"));
    // The configuration, character-set module and message file are written only into a program
    // folder that can be written.
    if (IsWritableProgramDir(programDir)) {
        QDir().mkpath(root + QStringLiteral("/intl"));
        ensureFile(root + QStringLiteral("/firebird.conf"),
                   "# Private configuration of the embedded engine: several programs on this\n"
                   "# machine share one database file.\n"
                   "ServerMode = SuperClassic\n"
                   "# A program that dies holding locks (killed, crashed, switched off) is found\n"
                   "# by the others only when one waiting for its locks looks for dead processes:\n"
                   "# every DeadlockTimeout seconds (the engine's default, 10, stops everybody's\n"
                   "# saves that long), here once a second.\n"
                   "DeadlockTimeout = 1\n");
        const QString intl = QStringLiteral(KOVANET_INTL_LIBRARY);
        ensureCopy(intl, root + QStringLiteral("/intl/libfbintl.so"));
        ensureCopy(QFileInfo(intl).dir().filePath(QStringLiteral("fbintl.conf")),
                   root + QStringLiteral("/intl/fbintl.conf"));
        ensureCopy(QStringLiteral(KOVANET_MSG_FILE), root + QStringLiteral("/firebird.msg"));
    }
    // Programs given the same data folder use the same lock folder; with no data folder, the
    // program folder is used.
    const QString lock = lockFolder(dataDir.isEmpty() ? programDir : dataDir);
    QDir().mkpath(lock);
    qputenv("FIREBIRD", QFile::encodeName(root));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
}

// ---------------------------------------------------------------- Connection

namespace {

// Each entry is a tag byte, a one-byte length, then the bytes.
void addDpbString(QByteArray& dpb, char tag, const QByteArray& value)
{
    dpb.append(tag);
    dpb.append(static_cast<char>(value.size()));
    dpb.append(value);
}

// A version byte followed by entries. The dialect is a one-byte value, and isc_dpb_utf8_filename
// with an empty value tells the engine that the file name is UTF-8, which matches the toUtf8 in
// attach.
QByteArray buildDpb(const ConnectParams& p)
{
    QByteArray dpb;
    dpb.append(static_cast<char>(isc_dpb_version1));
    addDpbString(dpb, isc_dpb_user_name, p.user.toUtf8());
    addDpbString(dpb, isc_dpb_password, p.password.toUtf8());
    addDpbString(dpb, isc_dpb_lc_ctype, p.charset.toLatin1());
    dpb.append(static_cast<char>(isc_dpb_sql_dialect));
    dpb.append(static_cast<char>(1));
    dpb.append(static_cast<char>(p.dialect));
    dpb.append(static_cast<char>(isc_dpb_utf8_filename));
    dpb.append(static_cast<char>(0));
    // A negative forcedWrites leaves the engine's setting alone. pageBuffers is written as four
    // bytes, low byte first: 2048 gives 00 08 00 00.
    if (p.forcedWrites >= 0) {
        dpb.append(static_cast<char>(isc_dpb_force_write));
        dpb.append(static_cast<char>(1));
        dpb.append(static_cast<char>(p.forcedWrites ? 1 : 0));
    }
    if (p.pageBuffers > 0) {
        dpb.append(static_cast<char>(isc_dpb_num_buffers));
        dpb.append(static_cast<char>(4));
        for (int i = 0; i < 4; ++i)
            dpb.append(static_cast<char>((p.pageBuffers >> (8 * i)) & 0xff));
    }
    return dpb;
}

} // namespace

Connection::~Connection()
{
    // The destructor's detach status is ignored.
    if (handle_) {
        ISC_STATUS_ARRAY status;
        api::get().isc_detach_database(status, &handle_);
    }
}

void Connection::attach(const ConnectParams& params)
{
    if (handle_)
        detach();
    ISC_STATUS_ARRAY status;
    const QByteArray dpb = buildDpb(params);
    const QByteArray name = params.database.toUtf8();
    api::get().isc_attach_database(status, 0, name.constData(), &handle_, static_cast<short>(dpb.size()),
                                   dpb.constData());
    // The handle is reset so that a failed attach leaves the object unattached. attaching=true
    // lets classifyError treat I/O and shutdown errors as Unreachable.
    if (status[0] == 1 && status[1]) {
        handle_ = 0;
        throw errorFromStatus(status, /*attaching=*/true);
    }
    // The dialect is kept for prepare and executeImmediate, which pass it to the engine.
    dialect_ = params.dialect;
}

void Connection::cancelOperation()
{
    if (!handle_)
        return;
    ISC_STATUS_ARRAY status;
    // With fb_cancel_raise, the operation running on this attachment fails with isc_cancelled,
    // which Error::cancelled recognises.
    api::get().fb_cancel_operation(status, &handle_, fb_cancel_raise);
}

void Connection::detach()
{
    if (!handle_)
        return;
    ISC_STATUS_ARRAY status;
    api::get().isc_detach_database(status, &handle_);
    // The handle is cleared before the check, so a failed detach still leaves the object detached.
    handle_ = 0;
    check(status);
}

void Connection::create(const ConnectParams& params, int pageSize)
{
    if (handle_)
        detach();
    // Apostrophes in the path are doubled so that it stays inside its quoted literal; user,
    // password and charset are inserted as they are.
    QString escaped = params.database;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString sql = QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3' PAGE_SIZE %4 "
                                       "DEFAULT CHARACTER SET %5")
                            .arg(escaped, params.user, params.password)
                            .arg(pageSize)
                            .arg(params.charset);
    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = 0;
    // With a zero attachment handle and no transaction, CREATE DATABASE run this way leaves
    // handle_ holding the new attachment.
    api::get().isc_dsql_execute_immediate(status, &handle_, &tr, 0, text.constData(),
                                          static_cast<unsigned short>(params.dialect), nullptr);
    if (status[0] == 1 && status[1]) {
        handle_ = 0;
        throw errorFromStatus(status, /*attaching=*/true);
    }
    dialect_ = params.dialect;
    // Reattach with the ordinary parameters so that the character set of the
    // connection is the program's.
    detach();
    attach(params);
}

// --------------------------------------------------------------- Transaction

Transaction::~Transaction()
{
    // Work left in the transaction is committed; if the commit fails, it is rolled back. Neither
    // result is reported.
    if (handle_) {
        ISC_STATUS_ARRAY status;
        api::get().isc_commit_transaction(status, &handle_);
        if (status[0] == 1 && status[1])
            api::get().isc_rollback_transaction(status, &handle_);
    }
}

void Transaction::start()
{
    // An existing transaction is left running.
    if (handle_)
        return;
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_nowait};
    static const char lockingReader[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_no_rec_version,
                                         isc_tpb_nowait};
    static const char readOnly[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                    isc_tpb_nowait};
    // The default mode reads and writes. LockingReader reads with no_rec_version, so that reading
    // a row with an uncommitted change fails at once (nowait) instead of returning the last
    // committed version. ReadOnly reads committed versions.
    const char* chosen = mode_ == Mode::LockingReader ? lockingReader : mode_ == Mode::ReadOnly ? readOnly : tpb;
    const size_t size = mode_ == Mode::LockingReader ? sizeof lockingReader
                        : mode_ == Mode::ReadOnly    ? sizeof readOnly
                                                     : sizeof tpb;
    ISC_STATUS_ARRAY status;
    api::get().isc_start_transaction(status, &handle_, 1, connection_.handle(), static_cast<unsigned short>(size),
                                     chosen);
    if (status[0] == 1 && status[1]) {
        handle_ = 0;
        check(status);
    }
}

isc_tr_handle* Transaction::handle()
{
    // A transaction starts on first use. After commit or rollback, the next use starts a new one.
    if (!handle_)
        start();
    return &handle_;
}

void Transaction::commit()
{
    if (!handle_)
        return;
    ISC_STATUS_ARRAY status;
    api::get().isc_commit_transaction(status, &handle_);
    check(status);
    // The handle is cleared only after a successful commit, so after a failed commit the
    // transaction can still be rolled back.
    handle_ = 0;
}

void Transaction::commitRetaining()
{
    if (!handle_)
        return;
    ISC_STATUS_ARRAY status;
    // A retaining commit keeps the handle and the open cursors, and the transaction goes on.
    api::get().isc_commit_retaining(status, &handle_);
    check(status);
}

void Transaction::rollback()
{
    if (!handle_)
        return;
    ISC_STATUS_ARRAY status;
    api::get().isc_rollback_transaction(status, &handle_);
    // The handle is cleared before the check, so even a failed rollback leaves no transaction
    // behind.
    handle_ = 0;
    check(status);
}

void Transaction::rollbackRetaining()
{
    if (!handle_)
        return;
    ISC_STATUS_ARRAY status;
    api::get().isc_rollback_retaining(status, &handle_);
    check(status);
}

// ---------------------------------------------------------------- dates

namespace {
const QDate kFirebirdEpoch(1858, 11, 17);
}

QDateTime fromTimestamp(const ISC_TIMESTAMP& ts)
{
    // timestamp_date counts days from kFirebirdEpoch, and timestamp_time counts tenths of a
    // millisecond. For example, 45,000,000 becomes 4,500,000 ms, which is 01:15:00; anything below
    // a millisecond is dropped.
    const QDate date = kFirebirdEpoch.addDays(ts.timestamp_date);
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ts.timestamp_time / 10));
    return QDateTime(date, time);
}

ISC_TIMESTAMP toTimestamp(const QDateTime& dt)
{
    ISC_TIMESTAMP ts;
    // The reverse conversion; milliseconds times ten, so the sub-millisecond digit is always 0.
    ts.timestamp_date = static_cast<ISC_DATE>(kFirebirdEpoch.daysTo(dt.date()));
    ts.timestamp_time = static_cast<ISC_TIME>(dt.time().msecsSinceStartOfDay()) * 10;
    return ts;
}

// ---------------------------------------------------------------- blobs

QString readTextBlob(Transaction& tr, const ISC_QUAD& id)
{
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    ISC_QUAD quad = id;
    // tr.handle() starts the transaction if needed; the blob is opened by its id within it.
    api::get().isc_open_blob2(status, tr.connection().handle(), tr.handle(), &blob, &quad, 0, nullptr);
    check(status);
    // Its length first: reading exactly that much never asks past the end,
    // which the client library reports through an exception of its own
    // (reading 200,000 short memos takes half as long without it).
    qint64 total = -1;
    {
        const char items[] = {isc_info_blob_total_length};
        char info[32] = {};
        ISC_STATUS_ARRAY infoStatus;
        // The answer is the item byte, a two-byte length, then the value of that length. If the
        // query fails, total stays -1 and the loop below reads until the end-of-blob status.
        if (api::get().isc_blob_info(infoStatus, &blob, sizeof items, items, sizeof info, info) == 0 &&
            info[0] == isc_info_blob_total_length) {
            const short len = short(api::get().isc_vax_integer(info + 1, 2));
            total = api::get().isc_vax_integer(info + 3, len);
        }
    }
    QByteArray bytes;
    if (total > 0)
        bytes.reserve(total);
    char chunk[32768];
    // With a known total, the loop stops exactly at it; with -1, it runs until isc_segstr_eof.
    while (total < 0 || bytes.size() < total) {
        unsigned short got = 0;
        const ISC_STATUS rc = api::get().isc_get_segment(status, &blob, &got, sizeof chunk, chunk);
        // isc_segment means the segment was longer than the buffer and the rest comes with the
        // next call; both cases append what arrived.
        if (rc == 0 || rc == isc_segment) {
            bytes.append(chunk, got);
            continue;
        }
        if (rc == isc_segstr_eof)
            break;
        // On an error the blob is closed with a separate status, so that check throws the original
        // error.
        ISC_STATUS_ARRAY closeStatus;
        api::get().isc_close_blob(closeStatus, &blob);
        check(status);
    }
    api::get().isc_close_blob(status, &blob);
    check(status);
    // The bytes are always decoded as Windows-1254.
    return win1254::decode(bytes);
}

ISC_QUAD writeTextBlob(Transaction& tr, const QString& text)
{
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    ISC_QUAD quad{};
    api::get().isc_create_blob2(status, tr.connection().handle(), tr.handle(), &blob, &quad, 0, nullptr);
    check(status);
    const QByteArray bytes = win1254::encode(text);
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        // A segment length is an unsigned short, so text goes in pieces of at most 32000 bytes:
        // 70,000 bytes go as 32000, 32000 and 6000.
        const auto n = static_cast<unsigned short>(std::min<qsizetype>(bytes.size() - pos, 32000));
        api::get().isc_put_segment(status, &blob, n, bytes.constData() + pos);
        if (status[0] == 1 && status[1]) {
            ISC_STATUS_ARRAY cancelStatus;
            // A failed write discards the blob, then throws the write's error.
            api::get().isc_cancel_blob(cancelStatus, &blob);
            check(status);
        }
        pos += n;
    }
    api::get().isc_close_blob(status, &blob);
    check(status);
    // The id that isc_create_blob2 wrote into quad, which a parameter then carries.
    return quad;
}

// ---------------------------------------------------------------- Statement

namespace {

XSQLDA* allocDa(std::unique_ptr<char[]>& storage, int n)
{
    // At least one slot is allocated, and all of it is zeroed; sqln tells the engine how many
    // slots there are.
    const size_t size = XSQLDA_LENGTH(std::max(n, 1));
    storage.reset(new char[size]);
    std::memset(storage.get(), 0, size);
    auto* da = reinterpret_cast<XSQLDA*>(storage.get());
    da->version = SQLDA_VERSION1;
    da->sqln = static_cast<ISC_SHORT>(std::max(n, 1));
    return da;
}

ColumnType typeOf(const XSQLVAR& v)
{
    // The low bit of sqltype is the nullable flag and is masked off. Scaled integers (negative
    // sqlscale) are Float, and unknown types are treated as Text.
    switch (v.sqltype & ~1) {
    case SQL_TEXT:
    case SQL_VARYING:
        return ColumnType::Text;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return v.sqlscale < 0 ? ColumnType::Float : ColumnType::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ColumnType::Float;
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
        return ColumnType::DateTime;
    case SQL_BLOB:
        // Sub-type 1 is a text blob (Memo); any other blob is binary.
        return v.sqlsubtype == 1 ? ColumnType::Memo : ColumnType::Blob;
    case SQL_BOOLEAN:
        return ColumnType::Boolean;
    default:
        return ColumnType::Text;
    }
}

double scaled(qint64 v, int scale)
{
    // Divides by ten once per step of negative scale: 12345 with scale -2 gives 123.45, as a
    // double and so not always exact.
    double d = static_cast<double>(v);
    for (int i = 0; i < -scale; ++i)
        d /= 10.0;
    return d;
}

} // namespace

namespace {

// The statement as the engine takes it: Windows-1254 bytes, passed with their
// length (a NUL inside a literal must not end the text), at most 64 KB.
QByteArray statementBytes(const QString& sql)
{
    // The length goes to the engine as an unsigned short, hence the 65535-byte limit; empty text
    // is refused as well.
    QByteArray text = win1254::encode(sql);
    if (text.isEmpty() || text.size() > 0xFFFF)
        throw Error(text.isEmpty()
                        ? QStringLiteral("Boş komut çalıştırılamaz")
                        : QStringLiteral("Komut çok uzun (%1 bayt; en çok 65535 olabilir)").arg(text.size()));
    return text;
}

} // namespace

Statement::Statement(Transaction& tr) : tr_(tr) {}

Statement::~Statement()
{
    release();
}

void Statement::release()
{
    // DSQL_drop frees the statement in the engine; the pointers into the old buffers are cleared
    // with it.
    if (handle_) {
        ISC_STATUS_ARRAY status;
        api::get().isc_dsql_free_statement(status, &handle_, DSQL_drop);
        handle_ = 0;
    }
    cursorOpen_ = false;
    columns_.clear();
    out_ = nullptr;
    in_ = nullptr;
}

void Statement::prepare(const QString& sql)
{
    // Preparing again first drops the previous statement and its buffers.
    release();
    sql_ = sql;
    ISC_STATUS_ARRAY status;
    api::get().isc_dsql_allocate_statement(status, tr_.connection().handle(), &handle_);
    check(status);
    const QByteArray text = statementBytes(sql);
    // A one-slot area is prepared first; prepare reports the real column count in sqld, and a
    // larger count is described again below.
    out_ = allocDa(outBuffer_, 0);
    api::get().isc_dsql_prepare(status, tr_.handle(), &handle_, static_cast<unsigned short>(text.size()),
                                text.constData(), static_cast<unsigned short>(tr_.connection().dialect()), out_);
    if (status[0] == 1 && status[1]) {
        ISC_STATUS_ARRAY freeStatus;
        api::get().isc_dsql_free_statement(freeStatus, &handle_, DSQL_drop);
        handle_ = 0;
        check(status);
    }

    static const char items[] = {isc_info_sql_stmt_type};
    char info[32];
    // The statement type decides whether execute opens a cursor.
    api::get().isc_dsql_sql_info(status, &handle_, sizeof items, items, sizeof info, info);
    check(status);
    int type = 0;
    // The answer is the item byte, a two-byte length, then the type value.
    if (info[0] == isc_info_sql_stmt_type) {
        const short len = static_cast<short>(api::get().isc_vax_integer(info + 1, 2));
        type = static_cast<int>(api::get().isc_vax_integer(info + 3, len));
    }
    isSelect_ = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;

    if (out_->sqld > out_->sqln) {
        const int n = out_->sqld;
        out_ = allocDa(outBuffer_, n);
        api::get().isc_dsql_describe(status, &handle_, 1, out_);
        check(status);
    }
    describeOutput();
    // A non-SELECT with output columns (a RETURNING clause, or a procedure called with EXECUTE)
    // gets its single row from execute2, without a cursor.
    hasReturning_ = !isSelect_ && !columns_.empty();

    // Parameters must be set again after each prepare; otherwise execute requires that there are
    // none.
    in_ = nullptr;
}

void Statement::describeOutput()
{
    // All columns share one buffer, each aligned to 8 bytes; VARYING gets 2 more bytes for its
    // length prefix. Example: CHAR(3) then INTEGER gives offsets 0 and 8 and a total of 12, so 20
    // bytes are allocated.
    const int n = out_->sqld;
    columns_.clear();
    columns_.reserve(n);
    size_t total = 0;
    std::vector<size_t> offsets(n);
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = out_->sqlvar[i];
        size_t len = v.sqllen;
        if ((v.sqltype & ~1) == SQL_VARYING)
            len += 2;
        total = (total + 7) & ~size_t(7);
        offsets[i] = total;
        total += len;
    }
    // The sqldata pointers are taken after this assign; nothing but describeOutput resizes
    // dataStorage_, so they stay valid until the next prepare.
    dataStorage_.assign(total + 8, 0);
    outNull_.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = out_->sqlvar[i];
        v.sqldata = dataStorage_.data() + offsets[i];
        v.sqlind = &outNull_[i];
        // Every column is marked nullable so that the engine always writes its indicator into
        // outNull_ (-1 for NULL), even for NOT NULL columns.
        v.sqltype |= 1;
        Column c;
        // The alias is used, so a column renamed with AS is found by that name in columnIndex.
        c.name = QString::fromUtf8(v.aliasname, v.aliasname_length);
        c.relation = QString::fromUtf8(v.relname, v.relname_length);
        c.type = typeOf(v);
        c.size = v.sqllen;
        // A text's sub-type is its character set and, above it, the
        // collation: WIN1254 (55) with its collation 1, PXW_TURK.
        const int base = v.sqltype & ~1;
        c.turkishOrder = (base == SQL_TEXT || base == SQL_VARYING) && v.sqlsubtype == 55 + (1 << 8);
        columns_.push_back(c);
    }
}

int Statement::paramCount() const
{
    if (!handle_)
        return 0;
    ISC_STATUS_ARRAY status;
    // A separate temporary area is used so that in_ is not disturbed; sqld holds the full
    // parameter count even though there is only one slot.
    std::unique_ptr<char[]> storage;
    XSQLDA* da = allocDa(storage, 1);
    api::get().isc_dsql_describe_bind(status, const_cast<isc_stmt_handle*>(&handle_), 1, da);
    check(status);
    return da->sqld;
}

void Statement::setParams(const QVector<QVariant>& values)
{
    ISC_STATUS_ARRAY status;
    // Described with as many slots as values first; when the engine reports more, it is described
    // again with that many. A count that differs from the number of values is then refused.
    in_ = allocDa(inBuffer_, std::max<int>(1, values.size()));
    api::get().isc_dsql_describe_bind(status, &handle_, 1, in_);
    check(status);
    if (in_->sqld > in_->sqln) {
        const int n = in_->sqld;
        in_ = allocDa(inBuffer_, n);
        api::get().isc_dsql_describe_bind(status, &handle_, 1, in_);
        check(status);
    }
    const int n = in_->sqld;
    if (values.size() != n)
        throw Error(QStringLiteral("Parametre sayısı uyuşmuyor: %1 beklenirken %2 verildi").arg(n).arg(values.size()));
    // Each parameter owns its bytes in inData_, and sqldata points into them, so these buffers
    // must stay untouched until execute.
    inData_.assign(n, {});
    inNull_.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = in_->sqlvar[i];
        const QVariant& value = values[i];
        std::vector<char>& data = inData_[i];
        v.sqlind = &inNull_[i];
        const int declared = v.sqltype & ~1;
        // A null or invalid value sets the indicator to -1. A zeroed buffer is still given,
        // because sqldata must point somewhere.
        if (value.isNull() || !value.isValid()) {
            inNull_[i] = -1;
            data.assign(std::max<int>(v.sqllen, 8) + 2, 0);
            v.sqldata = data.data();
            v.sqltype = declared | 1;
            continue;
        }
        // A memo text passed as a string of up to 32000 bytes goes as text; a longer one falls
        // through and is first written as a blob with writeTextBlob.
        if (declared == SQL_BLOB && v.sqlsubtype == 1 && value.userType() != qMetaTypeId<BlobId>()) {
            // A text up to the size of a string parameter goes as a string: the
            // engine makes the blob itself, without three calls of ours.
            const QByteArray bytes = win1254::encode(value.toString());
            if (bytes.size() <= 32000) {
                data.assign(bytes.begin(), bytes.end());
                // Empty text still needs a valid pointer; sqllen stays 0.
                if (data.empty())
                    data.push_back(0);
                v.sqldata = data.data();
                v.sqltype = SQL_TEXT | 1;
                v.sqllen = static_cast<ISC_SHORT>(bytes.size());
                v.sqlsubtype = 0;
                v.sqlscale = 0;
                continue;
            }
        }
        if (declared == SQL_BLOB) {
            ISC_QUAD quad;
            // A BlobId passes an existing blob's id unchanged.
            if (value.canConvert<BlobId>() && value.userType() == qMetaTypeId<BlobId>())
                quad = value.value<BlobId>().quad;
            else
                quad = writeTextBlob(tr_, value.toString());
            data.resize(sizeof(ISC_QUAD));
            std::memcpy(data.data(), &quad, sizeof quad);
            v.sqltype = SQL_BLOB | 1;
            v.sqllen = sizeof(ISC_QUAD);
        } else {
            // The type sent follows the QVariant's type, not the declared one, and the engine
            // converts between them. Bool goes as 0 or 1 in a 32-bit integer.
            switch (value.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Bool: {
                const ISC_LONG x = value.toInt();
                data.resize(sizeof x);
                std::memcpy(data.data(), &x, sizeof x);
                v.sqltype = SQL_LONG | 1;
                v.sqllen = sizeof x;
                v.sqlscale = 0;
                break;
            }
            case QMetaType::LongLong:
            case QMetaType::ULongLong: {
                const ISC_INT64 x = value.toLongLong();
                data.resize(sizeof x);
                std::memcpy(data.data(), &x, sizeof x);
                v.sqltype = SQL_INT64 | 1;
                v.sqllen = sizeof x;
                v.sqlscale = 0;
                break;
            }
            case QMetaType::Double:
            case QMetaType::Float: {
                const double x = value.toDouble();
                data.resize(sizeof x);
                std::memcpy(data.data(), &x, sizeof x);
                v.sqltype = SQL_DOUBLE | 1;
                v.sqllen = sizeof x;
                v.sqlscale = 0;
                break;
            }
            case QMetaType::QDateTime:
            case QMetaType::QDate: {
                // A QDate is sent as that day at midnight.
                const QDateTime dt = value.metaType().id() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0))
                                                                               : value.toDateTime();
                const ISC_TIMESTAMP ts = toTimestamp(dt);
                data.resize(sizeof ts);
                std::memcpy(data.data(), &ts, sizeof ts);
                v.sqltype = SQL_TIMESTAMP | 1;
                v.sqllen = sizeof ts;
                break;
            }
            // Any other type goes as its text in Windows-1254; for example, the string "12" bound
            // to an INTEGER parameter is converted by the engine.
            default: {
                const QByteArray bytes = win1254::encode(value.toString());
                data.assign(bytes.begin(), bytes.end());
                if (data.empty())
                    data.push_back(0);
                v.sqltype = SQL_TEXT | 1;
                v.sqllen = static_cast<ISC_SHORT>(bytes.size());
                v.sqlsubtype = 0;
                v.sqlscale = 0;
                break;
            }
            }
        }
        v.sqldata = data.data();
    }
}

void Statement::execute()
{
    if (!handle_)
        throw Error(QStringLiteral("Hazırlanmamış komut çalıştırılamaz"));
    // Any open cursor is closed first, so executing again starts afresh.
    closeCursor();
    ISC_STATUS_ARRAY status;
    // in_ is null after a prepare with no setParams.
    if (!in_) {
        // A statement without parameters; still describe the bind area so that
        // one that does have parameters reports it clearly.
        in_ = allocDa(inBuffer_, 1);
        api::get().isc_dsql_describe_bind(status, &handle_, 1, in_);
        check(status);
        if (in_->sqld != 0)
            throw Error(QStringLiteral("Komutun parametreleri verilmedi"));
    }
    if (hasReturning_) {
        // execute2 fills out_ with the returned row directly, so its values are read right after
        // execute, without fetch; the cursor stays closed.
        api::get().isc_dsql_execute2(status, tr_.handle(), &handle_, 1, in_, out_);
        check(status);
    } else {
        api::get().isc_dsql_execute(status, tr_.handle(), &handle_, 1, in_);
        check(status);
        // A cursor is opened only for SELECT; for any other statement, fetch returns false.
        cursorOpen_ = isSelect_;
    }
}

bool Statement::fetch()
{
    if (!cursorOpen_)
        return false;
    ISC_STATUS_ARRAY status;
    const ISC_STATUS rc = api::get().isc_dsql_fetch(status, &handle_, 1, out_);
    // 100 means no more rows. The cursor is closed here, so further fetches return false without
    // calling the engine.
    if (rc == 100) {
        closeCursor();
        return false;
    }
    check(status);
    return true;
}

void Statement::closeCursor()
{
    if (cursorOpen_ && handle_) {
        ISC_STATUS_ARRAY status;
        // DSQL_close ends the cursor but keeps the prepared statement for another execute.
        api::get().isc_dsql_free_statement(status, &handle_, DSQL_close);
    }
    cursorOpen_ = false;
}

int Statement::affectedRows()
{
    // The answer is isc_info_sql_records and a two-byte length, then items each with a two-byte
    // length and a value, up to isc_info_end; p starts past that three-byte header.
    static const char items[] = {isc_info_sql_records};
    char info[128];
    ISC_STATUS_ARRAY status;
    api::get().isc_dsql_sql_info(status, &handle_, sizeof items, items, sizeof info, info);
    check(status);
    if (info[0] != isc_info_sql_records)
        return 0;
    int total = 0;
    const char* p = info + 3;
    while (*p != isc_info_end) {
        const char item = *p++;
        const short len = static_cast<short>(api::get().isc_vax_integer(p, 2));
        p += 2;
        const int count = static_cast<int>(api::get().isc_vax_integer(p, len));
        p += len;
        // Inserted, updated and deleted rows are summed, and selected rows are not: 2 inserts and
        // 1 delete give 3.
        if (item == isc_info_req_insert_count || item == isc_info_req_update_count || item == isc_info_req_delete_count)
            total += count;
    }
    return total;
}

int Statement::columnIndex(const QString& name) const
{
    // Names are compared without regard to case, and the first match wins when two columns share a
    // name.
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

bool Statement::isNull(int column) const
{
    // isNull and value read the row of the last fetch or execute2; the column must lie within
    // columns().
    return outNull_[column] < 0;
}

QVariant Statement::value(int column, bool loadBlobs) const
{
    const XSQLVAR& v = out_->sqlvar[column];
    if (outNull_[column] < 0)
        return QVariant();
    const char* d = v.sqldata;
    switch (v.sqltype & ~1) {
    case SQL_TEXT: {
        // CHAR values come space-padded, so trailing spaces are dropped: "AB " becomes "AB".
        qsizetype len = v.sqllen;
        while (len > 0 && d[len - 1] == ' ')
            --len;
        return win1254::decode(d, len);
    }
    case SQL_VARYING: {
        short len;
        // A VARYING value starts with its two-byte length.
        std::memcpy(&len, d, 2);
        return win1254::decode(d + 2, len);
    }
    case SQL_SHORT: {
        short x;
        std::memcpy(&x, d, 2);
        // A scaled value becomes a double; otherwise SMALLINT and INTEGER become int, and BIGINT
        // becomes qlonglong.
        return v.sqlscale < 0 ? QVariant(scaled(x, v.sqlscale)) : QVariant(int(x));
    }
    case SQL_LONG: {
        ISC_LONG x;
        std::memcpy(&x, d, 4);
        return v.sqlscale < 0 ? QVariant(scaled(x, v.sqlscale)) : QVariant(int(x));
    }
    case SQL_INT64: {
        ISC_INT64 x;
        std::memcpy(&x, d, 8);
        return v.sqlscale < 0 ? QVariant(scaled(x, v.sqlscale)) : QVariant(qlonglong(x));
    }
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, d, 4);
        return double(x);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x;
        std::memcpy(&x, d, 8);
        return x;
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, d, sizeof ts);
        return fromTimestamp(ts);
    }
    case SQL_TYPE_DATE: {
        ISC_DATE x;
        std::memcpy(&x, d, sizeof x);
        // A DATE becomes a QDateTime at midnight; a TIME becomes a QTime.
        return QDateTime(kFirebirdEpoch.addDays(x), QTime(0, 0));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME x;
        std::memcpy(&x, d, sizeof x);
        return QTime::fromMSecsSinceStartOfDay(static_cast<int>(x / 10));
    }
    case SQL_BLOB: {
        ISC_QUAD quad;
        std::memcpy(&quad, d, sizeof quad);
        // Text blobs are read and decoded only when loadBlobs is set; otherwise their id is
        // returned for later reading. Binary blobs always give their id.
        if (v.sqlsubtype == 1) {
            if (!loadBlobs)
                return QVariant::fromValue(BlobId{quad});
            return readTextBlob(tr_, quad);
        }
        return QVariant::fromValue(BlobId{quad});
    }
    case SQL_BOOLEAN:
        // A boolean is one byte, and any nonzero value is true.
        return *d != 0;
    default:
        return QVariant();
    }
}

void Statement::executeImmediate(Transaction& tr, const QString& sql)
{
    ISC_STATUS_ARRAY status;
    const QByteArray text = statementBytes(sql);
    // No parameters and no output; the connection's dialect is passed.
    api::get().isc_dsql_execute_immediate(status, tr.connection().handle(), tr.handle(),
                                          static_cast<unsigned short>(text.size()), text.constData(),
                                          static_cast<unsigned short>(tr.connection().dialect()), nullptr);
    check(status);
}

// ---------------------------------------------------------------- attachment kind

bool Connection::throughServer()
{
    // The engine knows how this attachment reached it: by a network protocol,
    // or (embedded) by none.
    Transaction tr(*this);
    // The check runs in a transaction of its own, which is committed before returning.
    Statement st(tr);
    st.prepare(QStringLiteral("SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS "
                              "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
    st.execute();
    // An embedded attachment has no protocol, so a null or blank value means not through a server.
    const bool remote = st.fetch() && !st.isNull(0) && !st.value(0).toString().trimmed().isEmpty();
    st.closeCursor();
    tr.commit();
    return remote;
}

// ---------------------------------------------------------------- Service

namespace {

// Service parameter blocks: in the attachment's block a text has a one-byte
// length, in a request a two-byte (little-endian) length; a number is four
// bytes, little-endian.
void addSpbAttachString(QByteArray& spb, char tag, const QByteArray& value)
{
    spb.append(tag);
    // The one-byte length limits values to 255 bytes, and longer ones are cut to that.
    spb.append(static_cast<char>(std::min<qsizetype>(value.size(), 255)));
    spb.append(value.left(255));
}

void addSpbString(QByteArray& spb, char tag, const QString& value)
{
    const QByteArray bytes = value.toUtf8();
    spb.append(tag);
    // A two-byte length, low byte first: 300 bytes give 0x2C then 0x01.
    spb.append(static_cast<char>(bytes.size() & 0xff));
    spb.append(static_cast<char>((bytes.size() >> 8) & 0xff));
    spb.append(bytes);
}

void addSpbInteger(QByteArray& spb, char tag, quint32 value)
{
    spb.append(tag);
    for (int i = 0; i < 4; ++i)
        spb.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

// The same fallback as for error text: invalid UTF-8 is decoded as Windows-1254 instead.
QString decodeServiceText(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.contains(QChar::ReplacementCharacter))
        text = win1254::decode(bytes);
    return text;
}

} // namespace

Service::~Service()
{
    // Errors from detaching are swallowed because a destructor must not throw.
    try {
        detach();
    } catch (const Error&) {
        // Nothing more can be done with an attachment that fails to end.
    }
}

void Service::waitUntilStopped()
{
    // A service that reported an error may still be winding up in the engine;
    // the attachment ends (and the process may end) only after it stopped.
    static const char items[] = {isc_info_svc_running};
    // Polls at most 600 times with 50 ms between polls, about 30 seconds, and stops early on an
    // error or a missing answer.
    for (int i = 0; i < 600 && handle_; ++i) {
        char buffer[16] = {};
        ISC_STATUS_ARRAY status;
        api::get().isc_service_query(status, &handle_, nullptr, 0, nullptr, static_cast<unsigned short>(sizeof items),
                                     items, static_cast<unsigned short>(sizeof buffer), buffer);
        if ((status[0] == 1 && status[1]) || buffer[0] != isc_info_svc_running)
            return;
        // The running value is four bytes, and 0 means the service has stopped.
        if (api::get().isc_vax_integer(buffer + 1, 4) == 0)
            return;
        QThread::msleep(50);
    }
}

void Service::attach(const QString& serviceManager, const QString& user, const QString& password)
{
    if (handle_)
        detach();
    QByteArray spb;
    spb.append(static_cast<char>(isc_spb_version));
    spb.append(static_cast<char>(isc_spb_current_version));
    addSpbAttachString(spb, isc_spb_user_name, user.toUtf8());
    addSpbAttachString(spb, isc_spb_password, password.toUtf8());
    const QByteArray name = serviceManager.toUtf8();
    ISC_STATUS_ARRAY status;
    api::get().isc_service_attach(status, static_cast<unsigned short>(name.size()), name.constData(), &handle_,
                                  static_cast<unsigned short>(spb.size()), spb.constData());
    if (status[0] == 1 && status[1]) {
        handle_ = 0;
        check(status);
    }
    // Only a name with no colon, such as "service_mgr", is the embedded engine;
    // "localhost:service_mgr" goes through a server.
    embedded_ = !serviceManager.contains(QLatin1Char(':'));
    pending_.clear();
    // With ended_ set, nextLine returns false until a service is started.
    ended_ = true;
}

void Service::detach()
{
    if (!handle_)
        return;
    // Waiting first keeps the detach from cutting off a service that is still running.
    waitUntilStopped();
    ISC_STATUS_ARRAY status;
    api::get().isc_service_detach(status, &handle_);
    // The handle is cleared before the check, so a failed detach still leaves the object detached.
    handle_ = 0;
    pending_.clear();
    ended_ = true;
    // The embedded engine runs the service on a thread of this process that
    // is still ending when the service says it stopped; a process that exits
    // meanwhile (the database tool, right after its backup) crashes inside
    // the engine as the library is unloaded. Measured: 20 ms are enough.
    if (embedded_)
        QThread::msleep(100);
    // The status is checked only after the pause, so an error is still raised once the pause is
    // over.
    check(status);
}

void Service::start(const QByteArray& request)
{
    if (!handle_)
        throw Error(QStringLiteral("Servis yöneticisine bağlanılmadı"));
    ISC_STATUS_ARRAY status;
    api::get().isc_service_start(status, &handle_, nullptr, static_cast<unsigned short>(request.size()),
                                 request.constData());
    check(status);
    pending_.clear();
    // Output can be read from now on.
    ended_ = false;
}

void Service::startBackup(const QString& database, const QString& backupFile)
{
    QByteArray request;
    request.append(static_cast<char>(isc_action_svc_backup));
    addSpbString(request, isc_spb_dbname, database);
    addSpbString(request, isc_spb_bkp_file, backupFile);
    request.append(static_cast<char>(isc_spb_verbose));
    start(request);
}

void Service::startRestore(const QString& backupFile, const QString& database, bool replace)
{
    QByteArray request;
    request.append(static_cast<char>(isc_action_svc_restore));
    addSpbString(request, isc_spb_bkp_file, backupFile);
    addSpbString(request, isc_spb_dbname, database);
    // isc_spb_res_create makes the restore fail when the target file exists; isc_spb_res_replace
    // overwrites it.
    addSpbInteger(request, isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
    request.append(static_cast<char>(isc_spb_verbose));
    start(request);
}

bool Service::nextLine(QString* line)
{
    // Loops until a non-blank line is queued or the output ends, because one answer may hold only
    // blank lines.
    while (pending_.isEmpty()) {
        if (ended_ || !handle_)
            return false;
        static const char items[] = {isc_info_svc_line};
        std::vector<char> buffer(32000);
        ISC_STATUS_ARRAY status;
        api::get().isc_service_query(status, &handle_, nullptr, 0, nullptr, static_cast<unsigned short>(sizeof items),
                                     items, static_cast<unsigned short>(buffer.size()), buffer.data());
        // A failed query ends the output and throws.
        if (status[0] == 1 && status[1]) {
            ended_ = true;
            check(status);
        }
        const char* p = buffer.data();
        const char* end = p + buffer.size();
        // An answer is the line item, a two-byte length, then the text; anything else ends the
        // output.
        if (*p != isc_info_svc_line || p + 3 > end) {
            ended_ = true;
            break;
        }
        const int length = static_cast<int>(api::get().isc_vax_integer(p + 1, 2));
        p += 3;
        if (length <= 0 || p + length > end) {
            // The empty line ends the output.
            ended_ = true;
            break;
        }
        // One answer may hold several lines; each is shown on its own.
        const QString text = decodeServiceText(QByteArray(p, length));
        for (QString piece : text.split(QLatin1Char('\n'))) {
            // Trailing whitespace is dropped, and lines left blank are not queued.
            while (!piece.isEmpty() && piece.back().isSpace())
                piece.chop(1);
            if (!piece.trimmed().isEmpty())
                pending_.append(piece);
        }
    }
    if (pending_.isEmpty())
        return false;
    *line = pending_.takeFirst();
    return true;
}

// Example: "srv:/data/x.gdb" gives "srv:service_mgr" and the path "/data/x.gdb". In "C:\x.gdb" the
// colon is at index 1, so the name is local, and throughServer then chooses between the local
// server and the embedded engine.
QString ServiceManagerFor(const QString& database, bool throughServer, QString* pathOnEngine)
{
    // "host:path"; a one-letter prefix would be a drive letter.
    const qsizetype colon = database.indexOf(QLatin1Char(':'));
    if (colon > 1) {
        if (pathOnEngine)
            *pathOnEngine = database.mid(colon + 1);
        return database.left(colon) + QStringLiteral(":service_mgr");
    }
    if (pathOnEngine)
        *pathOnEngine = database;
    return throughServer ? QStringLiteral("localhost:service_mgr") : QStringLiteral("service_mgr");
}

} // namespace fb
