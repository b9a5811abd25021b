#include "tests/peers/MainLoop.h"

#include "Platform/Foundation/RunLoop.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace peers {

bool runMainLoopUntil(const std::function<bool()>& condition, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::atomic<bool> waiting{true};
    // Posts an empty block now and then, so that a slice returns even when the clock stands still.
    std::thread ticker([&] {
        while (waiting.load()) {
            base::RunLoop::main().perform([] {});
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    bool met = condition();
    while (!met && std::chrono::steady_clock::now() < deadline) {
        base::RunLoop::main().runForSlice(0.05, true);
        met = condition();
    }
    waiting.store(false);
    ticker.join();
    return met;
}

}  // namespace peers
