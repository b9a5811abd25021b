#pragma once
// The hand-off of finished transfers: an ended exchange's outcome goes to its completion, and its
// easy handle is kept for the next exchange, with the share it points at; what the events of one
// pass hand to other threads leaves at the end of that pass. Only the engine's thread keeps handles
// and passes; an exchange ended elsewhere (refused at the process's exit) hands its own handle back
// to libcurl.

#include "Platform/Foundation/TransferHop.h"

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace base::transfer {

class TransferHandOff {
public:
    // Ends the exchange: its completion runs here, once, with the outcome. `onEngineThread`: the
    // handle may be kept.
    void finish(const TransferJobPtr& job, TransferOutcome outcome, bool onEngineThread);

    // A kept handle for the exchange, with the share it still points at; false when none is kept.
    bool lendHandle(TransferJob& job);

    // Runs `handOff` at the end of the pass under way.
    void afterThisPass(std::function<void()> handOff) { afterPass_.push_back(std::move(handOff)); }
    // The pass is over: its hand-offs run, oldest first (one may add another, which runs too).
    void endPass();

private:
    std::vector<std::function<void()>> afterPass_;
    static constexpr size_t MostSpareHandles = 256;
    std::vector<std::pair<CURL*, std::shared_ptr<TransferShare>>> spareHandles_;
};

}  // namespace base::transfer
