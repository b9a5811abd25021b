#pragma once
// Which thread may wait for which, written once. The upload queue (and the SDK's other workers)
// may wait for the main thread, which runs every SDK object's state; the main thread never waits
// for the upload queue, whose operations wait for the main thread in turn, so the two would hold
// each other for good.

#include <functional>

namespace qrn {

// Runs the block on the main thread and returns once it has run: at once on the main thread,
// else through the main run loop while the calling thread waits.
void QRNRunOnMainThreadAndWait(const std::function<void()>& block);
// Runs the block on the main thread: at once on the main thread, else queued on the main run
// loop without waiting for it (blocks queued from one thread run in the order they were queued).
void QRNRunOnMainThread(std::function<void()> block);

}  // namespace qrn
