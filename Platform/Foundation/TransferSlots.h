#pragma once
// The per-host shares of the transfer engine: the hops waiting for a slot, oldest first, and the
// slots in use, by endpoint, under URLSession's caps per host and in all. Only the engine's thread
// uses it.

#include "Platform/Foundation/TransferHop.h"

#include <curl/curl.h>

#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace base::transfer {

class TransferSlots {
public:
    // Queues a hop for a slot.
    void enqueue(const TransferJobPtr& job);

    // Hands waiting hops to `start` while the caps allow (see the .cpp), each holding a slot; a
    // cancelled one goes to `cancelled` instead. libcurl's caps on `multi` follow URLSession's.
    void startWaiting(CURLM* multi, const std::function<void(const TransferJobPtr&)>& start,
                      const std::function<void(const TransferJobPtr&)>& cancelled);

    // The hop's slot, if it holds one, is free again; its host counts as busy a while longer.
    void release(TransferJob& job);
    // The hop ended well: its connection is kept, idle, for the next hop to that endpoint.
    void noteLeftOpen(const std::string& endpoint) { leftOpen_.push_back(endpoint); }

    // Every waiting hop, taken out, with the hosts' counts forgotten.
    std::vector<TransferJobPtr> takeAll();

private:
    std::list<TransferJobPtr> waiting_;  // for a slot, oldest first
    // By endpoint: the hops under way and waiting, and when one last waited or ended.
    struct HostLoad {
        long running = 0;
        long waiting = 0;
        double lastWork = 0;
    };
    std::unordered_map<std::string, HostLoad> hosts_;
    // A host with nothing under way or waiting stops counting RecentHostSeconds after its last
    // work: the soonest any may, and the clock's last reading, tell whether to look through them.
    void noteIdle(const HostLoad& host);
    double sweepDue_ = 0;
    double lastNow_ = 0;
    // The endpoints of hops that ended well since the last start of waiting hops: their
    // connections are kept, idle.
    std::vector<std::string> leftOpen_;
    long inUse_ = 0;
    long appliedPerHost_ = -1;
    long appliedTotal_ = -1;
    long appliedKept_ = -1;  // kept connections libcurl may hold; it grows with the hosts at work
};

}  // namespace base::transfer
