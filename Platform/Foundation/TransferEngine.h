#pragma once
// The transfer engine every exchange of the process runs on: one I/O thread over one libcurl multi
// handle, with kept connections, TLS sessions and resolved names shared between exchanges, and the
// caps of URLSession. URLConnection's three forms hand their exchanges to it.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/URLAuthenticationChallenge.h"
#include "Platform/Foundation/URLResponse.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

class URLRequest;

namespace detail {

// What another thread uses to end an exchange early.
struct URLTransferControl {
    std::mutex mutex;
    std::atomic<bool> cancelled{false};
    std::shared_ptr<URLAuthenticationChallenge::Answer> pendingChallenge;

    bool isCancelled() const { return cancelled.load(); }
    void cancel();
};

struct TransferEvents {
    // Null: the system's verdict alone. Set: a secure connection's chain is put to it before
    // anything is sent, and `answer` is called (from any thread) with the verdict.
    std::function<void(const ServerTrust&, std::function<void(bool)> answer)> challengeTrust;
    std::function<void(const HTTPURLResponsePtr&)> didReceiveResponse;
    // Null: the body is collected and returned.
    std::function<void(std::string_view)> didReceiveData;
};

struct TransferOutcome {
    std::optional<std::string> data;
    HTTPURLResponsePtr response;
    ErrorPtr error;
};

using TransferCompletion = std::function<void(TransferOutcome)>;

// Whether the calling thread is the engine's.
bool onTransferThread();

// On the engine's thread: runs `handOff` once the engine's current pass over its sockets is over, so
// that what one read of an answer brings (its response, its body, its end) leaves that thread in one
// hand-off. Elsewhere it runs at once.
void handOffAfterThisPass(std::function<void()> handOff);

// Hands an exchange to the engine; `done` runs once, on the engine's thread.
void submitTransfer(const URLRequest& request, TransferEvents events, std::shared_ptr<URLTransferControl> control,
                    TransferCompletion done);

// Whether a hop that failed with `curlCode` goes out once more, on a new connection: only after a
// kept connection failed before any byte of the answer came, and, unless the method is idempotent,
// before any byte of the request went out.
bool retriesOnFreshConnection(const std::string& method, int curlCode, bool reusedConnection, bool answerArrived,
                              bool requestBytesSent);

// An exchange under way, as a test that moves a virtual clock against it may see it.
struct URLExchangeState {
    // The whole request went out and no byte of the answer came yet: only the answer or the clock
    // can move its time-out now.
    bool awaitingAnswer = false;
    // The clock's time at the latest time-out check the exchange came through.
    double timeOutCheckedAt = 0;
};
std::vector<URLExchangeState> runningURLExchanges();

}  // namespace detail

}  // namespace base
