#include "Platform/Foundation/TransferHandOff.h"

namespace base::transfer {

void TransferHandOff::finish(const TransferJobPtr& job, TransferOutcome outcome, bool onEngineThread) {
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

void TransferHandOff::endPass() {
    while (!afterPass_.empty()) {
        std::vector<std::function<void()>> due;
        due.swap(afterPass_);
        for (auto& handOff : due) handOff();
    }
}

bool TransferHandOff::lendHandle(TransferJob& job) {
    if (spareHandles_.empty()) return false;
    job.easy = spareHandles_.back().first;
    job.share = std::move(spareHandles_.back().second);
    spareHandles_.pop_back();
    return true;
}

}  // namespace base::transfer
