// Mutexes shared between processes that survive a process dying while it
// holds one.
//
// The embedded engines of the workstations on one machine share the lock
// table of a database in shared memory. Besides the table's own mutex, every
// process and lock owner has an event there (a mutex and a condition, by
// which the engines wake one another), and the engine makes those mutexes
// without the robust attribute. A workstation killed while it holds one (kill
// -9, a crash, the power button: it happens in about one kill of twenty under
// a steady stream of saves) leaves it locked for ever. The next engine that
// wakes the dead process, to ask it for a lock it held, blocks on that mutex
// while it holds the lock table, and every workstation on the machine then
// freezes at its next save until all of them are restarted.
//
// So every process-shared mutex made in this process is made robust, and a
// lock, try-lock or wait that finds the holder of its mutex dead takes the
// mutex over as it is and marks it consistent again. That is sound for what
// the engine guards with them: an event's counter (a number that is valid at
// every moment) and the lock table, whose own recovery the engine performs
// when it finds that the previous holder did not finish (it then purges the
// dead process and releases its locks).
//
// A process that died holding locks is found by the others when one of them,
// waiting for such a lock, looks for dead processes: when its wait for the
// lock times out, once per DeadlockTimeout (a whole number of seconds, at
// least 1, counted on a clock of whole seconds: anything up to a second after
// the death). Here a wait of the engine for a lock wakes every tenth of a
// second instead, as if timed out, and the engine looks for dead processes
// then: a workstation killed while others wait for its locks stops them for a
// tenth of a second, not for up to one. (The engine treats an early wake-up
// as one its timer would give; the search for dead processes costs it a
// signal-0 per process.)
//
// These definitions take the place of the C library's for the whole process:
// the program exports them (see data/CMakeLists.txt), and the engine, loaded
// later, binds to the program's definitions before the C library's. Anything
// else passes through unchanged.
#include "data/fbrobust.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <pthread.h>

namespace {

using InitFn = int (*)(pthread_mutex_t*, const pthread_mutexattr_t*);
using LockFn = int (*)(pthread_mutex_t*);
using WaitFn = int (*)(pthread_cond_t*, pthread_mutex_t*);
using TimedWaitFn = int (*)(pthread_cond_t*, pthread_mutex_t*, const timespec*);
using TimedLockFn = int (*)(pthread_mutex_t*, const timespec*);

// The C library's function of that name. Looked up at the first call (the
// first calls come from other libraries' start-up code, before any of ours
// runs); a race of two first calls only looks it up twice.
template <typename F>
F next(std::atomic<F>& cache, const char* name)
{
    F f = cache.load(std::memory_order_acquire);
    if (!f) {
        f = reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
        cache.store(f, std::memory_order_release);
    }
    return f;
}

std::atomic<InitFn> g_init{nullptr};
std::atomic<LockFn> g_lock{nullptr};
std::atomic<LockFn> g_trylock{nullptr};
std::atomic<TimedLockFn> g_timedlock{nullptr};
std::atomic<WaitFn> g_wait{nullptr};
std::atomic<TimedWaitFn> g_timedwait{nullptr};

// The holder died: the mutex is this thread's now, as the holder left it.
int takeOver(pthread_mutex_t* m, int rc)
{
    if (rc == EOWNERDEAD && ::pthread_mutex_consistent(m) == 0)
        return 0;
    return rc;
}

// True when the code at that address is the engine's.
bool inEngine(void* address)
{
    static std::atomic<void*> engine{nullptr};
    Dl_info info{};
    if (!::dladdr(address, &info) || !info.dli_fbase)
        return false;
    if (void* known = engine.load(std::memory_order_relaxed))
        return info.dli_fbase == known;
    const char* name = info.dli_fname ? std::strrchr(info.dli_fname, '/') : nullptr;
    name = name ? name + 1 : info.dli_fname;
    if (!name || std::strncmp(name, "libEngine", 9) != 0)
        return false;
    engine.store(info.dli_fbase, std::memory_order_relaxed);
    return true;
}

constexpr long kEngineWaitSliceNs = 100000000; // a tenth of a second

} // namespace

extern "C" {

int pthread_mutex_init(pthread_mutex_t* m, const pthread_mutexattr_t* attr)
{
    const InitFn init = next(g_init, "pthread_mutex_init");
    int shared = PTHREAD_PROCESS_PRIVATE;
    if (attr && ::pthread_mutexattr_getpshared(attr, &shared) == 0 && shared == PTHREAD_PROCESS_SHARED) {
        pthread_mutexattr_t robust = *attr;
        if (::pthread_mutexattr_setrobust(&robust, PTHREAD_MUTEX_ROBUST) == 0) {
            const int rc = init(m, &robust);
            // A kind of mutex that cannot be robust stays as it was asked.
            if (rc == 0)
                return 0;
        }
    }
    return init(m, attr);
}

int pthread_mutex_lock(pthread_mutex_t* m)
{
    return takeOver(m, next(g_lock, "pthread_mutex_lock")(m));
}

int pthread_mutex_trylock(pthread_mutex_t* m)
{
    return takeOver(m, next(g_trylock, "pthread_mutex_trylock")(m));
}

int pthread_mutex_timedlock(pthread_mutex_t* m, const timespec* at)
{
    return takeOver(m, next(g_timedlock, "pthread_mutex_timedlock")(m, at));
}

int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m)
{
    return takeOver(m, next(g_wait, "pthread_cond_wait")(c, m));
}

int pthread_cond_timedwait(pthread_cond_t* c, pthread_mutex_t* m, const timespec* at)
{
    const TimedWaitFn wait = next(g_timedwait, "pthread_cond_timedwait");
    if (inEngine(__builtin_return_address(0))) {
        // The engine's waits are on the calendar clock (the condition's own).
        timespec slice{};
        ::clock_gettime(CLOCK_REALTIME, &slice);
        slice.tv_nsec += kEngineWaitSliceNs;
        if (slice.tv_nsec >= 1000000000L) {
            slice.tv_nsec -= 1000000000L;
            ++slice.tv_sec;
        }
        if (slice.tv_sec < at->tv_sec || (slice.tv_sec == at->tv_sec && slice.tv_nsec < at->tv_nsec))
            return takeOver(m, wait(c, m, &slice));
    }
    return takeOver(m, wait(c, m, at));
}

} // extern "C"

namespace fb {

bool robustSharedMutexesInPlace()
{
    return ::dlsym(RTLD_DEFAULT, "pthread_mutex_lock") == reinterpret_cast<void*>(&::pthread_mutex_lock) &&
           ::dlsym(RTLD_DEFAULT, "pthread_mutex_init") == reinterpret_cast<void*>(&::pthread_mutex_init);
}

} // namespace fb

// Named by the link of every program that uses this library, so that the
// definitions above are always part of it.
extern "C" void kovanet_robust_shared_mutexes() {}
