#pragma once
// The Firebird client library, loaded when it is first needed rather than
// linked: a machine without it still starts the program, which then says that
// the database cannot be reached instead of failing before its first window.
#include <ibase.h>

#include <QString>

namespace fb::api {

struct Functions
{
    decltype(&::fb_cancel_operation) fb_cancel_operation = nullptr;
    decltype(&::fb_interpret) fb_interpret = nullptr;
    decltype(&::fb_shutdown_callback) fb_shutdown_callback = nullptr;
    decltype(&::isc_attach_database) isc_attach_database = nullptr;
    decltype(&::isc_blob_info) isc_blob_info = nullptr;
    decltype(&::isc_cancel_blob) isc_cancel_blob = nullptr;
    decltype(&::isc_cancel_events) isc_cancel_events = nullptr;
    decltype(&::isc_close_blob) isc_close_blob = nullptr;
    decltype(&::isc_commit_retaining) isc_commit_retaining = nullptr;
    decltype(&::isc_commit_transaction) isc_commit_transaction = nullptr;
    decltype(&::isc_create_blob2) isc_create_blob2 = nullptr;
    decltype(&::isc_detach_database) isc_detach_database = nullptr;
    decltype(&::isc_dsql_allocate_statement) isc_dsql_allocate_statement = nullptr;
    decltype(&::isc_dsql_describe) isc_dsql_describe = nullptr;
    decltype(&::isc_dsql_describe_bind) isc_dsql_describe_bind = nullptr;
    decltype(&::isc_dsql_execute) isc_dsql_execute = nullptr;
    decltype(&::isc_dsql_execute2) isc_dsql_execute2 = nullptr;
    decltype(&::isc_dsql_execute_immediate) isc_dsql_execute_immediate = nullptr;
    decltype(&::isc_dsql_fetch) isc_dsql_fetch = nullptr;
    decltype(&::isc_dsql_free_statement) isc_dsql_free_statement = nullptr;
    decltype(&::isc_dsql_prepare) isc_dsql_prepare = nullptr;
    decltype(&::isc_dsql_sql_info) isc_dsql_sql_info = nullptr;
    decltype(&::isc_event_counts) isc_event_counts = nullptr;
    decltype(&::isc_get_segment) isc_get_segment = nullptr;
    decltype(&::isc_open_blob2) isc_open_blob2 = nullptr;
    decltype(&::isc_put_segment) isc_put_segment = nullptr;
    decltype(&::isc_que_events) isc_que_events = nullptr;
    decltype(&::isc_rollback_retaining) isc_rollback_retaining = nullptr;
    decltype(&::isc_rollback_transaction) isc_rollback_transaction = nullptr;
    decltype(&::isc_service_attach) isc_service_attach = nullptr;
    decltype(&::isc_service_detach) isc_service_detach = nullptr;
    decltype(&::isc_service_query) isc_service_query = nullptr;
    decltype(&::isc_service_start) isc_service_start = nullptr;
    decltype(&::isc_sqlcode) isc_sqlcode = nullptr;
    decltype(&::isc_start_transaction) isc_start_transaction = nullptr;
    decltype(&::isc_vax_integer) isc_vax_integer = nullptr;
};

// Loads the library once (libfbclient.so.2, or the file named by the
// environment variable KOVANET_FBCLIENT). False, with the reason, when it
// cannot be loaded or lacks a function.
bool load(QString* error = nullptr);

// True when the library was loaded already (loads nothing).
bool isLoaded();

// The functions; throws fb::Error when the library cannot be loaded.
const Functions& get();

} // namespace fb::api
