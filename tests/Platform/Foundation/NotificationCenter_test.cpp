/*
 * Checks which observers a post reaches, in what order and on which thread. The fixture's
 * observers append their labels to one shared list, which is emptied before a post and read right
 * after it, so delivery has to happen inside the post itself. The exception is an observer bound
 * to the main queue: posted to from another thread, it runs only when the virtual clock is
 * advanced on the main thread.
 */
#include "Platform/Foundation/NotificationCenter.h"

#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"
#include "tests/Platform/Foundation/RuntimeTesting.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using base::Notification;
using base::NotificationCenter;

class Owner : public base::Object {};

class NotificationCenterTest : public ::testing::Test {
protected:
    // Registers an observer of `owner` that records `label` when it runs.
    void observe(const std::shared_ptr<Owner>& owner, std::string label, std::string name = {},
                 const base::ObjectPtr& sender = nullptr) {
        // An empty name or a null sender leaves that side open. The block keeps a raw `this`,
        // which stays valid because the center is a member of the same fixture.
        center.addObserver(
            owner, [this, label](const Notification&) { seen.push_back(label); }, std::move(name), sender);
    }
    std::vector<std::string> post(const std::string& name, const base::ObjectPtr& sender) {
        seen.clear();
        center.post(name, sender);
        return seen;
    }

    NotificationCenter center;
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    std::shared_ptr<Owner> s = std::make_shared<Owner>();
    std::shared_ptr<Owner> t = std::make_shared<Owner>();
    std::vector<std::string> seen;
};

TEST_F(NotificationCenterTest, ObserversMatchByNameAndSenderEitherOfWhichMayBeAny) {
    // Registration order is also the order expected in the lists below. A post of N from s skips
    // only "name M"; one without a sender reaches just the observers that asked for no particular
    // sender.
    observe(owner, "any");
    observe(owner, "name N", "N");
    observe(owner, "sender S", "", s);
    observe(owner, "N from S", "N", s);
    observe(owner, "name M", "M");
    struct Case {
        std::string name;
        base::ObjectPtr sender;
        std::vector<std::string> expected;
    } cases[] = {
        {"N", s, {"any", "name N", "sender S", "N from S"}},
        {"N", t, {"any", "name N"}},
        {"M", s, {"any", "sender S", "name M"}},
        {"N", nullptr, {"any", "name N"}},
        {"O", t, {"any"}},
    };
    for (const auto& c : cases) EXPECT_EQ(post(c.name, c.sender), c.expected) << c.name;
}

TEST_F(NotificationCenterTest, RemovalByObserverNameAndSender) {
    auto other = std::make_shared<Owner>();
    // "N" is only a label here: this observer takes any name and any sender.
    observe(owner, "N");
    observe(owner, "N from S", "N", s);
    observe(owner, "any from S", "", s);
    observe(other, "other");

    // With the name left open, both registrations tied to s go, whatever their name. The owner's
    // first one stays, as it was not made for that sender.
    center.removeObserver(owner.get(), "", s.get());
    EXPECT_EQ(post("N", s), (std::vector<std::string>{"N", "other"}));
    // With neither name nor sender given, everything this owner still has registered goes.
    center.removeObserver(owner.get());
    EXPECT_EQ(post("N", s), std::vector<std::string>{"other"});
    center.removeObserver(other.get(), "M", nullptr);
    EXPECT_EQ(post("N", s), std::vector<std::string>{"other"}) << "another name removes nothing";
}

TEST_F(NotificationCenterTest, ObserversWhoseOwnerIsGoneAreSkipped) {
    auto doomed = std::make_shared<Owner>();
    observe(doomed, "doomed");
    observe(owner, "kept");
    // This was the last strong reference, since the center does not keep an owner alive. No
    // removal call is needed for the observer to fall silent.
    doomed.reset();
    EXPECT_EQ(post("N", nullptr), std::vector<std::string>{"kept"});
}

TEST_F(NotificationCenterTest, AnObserverRemovedDuringAPostIsNotCalled) {
    auto later = std::make_shared<Owner>();
    // Registered first, so it runs before the observer it removes. The removal must count within
    // the post already under way, and a block must be able to call back into the center.
    center.addObserver(owner, [&](const Notification&) {
        seen.push_back("remover");
        center.removeObserver(later.get());
    });
    observe(later, "removed");
    EXPECT_EQ(post("N", nullptr), std::vector<std::string>{"remover"});
}

TEST_F(NotificationCenterTest, BlockObserversRunUntilTheirTokenIsRemoved) {
    int calls = 0;
    // No owner is passed: the returned token stands for the observer and is what removal takes.
    // Without a queue the block runs inside the post, so a plain counter will do.
    auto token = center.addObserver("N", nullptr, nullptr, [&](const Notification& n) {
        ++calls;
        EXPECT_EQ(n.name(), "N");
    });
    center.post("N");
    center.removeObserver(token.get());
    center.post("N");
    EXPECT_EQ(calls, 1);
}

TEST_F(NotificationCenterTest, BlockObserverOnTheMainQueueRunsOnTheMainThread) {
    base::VirtualClock clock;
    std::vector<bool> onMain;
    auto token = center.addObserver("N", nullptr, base::OperationQueue::mainQueue(),
                                    [&](const Notification&) { onMain.push_back(base::Thread::isMainThread()); });
    center.post("N");  // on the main thread: at once
    // Off the main thread the post only queues the block, so after the join the list still holds
    // the first entry alone. As both runs happen on the main thread, the list needs no lock.
    std::thread poster([&] { center.post("N"); });
    poster.join();
    EXPECT_EQ(onMain, std::vector<bool>{true});
    clock.advance(0);
    EXPECT_EQ(onMain, (std::vector<bool>{true, true}));
    // The center outlives this test's locals, so the block that refers to them is taken out first.
    center.removeObserver(token.get());
}

}  // namespace
