/*
 * Loads the client library at run time with dlopen and resolves every function the program uses
 * into one process-wide Functions table. load() does the work on its first call only, under a
 * mutex, and keeps the outcome in a function-local static: success, or the reason for the first
 * failure. Later calls return that same outcome and never retry. get() hands out the table,
 * loading on demand and throwing fb::Error when the library is not usable.
 */
#include "data/fbapi.h"
#include "data/fb.h"
#include "data/fbend.h"

#include <QByteArray>
#include <QMutex>

#include <dlfcn.h>

namespace fb::api {
namespace {

// The outcome of the single load attempt; error holds the reason only when ok is false.
struct Loaded
{
    bool tried = false;
    bool ok = false;
    QString error;
    Functions functions;
};

Loaded& state()
{
    // A function-local static, built on first use, so every caller shares one record.
    static Loaded loaded;
    return loaded;
}

// Casts the dlsym address to the function-pointer type and, when the symbol is absent, writes a
// Turkish message naming it into error; error is left alone on success.
template <class F>
bool resolve(void* lib, const char* name, F& target, QString& error)
{
    target = reinterpret_cast<F>(::dlsym(lib, name));
    if (!target)
        error = QStringLiteral("%1 işlevi istemci kütüphanesinde yok").arg(QString::fromLatin1(name));
    return target != nullptr;
}

} // namespace

bool load(QString* error)
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    Loaded& s = state();
    const bool first = !s.tried;
    // tried is set before anything can fail, so a failed attempt stays failed for the life of the
    // process.
    if (!s.tried) {
        s.tried = true;
        // The environment variable, when set and non-empty, replaces the default library file
        // name.
        QByteArray name = qgetenv("KOVANET_FBCLIENT");
        if (name.isEmpty())
            name = "libfbclient.so.2";
        // RTLD_NOW makes dlopen resolve the library's own symbols at once, so a library with a
        // missing dependency fails here rather than at some later call.
        void* lib = ::dlopen(name.constData(), RTLD_NOW | RTLD_GLOBAL);
        if (!lib) {
            s.error =
                QStringLiteral("Firebird istemci kütüphanesi yüklenemedi: %1").arg(QString::fromLocal8Bit(::dlerror()));
        } else {
            Functions& f = s.functions;
            // The && chain stops at the first function the library lacks, leaving ok false and
            // error naming that one function.
            s.ok = resolve(lib, "fb_cancel_operation", f.fb_cancel_operation, s.error) &&
                   resolve(lib, "fb_interpret", f.fb_interpret, s.error) &&
                   resolve(lib, "fb_shutdown_callback", f.fb_shutdown_callback, s.error) &&
                   resolve(lib, "isc_attach_database", f.isc_attach_database, s.error) &&
                   resolve(lib, "isc_blob_info", f.isc_blob_info, s.error) &&
                   resolve(lib, "isc_cancel_blob", f.isc_cancel_blob, s.error) &&
                   resolve(lib, "isc_cancel_events", f.isc_cancel_events, s.error) &&
                   resolve(lib, "isc_close_blob", f.isc_close_blob, s.error) &&
                   resolve(lib, "isc_commit_retaining", f.isc_commit_retaining, s.error) &&
                   resolve(lib, "isc_commit_transaction", f.isc_commit_transaction, s.error) &&
                   resolve(lib, "isc_create_blob2", f.isc_create_blob2, s.error) &&
                   resolve(lib, "isc_detach_database", f.isc_detach_database, s.error) &&
                   resolve(lib, "isc_dsql_allocate_statement", f.isc_dsql_allocate_statement, s.error) &&
                   resolve(lib, "isc_dsql_describe", f.isc_dsql_describe, s.error) &&
                   resolve(lib, "isc_dsql_describe_bind", f.isc_dsql_describe_bind, s.error) &&
                   resolve(lib, "isc_dsql_execute", f.isc_dsql_execute, s.error) &&
                   resolve(lib, "isc_dsql_execute2", f.isc_dsql_execute2, s.error) &&
                   resolve(lib, "isc_dsql_execute_immediate", f.isc_dsql_execute_immediate, s.error) &&
                   resolve(lib, "isc_dsql_fetch", f.isc_dsql_fetch, s.error) &&
                   resolve(lib, "isc_dsql_free_statement", f.isc_dsql_free_statement, s.error) &&
                   resolve(lib, "isc_dsql_prepare", f.isc_dsql_prepare, s.error) &&
                   resolve(lib, "isc_dsql_sql_info", f.isc_dsql_sql_info, s.error) &&
                   resolve(lib, "isc_event_counts", f.isc_event_counts, s.error) &&
                   resolve(lib, "isc_get_segment", f.isc_get_segment, s.error) &&
                   resolve(lib, "isc_open_blob2", f.isc_open_blob2, s.error) &&
                   resolve(lib, "isc_put_segment", f.isc_put_segment, s.error) &&
                   resolve(lib, "isc_que_events", f.isc_que_events, s.error) &&
                   resolve(lib, "isc_rollback_retaining", f.isc_rollback_retaining, s.error) &&
                   resolve(lib, "isc_rollback_transaction", f.isc_rollback_transaction, s.error) &&
                   resolve(lib, "isc_service_attach", f.isc_service_attach, s.error) &&
                   resolve(lib, "isc_service_detach", f.isc_service_detach, s.error) &&
                   resolve(lib, "isc_service_query", f.isc_service_query, s.error) &&
                   resolve(lib, "isc_service_start", f.isc_service_start, s.error) &&
                   resolve(lib, "isc_sqlcode", f.isc_sqlcode, s.error) &&
                   resolve(lib, "isc_start_transaction", f.isc_start_transaction, s.error) &&
                   resolve(lib, "isc_vax_integer", f.isc_vax_integer, s.error);
        }
    }
    if (error)
        *error = s.error;
    const bool ok = s.ok;
    // The callback is registered outside the mutex, and only by the call that made the first
    // attempt. registerShutdownCallback goes through get(), which calls load() again only when
    // loading failed.
    lock.unlock();
    // The engine tells the program of its shutdown once the library is in.
    if (first && ok && endWatched())
        registerShutdownCallback();
    return ok;
}

bool isLoaded()
{
    // Loads nothing: before the first load() both flags are false, so this reports false.
    const Loaded& s = state();
    return s.tried && s.ok;
}

const Functions& get()
{
    Loaded& s = state();
    // Without a successful load this calls load(). Since load() never retries, each such get()
    // throws with the stored reason.
    if (!s.tried || !s.ok) {
        QString error;
        if (!load(&error))
            throw Error(error);
    }
    return s.functions;
}

} // namespace fb::api
