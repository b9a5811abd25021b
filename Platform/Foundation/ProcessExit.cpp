#include "Platform/Foundation/ProcessExit.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Thread.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace base {

namespace {

struct StepRegistry {
    struct Entry {
        std::uint64_t id;
        ExitStage stage;
        std::shared_ptr<std::function<void()>> step;
    };
    std::mutex mutex;
    std::condition_variable stepEnded;
    std::vector<Entry> entries;
    std::uint64_t nextId = 1;
    std::uint64_t runningId = 0;
    std::thread::id runner;
};

StepRegistry& steps() {
    static auto* registry = new StepRegistry;  // used by threads and handles until the very end
    return *registry;
}

std::atomic<bool> exitBegun{false};

void runExitStepsAtExit() { runExitSteps(); }

// The threads that the exit joins.
struct JoinedThreads {
    std::mutex mutex;
    std::condition_variable ended;
    std::map<std::uint64_t, std::thread> running;
    std::vector<std::thread> finished;  // their bodies returned; joining them waits only for the rest of their end
    std::uint64_t nextId = 1;
};

JoinedThreads& joinedThreads() {
    static auto* threads = new JoinedThreads;
    return *threads;
}

thread_local bool onJoinedThread = false;

void joinEveryThread() {
    auto& threads = joinedThreads();
    std::vector<std::thread> done;
    size_t left = 0;
    {
        std::unique_lock lock(threads.mutex);
        // A thread that called exit itself cannot be waited for.
        const size_t own = onJoinedThread ? 1 : 0;
        threads.ended.wait_for(lock, std::chrono::duration<double>(ExitWaitLimit),
                               [&] { return threads.running.size() <= own; });
        done.swap(threads.finished);
        left = threads.running.size() - std::min(threads.running.size(), own);
    }
    for (auto& thread : done) thread.join();
    if (left > 0)
        logToConsole(format("exit: %lu platform threads did not end within %.0f s; the process ends without them",
                            static_cast<unsigned long>(left), ExitWaitLimit));
}

}  // namespace

ExitStep::ExitStep(ExitStage stage, std::function<void()> step) {
    auto& registry = steps();
    {
        std::lock_guard lock(registry.mutex);
        id_ = registry.nextId++;
        registry.entries.push_back({id_, stage, std::make_shared<std::function<void()>>(std::move(step))});
    }
    // Handlers run newest first: this one comes before every object made so far goes.
    std::atexit(runExitStepsAtExit);
}

ExitStep& ExitStep::operator=(ExitStep&& other) noexcept {
    if (this != &other) {
        ExitStep gone(std::move(*this));
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

ExitStep::~ExitStep() {
    if (id_ == 0) return;
    auto& registry = steps();
    std::unique_lock lock(registry.mutex);
    std::erase_if(registry.entries, [&](const auto& entry) { return entry.id == id_; });
    registry.stepEnded.wait(lock,
                            [&] { return registry.runningId != id_ || registry.runner == std::this_thread::get_id(); });
}

void runExitSteps() {
    if (exitBegun.exchange(true)) return;
    auto& registry = steps();
    for (ExitStage stage : {ExitStage::Network, ExitStage::Signal, ExitStage::Join, ExitStage::Storage}) {
        for (;;) {
            std::shared_ptr<std::function<void()>> step;
            {
                std::lock_guard lock(registry.mutex);
                // Newest first: what started last may use what started before it.
                auto found = std::find_if(registry.entries.rbegin(), registry.entries.rend(),
                                          [&](const auto& entry) { return entry.stage == stage; });
                if (found == registry.entries.rend()) break;
                registry.runningId = found->id;
                registry.runner = std::this_thread::get_id();
                step = found->step;
                registry.entries.erase(std::next(found).base());
            }
            try {
                (*step)();
            } catch (...) {
                // One step that fails leaves the others to do their part.
            }
            {
                std::lock_guard lock(registry.mutex);
                registry.runningId = 0;
            }
            registry.stepEnded.notify_all();
        }
    }
}

bool isExiting() { return exitBegun.load(); }

void startJoinedThread(std::function<void()> body) {
    auto& threads = joinedThreads();
    static auto* joinAtExit = new ExitStep(ExitStage::Join, joinEveryThread);
    (void)joinAtExit;
    std::vector<std::thread> done;
    {
        std::lock_guard lock(threads.mutex);
        done.swap(threads.finished);
        const std::uint64_t id = threads.nextId++;
        // The new thread reports its end under the lock, so only after its handle is stored.
        threads.running.emplace(id, std::thread([id, body = std::move(body)]() mutable {
                                    onJoinedThread = true;
                                    useCLocaleOnCurrentThread();
                                    useAlternateSignalStackOnCurrentThread();
                                    body();
                                    body = nullptr;  // what it holds goes before the thread counts as ended
                                    auto& all = joinedThreads();
                                    {
                                        std::lock_guard ending(all.mutex);
                                        auto found = all.running.find(id);
                                        all.finished.push_back(std::move(found->second));
                                        all.running.erase(found);
                                    }
                                    all.ended.notify_all();
                                }));
    }
    // Outside the lock: an ended thread may still be running its thread-local destructors.
    for (auto& thread : done) thread.join();
}

namespace detail {
bool isJoinedThread() { return onJoinedThread; }
}  // namespace detail

}  // namespace base
