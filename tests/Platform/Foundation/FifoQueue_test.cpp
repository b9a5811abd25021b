// The shared first-in-first-out queue: order, the two ways of taking the first entry out, and
// threads that fill and drain it at once.

#include "Platform/Foundation/FifoQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(FifoQueue, TakesTheOldestOneOrWithItsRepeats) {
    auto a = std::make_shared<base::Object>();
    auto b = std::make_shared<base::Object>();
    base::FifoQueue queue;
    // The null goes in last, after a second a, so one list covers both a repeat that must stay and
    // an entry that must be dropped.
    for (const auto& object : {a, b, a, base::ObjectPtr()}) queue.pushBack(object);
    EXPECT_EQ(queue.entries(), (std::vector<base::ObjectPtr>{a, b, a})) << "none is not queued";

    base::FifoQueue repeats;
    // Filled before the first queue is drained, so both start from a, b, a.
    for (const auto& object : queue.entries()) repeats.pushBack(object);

    EXPECT_EQ(queue.takeFirst(), a);
    EXPECT_EQ(queue.takeFirst(), b);
    EXPECT_EQ(queue.takeFirst(), a) << "takeFirst leaves later entries of the same object";
    EXPECT_EQ(queue.takeFirst(), nullptr);

    // Takes the front a and drops the third entry with it, which leaves b alone.
    EXPECT_EQ(repeats.takeFirstWithRepeats(), a);
    EXPECT_EQ(repeats.entries(), (std::vector<base::ObjectPtr>{b}));
    repeats.clear();
    EXPECT_EQ(repeats.count(), 0u);
    EXPECT_EQ(repeats.takeFirstWithRepeats(), nullptr);
}

TEST(FifoQueue, OneThreadFillsWhileAnotherDrainsInOrder) {
    constexpr int count = 2000;
    std::vector<base::ObjectPtr> objects;
    for (int i = 0; i < count; ++i) objects.push_back(std::make_shared<base::Object>());
    base::FifoQueue queue;
    std::thread producer([&] {
        for (const auto& object : objects) queue.pushBack(object);
    });
    std::vector<base::ObjectPtr> taken;
    // The loop counts what it has taken and does not stop at null, because null means only that
    // the queue is empty at that moment; the producer may still be adding.
    while (taken.size() < objects.size()) {
        if (auto object = queue.takeFirst())
            taken.push_back(object);
        else
            std::this_thread::yield();
    }
    producer.join();
    // Compares pointers, so the same objects must arrive in the same order.
    EXPECT_EQ(taken, objects);
}

}  // namespace
