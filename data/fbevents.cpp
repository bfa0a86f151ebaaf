#include "data/fbevents.h"
#include "data/fbapi.h"
#include "data/foreground.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>

#include <chrono>
#include <cstring>

namespace fb {

// Shared between the listener and the client library's thread.
struct EventListener::Context
{
    QMutex mutex;
    QPointer<EventListener> owner;
    QByteArray result;
    bool cancelled = false;
    std::chrono::steady_clock::time_point lastAnswer{};
    // registerEvents waits for the answer to a new request here.
    QWaitCondition firstAnswered;
    bool awaitingFirst = false;
    bool firstCame = false;
};

namespace {
// How long the client library's thread is given to finish with an answered
// request before the connection is closed under it.
constexpr auto kAnswerSettle = std::chrono::milliseconds(50);
// How long registering waits for the engine's answer to a new request.
constexpr int kFirstAnswerWaitMs = 1000;
} // namespace

EventListener::EventListener(QObject* parent) : QObject(parent) {}

EventListener::~EventListener()
{
    unregisterEvents();
    delete context_;
    for (Context* c : retired_)
        delete c;
}

void EventListener::setEvents(const QStringList& names)
{
    QStringList unique;
    for (const QString& n : names)
        if (!unique.contains(n))
            unique << n;
    names_ = unique;
}

void EventListener::registerEvents(Connection& connection)
{
    unregisterEvents();
    if (names_.isEmpty())
        return;
    connection_ = &connection;
    // Event parameter block: version, then for each name its length, the name
    // and a four-byte count.
    eventBuffer_.clear();
    eventBuffer_.append(char(1)); // event parameter block, version 1
    for (const QString& n : names_) {
        const QByteArray name = n.toLatin1();
        eventBuffer_.append(char(name.size()));
        eventBuffer_.append(name);
        eventBuffer_.append(4, '\0');
    }
    if (!context_)
        context_ = new Context;
    {
        QMutexLocker lock(&context_->mutex);
        context_->owner = this;
        context_->cancelled = false;
        context_->result = QByteArray(eventBuffer_.size(), '\0');
        context_->awaitingFirst = true;
        context_->firstCame = false;
    }
    registered_ = true;
    queue();
    // The engine answers a new request at once with its counts so far: they
    // tell of changes made before this workstation read anything, so that
    // answer is taken here, as the counts to start from, and is no
    // notification. Any change committed after it is a later answer. Should
    // no answer come in time, none is taken for the start: every later
    // answer is handed on, the worst being one refresh that finds nothing
    // new, never a change dropped.
    QByteArray first;
    {
        QMutexLocker lock(&context_->mutex);
        QDeadlineTimer deadline(kFirstAnswerWaitMs);
        while (!context_->firstCame && context_->firstAnswered.wait(&context_->mutex, deadline)) {
        }
        context_->awaitingFirst = false;
        if (context_->firstCame)
            first = context_->result;
    }
    if (first.size() == eventBuffer_.size()) {
        ISC_ULONG counts[20] = {};
        api::get().isc_event_counts(counts, static_cast<short>(eventBuffer_.size()),
                                    reinterpret_cast<ISC_UCHAR*>(eventBuffer_.data()),
                                    reinterpret_cast<const ISC_UCHAR*>(first.constData()));
        queue();
    }
}

void EventListener::queue()
{
    ISC_STATUS_ARRAY status;
    eventId_ = 0;
    api::get().isc_que_events(status, connection_->handle(), &eventId_, static_cast<short>(eventBuffer_.size()),
                              reinterpret_cast<const ISC_UCHAR*>(eventBuffer_.constData()), &EventListener::callback,
                              context_);
    if (status[0] == 1 && status[1]) {
        registered_ = false;
        check(status);
    }
}

void EventListener::unregisterEvents()
{
    if (!registered_)
        return;
    registered_ = false;
    // The request is not cancelled in the engine: the client library cancels an
    // answered request itself on its own thread, and a cancel from here that
    // meets it there frees the request twice and brings the program down. The
    // request is left to end with its connection; its answers go to a context
    // that no listener reads any more, kept until the listener goes.
    std::chrono::steady_clock::time_point last;
    {
        QMutexLocker lock(&context_->mutex);
        context_->cancelled = true;
        context_->owner = nullptr;
        last = context_->lastAnswer;
    }
    retired_.push_back(context_);
    context_ = nullptr;
    // Let an answer that is still being handed over finish before the caller
    // goes on (usually to close the connection).
    const auto settled = last + kAnswerSettle;
    const auto now = std::chrono::steady_clock::now();
    if (now < settled)
        QThread::usleep(std::chrono::duration_cast<std::chrono::microseconds>(settled - now).count());
    connection_ = nullptr;
}

void EventListener::callback(void* arg, ISC_USHORT length, const ISC_UCHAR* updated)
{
    auto* ctx = static_cast<Context*>(arg);
    QMutexLocker lock(&ctx->mutex);
    ctx->lastAnswer = std::chrono::steady_clock::now();
    if (ctx->cancelled || length == 0 || !updated)
        return;
    ctx->result = QByteArray(reinterpret_cast<const char*>(updated), length);
    if (ctx->awaitingFirst) {
        ctx->firstCame = true;
        ctx->firstAnswered.wakeAll();
        return;
    }
    if (ctx->owner) {
        // Showing the change goes before long reads in the background.
        foreground::Claim();
        QMetaObject::invokeMethod(ctx->owner.data(), "deliver", Qt::QueuedConnection);
    }
}

void EventListener::deliver()
{
    // Whatever this answer brings is shown by the time the events it posts
    // are handled.
    struct Shown
    {
        ~Shown() { foreground::ReleaseWhenShown(); }
    } shown;
    if (!registered_ || !connection_ || !connection_->attached())
        return;
    QByteArray result;
    {
        QMutexLocker lock(&context_->mutex);
        result = context_->result;
    }
    if (result.size() != eventBuffer_.size())
        return;
    ISC_ULONG counts[20] = {};
    api::get().isc_event_counts(counts, static_cast<short>(eventBuffer_.size()),
                                reinterpret_cast<ISC_UCHAR*>(eventBuffer_.data()),
                                reinterpret_cast<const ISC_UCHAR*>(result.constData()));
    // Wait for the next notification before anything else happens.
    queue();
    // The answer to a new request was taken as the counts to start from
    // (registerEvents); every answer that comes here tells of a change.
    for (int i = 0; i < names_.size() && i < 20; ++i)
        if (counts[i])
            emit eventAlert(names_[i], static_cast<int>(counts[i]));
}

} // namespace fb
