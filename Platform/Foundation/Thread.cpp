/*
 * Runs bodies on new threads, each tied to a Thread object that others can name, query and cancel.
 * start() enters the object in a process-wide list and launches runBody(), which makes it the
 * thread's current object, runs main() and takes it off the list. At exit, endEveryThreadAtExit()
 * walks that list, sets the cancel flags and stops the run loops. Threads started elsewhere get an
 * object from current() and are not in the list. The remaining functions look after per-thread
 * system state: cached ids, alternate signal stack, locale and system name.
 */
#include "Platform/Foundation/Thread.h"

#include "Platform/Foundation/ProcessExit.h"
#include "Platform/Foundation/RunLoop.h"

#include <locale.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace base {

namespace {
// Starts at 2 because number 1 belongs to the main thread's object, which isMain() relies on.
std::atomic<long> nextNumber{2};
thread_local std::shared_ptr<Thread> currentThread;

// The ids are asked for once per thread and process: on a virtual machine each system call costs
// microseconds, and the checks run on every log call. A forked child's one thread asks anew.
thread_local long knownThreadId = 0;
std::atomic<long> knownProcessId{0};
// Zero means "not asked yet" in both caches. The handler runs on the thread that forked, the one
// thread the child has, so clearing its own thread_local is enough.
void forgetIdsInForkedChild() {
    knownThreadId = 0;
    knownProcessId.store(0);
}
[[maybe_unused]] const int forkHandlerInstalled = ::pthread_atfork(nullptr, nullptr, forgetIdsInForkedChild);

// The alternate signal stack this thread mapped, unmapped as the thread ends. One that another
// party installed in its place, or whose handler still runs on it, is left as it is.
struct OwnAlternateStack {
    void* memory = nullptr;
    size_t length = 0;
    void* stackBase = nullptr;
    ~OwnAlternateStack() {
        if (!memory) return;
        stack_t current{};
        if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & (SS_DISABLE | SS_ONSTACK)) ||
            current.ss_sp != stackBase)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        // The kernel has to let go of the stack before its memory is unmapped; if it refuses, the
        // mapping stays.
        if (::sigaltstack(&off, nullptr) == 0) ::munmap(memory, length);
    }
};
thread_local bool hasAlternateStack = false;

bool mapAlternateStack(bool freedAtThreadEnd) {
    // One guard page below, so that overflowing the alternate stack faults instead of writing over
    // memory.
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    // With 4096-byte pages this is 131072 + 4096 = 135168 bytes, and the usable stack begins 4096
    // bytes in, just above the guard page.
    const size_t length = AlternateSignalStackSize + page;
    void* memory = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return false;
    ::mprotect(memory, page, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(memory) + page;
    stack.ss_size = AlternateSignalStackSize;
    if (::sigaltstack(&stack, nullptr) != 0) {
        // munmap may overwrite errno, and the caller is promised the reason sigaltstack failed.
        const int saved = errno;
        ::munmap(memory, length);
        errno = saved;
        return false;
    }
    if (freedAtThreadEnd) {
        thread_local OwnAlternateStack own;
        own = {memory, length, stack.ss_sp};
    }
    return true;
}

// The threads started through this class whose bodies have not returned.
struct LiveThreads {
    std::mutex mutex;
    std::vector<std::weak_ptr<Thread>> threads;
};
LiveThreads& liveThreads() {
    // Never deleted, so that threads still running while static objects are destroyed can lock the
    // mutex.
    static auto* live = new LiveThreads;
    return *live;
}
}  // namespace

long detail::systemThreadId() {
    if (knownThreadId == 0) {
        knownThreadId = static_cast<long>(syscall(SYS_gettid));
        // The first time our code runs on a thread it may not have made itself.
        useAlternateSignalStackOnCurrentThread();
    }
    return knownThreadId;
}

bool useAlternateSignalStackOnCurrentThread() {
    if (hasAlternateStack) return true;
    stack_t current{};
    // A stack that is already installed and large enough is kept; a smaller one is replaced.
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
        current.ss_size >= AlternateSignalStackSize) {
        hasAlternateStack = true;
        return true;
    }
    // The process's first thread ends with the process: its stack stays for whatever runs at exit.
    const bool firstThread = static_cast<long>(syscall(SYS_gettid)) == static_cast<long>(getpid());
    hasAlternateStack = mapAlternateStack(!firstThread);
    return hasAlternateStack;
}

bool Thread::isMainThread() {
    // On Linux the first thread's id equals the process id. Relaxed order is enough, since threads
    // racing here store the same number.
    long process = knownProcessId.load(std::memory_order_relaxed);
    if (process == 0) {
        process = static_cast<long>(getpid());
        knownProcessId.store(process, std::memory_order_relaxed);
    }
    return detail::systemThreadId() == process;
}

Thread::Thread() : number_(nextNumber.fetch_add(1)) {}

Thread::Thread(Private, std::function<void()> body) : body_(std::move(body)), number_(nextNumber.fetch_add(1)) {}

Thread::Thread(MainTag) : name_("main"), number_(1) {
    started_.store(true);
    executing_.store(true);
}

std::shared_ptr<Thread> Thread::make(std::string name, std::function<void()> body) {
    auto thread = std::make_shared<Thread>(Private{}, std::move(body));
    thread->setName(std::move(name));
    return thread;
}

std::shared_ptr<Thread> Thread::mainThread() {
    static auto* main = new std::shared_ptr<Thread>(new Thread(MainTag{}));
    return *main;
}

std::shared_ptr<Thread> Thread::current() {
    if (isMainThread()) return mainThread();
    if (!currentThread) {
        // Marked as started, so that a later start() on this object does nothing. The thread_local
        // holds it until the thread ends.
        currentThread = std::make_shared<Thread>();
        currentThread->started_.store(true);
        currentThread->executing_.store(true);
    }
    return currentThread;
}

void Thread::start() {
    if (started_.exchange(true)) return;
    // A thread started during the exit never runs its body; it counts as finished at once, so
    // nobody polling isFinished() waits for it.
    if (isExiting()) {
        finished_.store(true);
        return;
    }
    static auto* endAtExit = new ExitStep(ExitStage::Signal, endEveryThreadAtExit);
    (void)endAtExit;
    auto self = sharedAs<Thread>();
    {
        // Listed before the launch: runBody() could otherwise look for its entry before it is
        // there and leave it behind. The entries are weak, and the lambda below keeps the object
        // alive.
        auto& live = liveThreads();
        std::lock_guard lock(live.mutex);
        std::erase_if(live.threads, [](const auto& weak) { return weak.expired(); });
        live.threads.push_back(self);
    }
    startJoinedThread([self] { self->runBody(); });
}

void Thread::endEveryThreadAtExit() {
    std::vector<std::shared_ptr<Thread>> threads;
    {
        auto& live = liveThreads();
        std::lock_guard lock(live.mutex);
        for (const auto& weak : live.threads)
            if (auto thread = weak.lock()) threads.push_back(std::move(thread));
    }
    // Works on strong references with the list unlocked, because an ending thread needs that lock
    // in runBody().
    for (const auto& thread : threads) {
        thread->cancelled_.store(true);
        std::shared_ptr<RunLoop> loop;
        {
            // The flag is set and the loop read under one lock. Either the loop is already noted
            // and is stopped here, or noteRunLoopOfCurrentThread() finds the flag later and stops
            // it there.
            std::lock_guard lock(thread->nameMutex_);
            thread->endRequested_ = true;
            loop = thread->runLoop_.lock();
        }
        if (loop) loop->stop();
    }
}

// Linux allows 16 bytes with the terminating null and rejects a longer name outright, hence the
// cut.
void setSystemNameOfCurrentThread(std::string_view name) {
    ::pthread_setname_np(::pthread_self(), std::string(name.substr(0, 15)).c_str());
}

void useCLocaleOnCurrentThread() {
    // Made once and shared by the threads that call this; if it cannot be made, the thread keeps
    // the locale it has.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    if (c) uselocale(c);
}

void noteRunLoopOfCurrentThread(const std::shared_ptr<RunLoop>& loop) {
    // Empty on the main thread, and on a foreign thread that has not called current() yet; their
    // loops are not noted.
    if (!currentThread) return;
    bool ended = false;
    {
        std::lock_guard lock(currentThread->nameMutex_);
        currentThread->runLoop_ = loop;
        ended = currentThread->endRequested_;
    }
    if (ended) loop->stop();
}

void Thread::runBody() {
    // Set before the body runs, so that current() inside it returns this object instead of making
    // another.
    currentThread = sharedAs<Thread>();
    // The system name is taken once here; a later setName() does not change it.
    if (const std::string given = name(); !given.empty()) setSystemNameOfCurrentThread(given);
    executing_.store(true);
    runTask([this] { main(); });
    executing_.store(false);
    finished_.store(true);
    {
        auto& live = liveThreads();
        std::lock_guard lock(live.mutex);
        std::erase_if(live.threads, [this](const auto& weak) {
            auto thread = weak.lock();
            return !thread || thread.get() == this;
        });
    }
    currentThread.reset();
}

void Thread::main() {
    if (body_) body_();
}

std::string Thread::name() const {
    std::lock_guard lock(nameMutex_);
    return name_;
}

void Thread::setName(std::string name) {
    std::lock_guard lock(nameMutex_);
    name_ = std::move(name);
    // Counted after the text is stored and with release order, so a reader that sees the new count
    // gets this name or a later one from name().
    nameChanges_.fetch_add(1, std::memory_order_release);
}

std::string Thread::description() const {
    std::string name = this->name();
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<Thread: " + std::string(address) + ">{number = " + std::to_string(number_) +
           ", name = " + (name.empty() ? "(null)" : name) + "}";
}

}  // namespace base
