#pragma once
// A synchronised first-in-first-out queue of objects (network requests, toasts): the platform's
// queue, whose popFirst also takes out every later entry of the same object.

#include "Platform/Foundation/FifoQueue.h"

#include <vector>

namespace qrn {

class QRNFifoQueue : public base::FifoQueue {
public:
    // Takes the oldest object out, together with every other entry of the same object; none when
    // the queue is empty.
    base::ObjectPtr popFirst() { return takeFirstWithRepeats(); }
    // The entries, oldest first.
    std::vector<base::ObjectPtr> currentQueue() const { return entries(); }
};

}  // namespace qrn
