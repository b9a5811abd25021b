#include "Platform/Foundation/Thread.h"

#include "Platform/Foundation/ProcessExit.h"
#include "Platform/Foundation/RunLoop.h"

#include <locale.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace base {

namespace {
std::atomic<long> nextNumber{2};
thread_local std::shared_ptr<Thread> currentThread;

// The ids are asked for once per thread and process: on a virtual machine each system call costs
// microseconds, and the checks run on every log call. A forked child's one thread asks anew.
thread_local long knownThreadId = 0;
std::atomic<long> knownProcessId{0};
void forgetIdsInForkedChild() {
    knownThreadId = 0;
    knownProcessId.store(0);
}
[[maybe_unused]] const int forkHandlerInstalled = ::pthread_atfork(nullptr, nullptr, forgetIdsInForkedChild);

// The threads started through this class whose bodies have not returned.
struct LiveThreads {
    std::mutex mutex;
    std::vector<std::weak_ptr<Thread>> threads;
};
LiveThreads& liveThreads() {
    static auto* live = new LiveThreads;
    return *live;
}
}  // namespace

long detail::systemThreadId() {
    if (knownThreadId == 0) knownThreadId = static_cast<long>(syscall(SYS_gettid));
    return knownThreadId;
}

bool Thread::isMainThread() {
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
        currentThread = std::make_shared<Thread>();
        currentThread->started_.store(true);
        currentThread->executing_.store(true);
    }
    return currentThread;
}

void Thread::start() {
    if (started_.exchange(true)) return;
    if (isExiting()) {
        finished_.store(true);
        return;
    }
    static auto* endAtExit = new ExitStep(ExitStage::Signal, endEveryThreadAtExit);
    (void)endAtExit;
    auto self = sharedAs<Thread>();
    {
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
    for (const auto& thread : threads) {
        thread->cancelled_.store(true);
        std::shared_ptr<RunLoop> loop;
        {
            std::lock_guard lock(thread->nameMutex_);
            thread->endRequested_ = true;
            loop = thread->runLoop_.lock();
        }
        if (loop) loop->stop();
    }
}

void setSystemNameOfCurrentThread(std::string_view name) {
    ::pthread_setname_np(::pthread_self(), std::string(name.substr(0, 15)).c_str());
}

void useCLocaleOnCurrentThread() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    if (c) uselocale(c);
}

void noteRunLoopOfCurrentThread(const std::shared_ptr<RunLoop>& loop) {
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
    currentThread = sharedAs<Thread>();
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
}

std::string Thread::description() const {
    std::string name = this->name();
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<Thread: " + std::string(address) + ">{number = " + std::to_string(number_) +
           ", name = " + (name.empty() ? "(null)" : name) + "}";
}

}  // namespace base
