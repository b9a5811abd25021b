/*
 * Checks when queued notifications reach the center and which of them are dropped as duplicates.
 * Each notification carries a number, and one observer in the fixture collects those numbers, so
 * the list shows both who survived and in what order. Idle posts stay in the queue until the
 * virtual clock is advanced, which lets the run loop deliver them.
 */
#include "Platform/Foundation/NotificationQueue.h"

#include "Platform/Foundation/Clock.h"

#include <gtest/gtest.h>

namespace {

using base::Notification;
using base::NotificationQueue;
using base::PostingStyle;

class Sender : public base::Object {};

class NotificationQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registered for any name and sender, so nothing delivered escapes the list; -1 would mark
        // a notification without a number.
        center.addObserver(observer,
                           [this](const Notification& n) { delivered.push_back(n.userInfo().value("n", -1)); });
    }
    base::NotificationPtr note(const std::string& name, const base::ObjectPtr& sender, int n) {
        return std::make_shared<Notification>(name, sender, base::Value{{"n", n}});
    }

    base::VirtualClock clock;
    std::shared_ptr<base::NotificationCenter> center_ = std::make_shared<base::NotificationCenter>();
    // Members are built in the order declared: the center must come before this reference, and the
    // reference before the queue that takes it.
    base::NotificationCenter& center = *center_;
    NotificationQueue queue{center};
    std::shared_ptr<Sender> observer = std::make_shared<Sender>();
    std::shared_ptr<Sender> a = std::make_shared<Sender>();
    std::shared_ptr<Sender> b = std::make_shared<Sender>();
    std::vector<int> delivered;
};

TEST_F(NotificationQueueTest, PostWhenIdleWaitsForTheRunLoopAndCoalesces) {
    struct Case {
        const char* title;
        std::vector<std::pair<std::string, base::ObjectPtr>> posts;
        unsigned mask;
        // The positions of the posts that survive. In "other sender", post 2 replaces post 0 (both
        // N from a) and goes to the back, while post 1 from b stays, which gives 1, 2.
        std::vector<int> expected;
    } cases[] = {
        {"same name and sender", {{"N", a}, {"N", a}, {"N", a}}, base::CoalesceOnName | base::CoalesceOnSender, {2}},
        {"other sender", {{"N", a}, {"N", b}, {"N", a}}, base::CoalesceOnName | base::CoalesceOnSender, {1, 2}},
        {"other name", {{"N", a}, {"M", a}}, base::CoalesceOnName | base::CoalesceOnSender, {0, 1}},
        {"on name only", {{"N", a}, {"N", b}}, base::CoalesceOnName, {1}},
        {"on sender only", {{"N", a}, {"M", a}, {"M", b}}, base::CoalesceOnSender, {1, 2}},
        {"no coalescing", {{"N", a}, {"N", a}}, base::NoCoalescing, {0, 1}},
    };
    for (const auto& c : cases) {
        delivered.clear();
        for (size_t i = 0; i < c.posts.size(); ++i) {
            queue.enqueue(note(c.posts[i].first, c.posts[i].second, static_cast<int>(i)), PostingStyle::WhenIdle,
                          c.mask);
        }
        EXPECT_TRUE(delivered.empty()) << c.title;
        // Moves no time forward, but gives the run loop its idle turn.
        clock.advance(0);
        EXPECT_EQ(delivered, c.expected) << c.title;
        // The cases share one queue, so a leftover would leak into the next.
        EXPECT_EQ(queue.queuedCount(), 0u) << c.title;
    }
}

TEST_F(NotificationQueueTest, PostNowGoesOutAtOnceAndReplacesTheQueuedOnesItCoalescesWith) {
    queue.enqueue(note("N", a, 0), PostingStyle::WhenIdle);
    queue.enqueue(note("N", b, 1), PostingStyle::WhenIdle);
    // Goes out at once and takes queued post 0, the same name and sender, with it. Post 1 comes
    // from b and still waits for the idle turn, hence 2, then 1.
    queue.enqueue(note("N", a, 2), PostingStyle::Now);
    EXPECT_EQ(delivered, std::vector<int>{2});
    clock.advance(0);
    EXPECT_EQ(delivered, (std::vector<int>{2, 1}));
}

}  // namespace
