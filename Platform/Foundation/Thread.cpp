#include "Platform/Foundation/Thread.h"

#include "Platform/Foundation/RunLoop.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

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

Thread::Thread(std::function<void()> body) : body_(std::move(body)), number_(nextNumber.fetch_add(1)) {}

Thread::Thread(MainTag) : name_("main"), number_(1) {
    started_.store(true);
    executing_.store(true);
}

std::shared_ptr<Thread> Thread::make(std::string name, std::function<void()> body) {
    auto thread = std::make_shared<Thread>(std::move(body));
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
    auto self = sharedAs<Thread>();
    std::thread([self] { self->runBody(); }).detach();
}

void Thread::runBody() {
    currentThread = sharedAs<Thread>();
    // The system's name too (at most 15 bytes), so that tools and /proc tell the threads apart.
    if (const std::string given = name(); !given.empty())
        ::pthread_setname_np(::pthread_self(), given.substr(0, 15).c_str());
    executing_.store(true);
    runTask([this] { main(); });
    executing_.store(false);
    finished_.store(true);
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
