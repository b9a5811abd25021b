#pragma once
// A synchronised first-in-first-out queue of objects (network requests, toasts).

#include "Platform/Foundation/Object.h"

#include <memory>
#include <mutex>
#include <vector>

namespace qrn {

class QRNFifoQueue : public base::Object {
public:
    QRNFifoQueue() = default;

    // Appends at the end.
    void pushBack(const base::ObjectPtr& object);
    // Takes the oldest object out, together with every other entry of the same object; none when
    // the queue is empty.
    base::ObjectPtr popFirst();
    void clear();
    size_t count() const;

    // The entries, oldest first.
    std::vector<base::ObjectPtr> currentQueue() const;

private:
    mutable std::mutex mutex_;
    std::vector<base::ObjectPtr> queue_;
};

}  // namespace qrn
