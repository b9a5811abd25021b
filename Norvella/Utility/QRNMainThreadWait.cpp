/*
 * Runs blocks on the main thread; a caller already there runs its block at once, so it can
 * overtake blocks that other threads queued earlier.
 */
#include "Norvella/Utility/QRNMainThreadWait.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"

namespace qrn {

void QRNRunOnMainThreadAndWait(const std::function<void()>& block) {
    if (base::Thread::isMainThread()) {
        block();
        return;
    }
    base::performOnMainThread(block, true);
}

void QRNRunOnMainThread(std::function<void()> block) {
    if (base::Thread::isMainThread()) {
        block();
        return;
    }
    base::performOnMainThread(std::move(block));
}

}  // namespace qrn
