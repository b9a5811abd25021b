#include "Platform/Foundation/Thread.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/ProcessExit.h"
#include "tests/Platform/Foundation/RuntimeTesting.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <string>
#include <thread>

namespace {

TEST(Thread, DescriptionNamesNumberAndName) {
    auto main = base::Thread::current();
    EXPECT_EQ(main, base::Thread::mainThread());
    EXPECT_TRUE(
        std::regex_match(main->description(), std::regex(R"(<Thread: 0x[0-9a-f]+>\{number = 1, name = main\})")))
        << main->description();

    auto named = base::Thread::make("network", [] {});
    auto unnamed = std::make_shared<base::Thread>();
    EXPECT_GT(named->number(), 1);
    EXPECT_GT(unnamed->number(), named->number());
    EXPECT_TRUE(std::regex_match(
        named->description(),
        std::regex("<Thread: 0x[0-9a-f]+>\\{number = " + std::to_string(named->number()) + ", name = network\\}")))
        << named->description();
    EXPECT_NE(unnamed->description().find(", name = (null)}"), std::string::npos) << unnamed->description();
}

TEST(Thread, StartedThreadIsCurrentOffTheMainThreadWithItsOwnRunLoop) {
    runtime_testing::Event done;
    std::shared_ptr<base::Thread> seen;
    bool main = true;
    base::RunLoop* loop = nullptr;
    bool loopIsMain = true;
    auto thread = base::Thread::make("worker", [&] {
        seen = base::Thread::current();
        main = base::Thread::isMainThread();
        loop = &base::RunLoop::current();
        loopIsMain = loop->isMain();
        done.set();
    });
    thread->start();
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(seen, thread);
    EXPECT_FALSE(main);
    EXPECT_NE(loop, &base::RunLoop::main());
    EXPECT_FALSE(loopIsMain);
    EXPECT_TRUE(base::Thread::isMainThread());
    EXPECT_TRUE(base::RunLoop::current().isMain());
}

// The thread and process ids are kept once asked for: a forked child must not answer with its
// parent's, whichever thread forked.
TEST(Thread, ForkedChildsOnlyThreadIsItsMainThread) {
    ASSERT_TRUE(base::Thread::isMainThread());  // the parent's ids are known from here on
    for (bool fromMainThread : {true, false}) {
        SCOPED_TRACE(fromMainThread ? "forked from the main thread" : "forked from another thread");
        int status = -1;
        auto forkAndCheck = [&] {
            const pid_t child = ::fork();
            if (child == 0) {
                const bool right = base::Thread::isMainThread() && base::detail::systemThreadId() == ::getpid();
                ::_exit(right ? 0 : 1);
            }
            ::waitpid(child, &status, 0);
        };
        if (fromMainThread) {
            forkAndCheck();
        } else {
            std::thread worker([&] {
                EXPECT_FALSE(base::Thread::isMainThread());
                forkAndCheck();
            });
            worker.join();
        }
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// While something sets the process's locale to one with a decimal comma (SDL does, for a moment,
// from the environment), the platform's threads still write a decimal point: the main thread once
// it asked for it, threads the platform starts, and the global queues' workers.
TEST(Thread, ThePlatformsThreadsKeepTheDecimalPointWhateverTheProcesssLocale) {
    testsupport::TempHome home;
    {
        std::ofstream source(home.pathFor("comma.src"));
        source << "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\n"
                  "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n";
    }
    const std::string make = "localedef -c -i " + home.pathFor("comma.src") + " -f ANSI_X3.4-1968 " +
                             home.pathFor("comma") + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0 && !std::filesystem::exists(home.pathFor("comma/LC_NUMERIC")))
        GTEST_SKIP() << "localedef cannot make a locale here";
    setenv("LOCPATH", home.path().c_str(), 1);
    auto written = [] {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        return std::string(text);
    };
    base::useCLocaleOnCurrentThread();
    ASSERT_NE(std::setlocale(LC_ALL, "comma"), nullptr);
    std::string onOther;
    std::thread([&] { onOther = written(); }).join();
    std::promise<std::string> onJoined, onWorker;
    base::startJoinedThread([&] { onJoined.set_value(written()); });
    base::dispatch::async(base::dispatch::globalQueue(), [&] { onWorker.set_value(written()); });
    const std::string joined = onJoined.get_future().get(), worker = onWorker.get_future().get();
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    EXPECT_EQ(onOther, "1,5") << "the fixture's locale has no decimal comma";
    EXPECT_EQ(written(), "1.5");
    EXPECT_EQ(joined, "1.5");
    EXPECT_EQ(worker, "1.5");
}

// Each thread's alternate signal stack, as seen from the thread itself.
struct SignalStackSeen {
    void* base = nullptr;
    size_t size = 0;
    bool enabled = false;
};
SignalStackSeen signalStackOfCurrentThread() {
    stack_t current{};
    ::sigaltstack(nullptr, &current);
    return {current.ss_sp, current.ss_size, !(current.ss_flags & SS_DISABLE)};
}
bool isMapped(void* address) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(address) & ~(page - 1));
    return ::msync(start, page, MS_ASYNC) == 0;
}

// A fatal-signal handler can run after a stack overflow only on a stack of the thread's own; the
// stack of a thread that ended is given back.
TEST(Thread, EveryThreadOurCodeRunsOnHasItsOwnAlternateSignalStack) {
    base::useAlternateSignalStackOnCurrentThread();
    const SignalStackSeen main = signalStackOfCurrentThread();
    ASSERT_TRUE(main.enabled);
    struct Road {
        const char* label;
        std::function<void(std::function<void()>)> run;
        bool ends;  // the thread ends once the body has run
    } roads[] = {
        {"thread", [](auto body) { base::Thread::make("stacked", std::move(body))->start(); }, true},
        {"joined thread", [](auto body) { base::startJoinedThread(std::move(body)); }, true},
        // A thread made by a library, on which our code asks which thread it is.
        {"library's thread",
         [](auto body) {
             std::thread([body] {
                 (void)base::Thread::current();
                 body();
             }).detach();
         },
         true},
        // The queues last: a worker they start later maps its stack where an ended thread's was, and
        // would read as that stack still mapped.
        {"global queue", [](auto body) { base::dispatch::async(base::dispatch::globalQueue(), std::move(body)); },
         false},
        {"operation queue",
         [](auto body) {
             static auto* queue = new base::OperationQueue;
             queue->addOperation(std::move(body));
         },
         false},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.label);
        auto seen = std::make_shared<std::promise<SignalStackSeen>>();
        road.run([seen] { seen->set_value(signalStackOfCurrentThread()); });
        const SignalStackSeen stack = seen->get_future().get();
        ASSERT_TRUE(stack.enabled);
        EXPECT_GE(stack.size, base::AlternateSignalStackSize);
        EXPECT_NE(stack.base, main.base);
        if (!road.ends) continue;
        bool freed = false;
        for (int i = 0; i < 1000 && !(freed = !isMapped(stack.base)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(freed) << "the ended thread's stack is still mapped";
    }
}

}  // namespace
