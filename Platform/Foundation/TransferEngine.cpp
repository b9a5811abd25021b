#include "Platform/Foundation/TransferEngine.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/CurlLibrary.h"
#include "Platform/Foundation/ProcessExit.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Foundation/TransferHandOff.h"
#include "Platform/Foundation/TransferHop.h"
#include "Platform/Foundation/TransferLoop.h"
#include "Platform/Foundation/TransferSlots.h"
#include "Platform/Foundation/TrustAnchors.h"
#include "Platform/Foundation/URLError.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Foundation/URLSession.h"

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>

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
// clock. Connections, TLS sessions and resolved names are shared between exchanges. The engine
// takes exchanges in, moves each from hop to hop and watches their time-outs; the multi loop and its
// sockets are TransferLoop's, the per-host shares TransferSlots', the hand-off of ended exchanges
// TransferHandOff's, and one hop's state, callbacks and checks TransferHop's.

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

    void wake() { loop_.wake(); }

    // The engine's thread only.
    void afterThisPass(std::function<void()> handOff) { handOff_.afterThisPass(std::move(handOff)); }

private:
    static std::atomic<TransferEngine*>& instance() {
        static std::atomic<TransferEngine*> pointer{nullptr};
        return pointer;
    }

    TransferEngine() {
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
            libcurl().multiRemoveHandle(loop_.multi(), job->easy);
            slots_.release(*job);
            all.push_back(job);
        }
        running_.clear();
        for (auto& job : slots_.takeAll()) all.push_back(std::move(job));
        all.insert(all.end(), awaitingVerdict_.begin(), awaitingVerdict_.end());
        awaitingVerdict_.clear();
        for (auto& job : all)
            finish(job, failure(*job->current, URLErrorCancelled, "cancelled: the process is exiting"));
    }

    void endFinishedHops() {
        loop_.forEachFinished([this](CURL* easy, CURLcode result) {
            char* pointer = nullptr;
            libcurl().easyGetinfo(easy, CURLINFO_PRIVATE, &pointer);
            auto* job = reinterpret_cast<TransferJob*>(pointer);
            if (auto found = running_.find(job); found != running_.end()) endHop(found->second, result);
        });
    }

    void run() {
        onEngineThread = true;
        // On the engine's thread, so that neither the program's start nor the first request's caller
        // waits for libcurl to load. Without it, every exchange fails saying why.
        loop_.start();
        while (!stopping()) {
            takeArrivals();
            startWaitingHops();
            if (loop_.timerDue()) loop_.runTimer();
            endFinishedHops();
            watchRunningHops();
            startWaitingHops();
            handOff_.endPass();
            if (loop_.timerDue()) continue;  // a hop just started: libcurl asks to be run at once
            // What one socket's move ended leaves at once, not behind the other sockets' answers.
            loop_.wait(waitMilliseconds(), [this] {
                endFinishedHops();
                handOff_.endPass();
            });
        }
        cancelEverything();
        handOff_.endPass();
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
        if (!loop_.multi()) return finish(job, failure(request, URLErrorUnknown, loop_.unavailable()));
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
        slots_.enqueue(job);
    }

    // A URL as URLComponents reads it. Refreshes ask for the same URLs again and again, and each
    // reading costs a few microseconds of libcurl's parser; the answers are kept up to a bound.
    const std::optional<URLComponents>& partsOf(const std::string& url) {
        constexpr size_t MostKept = 4096;
        if (auto found = parsedURLs_.find(url); found != parsedURLs_.end()) return found->second;
        if (parsedURLs_.size() >= MostKept) parsedURLs_.clear();
        return parsedURLs_.emplace(url, URLComponents::fromString(url)).first->second;
    }

    void startWaitingHops() {
        slots_.startWaiting(
            loop_.multi(), [this](const TransferJobPtr& job) { startHop(job); },
            [this](const TransferJobPtr& job) { finish(job, failure(*job->current, URLErrorCancelled, "cancelled")); });
    }

    std::shared_ptr<TransferShare> currentShare() {
        AnchorsSetting setting = currentAnchorsSetting();
        if (!share_ || !(share_->setting == setting)) share_ = std::make_shared<TransferShare>(std::move(setting));
        return share_;
    }

    void startHop(const TransferJobPtr& job) {
        const detail::CurlLibrary& curl = libcurl();
        if (!job->easy) handOff_.lendHandle(*job);
        if (!job->easy) job->easy = curl.easyInit();
        if (!job->easy) {
            slots_.release(*job);
            return finish(job, failure(*job->current, URLErrorUnknown, "libcurl could not start"));
        }
        configureHop(*job, currentShare());
        Transfer& transfer = job->transfer;
        transfer.touch();
        job->watched = std::make_unique<WatchedHop>();
        job->watched->update(false, Clock::now());
        running_[job.get()] = job;
        curl.multiAddHandle(loop_.multi(), job->easy);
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
        double wait = loop_.millisecondsToTimer();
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
        curl.multiRemoveHandle(loop_.multi(), easy);  // mid-exchange, this also drops the connection
        running_.erase(job.get());
        job->watched.reset();
        slots_.release(*job);
        long osErrno = 0;
        curl.easyGetinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
        if (result == CURLE_OK && transfer.abort == AbortReason::None) {
            slots_.noteLeftOpen(job->endpoint);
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
        handOff_.finish(job, std::move(outcome), onEngineThread);
    }

    static thread_local bool onEngineThread;

    TransferLoop loop_;  // its multi handle made by the engine's thread as it starts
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
    TransferSlots slots_;
    TransferHandOff handOff_;
    std::unordered_map<std::string, std::optional<URLComponents>> parsedURLs_;
    std::map<TransferJob*, TransferJobPtr> running_;
    std::set<TransferJobPtr> awaitingVerdict_;
    uint64_t watchedCancellations_ = 0;
    uint64_t watchedGeneration_ = 0;
    double nextWatch_ = 0;
    std::shared_ptr<TransferShare> share_;
};

thread_local bool TransferEngine::onEngineThread = false;

}  // namespace

bool detail::onTransferThread() { return TransferEngine::isCurrentThread(); }

void detail::handOffAfterThisPass(std::function<void()> handOff) {
    if (!TransferEngine::isCurrentThread()) return handOff();
    TransferEngine::shared().afterThisPass(std::move(handOff));
}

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
