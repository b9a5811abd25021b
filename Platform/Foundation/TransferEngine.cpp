#include "Platform/Foundation/TransferEngine.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/CurlLibrary.h"
#include "Platform/Foundation/ProcessExit.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Foundation/TransferHop.h"
#include "Platform/Foundation/TrustAnchors.h"
#include "Platform/Foundation/URLError.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Foundation/URLSession.h"

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace base {

namespace detail {

bool retriesOnFreshConnection(const std::string& method, int curlCode, bool reusedConnection, bool answerArrived,
                              bool requestBytesSent) {
    switch (static_cast<CURLcode>(curlCode)) {
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING: break;
        default: return false;
    }
    if (!reusedConnection || answerArrived) return false;
    static constexpr std::string_view idempotent[] = {"GET", "HEAD", "PUT", "DELETE", "OPTIONS", "TRACE"};
    const bool isIdempotent = std::find(std::begin(idempotent), std::end(idempotent), method) != std::end(idempotent);
    // The server may have acted on part of anything else it was sent.
    return isIdempotent || !requestBytesSent;
}

}  // namespace detail

namespace {

using namespace transfer;

// ---------------------------------------------------------------------------------------------
// The transfer engine: every exchange of the process runs on one I/O thread, over one libcurl
// multi handle, woken by its sockets, libcurl's timers, new work, cancellation and moves of the
// clock. Connections, TLS sessions and resolved names are shared between exchanges.

class TransferEngine {
public:
    // Whether the calling thread is the engine's.
    static bool isCurrentThread() { return onEngineThread; }

    // Made, with its thread, on first use; it lives as long as the process, and its thread ends
    // at the process's exit, every exchange still under way cancelled.
    static TransferEngine& shared() {
        static TransferEngine* engine = [] {
            auto* made = new TransferEngine;
            instance().store(made);
            return made;
        }();
        return *engine;
    }
    // Counted by every cancellation, so that the engine looks at its hops at once.
    static std::atomic<uint64_t>& cancellationCount() {
        static std::atomic<uint64_t> count{0};
        return count;
    }
    // Wakes the engine if it runs (nothing to wake otherwise).
    static void wakeIfRunning() {
        if (TransferEngine* engine = instance().load()) engine->wake();
    }

    void submit(TransferJobPtr job) {
        bool woken = true;
        {
            std::lock_guard lock(mutex_);
            if (!stopping_) {
                arrived_.push_back(std::move(job));
                job = nullptr;
                // Exchanges handed in together (a refresh's six feeds) wake the engine once.
                woken = arrivalsWoke_;
                arrivalsWoke_ = true;
            }
        }
        if (job) return finish(job, failure(*job->current, URLErrorCancelled, "cancelled: the process is exiting"));
        if (!woken) wake();
    }

    // A delegate's verdict on a chain, from any thread.
    void answerTrust(const std::weak_ptr<TransferJob>& weakJob, bool proceed) {
        auto job = weakJob.lock();
        if (!job) return;
        {
            std::lock_guard lock(mutex_);
            answers_.emplace_back(std::move(job), proceed);
        }
        wake();
    }

    void wake() {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t written = write(wakeFd_, &one, sizeof one);
    }

private:
    static std::atomic<TransferEngine*>& instance() {
        static std::atomic<TransferEngine*> pointer{nullptr};
        return pointer;
    }

    TransferEngine() {
        // libcurl says which sockets to watch and when its next timer falls due; the engine waits on
        // them alone, so a wake-up costs only the transfers whose sockets moved.
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (epoll_ < 0 || wakeFd_ < 0) throw std::runtime_error("the transfer engine has no event queue");
        epoll_event wakeEvent{};
        wakeEvent.events = EPOLLIN;
        wakeEvent.data.fd = wakeFd_;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, wakeFd_, &wakeEvent);
        // A move of the clock wakes the engine, so that time-outs follow a virtual clock too.
        clockWake_ = detail::WaitPoint::make([this] { wake(); });
        stopAtExit_ = std::make_unique<ExitStep>(ExitStage::Network, [this] { stop(); });
        Thread::make("url-transfers", [this] {
            run();
            {
                std::lock_guard lock(mutex_);
                ended_ = true;
            }
            endedCondition_.notify_all();
        })->start();
    }

    // Cancels every exchange, with its waiters told, and ends the engine's thread.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake();
        if (onEngineThread) return;  // the loop ends when the caller returns to it
        std::unique_lock lock(mutex_);
        endedCondition_.wait_for(lock, std::chrono::duration<double>(ExitWaitLimit), [this] { return ended_; });
    }

    bool stopping() {
        std::lock_guard lock(mutex_);
        return stopping_;
    }

    // Every exchange still known ends as cancelled; its easy handle leaves the multi handle first.
    void cancelEverything() {
        takeArrivals();
        std::vector<TransferJobPtr> all;
        for (auto& [key, job] : running_) {
            libcurl().multiRemoveHandle(multi_, job->easy);
            releaseSlot(*job);
            all.push_back(job);
        }
        running_.clear();
        all.insert(all.end(), waiting_.begin(), waiting_.end());
        waiting_.clear();
        hosts_.clear();
        all.insert(all.end(), awaitingVerdict_.begin(), awaitingVerdict_.end());
        awaitingVerdict_.clear();
        for (auto& job : all)
            finish(job, failure(*job->current, URLErrorCancelled, "cancelled: the process is exiting"));
    }

    static int onSocket(CURL*, curl_socket_t socket, int what, void* user, void*) {
        auto& engine = *static_cast<TransferEngine*>(user);
        if (what == CURL_POLL_REMOVE) {
            epoll_ctl(engine.epoll_, EPOLL_CTL_DEL, socket, nullptr);
            engine.watchedSockets_.erase(socket);
            return 0;
        }
        epoll_event event{};
        event.events = ((what & CURL_POLL_IN) ? EPOLLIN : 0u) | ((what & CURL_POLL_OUT) ? EPOLLOUT : 0u);
        event.data.fd = socket;
        // A kept connection's socket comes back after each exchange: added at once rather than
        // after a change that fails. Either way round, the other call mends a wrong guess.
        const bool known = !engine.watchedSockets_.insert(socket).second;
        if (known) {
            if (epoll_ctl(engine.epoll_, EPOLL_CTL_MOD, socket, &event) != 0 && errno == ENOENT)
                epoll_ctl(engine.epoll_, EPOLL_CTL_ADD, socket, &event);
        } else if (epoll_ctl(engine.epoll_, EPOLL_CTL_ADD, socket, &event) != 0 && errno == EEXIST) {
            epoll_ctl(engine.epoll_, EPOLL_CTL_MOD, socket, &event);
        }
        return 0;
    }

    // libcurl's own timers run on the system's steady clock, whatever clock the hops' time-outs use.
    static int onTimer(CURLM*, long milliseconds, void* user) {
        auto& engine = *static_cast<TransferEngine*>(user);
        if (milliseconds < 0) {
            engine.timerAt_.reset();
        } else {
            engine.timerAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        }
        return 0;
    }

    bool timerDue() const { return timerAt_ && std::chrono::steady_clock::now() >= *timerAt_; }

    void act(curl_socket_t socket, int flags) {
        if (socket == CURL_SOCKET_TIMEOUT) timerAt_.reset();  // libcurl sets the next one as it goes
        int running = 0;
        libcurl().multiSocketAction(multi_, socket, flags, &running);
    }

    void endFinishedHops() {
        if (!multi_) return;
        int queued = 0;
        while (CURLMsg* message = libcurl().multiInfoRead(multi_, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            char* pointer = nullptr;
            libcurl().easyGetinfo(message->easy_handle, CURLINFO_PRIVATE, &pointer);
            auto* job = reinterpret_cast<TransferJob*>(pointer);
            const CURLcode result = message->data.result;
            if (auto found = running_.find(job); found != running_.end()) endHop(found->second, result);
        }
    }

    // On the engine's thread, so that neither the program's start nor the first request's caller
    // waits for libcurl to load. Without it, every exchange fails saying why.
    void startLibcurl() {
        const detail::CurlLibrary& curl = detail::curlLibrary();
        if (!curl.loaded()) {
            unavailable_ = curl.failure;
            return;
        }
        curl.globalInit(CURL_GLOBAL_DEFAULT);
        multi_ = curl.multiInit();
        if (!multi_) {
            unavailable_ = "libcurl could not start its transfer engine";
            return;
        }
        curl.multiSetopt(multi_, CURLMOPT_SOCKETFUNCTION, onSocket);
        curl.multiSetopt(multi_, CURLMOPT_SOCKETDATA, this);
        curl.multiSetopt(multi_, CURLMOPT_TIMERFUNCTION, onTimer);
        curl.multiSetopt(multi_, CURLMOPT_TIMERDATA, this);
    }

    void run() {
        onEngineThread = true;
        startLibcurl();
        constexpr int MostEvents = 64;
        epoll_event events[MostEvents];
        while (!stopping()) {
            takeArrivals();
            startWaitingHops();
            if (timerDue()) act(CURL_SOCKET_TIMEOUT, 0);
            endFinishedHops();
            watchRunningHops();
            startWaitingHops();
            if (timerDue()) continue;  // a hop just started: libcurl asks to be run at once
            const int count = epoll_wait(epoll_, events, MostEvents, waitMilliseconds());
            for (int i = 0; i < count; ++i) {
                const int socket = events[i].data.fd;
                if (socket == wakeFd_) {
                    uint64_t wakes = 0;
                    [[maybe_unused]] ssize_t read = ::read(wakeFd_, &wakes, sizeof wakes);
                    continue;
                }
                const uint32_t what = events[i].events;
                act(socket, ((what & EPOLLIN) ? CURL_CSELECT_IN : 0) | ((what & EPOLLOUT) ? CURL_CSELECT_OUT : 0) |
                                ((what & (EPOLLERR | EPOLLHUP)) ? CURL_CSELECT_ERR : 0));
            }
            endFinishedHops();
        }
        cancelEverything();
    }

    void takeArrivals() {
        std::vector<TransferJobPtr> arrived;
        std::vector<std::pair<TransferJobPtr, bool>> answers;
        {
            std::lock_guard lock(mutex_);
            arrived.swap(arrived_);
            answers.swap(answers_);
            arrivalsWoke_ = false;
        }
        for (auto& job : arrived) {
            job->transfer.touch();
            job->transfer.clockGeneration = Clock::generation();
            prepareHop(job);
        }
        for (auto& [job, proceed] : answers) takeVerdict(job, proceed);
    }

    // Checks the hop's request and queues it for a slot, or ends the exchange.
    void prepareHop(const TransferJobPtr& job) {
        const URLRequest& request = *job->current;
        if (!multi_) return finish(job, failure(request, URLErrorUnknown, unavailable_));
        const std::optional<URLComponents> parts = partsOf(request.URL());
        if (!parts) return finish(job, failure(request, URLErrorBadURL, "the URL cannot be read"));
        if (parts->scheme != "http" && parts->scheme != "https")
            return finish(job, failure(request, URLErrorUnsupportedURL, "only http and https are loaded"));
        if (URLSession::isRestrictedToLoopback() && !isLoopbackHost(parts->host))
            return finish(job, failure(request, URLErrorCannotFindHost, "connections are restricted to loopback"));
        if (job->control->isCancelled()) return finish(job, failure(request, URLErrorCancelled, "cancelled"));
        Transfer& transfer = job->transfer;
        transfer.hopIsHTTPS = parts->scheme == "https";
        transfer.hopHost = parts->host;
        transfer.hopPort = parts->port;
        transfer.hopEndpoint = endpointOf(*parts);
        job->endpoint = lowercase(transfer.hopEndpoint);
        if (transfer.events.challengeTrust && transfer.hopIsHTTPS &&
            !transfer.trustedEndpoints.count(transfer.hopEndpoint)) {
            // A chain seen there before is judged now, so that the hop can go out on a kept
            // connection; a connection that shows another certificate is judged again.
            auto share = currentShare();
            if (auto seen = share->chains.find(transfer.hopEndpoint); seen != share->chains.end()) {
                transfer.trustToJudge = seen->second;
                return askForVerdict(job);
            }
        }
        HostLoad& host = hosts_[job->endpoint];
        ++host.waiting;
        host.lastWork = Clock::now();
        waiting_.push_back(job);
    }

    // A URL as URLComponents reads it. Refreshes ask for the same URLs again and again, and each
    // reading costs a few microseconds of libcurl's parser; the answers are kept up to a bound.
    const std::optional<URLComponents>& partsOf(const std::string& url) {
        constexpr size_t MostKept = 4096;
        if (auto found = parsedURLs_.find(url); found != parsedURLs_.end()) return found->second;
        if (parsedURLs_.size() >= MostKept) parsedURLs_.clear();
        return parsedURLs_.emplace(url, URLComponents::fromString(url)).first->second;
    }

    // Hands waiting hops to libcurl while the caps allow: first those that can go out on a
    // connection a hop to their host just left open, then the rest oldest first. When more hosts
    // have work than the total cap allows each its own per-host share, the hosts share the total
    // evenly: otherwise each new connection would close another host's kept one, and every
    // exchange would pay a handshake. A host counts as having work for a while after its last hop
    // ended: its client is reading that answer and comes back, and a share that grew meanwhile
    // would open connections for the hosts still busy that the next refresh finds in excess.
    void startWaitingHops() {
        if (!multi_) return;
        const long perHost = std::max(1L, URLSession::maximumConnectionsPerHost());
        const long total = std::max(1L, URLSession::maximumConnections());
        if (perHost != appliedPerHost_ || total != appliedTotal_) {
            // libcurl's own caps count kept connections too and close idle ones to make room. The
            // engine caps the exchanges under way itself; libcurl may keep more connections idle
            // (a socket each, no thread), so that hosts busy one after another keep theirs.
            libcurl().multiSetopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, perHost);
            libcurl().multiSetopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, total * KeptConnectionsPerSlot);
            libcurl().multiSetopt(multi_, CURLMOPT_MAXCONNECTS, total * KeptConnectionsPerSlot);
            appliedPerHost_ = perHost;
            appliedTotal_ = total;
        }
        std::vector<std::string> warm;
        warm.swap(leftOpen_);
        if (waiting_.empty()) return;
        const double now = Clock::now();
        long inPlay = 0;
        for (auto at = hosts_.begin(); at != hosts_.end();) {
            const HostLoad& host = at->second;
            if (host.running == 0 && host.waiting == 0 && !(std::fabs(now - host.lastWork) < RecentHostSeconds)) {
                at = hosts_.erase(at);
                continue;
            }
            ++inPlay;
            ++at;
        }
        const long share = std::min(perHost, std::max(1L, total / std::max(1L, inPlay)));
        auto startAt = [&](std::list<TransferJobPtr>::iterator at) {
            TransferJobPtr job = *at;
            HostLoad& host = hosts_[job->endpoint];
            ++host.running;
            --host.waiting;
            ++inUse_;
            job->holdsSlot = true;
            auto next = waiting_.erase(at);
            startHop(job);
            return next;
        };
        auto hasRoom = [&](const std::string& endpoint) {
            auto found = hosts_.find(endpoint);
            return inUse_ < total && (found == hosts_.end() || found->second.running < share);
        };
        for (const auto& endpoint : warm) {
            auto found = hosts_.find(endpoint);
            if (found == hosts_.end() || found->second.waiting == 0 || !hasRoom(endpoint)) continue;
            auto match = std::find_if(waiting_.begin(), waiting_.end(), [&](const TransferJobPtr& job) {
                return job->endpoint == endpoint && !job->control->isCancelled();
            });
            if (match != waiting_.end()) startAt(match);
        }
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            TransferJobPtr job = *it;
            if (job->control->isCancelled()) {
                it = waiting_.erase(it);
                --hosts_[job->endpoint].waiting;
                finish(job, failure(*job->current, URLErrorCancelled, "cancelled"));
                continue;
            }
            if (inUse_ >= total) break;
            it = hasRoom(job->endpoint) ? startAt(it) : std::next(it);
        }
    }

    void releaseSlot(TransferJob& job) {
        if (!job.holdsSlot) return;
        job.holdsSlot = false;
        --inUse_;
        HostLoad& host = hosts_[job.endpoint];
        --host.running;
        host.lastWork = Clock::now();
    }

    std::shared_ptr<TransferShare> currentShare() {
        AnchorsSetting setting = currentAnchorsSetting();
        if (!share_ || !(share_->setting == setting)) share_ = std::make_shared<TransferShare>(std::move(setting));
        return share_;
    }

    void startHop(const TransferJobPtr& job) {
        const detail::CurlLibrary& curl = libcurl();
        if (!job->easy && !spareHandles_.empty()) {
            job->easy = spareHandles_.back().first;
            job->share = std::move(spareHandles_.back().second);
            spareHandles_.pop_back();
        }
        if (!job->easy) job->easy = curl.easyInit();
        if (!job->easy) {
            releaseSlot(*job);
            return finish(job, failure(*job->current, URLErrorUnknown, "libcurl could not start"));
        }
        CURL* easy = job->easy;
        Transfer& transfer = job->transfer;
        const URLRequest& request = *job->current;
        transfer.request = job->current.get();
        transfer.easy = easy;
        curl.easyReset(easy);
        job->errorText[0] = 0;
        auto share = currentShare();
        curl.easySetopt(easy, CURLOPT_SHARE, share->handle);
        job->share = std::move(share);  // after the handle let go of the one before
        curl.easySetopt(easy, CURLOPT_PRIVATE, job.get());
        if (job->wantsFreshConnection) {
            curl.easySetopt(easy, CURLOPT_FRESH_CONNECT, 1L);
            job->wantsFreshConnection = false;
        }

        curl.easySetopt(easy, CURLOPT_URL, request.URL().c_str());
        curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl.easySetopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        // Every encoding libcurl can decode is announced, and an answer in one is decoded, asked or not.
        curl.easySetopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl.easySetopt(easy, CURLOPT_ERRORBUFFER, job->errorText);
        curl.easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl.easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        // libcurl reads no certificate files of its own: the store built once takes their place.
        curl.easySetopt(easy, CURLOPT_CAINFO, nullptr);
        curl.easySetopt(easy, CURLOPT_CAPATH, nullptr);
        curl.easySetopt(easy, CURLOPT_SSL_CTX_FUNCTION, onSSLContext);
        // libcurl's own cache of a store would keep the first one it saw.
        curl.easySetopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);

        const std::string& method = request.HTTPMethod();
        const auto& body = request.HTTPBody();
        if (method == "GET") {
            curl.easySetopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            curl.easySetopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            if (method == "POST") {
                curl.easySetopt(easy, CURLOPT_POST, 1L);
            } else {
                curl.easySetopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
            }
            if (body || method == "POST") {
                curl.easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? body->size() : 0));
                curl.easySetopt(easy, CURLOPT_POSTFIELDS, body ? body->data() : "");
            }
        }
        job->bodySize = body ? static_cast<curl_off_t>(body->size()) : 0;
        if (job->headers) curl.slistFreeAll(job->headers);
        job->headers = headerList(request);
        curl.easySetopt(easy, CURLOPT_HTTPHEADER, job->headers);

        curl.easySetopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
        curl.easySetopt(easy, CURLOPT_HEADERDATA, &transfer);
        curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, onBody);
        curl.easySetopt(easy, CURLOPT_WRITEDATA, &transfer);
        curl.easySetopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl.easySetopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl.easySetopt(easy, CURLOPT_XFERINFODATA, &transfer);
        transfer.seenChains = &job->share->chains;
        curl.easySetopt(easy, CURLOPT_PREREQFUNCTION, onConnected);
        curl.easySetopt(easy, CURLOPT_PREREQDATA, &transfer);
        // Every connection attempt is noted (a failed one may have been to a proxy).
        transfer.loopbackOnly = URLSession::isRestrictedToLoopback();
        curl.easySetopt(easy, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
        curl.easySetopt(easy, CURLOPT_OPENSOCKETDATA, &transfer);
        if (transfer.loopbackOnly) {
            curl.easySetopt(easy, CURLOPT_RESOLVER_START_FUNCTION, onResolverStart);
            curl.easySetopt(easy, CURLOPT_RESOLVER_START_DATA, &transfer);
        }

        transfer.touch();
        job->watched = std::make_unique<WatchedHop>();
        job->watched->update(false, Clock::now());
        running_[job.get()] = job;
        curl.multiAddHandle(multi_, easy);
    }

    // Cancellation, the clock and time-outs, for every hop libcurl runs: at once after a
    // cancellation or a change of clock, at every pass under a virtual clock (whose tests wait for
    // the hops to see each step), and otherwise a few times a second, time-outs being whole seconds:
    // looking at every hop on each socket event cost the engine more than the transfers.
    void watchRunningHops() {
        const double watchedAt = Clock::now();
        const uint64_t cancellations = cancellationCount().load();
        if (!Clock::isVirtual() && cancellations == watchedCancellations_ &&
            Clock::generation() == watchedGeneration_ && watchedAt < nextWatch_)
            return;
        watchedCancellations_ = cancellations;
        watchedGeneration_ = Clock::generation();
        nextWatch_ = watchedAt + WatchInterval;
        std::vector<TransferJobPtr> ended;
        for (auto& [key, job] : running_) {
            Transfer& transfer = job->transfer;
            if (job->control->isCancelled()) {
                transfer.abort = AbortReason::Cancelled;
                ended.push_back(job);
                continue;
            }
            if (Clock::generation() != transfer.clockGeneration) {
                transfer.clockGeneration = Clock::generation();  // a clock was installed or removed: restart the count
                transfer.touch();
            }
            curl_off_t sent = 0;
            libcurl().easyGetinfo(job->easy, CURLINFO_SIZE_UPLOAD_T, &sent);
            if (sent != transfer.sentSoFar) {
                transfer.sentSoFar = sent;
                transfer.touch();
            }
            const double now = Clock::now();
            if (Clock::hasReached(now, transfer.lastActivity + job->timeout)) {
                transfer.abort = AbortReason::TimedOut;
                ended.push_back(job);
                continue;
            }
            job->watched->update(awaitsAnswer(*job), now);
        }
        for (auto& job : ended) endHop(job, CURLE_ABORTED_BY_CALLBACK);
    }

    // Whether the whole request went out and its last bytes were counted as activity, while
    // nothing of the answer came yet: from here on only the answer or the clock moves the time-out.
    static bool awaitsAnswer(const TransferJob& job) {
        const Transfer& transfer = job.transfer;
        if (transfer.answerStarted || transfer.sentSoFar != job.bodySize) return false;
        long requestSize = 0;
        libcurl().easyGetinfo(job.easy, CURLINFO_REQUEST_SIZE, &requestSize);
        return requestSize > 0;
    }

    // Until libcurl's next timer or, while hops run on the system clock, the next look at them; a
    // virtual clock's moves wake the engine themselves.
    int waitMilliseconds() const {
        double wait = 3600e3;
        if (timerAt_) {
            const auto left = *timerAt_ - std::chrono::steady_clock::now();
            wait = std::max(0.0, std::ceil(std::chrono::duration<double, std::milli>(left).count()));
        }
        if (!Clock::isVirtual() && !running_.empty())
            wait = std::min(wait, std::max(0.0, std::ceil((nextWatch_ - Clock::now()) * 1e3)));
        return static_cast<int>(std::min(wait, 3600e3));
    }

    // A hop that libcurl finished or the engine stopped: the next hop, a question to the
    // delegate, or the end of the exchange.
    void endHop(TransferJobPtr job, CURLcode result) {
        const detail::CurlLibrary& curl = libcurl();
        CURL* easy = job->easy;
        Transfer& transfer = job->transfer;
        curl.multiRemoveHandle(multi_, easy);  // mid-exchange, this also drops the connection
        running_.erase(job.get());
        job->watched.reset();
        releaseSlot(*job);
        long osErrno = 0;
        curl.easyGetinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
        if (result == CURLE_OK && transfer.abort == AbortReason::None) {
            leftOpen_.push_back(job->endpoint);
            long status = 0;
            char* target = nullptr;
            curl.easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            curl.easyGetinfo(easy, CURLINFO_REDIRECT_URL, &target);
            if (transfer.answerIsRedirect() && target) {
                transfer.redirectStatus = status;
                transfer.redirectTarget = target;
            } else {
                transfer.deliverResponseOnce();
            }
        }
        const std::string errorText =
            job->errorText[0] ? std::string(job->errorText) : std::string(curl.easyStrerror(result));
        const URLRequest& request = *job->current;
        switch (transfer.abort) {
            case AbortReason::Cancelled: return finish(job, failure(request, URLErrorCancelled, "cancelled"));
            case AbortReason::TimedOut:
                return finish(job, failure(request, URLErrorTimedOut, "no bytes moved within the time-out"));
            case AbortReason::TrustRefused:
                return finish(job, failure(request, URLErrorServerCertificateUntrusted, transfer.abortDetail));
            case AbortReason::NotLoopback:
                return finish(job, failure(request, URLErrorCannotConnectToHost, transfer.abortDetail));
            case AbortReason::None: break;
        }
        if (transfer.trustToJudge) return askForVerdict(job);
        if (result != CURLE_OK && !job->retriedOnFreshConnection && retriesOnFreshConnection(*job, result)) {
            job->retriedOnFreshConnection = true;
            job->wantsFreshConnection = true;
            transfer.startNextHop();
            return prepareHop(job);
        }
        if (result == CURLE_COULDNT_CONNECT && transfer.connectedToProxy())
            return finish(job, failure(request, URLErrorCannotConnectToProxy, errorText));
        if (result != CURLE_OK)
            return finish(job, failure(request, detail::urlErrorCodeForTransferFailure(result, osErrno), errorText));
        if (!transfer.redirectTarget) {
            TransferOutcome outcome;
            outcome.response = transfer.response;
            outcome.data = std::move(transfer.body);
            return finish(job, std::move(outcome));
        }
        if (job->redirects == MaxRedirects)
            return finish(job, failure(request, URLErrorHTTPTooManyRedirects, "too many redirects"));
        ++job->redirects;
        job->retriedOnFreshConnection = false;
        std::string refusal;
        auto next = redirectedRequest(request, transfer.redirectStatus, *transfer.redirectTarget, &refusal);
        if (!next) return finish(job, failure(request, URLErrorRedirectRefused, refusal));
        job->current = std::move(next);
        transfer.request = job->current.get();
        transfer.startNextHop();
        prepareHop(job);
    }

    // A kept connection can be closed by the server just as a request goes out on it; libcurl
    // itself tries again only when the failure shows while reading.
    static bool retriesOnFreshConnection(const TransferJob& job, CURLcode result) {
        const detail::CurlLibrary& curl = libcurl();
        CURL* easy = job.easy;
        long newConnections = 0;
        long answerHeaderBytes = 0;
        long requestBytes = 0;
        curl_off_t bodyBytes = 0;
        curl.easyGetinfo(easy, CURLINFO_NUM_CONNECTS, &newConnections);
        curl.easyGetinfo(easy, CURLINFO_HEADER_SIZE, &answerHeaderBytes);
        curl.easyGetinfo(easy, CURLINFO_REQUEST_SIZE, &requestBytes);
        curl.easyGetinfo(easy, CURLINFO_SIZE_UPLOAD_T, &bodyBytes);
        const bool answerArrived =
            answerHeaderBytes > 0 || job.transfer.answerStarted || job.transfer.responseDelivered;
        return detail::retriesOnFreshConnection(job.current->HTTPMethod(), result, newConnections == 0, answerArrived,
                                                requestBytes > 0 || bodyBytes > 0);
    }

    // The hop waits, holding no slot and moving no time-out, for the delegate (which may take its time).
    void askForVerdict(const TransferJobPtr& job) {
        awaitingVerdict_.insert(job);
        std::weak_ptr<TransferJob> weakJob = job;
        job->events.challengeTrust(*job->transfer.trustToJudge,
                                   [weakJob](bool proceed) { TransferEngine::shared().answerTrust(weakJob, proceed); });
    }

    void takeVerdict(const TransferJobPtr& job, bool proceed) {
        if (!awaitingVerdict_.erase(job)) return;
        Transfer& transfer = job->transfer;
        const URLRequest& request = *job->current;
        if (job->control->isCancelled()) return finish(job, failure(request, URLErrorCancelled, "cancelled"));
        if (!proceed)
            return finish(job, failure(request, URLErrorServerCertificateUntrusted,
                                       "the delegate refused the server's certificate"));
        const ServerTrust& trust = *transfer.trustToJudge;
        transfer.trustedEndpoints[trust.host() + ":" + std::to_string(trust.port())] = trust.leafCertificateSHA256();
        transfer.startNextHop();  // the same request again, on a connection whose chain now passes
        prepareHop(job);
    }

    void finish(const TransferJobPtr& job, TransferOutcome outcome) {
        job->watched.reset();
        // An ended exchange's handle serves the next one (none of its hops is in the multi handle any
        // more); with it goes the share it still points at, which must outlive it.
        if (onEngineThread && job->easy && spareHandles_.size() < MostSpareHandles) {
            spareHandles_.emplace_back(job->easy, std::move(job->share));
            job->easy = nullptr;
        }
        TransferCompletion completion = std::move(job->completion);
        job->completion = nullptr;
        if (completion) completion(std::move(outcome));
    }

    static thread_local bool onEngineThread;

    CURLM* multi_ = nullptr;   // made by the engine's thread as it starts; none without libcurl
    std::string unavailable_;  // why there is none
    int epoll_ = -1;
    std::unordered_set<curl_socket_t> watchedSockets_;  // in the event queue, as far as libcurl said
    int wakeFd_ = -1;
    std::optional<std::chrono::steady_clock::time_point> timerAt_;
    static constexpr size_t MostSpareHandles = 256;
    std::vector<std::pair<CURL*, std::shared_ptr<TransferShare>>> spareHandles_;
    std::shared_ptr<detail::WaitPoint> clockWake_;
    std::unique_ptr<ExitStep> stopAtExit_;

    std::mutex mutex_;
    std::condition_variable endedCondition_;
    bool stopping_ = false;
    bool ended_ = false;
    std::vector<TransferJobPtr> arrived_;
    bool arrivalsWoke_ = false;  // a wake for the arrivals not taken yet is on its way
    std::vector<std::pair<TransferJobPtr, bool>> answers_;

    // The engine's thread only.
    std::list<TransferJobPtr> waiting_;  // for a slot, oldest first
    // By endpoint: the hops under way and waiting, and when one last waited or ended.
    struct HostLoad {
        long running = 0;
        long waiting = 0;
        double lastWork = 0;
    };
    std::unordered_map<std::string, HostLoad> hosts_;
    std::unordered_map<std::string, std::optional<URLComponents>> parsedURLs_;
    std::map<TransferJob*, TransferJobPtr> running_;
    std::set<TransferJobPtr> awaitingVerdict_;
    // The endpoints of hops that ended well since the last start of waiting hops: their
    // connections are kept, idle.
    std::vector<std::string> leftOpen_;
    long inUse_ = 0;
    uint64_t watchedCancellations_ = 0;
    uint64_t watchedGeneration_ = 0;
    double nextWatch_ = 0;
    long appliedPerHost_ = -1;
    long appliedTotal_ = -1;
    std::shared_ptr<TransferShare> share_;
};

thread_local bool TransferEngine::onEngineThread = false;

}  // namespace

bool detail::onTransferThread() { return TransferEngine::isCurrentThread(); }

void detail::submitTransfer(const URLRequest& request, TransferEvents events,
                            std::shared_ptr<URLTransferControl> control, TransferCompletion done) {
    TransferEngine::shared().submit(
        std::make_shared<TransferJob>(request, std::move(events), std::move(control), std::move(done)));
}

void detail::URLTransferControl::cancel() {
    cancelled.store(true);
    ++TransferEngine::cancellationCount();
    std::shared_ptr<URLAuthenticationChallenge::Answer> pending;
    {
        std::lock_guard lock(mutex);
        pending = std::move(pendingChallenge);
    }
    if (pending) pending->give(false);
    TransferEngine::wakeIfRunning();
}

}  // namespace base
