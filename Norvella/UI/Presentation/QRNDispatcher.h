#pragma once
// Runs a block after a delay, on the main queue or a given one. The delay is taken in whole
// nanoseconds (cut toward zero); none or a negative one runs the block at the next chance.

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Object.h"

#include <functional>

namespace qrn {

class QRNDispatcher : public base::Object {
public:
    void dispatchAfter(double delay, std::function<void()> block);
    void dispatchAfter(double delay, const base::dispatch::QueuePtr& queue, std::function<void()> block);
};

}  // namespace qrn
