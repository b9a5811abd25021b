#pragma once
// The transfer engine's multi loop: one libcurl multi handle with the sockets and the timer it asks
// to be watched, on one event queue that also wakes for new work. Only the engine's thread runs it;
// `wake` may come from any thread.

#include <curl/curl.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

namespace base::transfer {

class TransferLoop {
public:
    // Throws std::runtime_error when the system gives no event queue.
    TransferLoop();
    ~TransferLoop();
    TransferLoop(const TransferLoop&) = delete;
    TransferLoop& operator=(const TransferLoop&) = delete;

    // Loads libcurl and makes the multi handle, on the engine's thread. False, with why in
    // `unavailable()`, when either fails: then every exchange fails saying so.
    bool start();
    CURLM* multi() const { return multi_; }
    const std::string& unavailable() const { return unavailable_; }

    // Any thread: the next `wait` returns at once.
    void wake();

    // Whether libcurl's timer fell due; `runTimer` lets libcurl act on it.
    bool timerDue() const;
    void runTimer();
    // Until libcurl's timer falls due, in whole milliseconds (an hour when none is set).
    double millisecondsToTimer() const;

    // Waits up to `milliseconds` for a socket, a wake or the timer, and lets libcurl act on each
    // socket that moved, calling `afterEach` after each.
    void wait(int milliseconds, const std::function<void()>& afterEach);

    // Each hop libcurl finished since the last call, with its result.
    template <typename F>
    void forEachFinished(F&& onFinished) {
        if (!multi_) return;
        int queued = 0;
        while (CURLMsg* message = nextMessage(&queued)) {
            if (message->msg == CURLMSG_DONE) onFinished(message->easy_handle, message->data.result);
        }
    }

private:
    static int onSocket(CURL*, curl_socket_t socket, int what, void* user, void*);
    static int onTimer(CURLM*, long milliseconds, void* user);
    CURLMsg* nextMessage(int* queued);
    void act(curl_socket_t socket, int flags);

    CURLM* multi_ = nullptr;  // none without libcurl
    std::string unavailable_;
    int epoll_ = -1;
    int wakeFd_ = -1;
    std::unordered_set<curl_socket_t> watchedSockets_;  // in the event queue, as far as libcurl said
    std::optional<std::chrono::steady_clock::time_point> timerAt_;
};

}  // namespace base::transfer
