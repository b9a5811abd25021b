#include "Platform/Components/Promise/Promise.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using promise::Promise;
using promise::Reason;
using promise::Void;

// Runs the main run loop until the promise has settled (bounded, so a fault fails instead of
// hanging). Background handlers settle on their own threads; main-bound ones need the loop.
template <typename T>
bool settle(const Promise<T>& p, double seconds = 5.0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (p.isPending()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        base::RunLoop::main().runForSlice(0.01);
    }
    return true;
}

TEST(Promise, SettlesOnceAndTheFirstSettlementWins) {
    Promise<int> fulfilledFirst;
    EXPECT_TRUE(fulfilledFirst.isPending());
    fulfilledFirst.fulfil(1);
    fulfilledFirst.fulfil(2);
    fulfilledFirst.reject("late");
    EXPECT_TRUE(fulfilledFirst.isFulfilled());
    EXPECT_EQ(fulfilledFirst.value(), 1);
    EXPECT_FALSE(fulfilledFirst.reason());

    Promise<int> rejectedFirst;
    rejectedFirst.reject("no");
    rejectedFirst.fulfil(3);
    EXPECT_TRUE(rejectedFirst.isRejected());
    EXPECT_FALSE(rejectedFirst.value());
    EXPECT_EQ(rejectedFirst.reason()->text(), "no");

    // Racing settlers: exactly one wins, and every handle sees the same outcome.
    for (int round = 0; round < 20; ++round) {
        Promise<int> raced;
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([raced, i] {
                if (i % 2)
                    raced.fulfil(i);
                else
                    raced.reject(Reason(base::format("%d", i)));
            });
        }
        for (auto& thread : threads) thread.join();
        EXPECT_FALSE(raced.isPending());
        EXPECT_NE(raced.value().has_value(), raced.reason().has_value());
    }
}

TEST(Promise, ThenRunsOffTheMainThreadAndThenOnMainOnIt) {
    std::atomic<bool> backgroundOnMain{true}, mainOnMain{false};
    auto source = Promise<int>::pending();
    auto doubled = source.then([&](int v) {
        backgroundOnMain = base::Thread::isMainThread();
        return v * 2;
    });
    auto shown = doubled.thenOnMain([&](int v) {
        mainOnMain = base::Thread::isMainThread();
        return base::format("%d", v);
    });
    source.fulfil(21);
    ASSERT_TRUE(settle(shown));
    EXPECT_FALSE(backgroundOnMain.load());
    EXPECT_TRUE(mainOnMain.load());
    EXPECT_EQ(shown.value(), "42");
}

// A step on the settling worker runs inside that worker's fulfil, and nowhere else: never on the
// thread attaching it to a settled promise, never on the main thread.
TEST(Promise, ThenOnSettlingWorkerRunsOnABackgroundSettlerOnlyAndPassesRejectionsOn) {
    using Id = std::thread::id;
    auto ranOn = [](std::shared_ptr<std::atomic<Id>> where) {
        return [where](int v) {
            where->store(std::this_thread::get_id());
            return v + 1;
        };
    };
    // Settled later on a thread of its own: done before fulfil returns there.
    auto source = Promise<int>::pending();
    auto onSettler = std::make_shared<std::atomic<Id>>();
    auto next = source.thenOnSettlingWorker(ranOn(onSettler));
    Id settler;
    bool doneWhenFulfilReturned = false;
    std::thread([&] {
        settler = std::this_thread::get_id();
        source.fulfil(1);
        doneWhenFulfilReturned = next.isFulfilled();
    }).join();
    EXPECT_TRUE(doneWhenFulfilReturned);
    EXPECT_EQ(onSettler->load(), settler);
    EXPECT_EQ(next.value(), 2);

    // Settled already when attached (here by a thread of its own), and settled on the main thread:
    // both go to a background worker.
    auto onAttached = std::make_shared<std::atomic<Id>>();
    Promise<int> attached;
    Id attacher;
    std::thread([&] {
        attacher = std::this_thread::get_id();
        attached = Promise<int>::fulfilled(1).thenOnSettlingWorker(ranOn(onAttached));
        // Alive until the step has run: a thread made after this one ended could take its id.
        while (onAttached->load() == Id{}) std::this_thread::yield();
    }).join();
    auto later = Promise<int>::pending();
    auto onMain = std::make_shared<std::atomic<Id>>();
    auto fromMain = later.thenOnSettlingWorker(ranOn(onMain));
    ASSERT_TRUE(base::Thread::isMainThread());
    later.fulfil(1);
    ASSERT_TRUE(settle(attached));
    ASSERT_TRUE(settle(fromMain));
    EXPECT_NE(onAttached->load(), attacher);
    EXPECT_NE(onMain->load(), std::this_thread::get_id());

    // A rejection skips the step and reaches the promise after it.
    auto refused = Promise<int>::pending();
    bool stepRan = false;
    auto after = refused.thenOnSettlingWorker([&](int) { stepRan = true; });
    std::thread([refused] { refused.reject("no"); }).join();
    ASSERT_TRUE(settle(after));
    EXPECT_FALSE(stepRan);
    EXPECT_EQ(after.reason()->text(), "no");
}

TEST(Promise, HandlersAttachedToASettledPromiseRunLaterNotWhileAttaching) {
    auto done = Promise<int>::fulfilled(5);
    bool ran = false;
    auto next = done.thenOnMain([&](int) { ran = true; });
    EXPECT_FALSE(ran);  // the main queue runs it on a later pass
    ASSERT_TRUE(settle(next));
    EXPECT_TRUE(ran);
}

TEST(Promise, AHandlerAnsweringAPromiseIsFollowed) {
    Promise<std::string> inner;
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto outer = Promise<int>::fulfilled(1).then([inner, answered](int) {
        answered->store(true);
        return inner;
    });
    static_assert(std::is_same_v<decltype(outer), Promise<std::string>>);
    auto literal = Promise<int>::fulfilled(1).then([](int) { return "OK"; });
    static_assert(std::is_same_v<decltype(literal), Promise<std::string>>);
    // Its handler has answered, and still the outer promise waits for the inner one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!answered->load() && std::chrono::steady_clock::now() < deadline) base::RunLoop::main().runForSlice(0.01);
    ASSERT_TRUE(answered->load());
    EXPECT_TRUE(outer.isPending());
    inner.fulfil("token");
    ASSERT_TRUE(settle(outer));
    EXPECT_EQ(outer.value(), "token");
    ASSERT_TRUE(settle(literal));
    EXPECT_EQ(literal.value(), "OK");

    // A rejected inner promise rejects the outer one with its reason.
    auto failing = Promise<int>::fulfilled(1).then([](int) { return Promise<int>::rejected("inner failed"); });
    ASSERT_TRUE(settle(failing));
    EXPECT_EQ(failing.reason()->text(), "inner failed");
}

TEST(Promise, ARejectionSkipsSuccessHandlersUntilAFailureHandler) {
    std::atomic<int> successCalls{0};
    auto failed = Promise<int>::rejected(std::make_shared<base::Error>("Net", 7));
    auto skipped = failed
                       .then([&](int v) {
                           ++successCalls;
                           return v;
                       })
                       .thenOnMain([&](int v) {
                           ++successCalls;
                           return v + 1;
                       });
    std::string seen;
    auto recovered = skipped.then(
        [&](int v) {
            ++successCalls;
            return v;
        },
        [&](const Reason& reason) {
            seen = reason.error()->domain();
            return -1;
        });
    ASSERT_TRUE(settle(recovered));
    EXPECT_EQ(successCalls.load(), 0);
    EXPECT_EQ(seen, "Net");
    EXPECT_TRUE(skipped.isRejected());
    EXPECT_EQ(skipped.reason()->error()->code(), 7);
    // The failure handler's answer turns the chain into a fulfilled one.
    EXPECT_EQ(recovered.value(), -1);
}

TEST(Promise, FailureHandlersRecoverPassOnOrEndTheChain) {
    // A recovery alone leaves fulfilment untouched.
    auto passThrough = Promise<int>::fulfilled(4).recover([](const Reason&) { return 0; });
    // A failure handler that answers a rejected promise passes a (new) failure on.
    auto passedOn = Promise<int>::rejected("first").recoverOnMain(
        [](const Reason& reason) { return Promise<int>::rejected(Reason(reason.description() + " again")); });
    // A chain's last step that only logs answers nothing: the chain ends fulfilled.
    std::string logged;
    auto ended = Promise<std::string>::rejected(Reason()).thenOnMain(
        [](const std::string&) { return std::string("OK"); },
        [&](const Reason& reason) { logged = base::format("Error: %@ - > %@", reason, "op"); });
    ASSERT_TRUE(settle(passThrough));
    ASSERT_TRUE(settle(passedOn));
    ASSERT_TRUE(settle(ended));
    EXPECT_EQ(passThrough.value(), 4);
    EXPECT_EQ(passedOn.reason()->text(), "first again");
    EXPECT_TRUE(ended.isFulfilled());
    EXPECT_EQ(ended.value(), "");
    EXPECT_EQ(logged, "Error: (null) - > op");
}

TEST(Promise, VoidPromisesAndHandlersWithoutArguments) {
    std::atomic<int> steps{0};
    auto start = Promise<Void>::pending();
    auto next = start.then([&] { ++steps; }).then([&](Void) {
        ++steps;
        return 3;
    });
    start.fulfil({});
    ASSERT_TRUE(settle(next));
    EXPECT_EQ(steps.load(), 2);
    EXPECT_EQ(next.value(), 3);
}

TEST(Promise, MoveOnlyHandlersAreKept) {
    auto owned = std::make_unique<int>(9);
    auto p = Promise<int>::fulfilled(1).then([owned = std::move(owned)](int v) { return v + *owned; });
    ASSERT_TRUE(settle(p));
    EXPECT_EQ(p.value(), 10);
}

// A value that counts its copies.
struct Counted {
    static inline std::atomic<int> copies{0};
    int value = 0;
    explicit Counted(int v) : value(v) {}
    Counted(const Counted& other) : value(other.value) { ++copies; }
    Counted(Counted&&) = default;
    Counted& operator=(const Counted& other) {
        value = other.value;
        ++copies;
        return *this;
    }
    Counted& operator=(Counted&&) = default;
};

// A large document goes through a chain without a copy: read in place by each step, shared by a
// promise that follows another or passes it on (a copy at each step was the copy of the whole tree).
TEST(Promise, AChainSharesItsValuesInsteadOfCopyingThem) {
    Counted::copies = 0;
    Promise<Counted> source;
    std::atomic<int> seen{0};
    auto shown = Promise<Void>::fulfilled({})
                     .then([source] { return source; })                   // followed, as a fetch after a logon
                     .recover([](const Reason&) { return Counted(-1); })  // passed on
                     .thenOnMain([&seen](const Counted& document) {
                         seen = document.value;
                         return document.value;
                     });
    source.fulfil(Counted(7));
    ASSERT_TRUE(settle(shown));
    EXPECT_EQ(shown.value(), 7);
    EXPECT_EQ(seen.load(), 7);
    EXPECT_EQ(Counted::copies.load(), 0);
    // Only a look at the value from outside copies it.
    EXPECT_EQ(source.value()->value, 7);
    EXPECT_EQ(Counted::copies.load(), 1);
}

TEST(Promise, JoinWaitsForAllAndKeepsTheOrderGiven) {
    std::vector<Promise<std::string>> parts(3);
    auto joined = promise::join(parts);
    parts[2].fulfil("c");
    parts[0].fulfil("a");
    EXPECT_TRUE(joined.isPending());
    parts[1].fulfil("b");
    ASSERT_TRUE(settle(joined));
    EXPECT_EQ(joined.value(), (std::vector<std::string>{"a", "b", "c"}));

    auto empty = promise::join(std::vector<Promise<int>>{});
    EXPECT_TRUE(empty.isFulfilled());
    EXPECT_TRUE(empty.value()->empty());
}

TEST(Promise, JoinRejectsOnlyOnceAllHaveSettledWithTheFirstReasonInOrder) {
    std::vector<Promise<int>> parts(3);
    auto joined = promise::join(parts);
    parts[2].reject("third");
    EXPECT_TRUE(joined.isPending());  // a rejection does not end the wait
    parts[1].reject("second");
    parts[0].fulfil(1);
    ASSERT_TRUE(settle(joined));
    EXPECT_EQ(joined.reason()->text(), "second");
}

TEST(Promise, JoinOfSettlementsFromManyThreads) {
    std::vector<Promise<int>> parts(16);
    auto joined = promise::join(parts).then([](const std::vector<int>& values) {
        int sum = 0;
        for (int v : values) sum += v;
        return sum;
    });
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) threads.emplace_back([p = parts[i], i] { p.fulfil(i); });
    for (auto& thread : threads) thread.join();
    ASSERT_TRUE(settle(joined));
    EXPECT_EQ(joined.value(), 120);
}

TEST(PromiseReason, DescribesErrorsTextsAndNothing) {
    auto error = std::make_shared<base::Error>(base::URLErrorDomain, -1001,
                                               base::Value{{base::LocalizedDescriptionKey, "The request timed out."}});
    struct Case {
        Reason reason;
        std::string description;
        std::string localized;
    } cases[] = {
        {Reason(error), error->description(), "The request timed out."},
        {Reason("Processing did not happen"), "Processing did not happen", "Processing did not happen"},
        {Reason(), "(null)",
         base::Error(promise::ErrorDomain, promise::RejectedWithoutReasonCode).localizedDescription()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.reason.description(), c.description);
        EXPECT_EQ(c.reason.localizedDescription(), c.localized);
        EXPECT_EQ(base::format("%@", c.reason), c.description);
    }
    EXPECT_TRUE(Reason().isNone());
    EXPECT_EQ(Reason(error).asError(), error);
    EXPECT_EQ(Reason().asError()->domain(), promise::ErrorDomain);
}

}  // namespace
