/*
 * Hands blocks to the platform's delayed dispatch, the overload without a queue forwarding to the
 * other with the main queue.
 */
#include "Norvella/UI/Presentation/QRNDispatcher.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qrn {

void QRNDispatcher::dispatchAfter(double delay, std::function<void()> block) {
    dispatchAfter(delay, base::dispatch::mainQueue(), std::move(block));
}

void QRNDispatcher::dispatchAfter(double delay, const base::dispatch::QueuePtr& queue, std::function<void()> block) {
    // 1.5 nanoseconds become 1.
    double nanoseconds = std::trunc(delay * 1e9);
    base::dispatch::after(std::max(0.0, nanoseconds / 1e9), queue, std::move(block));
}

}  // namespace qrn
