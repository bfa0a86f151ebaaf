#include "data/fbend.h"
#include "data/fbapi.h"

#include <QPointer>
#include <QSocketNotifier>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace fb {
namespace {

// The self-pipe: signal handlers and the engine's callback (threads of the
// engine) write one byte, the user-interface thread reads it.
int g_pipe[2] = {-1, -1};
std::atomic<bool> g_watched{false};
std::atomic<int> g_signals{0};
std::atomic<bool> g_watchdog{false};
double g_grace = 1.8;

constexpr char kEngineByte = 'E';

void startWatchdog()
{
    bool expected = false;
    if (!g_watchdog.compare_exchange_strong(expected, true))
        return;
    const auto grace = std::chrono::duration<double>(g_grace);
    std::thread([grace] {
        std::this_thread::sleep_for(grace);
        ::_exit(3);
    }).detach();
}

void onSignal(int sig)
{
    const int n = ++g_signals;
    if (n > 1)
        ::_exit(3); // asked twice: no more waiting
    const char byte = static_cast<char>(sig);
    [[maybe_unused]] ssize_t written = ::write(g_pipe[1], &byte, 1);
}

int engineShutdown(const int reason, const int mask, void*)
{
    if (!g_watched)
        return 0;
    if (reason == fb_shutrsn_exit_called)
        return 0; // the process is ending anyway
    if (mask == fb_shut_confirmation) {
        if (reason == fb_shutrsn_signal) {
            // The signal reached the engine's handler; the program's own
            // handler hears of it too and ends the program in order.
            static const char note[] = "kovanet: veritabanı motoru sinyalle kapanmak istedi; program düzenli "
                                       "kapanıyor\n";
            [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, note, sizeof note - 1);
            return 1;
        }
        return 0;
    }
    if (mask == fb_shut_preproviders) {
        const char byte = kEngineByte;
        [[maybe_unused]] ssize_t written = ::write(g_pipe[1], &byte, 1);
    }
    return 0;
}

} // namespace

bool endWatched()
{
    return g_watched;
}

void watchForEnd(QObject* context, std::function<void(EndReason, int)> handler, double graceSeconds)
{
    if (g_watched.exchange(true))
        return;
    g_grace = graceSeconds;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_watched = false;
        return;
    }
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [handler] {
        static bool toldSignal = false;
        static bool toldEngine = false;
        char bytes[16];
        ssize_t n;
        while ((n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                const bool engine = bytes[i] == kEngineByte;
                bool& told = engine ? toldEngine : toldSignal;
                if (told)
                    continue;
                told = true;
                startWatchdog();
                if (handler)
                    handler(engine ? EndReason::EngineShutdown : EndReason::Signal, engine ? 0 : bytes[i]);
            }
        }
    });
    struct sigaction act = {};
    act.sa_handler = onSignal;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &act, nullptr);
    // A library loaded already gets the callback now; otherwise the loader
    // registers it when it loads the library.
    if (api::isLoaded())
        registerShutdownCallback();
}

void registerShutdownCallback()
{
    static std::atomic<bool> done{false};
    if (done.exchange(true))
        return;
    ISC_STATUS_ARRAY status;
    api::get().fb_shutdown_callback(status, engineShutdown,
                                    fb_shut_confirmation | fb_shut_preproviders | fb_shut_postproviders, nullptr);
}

} // namespace fb
