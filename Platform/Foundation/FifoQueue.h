#pragma once
// A first-in-first-out list of objects that threads share: every operation holds the queue's lock.

#include "Platform/Foundation/Object.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace base {

class FifoQueue : public Object {
public:
    // Appends at the end; none is not queued (the platform's arrays hold no nil).
    void pushBack(const ObjectPtr& object);
    // Takes the oldest entry out; none when the queue is empty.
    ObjectPtr takeFirst();
    // Takes the oldest entry out together with every later entry of the same object.
    ObjectPtr takeFirstWithRepeats();
    void clear();
    std::size_t count() const;
    // The entries, oldest first.
    std::vector<ObjectPtr> entries() const;

private:
    mutable std::mutex mutex_;
    std::vector<ObjectPtr> queue_;
};

}  // namespace base
