/*
 * Drives every request of a refresh from one loop in refresh(): a logon for each appliance first
 * and, once its answer yields a token, that appliance's feed requests. An Exchange owns the body,
 * headers and answer buffer its transfer points into; it moves from the waiting queue to the
 * running map, then to the completion step, which restarts it once, drops it or reads its answer.
 * The multi handle, the share and the spare easy handles outlive a refresh, so the next one finds
 * warm connections. Nothing locks, so an instance serves one thread at a time.
 */
#include "bench/RefreshBaseline.h"

#include "Shared/Controllers/REST/RESTHandler.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace bench {

bool isElementNamed(const xmlNode* node, std::string_view name) {
    // libxml2 keeps a declared namespace prefix apart from the name, so
    // `<ManagedSystem:ManagedSystem>` matches "ManagedSystem".
    return node->type == XML_ELEMENT_NODE && std::string_view(reinterpret_cast<const char*>(node->name)) == name;
}

const xmlNode* childElement(const xmlNode* parent, std::string_view name) {
    // A null parent gives an empty loop, so lookups can be nested and a missing level comes out as
    // null at the end.
    for (const xmlNode* c = parent ? parent->children : nullptr; c; c = c->next) {
        if (isElementNamed(c, name)) return c;
    }
    return nullptr;
}

namespace {

constexpr long MostAtOnce = 64;
constexpr long MostPerAppliance = 6;
// The reader's options (Platform/Components/XML/Element.cpp).
constexpr int ParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA |
                             XML_PARSE_COMPACT | XML_PARSE_NOBLANKS;

size_t collect(char* data, size_t size, size_t count, void* user) {
    // libcurl hands over an answer in pieces, so each is appended; returning less than was offered
    // would abort the transfer.
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

std::string textOf(const xmlNode* node) {
    std::string text;
    for (const xmlNode* c = node ? node->children : nullptr; c; c = c->next) {
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
            text += reinterpret_cast<const char*>(c->content);
    }
    return text;
}

long systemsInError(const xmlNode* feed) {
    long errors = 0;
    for (const xmlNode* entry = feed->children; entry; entry = entry->next) {
        if (!isElementNamed(entry, "entry")) continue;
        const xmlNode* state = childElement(childElement(childElement(entry, "content"), "ManagedSystem"), "State");
        const std::string text = textOf(state);
        // An entry without a State counts as in error, whichever level of the path to it is
        // missing.
        if (!state || text.find("error") != std::string::npos || text.find("incomplete") != std::string::npos) ++errors;
    }
    return errors;
}

}  // namespace

// Must stay at one address while its transfer runs, since libcurl holds pointers to it, its body
// and its answer. The containers therefore hold it by unique_ptr, and moving it between them moves
// the pointer alone.
struct RefreshBaseline::Exchange {
    size_t appliance = 0;
    int feed = -1;  // an index into vko::FeedTypes; -1 for the logon
    std::string url;
    std::string method = "GET";
    std::string body;
    std::vector<std::string> headers;
    curl_slist* headerList = nullptr;
    std::string answer;
    // Not freed by the destructor: the completion step hands it to spareHandles_.
    CURL* easy = nullptr;
    bool fresh = false;  // once more, on a new connection

    ~Exchange() {
        if (headerList) curl_slist_free_all(headerList);
    }
};

RefreshBaseline::RefreshBaseline(std::string authorityFile) : authorityFile_(std::move(authorityFile)) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    share_ = curl_share_init();
    if (!multi_ || !share_) throw std::runtime_error("libcurl could not start");
    // One thread uses them: no locks.
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, MostPerAppliance);
    // Room for 64 * 4 = 256 kept connections, enough for one to each of 250 appliances. With a
    // smaller cache, idle connections would be closed and the next refresh would pay for new
    // handshakes.
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, MostAtOnce * 4);
}

RefreshBaseline::~RefreshBaseline() {
    // The share goes last, as libcurl will not free it while a handle still uses it.
    for (CURL* easy : spareHandles_) curl_easy_cleanup(easy);
    curl_multi_cleanup(multi_);
    curl_share_cleanup(share_);
}

CURL* RefreshBaseline::takeHandle() {
    if (spareHandles_.empty()) return curl_easy_init();
    CURL* easy = spareHandles_.back();
    spareHandles_.pop_back();
    // A reset drops the options of the previous exchange, such as its method or its demand for a
    // new connection, so start() has to set everything a request needs.
    curl_easy_reset(easy);
    return easy;
}

void RefreshBaseline::start(Exchange& exchange) {
    CURL* easy = exchange.easy = takeHandle();
    curl_easy_setopt(easy, CURLOPT_URL, exchange.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SHARE, share_);
    // Names kept for good: no exchange goes through them all as it ends (the console does it once a minute).
    curl_easy_setopt(easy, CURLOPT_DNS_CACHE_TIMEOUT, -1L);
    curl_easy_setopt(easy, CURLOPT_CAINFO, authorityFile_.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &exchange);
    if (exchange.fresh) curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    if (exchange.method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, exchange.method.c_str());
        // The explicit size lets a body be empty or hold null bytes. libcurl does not copy the
        // body, so it must outlive the transfer.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(exchange.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, exchange.body.c_str());
    }
    // On a second try the list of the first is still here; the handle that pointed to it has just
    // been reset by takeHandle().
    if (exchange.headerList) curl_slist_free_all(exchange.headerList);
    exchange.headerList = nullptr;
    for (const auto& header : exchange.headers)
        exchange.headerList = curl_slist_append(exchange.headerList, header.c_str());
    // An empty value removes the header libcurl may add to a request with a body, which would hold
    // the body back for an interim answer.
    exchange.headerList = curl_slist_append(exchange.headerList, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, exchange.headerList);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &exchange.answer);
    curl_multi_add_handle(multi_, easy);
}

std::vector<long> RefreshBaseline::refresh(const std::vector<Appliance>& appliances) {
    const size_t count = appliances.size();
    std::vector<long> errors(count, -1);
    if (count == 0) return errors;
    // One appliance gets min(6, 64) = 6 at once, 20 get 64 / 20 = 3 each, and 100 get 64 / 100 =
    // 0, raised to 1 so that all of them can progress.
    const long share = std::min(MostPerAppliance, std::max(1L, MostAtOnce / static_cast<long>(count)));
    std::deque<std::unique_ptr<Exchange>> waiting;
    std::map<Exchange*, std::unique_ptr<Exchange>> running;
    std::vector<long> runningTo(count, 0);
    for (size_t i = 0; i < count; ++i) {
        auto logon = std::make_unique<Exchange>();
        logon->appliance = i;
        logon->url = appliances[i].logonURL;
        logon->method = appliances[i].logonMethod;
        logon->headers = appliances[i].logonHeaders;
        logon->body = appliances[i].logonBody;
        waiting.push_back(std::move(logon));
    }
    auto startWaiting = [&] {
        // An exchange whose appliance is at its share is passed over, not waited for, so those
        // queued behind it can still start.
        for (auto at = waiting.begin(); at != waiting.end() && static_cast<long>(running.size()) < MostAtOnce;) {
            if (runningTo[(*at)->appliance] >= share) {
                ++at;
                continue;
            }
            ++runningTo[(*at)->appliance];
            Exchange* exchange = at->get();
            running[exchange] = std::move(*at);
            at = waiting.erase(at);
            start(*exchange);
        }
    };
    auto ended = [&](std::unique_ptr<Exchange> exchange, CURLcode result) {
        long status = 0;
        // The status is read before the handle can be reset for another exchange.
        curl_easy_getinfo(exchange->easy, CURLINFO_RESPONSE_CODE, &status);
        curl_multi_remove_handle(multi_, exchange->easy);
        spareHandles_.push_back(exchange->easy);
        // A kept connection the appliance closed just as the request went out, as the console
        // itself retries it.
        if (!exchange->fresh &&
            (result == CURLE_SEND_ERROR || result == CURLE_RECV_ERROR || result == CURLE_GOT_NOTHING)) {
            // Set before the restart, so a second failure is final. The exchange keeps its slot:
            // runningTo is not lowered on this path.
            exchange->fresh = true;
            // Bytes received before the failure would otherwise stand in front of the new answer.
            exchange->answer.clear();
            Exchange* again = exchange.get();
            running[again] = std::move(exchange);
            start(*again);
            return;
        }
        --runningTo[exchange->appliance];
        if (result != CURLE_OK || status != 200) {
            std::fprintf(stderr, "baseline: %s answered %ld (%s)\n", exchange->url.c_str(), status,
                         curl_easy_strerror(result));
            return;
        }
        xmlDoc* document = xmlReadMemory(exchange->answer.data(), static_cast<int>(exchange->answer.size()), nullptr,
                                         nullptr, ParseOptions);
        const xmlNode* root = document ? xmlDocGetRootElement(document) : nullptr;
        const Appliance& appliance = appliances[exchange->appliance];
        if (exchange->feed < 0) {
            // Without a root or a token no feeds are queued, and the appliance keeps its -1.
            const std::string token = textOf(childElement(root, "X-API-Session"));
            if (!token.empty()) {
                for (int feed = 0; feed < static_cast<int>(std::size(vko::FeedTypes)); ++feed) {
                    auto next = std::make_unique<Exchange>();
                    next->appliance = exchange->appliance;
                    next->feed = feed;
                    next->url = appliance.feedBase + vko::FeedTypes[feed].schema + "/" + vko::FeedTypes[feed].type;
                    next->headers = {"X-API-Session: " + token, "Accept: application/atom+xml"};
                    waiting.push_back(std::move(next));
                }
            }
        } else if (root && isElementNamed(root, "feed") &&
                   std::string_view(vko::FeedTypes[exchange->feed].type) == "ManagedSystem") {
            // The other feeds are parsed for their cost alone; their content is not read.
            errors[exchange->appliance] = systemsInError(root);
        }
        if (document) xmlFreeDoc(document);
    };
    startWaiting();
    while (!running.empty()) {
        int stillRunning = 0;
        curl_multi_perform(multi_, &stillRunning);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            char* pointer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &pointer);
            auto found = running.find(reinterpret_cast<Exchange*>(pointer));
            if (found == running.end()) continue;
            std::unique_ptr<Exchange> exchange = std::move(found->second);
            // Erased before ended() runs, because a restart puts the same pointer back as a key.
            running.erase(found);
            // The result is passed by value: removing the handle inside ended() invalidates the
            // message.
            ended(std::move(exchange), message->data.result);
        }
        // Fills the freed slots and starts the feeds that logons have just queued; without it the
        // loop could end with work still waiting.
        startWaiting();
        if (!running.empty()) curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    return errors;
}

}  // namespace bench
