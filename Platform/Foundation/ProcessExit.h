#pragma once
// The end of the process: every thread the platform started is stopped, its work cancelled or
// finished, and joined before any static object is destroyed, so that no thread runs into freed
// memory while the program quits (and the crash reporter never sees a crash that did not happen).
//
// Whatever starts a thread adds an exit step for it. The steps run once per process, stage by
// stage: when a host's run ends, or from `exit()` (each step added registers the run with
// `atexit` again, after whatever its thread's start made, so the run comes before those objects
// go). A step that must wait for a thread waits at most `ExitWaitLimit` seconds, then leaves it.

#include <cstdint>
#include <functional>
#include <thread>

namespace base {

enum class ExitStage {
    Network,  // exchanges in flight are cancelled, so that their waiters return
    Signal,   // workers and threads are told to end; queued work that has not begun is dropped
    Join,     // every platform thread is waited for and joined
    Storage,  // writers put what they hold on disk
};

// How long the exit waits for one kind of thread before it leaves the rest running.
constexpr double ExitWaitLimit = 5.0;

// An exit step while it is held: it runs once at exit unless the handle went first. A handle that
// goes while its step runs on another thread waits until the step is done.
class ExitStep {
public:
    ExitStep() = default;
    ExitStep(ExitStage stage, std::function<void()> step);
    ~ExitStep();
    ExitStep(ExitStep&& other) noexcept : id_(other.id_) { other.id_ = 0; }
    ExitStep& operator=(ExitStep&& other) noexcept;
    ExitStep(const ExitStep&) = delete;
    ExitStep& operator=(const ExitStep&) = delete;

private:
    std::uint64_t id_ = 0;
};

// Runs the exit steps (the first call; later calls return at once).
void runExitSteps();
// Whether the exit steps have begun: from then on new work is refused or dropped.
bool isExiting();

// A thread the exit joins: it runs `body` and reports its end. Threads that end earlier are joined
// by later starts, so that their handles do not pile up.
void startJoinedThread(std::function<void()> body);

namespace detail {
// For tests: whether the calling thread is one that the exit waits for.
bool isJoinedThread();
}  // namespace detail

}  // namespace base
