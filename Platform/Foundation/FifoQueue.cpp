/*
 * Queues shared objects in arrival order, holding one mutex for the whole of each operation. Null
 * is never stored, so a null result from either take means the queue was empty.
 */
#include "Platform/Foundation/FifoQueue.h"

#include <algorithm>

namespace base {

void FifoQueue::pushBack(const ObjectPtr& object) {
    if (!object) return;
    std::lock_guard lock(mutex_);
    queue_.push_back(object);
}

ObjectPtr FifoQueue::takeFirst() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return nullptr;
    ObjectPtr first = queue_.front();
    queue_.erase(queue_.begin());
    return first;
}

ObjectPtr FifoQueue::takeFirstWithRepeats() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return nullptr;
    ObjectPtr first = queue_.front();
    // `first` is its own copy, so remove may overwrite the front while comparing: A B A C returns
    // A and leaves B C.
    queue_.erase(std::remove(queue_.begin(), queue_.end(), first), queue_.end());
    return first;
}

void FifoQueue::clear() {
    std::lock_guard lock(mutex_);
    queue_.clear();
}

std::size_t FifoQueue::count() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

std::vector<ObjectPtr> FifoQueue::entries() const {
    std::lock_guard lock(mutex_);
    return queue_;
}

}  // namespace base
