/*
 * Keeps shared objects in arrival order in one vector, each access under the same mutex;
 * currentQueue answers a copy, which callers can walk without the lock.
 */
#include "Norvella/Utility/QRNFifoQueue.h"

#include <algorithm>

namespace qrn {

void QRNFifoQueue::pushBack(const base::ObjectPtr& object) {
    if (!object) return;  // the platform's arrays hold no nil
    std::lock_guard lock(mutex_);
    queue_.push_back(object);
}

base::ObjectPtr QRNFifoQueue::popFirst() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return nullptr;
    // Copied, not referenced, because the erase below shifts the entries. From A, B, A this takes
    // A and leaves B.
    base::ObjectPtr first = queue_.front();
    queue_.erase(std::remove(queue_.begin(), queue_.end(), first), queue_.end());
    return first;
}

void QRNFifoQueue::clear() {
    std::lock_guard lock(mutex_);
    queue_.clear();
}

size_t QRNFifoQueue::count() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

std::vector<base::ObjectPtr> QRNFifoQueue::currentQueue() const {
    std::lock_guard lock(mutex_);
    return queue_;
}

}  // namespace qrn
