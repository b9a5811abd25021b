#include "Platform/Foundation/TransferSlots.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/URLSession.h"

#include <algorithm>
#include <cmath>

namespace base::transfer {

void TransferSlots::enqueue(const TransferJobPtr& job) {
    HostLoad& host = hosts_[job->endpoint];
    ++host.waiting;
    host.lastWork = Clock::now();
    lastNow_ = std::max(lastNow_, host.lastWork);
    waiting_.push_back(job);
}

// First the hops that can go out on a connection a hop to their host just left open, then the rest
// oldest first. When more hosts have work than the total cap allows each its own per-host share, the
// hosts share the total evenly: otherwise each new connection would close another host's kept one,
// and every exchange would pay a handshake. A host counts as having work for a while after its last
// hop ended: its client is reading that answer and comes back, and a share that grew meanwhile
// would open connections for the hosts still busy that the next refresh finds in excess.
void TransferSlots::startWaiting(CURLM* multi, const std::function<void(const TransferJobPtr&)>& start,
                                 const std::function<void(const TransferJobPtr&)>& cancelled) {
    if (!multi) return;
    const long perHost = std::max(1L, URLSession::maximumConnectionsPerHost());
    const long total = std::max(1L, URLSession::maximumConnections());
    std::vector<std::string> warm;
    warm.swap(leftOpen_);
    if (waiting_.empty()) return;
    const double now = Clock::now();
    // The hosts are looked through only once one may have stopped counting (or the clock went
    // back): hundreds of them at every pass of the engine were a cost of their own.
    if (now >= sweepDue_ || now < lastNow_) {
        sweepDue_ = HUGE_VAL;
        for (auto at = hosts_.begin(); at != hosts_.end();) {
            const HostLoad& host = at->second;
            if (host.running == 0 && host.waiting == 0) {
                if (!(std::fabs(now - host.lastWork) < RecentHostSeconds)) {
                    at = hosts_.erase(at);
                    continue;
                }
                noteIdle(host);
            }
            ++at;
        }
    }
    lastNow_ = now;
    const long inPlay = static_cast<long>(hosts_.size());
    // libcurl's own caps count kept connections too and close idle ones to make room. The engine
    // caps the exchanges under way itself; libcurl may keep more connections idle (a socket each,
    // no thread), so that hosts busy one after another keep theirs: at least one for each host with
    // work, however many, else each refresh of more hosts than that would close the connection the
    // next host comes back for and pay a handshake.
    const long kept = std::max(total * KeptConnectionsPerSlot, inPlay + total);
    if (perHost != appliedPerHost_ || total != appliedTotal_ || kept > appliedKept_) {
        libcurl().multiSetopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, perHost);
        libcurl().multiSetopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, kept);
        libcurl().multiSetopt(multi, CURLMOPT_MAXCONNECTS, kept);
        appliedPerHost_ = perHost;
        appliedTotal_ = total;
        appliedKept_ = kept;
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
        start(job);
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
            HostLoad& host = hosts_[job->endpoint];
            if (--host.waiting == 0 && host.running == 0) noteIdle(host);
            cancelled(job);
            continue;
        }
        if (inUse_ >= total) break;
        it = hasRoom(job->endpoint) ? startAt(it) : std::next(it);
    }
}

void TransferSlots::release(TransferJob& job) {
    if (!job.holdsSlot) return;
    job.holdsSlot = false;
    --inUse_;
    HostLoad& host = hosts_[job.endpoint];
    --host.running;
    host.lastWork = Clock::now();
    lastNow_ = std::max(lastNow_, host.lastWork);
    if (host.running == 0 && host.waiting == 0) noteIdle(host);
}

void TransferSlots::noteIdle(const HostLoad& host) {
    sweepDue_ = std::min(sweepDue_, host.lastWork + RecentHostSeconds);
}

std::vector<TransferJobPtr> TransferSlots::takeAll() {
    std::vector<TransferJobPtr> all(waiting_.begin(), waiting_.end());
    waiting_.clear();
    hosts_.clear();
    sweepDue_ = HUGE_VAL;
    return all;
}

}  // namespace base::transfer
