#pragma once
// Threads: named, numbered (the main thread is number 1), each with its own run loop on demand.
// A subclass overrides `main()`, or a body is given at construction. A started thread keeps its
// object alive until its body returns. At process exit each running thread is cancelled, its run
// loop stopped, and the thread joined (see ProcessExit.h): a body ends when it sees either.

#include "Platform/Foundation/Object.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace base {

class RunLoop;

class Thread : public Object {
    // Only make() builds one: a thread with a body gets its name there.
    struct Private {
        explicit Private() = default;
    };

public:
    Thread();
    explicit Thread(Private, std::function<void()> body);
    static std::shared_ptr<Thread> make(std::string name, std::function<void()> body);

    // Starts the body on a new thread (once; later calls do nothing). The object must be held by a
    // shared_ptr.
    void start();
    // Asks the thread to end: the body checks isCancelled().
    void cancel() { cancelled_.store(true); }
    bool isCancelled() const { return cancelled_.load(); }
    bool isExecuting() const { return executing_.load(); }
    bool isFinished() const { return finished_.load(); }

    std::string name() const;
    void setName(std::string name);
    // How many times the name was set: a reader that kept text made from the name can tell it is
    // still current without taking the name's lock.
    std::uint64_t nameChanges() const { return nameChanges_.load(std::memory_order_acquire); }
    long number() const { return number_; }
    bool isMain() const { return number_ == 1; }

    // "<Thread: 0x...>{number = N, name = NAME}", with "(null)" for a thread without a name.
    std::string description() const override;

    // The calling thread's object (made on first use for threads not started through this class).
    static std::shared_ptr<Thread> current();
    static std::shared_ptr<Thread> mainThread();
    static bool isMainThread();

protected:
    virtual void main();

private:
    struct MainTag {};
    explicit Thread(MainTag);
    void runBody();
    friend void noteRunLoopOfCurrentThread(const std::shared_ptr<RunLoop>& loop);
    static void endEveryThreadAtExit();

    std::function<void()> body_;
    mutable std::mutex nameMutex_;
    std::string name_;
    std::atomic<std::uint64_t> nameChanges_{0};
    long number_;
    std::atomic<bool> started_{false};
    std::atomic<bool> executing_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancelled_{false};
    // The thread's run loop once it has one, which the exit stops; guarded by nameMutex_.
    std::weak_ptr<RunLoop> runLoop_;
    bool endRequested_ = false;
};

// Tells the calling thread's object of the run loop just made for it.
void noteRunLoopOfCurrentThread(const std::shared_ptr<RunLoop>& loop);

// Gives the calling thread its system name (the first 15 bytes), which tools and /proc show; a new
// thread otherwise carries its creator's.
void setSystemNameOfCurrentThread(std::string_view name);
// Gives the calling thread the "C" locale of its own, whatever the process's is: numbers written
// into files and records keep their decimal point while a library sets the process's locale from
// the environment for a moment (SDL does, around the input method's start). Every thread of the
// platform's runs so.
void useCLocaleOnCurrentThread();

// Room for a fatal-signal handler and the unwinder it calls.
constexpr size_t AlternateSignalStackSize = 128 * 1024;
// Gives the calling thread an alternate signal stack of that size unless it has one as large: a
// fatal-signal handler then runs even after the thread's own stack overflowed. Ours is freed when
// the thread ends (kept for the process's life on its first thread). Every thread of the
// platform's runs so; a thread made elsewhere gets one when our code first asks which thread it is.
// False, with errno, when none could be given.
bool useAlternateSignalStackOnCurrentThread();

namespace detail {
// The kernel's id of the calling thread (the process id on the main thread).
long systemThreadId();
}  // namespace detail

}  // namespace base
