#pragma once
// The hand-off of finished transfers: an ended exchange's outcome goes to its completion, and its
// easy handle is kept for the next exchange, with the share it points at. Only the engine's thread
// keeps handles; an exchange ended elsewhere (refused at the process's exit) hands its own back to
// libcurl.

#include "Platform/Foundation/TransferHop.h"

#include <curl/curl.h>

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

private:
    static constexpr size_t MostSpareHandles = 256;
    std::vector<std::pair<CURL*, std::shared_ptr<TransferShare>>> spareHandles_;
};

}  // namespace base::transfer
