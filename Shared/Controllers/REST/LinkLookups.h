#pragma once
// One batch of quick-property lookups of an appliance: each link's answer of at most
// QuickPropertyLimit bytes, read as the property's text. At most `atOnce` are under way, each
// answer starting the next; the caller waits for the end. Stopping the batch (any thread) cancels
// those under way and sends no more.

#include "Platform/Foundation/URLRequest.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace base {
class URLConnection;
}

namespace vko {

class CappedAnswer;

class LinkLookups : public std::enable_shared_from_this<LinkLookups> {
public:
    LinkLookups(std::vector<base::URLRequestPtr> requests, size_t atOnce);

    // Each request's value in order: none for a failure, another status than 200, a body that is
    // not UTF-8 or one over the limit.
    std::vector<std::optional<std::string>> run();
    void stop();

private:
    size_t claimNext();
    void start(size_t index);
    void answered(size_t index, CappedAnswer& answer);

    const std::vector<base::URLRequestPtr> requests_;
    const size_t atOnce_;
    std::mutex mutex_;
    std::condition_variable ended_;
    std::vector<std::optional<std::string>> values_;
    std::vector<std::shared_ptr<base::URLConnection>> connections_;
    size_t next_ = 0;
    size_t underWay_ = 0;
    bool stopped_ = false;
};

}  // namespace vko
