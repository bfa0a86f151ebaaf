#pragma once
// Ending the program from outside, in order. A termination signal (SIGTERM,
// SIGINT, SIGHUP) or the database engine shutting down must end the program as
// a close does: unsaved edits dropped, everything saved committed, the
// connection closed, no box left waiting for a user who is gone.
//
// The embedded engine catches SIGINT and SIGTERM itself and would shut down
// underneath the program, leaving it alive with every later database call
// failing ("invalid database handle"). While the watch is on, the engine's
// shutdown callback refuses a shutdown caused by a signal and tells the
// program instead; a shutdown for any other reason is told as well.
#include <QObject>

#include <functional>

namespace fb {

enum class EndReason {
    Signal,        // SIGTERM, SIGINT or SIGHUP
    EngineShutdown // the client library shuts down for a reason of its own
};

// Installs the signal handlers and the engine's shutdown callback; handler
// runs on the thread of context (the user-interface thread), at most once per
// reason. Call once, before the client library is first used.
//
// A second signal, or a program that has not ended graceSeconds after the
// first request, ends the process at once (exit code 3): whatever was saved is
// committed already, so nothing saved is lost, and no user is kept waiting.
void watchForEnd(QObject* context, std::function<void(EndReason reason, int signal)> handler,
                 double graceSeconds = 1.8);

// True once watchForEnd was called.
bool endWatched();

// Called by the client library's loader right after it loaded the library:
// registers the shutdown callback.
void registerShutdownCallback();

} // namespace fb
