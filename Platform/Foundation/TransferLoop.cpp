/*
 * Drives libcurl's multi-socket interface from an epoll queue. `start` hands libcurl two
 * callbacks, through which it keeps the set of watched sockets and one timer deadline up to date.
 * `wait` turns queue events into calls to `act`, which may run those callbacks again before it
 * returns. The deadline is only recorded here: the caller bounds its wait with
 * `millisecondsToTimer`, then checks `timerDue` and calls `runTimer`.
 */
#include "Platform/Foundation/TransferLoop.h"

#include "Platform/Foundation/CurlLibrary.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace base::transfer {

TransferLoop::TransferLoop() {
    // libcurl says which sockets to watch and when its next timer falls due; the engine waits on
    // them alone, so a wake-up costs only the transfers whose sockets moved.
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epoll_ < 0 || wakeFd_ < 0) throw std::runtime_error("the transfer engine has no event queue");
    epoll_event wakeEvent{};
    wakeEvent.events = EPOLLIN;
    wakeEvent.data.fd = wakeFd_;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, wakeFd_, &wakeEvent);
}

TransferLoop::~TransferLoop() {
    if (wakeFd_ >= 0) close(wakeFd_);
    if (epoll_ >= 0) close(epoll_);
}

bool TransferLoop::start() {
    const detail::CurlLibrary& curl = detail::curlLibrary();
    if (!curl.loaded()) {
        unavailable_ = curl.failure;
        return false;
    }
    curl.globalInit(CURL_GLOBAL_DEFAULT);
    multi_ = curl.multiInit();
    if (!multi_) {
        unavailable_ = "libcurl could not start its transfer engine";
        return false;
    }
    curl.multiSetopt(multi_, CURLMOPT_SOCKETFUNCTION, onSocket);
    // Both callbacks get this object's address, so it must stay in place while the multi handle is
    // in use.
    curl.multiSetopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl.multiSetopt(multi_, CURLMOPT_TIMERFUNCTION, onTimer);
    curl.multiSetopt(multi_, CURLMOPT_TIMERDATA, this);
    return true;
}

// The eventfd adds up writes, so several wakes before the next `wait` end it once. A write refused
// because the counter is full loses nothing, as the descriptor is already readable.
void TransferLoop::wake() {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(wakeFd_, &one, sizeof one);
}

int TransferLoop::onSocket(CURL*, curl_socket_t socket, int what, void* user, void*) {
    auto& loop = *static_cast<TransferLoop*>(user);
    // Forgetting the socket matters because the system reuses descriptor numbers: a later
    // connection with this number must count as new.
    if (what == CURL_POLL_REMOVE) {
        epoll_ctl(loop.epoll_, EPOLL_CTL_DEL, socket, nullptr);
        loop.watchedSockets_.erase(socket);
        return 0;
    }
    epoll_event event{};
    event.events = ((what & CURL_POLL_IN) ? EPOLLIN : 0u) | ((what & CURL_POLL_OUT) ? EPOLLOUT : 0u);
    event.data.fd = socket;
    // A kept connection's socket comes back after each exchange: added at once rather than
    // after a change that fails. Either way round, the other call mends a wrong guess.
    const bool known = !loop.watchedSockets_.insert(socket).second;
    if (known) {
        if (epoll_ctl(loop.epoll_, EPOLL_CTL_MOD, socket, &event) != 0 && errno == ENOENT)
            epoll_ctl(loop.epoll_, EPOLL_CTL_ADD, socket, &event);
    } else if (epoll_ctl(loop.epoll_, EPOLL_CTL_ADD, socket, &event) != 0 && errno == EEXIST) {
        epoll_ctl(loop.epoll_, EPOLL_CTL_MOD, socket, &event);
    }
    return 0;
}

// libcurl's own timers run on the system's steady clock, whatever clock the hops' time-outs use.
int TransferLoop::onTimer(CURLM*, long milliseconds, void* user) {
    auto& loop = *static_cast<TransferLoop*>(user);
    // libcurl passes -1 to drop its timer. Zero means due now, yet is only noted: libcurl must not
    // be called back into from its own callback.
    if (milliseconds < 0) {
        loop.timerAt_.reset();
    } else {
        loop.timerAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    }
    return 0;
}

bool TransferLoop::timerDue() const { return timerAt_ && std::chrono::steady_clock::now() >= *timerAt_; }

void TransferLoop::runTimer() { act(CURL_SOCKET_TIMEOUT, 0); }

double TransferLoop::millisecondsToTimer() const {
    if (!timerAt_) return 3600e3;
    const auto left = *timerAt_ - std::chrono::steady_clock::now();
    // Rounded up, so 0.3 ms left gives 1; rounding down would give 0 and spin until the deadline.
    // An overdue timer gives 0.
    return std::max(0.0, std::ceil(std::chrono::duration<double, std::milli>(left).count()));
}

void TransferLoop::act(curl_socket_t socket, int flags) {
    // Cleared before the call, since `onTimer` may set a new deadline during it that a later reset
    // would lose.
    if (socket == CURL_SOCKET_TIMEOUT) timerAt_.reset();  // libcurl sets the next one as it goes
    int running = 0;
    detail::curlLibrary().multiSocketAction(multi_, socket, flags, &running);
}

void TransferLoop::wait(int milliseconds, const std::function<void()>& afterEach) {
    constexpr int MostEvents = 64;
    epoll_event events[MostEvents];
    // A failed or interrupted wait returns -1, and the loop below is skipped.
    const int count = epoll_wait(epoll_, events, MostEvents, milliseconds);
    for (int i = 0; i < count; ++i) {
        const int socket = events[i].data.fd;
        if (socket == wakeFd_) {
            uint64_t wakes = 0;
            // Reading sets the counter back to zero; left unread, it would end every later wait at
            // once.
            [[maybe_unused]] ssize_t read = ::read(wakeFd_, &wakes, sizeof wakes);
            continue;
        }
        const uint32_t what = events[i].events;
        // epoll reports errors and hang-ups unasked; EPOLLIN with EPOLLHUP becomes CURL_CSELECT_IN
        // with CURL_CSELECT_ERR.
        act(socket, ((what & EPOLLIN) ? CURL_CSELECT_IN : 0) | ((what & EPOLLOUT) ? CURL_CSELECT_OUT : 0) |
                        ((what & (EPOLLERR | EPOLLHUP)) ? CURL_CSELECT_ERR : 0));
        afterEach();
    }
}

CURLMsg* TransferLoop::nextMessage(int* queued) { return detail::curlLibrary().multiInfoRead(multi_, queued); }

}  // namespace base::transfer
