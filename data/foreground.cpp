#include "data/foreground.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace fb::foreground {

namespace {

// A claim not released within this long lapses (a notification that never
// reached its window).
constexpr auto kLapse = std::chrono::milliseconds(250);

std::mutex mutex;
std::condition_variable released;
quint64 claimed = 0; // claims made
quint64 done = 0;    // claims released
std::chrono::steady_clock::time_point lapses{};

} // namespace

quint64 Claim()
{
    std::lock_guard<std::mutex> lock(mutex);
    lapses = std::chrono::steady_clock::now() + kLapse;
    return ++claimed;
}

void Release(quint64 claim)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (claim <= done)
            return;
        done = std::min(claim, claimed);
    }
    released.notify_all();
}

void ReleaseWhenShown()
{
    quint64 claim = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        claim = claimed;
        if (claim <= done)
            return;
    }
    if (!QCoreApplication::instance()) {
        Release(claim);
        return;
    }
    // A zero timer fires once the events posted before it, the repaints
    // among them, are handled.
    QTimer::singleShot(0, QCoreApplication::instance(), [claim] { Release(claim); });
}

bool Standing()
{
    std::lock_guard<std::mutex> lock(mutex);
    return done < claimed && std::chrono::steady_clock::now() < lapses;
}

void Yield()
{
    // A thread that has waited runs on for as long before it waits again:
    // changes coming one after another slow a long read down by half at
    // most, never stop it.
    thread_local std::chrono::steady_clock::time_point runsUntil{};
    const auto start = std::chrono::steady_clock::now();
    if (start < runsUntil)
        return;
    std::unique_lock<std::mutex> lock(mutex);
    while (done < claimed && std::chrono::steady_clock::now() < lapses)
        released.wait_until(lock, lapses);
    const auto end = std::chrono::steady_clock::now();
    runsUntil = end + (end - start);
}

} // namespace fb::foreground
