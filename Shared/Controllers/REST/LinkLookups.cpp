#include "Shared/Controllers/REST/LinkLookups.h"

#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/URLConnection.h"
#include "Shared/Application/VKOLog.h"
#include "Shared/Controllers/REST/RESTHandler.h"

#include <algorithm>
#include <functional>

namespace vko {

// Collects an answer of at most `limit` bytes and tells `ended` once it is over; a longer one is
// cancelled as soon as it passes the limit, so it is never read whole.
class CappedAnswer : public base::URLConnectionDelegate {
public:
    CappedAnswer(size_t limit, std::function<void(CappedAnswer&)> ended) : limit_(limit), ended_(std::move(ended)) {}

    void didReceiveResponse(base::URLConnection&, const base::HTTPURLResponsePtr& response) override {
        std::lock_guard lock(mutex_);
        response_ = response;
    }
    void didReceiveData(base::URLConnection& connection, const std::string& data) override {
        {
            std::lock_guard lock(mutex_);
            if (done_) return;
            if (data.size() <= limit_ - body_.size()) {
                body_ += data;
                return;
            }
            tooLong_ = true;
        }
        connection.cancel();  // no further message comes, so this is the end
        finish();
    }
    void didFinishLoading(base::URLConnection&) override { finish(); }
    void didFailWithError(base::URLConnection&, const base::ErrorPtr& error) override {
        {
            std::lock_guard lock(mutex_);
            error_ = error;
        }
        finish();
    }

    // Once ended: the body, or none for a failure (`error` set) or an answer over the limit.
    std::optional<std::string> result(base::HTTPURLResponsePtr* response, base::ErrorPtr* error) {
        std::lock_guard lock(mutex_);
        *response = response_;
        *error = error_;
        if (error_ || tooLong_) return std::nullopt;
        return std::move(body_);
    }
    bool tooLong() const {
        std::lock_guard lock(mutex_);
        return tooLong_;
    }

private:
    void finish() {
        std::function<void(CappedAnswer&)> ended;
        {
            std::lock_guard lock(mutex_);
            done_ = true;
            ended.swap(ended_);
        }
        if (ended) ended(*this);
    }

    const size_t limit_;
    mutable std::mutex mutex_;
    std::function<void(CappedAnswer&)> ended_;
    bool done_ = false;
    bool tooLong_ = false;
    base::HTTPURLResponsePtr response_;
    std::string body_;
    base::ErrorPtr error_;
};

namespace {

// The queue the quick answers' messages run on: never one that a waiting caller may be holding.
std::shared_ptr<base::OperationQueue> quickAnswerQueue() {
    static const auto& queue = *new std::shared_ptr<base::OperationQueue>(
        std::make_shared<base::OperationQueue>());  // never destroyed: threads read it while the process quits
    return queue;
}

// The quick property of an ended lookup, with its log line when it has none.
std::optional<std::string> quickValueOf(CappedAnswer& answer, const std::string& link) {
    base::HTTPURLResponsePtr response;
    base::ErrorPtr error;
    auto body = answer.result(&response, &error);
    if (error) {
        VKOLog("Error: %@", error);
        return std::nullopt;
    }
    if (answer.tooLong()) {
        VKOLog("RESTHandler: the answer of %@ is longer than %lu bytes, no value", base::URLWithoutCredentials(link),
               static_cast<unsigned long>(QuickPropertyLimit));
        return std::nullopt;
    }
    // An error page is not the property's value.
    if ((response ? response->statusCode() : 0) != 200 || !body || !base::isValidUTF8(*body)) return std::nullopt;
    std::string value = std::move(*body);
    std::erase(value, '"');
    return value;
}

}  // namespace

LinkLookups::LinkLookups(std::vector<base::URLRequestPtr> requests, size_t atOnce)
    : requests_(std::move(requests)),
      atOnce_(std::max<size_t>(1, atOnce)),
      values_(requests_.size()),
      connections_(requests_.size()) {}

std::vector<std::optional<std::string>> LinkLookups::run() {
    std::vector<size_t> first;
    {
        std::lock_guard lock(mutex_);
        while (!stopped_ && next_ < requests_.size() && underWay_ < atOnce_) first.push_back(claimNext());
    }
    for (size_t index : first) start(index);
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return underWay_ == 0 && (stopped_ || next_ == requests_.size()); });
    return std::move(values_);
}

void LinkLookups::stop() {
    std::vector<std::shared_ptr<base::URLConnection>> cut;
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        stopped_ = true;
        for (auto& connection : connections_) {
            if (connection) cut.push_back(std::move(connection));
        }
        underWay_ = 0;
        ended_.notify_all();
    }
    for (const auto& connection : cut) connection->cancel();
}

size_t LinkLookups::claimNext() {
    ++underWay_;
    return next_++;
}

void LinkLookups::start(size_t index) {
    auto weak = weak_from_this();
    auto answer = std::make_shared<CappedAnswer>(QuickPropertyLimit, [weak, index](CappedAnswer& ended) {
        if (auto self = weak.lock()) self->answered(index, ended);
    });
    auto connection = base::URLConnection::make(*requests_[index], answer, false);
    connection->setDelegateQueue(quickAnswerQueue());
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        connections_[index] = connection;
    }
    connection->start();
}

void LinkLookups::answered(size_t index, CappedAnswer& answer) {
    {
        std::lock_guard lock(mutex_);
        // Stopped meanwhile: its slot is already given up.
        if (!connections_[index]) return;
        connections_[index].reset();
    }
    auto value = quickValueOf(answer, requests_[index]->URL());
    std::optional<size_t> following;
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        values_[index] = std::move(value);
        --underWay_;
        if (next_ < requests_.size()) following = claimNext();
        ended_.notify_all();
    }
    if (following) start(*following);
}

}  // namespace vko
