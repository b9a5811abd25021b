#pragma once
// Holds a one-operation queue's worker until opened, so that the operations queued behind it stay
// pending; opened at the latest when the gate goes.

#include "Platform/Foundation/OperationQueue.h"

#include <future>

namespace testsupport {

class OperationQueueGate {
public:
    explicit OperationQueueGate(base::OperationQueue& queue) {
        auto opened = opened_.get_future().share();
        queue.addOperation([opened] { opened.wait(); });
    }
    ~OperationQueueGate() { open(); }
    OperationQueueGate(const OperationQueueGate&) = delete;
    OperationQueueGate& operator=(const OperationQueueGate&) = delete;

    void open() {
        if (!isOpen_) opened_.set_value();
        isOpen_ = true;
    }

private:
    std::promise<void> opened_;
    bool isOpen_ = false;
};

}  // namespace testsupport
