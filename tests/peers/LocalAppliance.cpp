/*
 * Plays a management appliance over HTTPS on a loopback address, serving demo or generated feeds,
 * metrics and quick properties to clients that logged on. The constructor loads the demo
 * documents, finds a free address and starts a server whose requests all go to answer(). Setters
 * change what later answers contain, such as failures, overrides, delays or redirects, and the
 * request log is read back from the server. The answering code and the setters share their state
 * under one mutex.
 */
#include "tests/peers/LocalAppliance.h"

#include "tests/peers/ApplianceCertificate.h"

#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <sstream>
#include <stdexcept>

namespace peers {

namespace {

constexpr const char* ApiPrefix = "/rest/api/";
// The base address written in the demo feeds; bindTo() replaces it with the appliance's own.
constexpr const char* DemoBase = "https://127.0.0.1:12443";
// Each pair is an element type and the path group it is served under, so {"ServiceableEvent",
// "sem"} answers at sem/ServiceableEvent. The type also names the demo XML file and is the key of
// the feed maps.
constexpr const char* FeedTypes[][2] = {{"ManagementConsole", "uom"}, {"ManagedSystem", "uom"},
                                        {"VirtualIOServer", "uom"},   {"LogicalPartition", "uom"},
                                        {"ServiceableEvent", "sem"},  {"Group", "uom"}};

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("local appliance: cannot read " + path.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again. The searched text must not be empty.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string unescapedXML(std::string text) {
    // The ampersand comes last so that nothing is decoded twice: "&amp;lt;" becomes "&lt;" and not
    // "<".
    for (auto [from, to] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}})
        text = replaceAll(std::move(text), from, to);
    return text;
}

// The text of the first element of that name in a logon document.
std::optional<std::string> elementText(const std::string& body, const std::string& name) {
    size_t open = body.find("<" + name);
    if (open == std::string::npos) return std::nullopt;
    // Content starts after the tag's closing bracket, which skips any attributes: <UserID
    // kb="x">ann</UserID> gives "ann".
    size_t start = body.find('>', open);
    size_t end = body.find("</" + name + ">", open);
    if (start == std::string::npos || end == std::string::npos || end < start) return std::nullopt;
    return unescapedXML(body.substr(start + 1, end - start - 1));
}

Reply atom(std::string body, int status = 200) { return Reply::text(std::move(body), "application/atom+xml", status); }

// The reply with its body gzip-compressed.
Reply gzipped(Reply reply) {
    z_stream stream{};
    // 16 + 15: a gzip wrapper around a full-window deflate stream.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return reply;
    // deflateBound gives the largest size the output can need, so a single deflate call with
    // Z_FINISH is enough.
    std::string packed(deflateBound(&stream, static_cast<uLong>(reply.body.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(reply.body.data());
    stream.avail_in = static_cast<uInt>(reply.body.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    const bool ended = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    // On failure the reply goes back with its plain body and no Content-Encoding header, so the
    // two still agree.
    if (!ended) return reply;
    reply.body = std::move(packed);
    reply.headers.push_back({"Content-Encoding", "gzip"});
    return reply;
}

Reply unauthorized() {
    return Reply::text(
        "<HttpErrorResponse><HTTPStatus>401</HTTPStatus><Message>Unauthorized</Message></HttpErrorResponse>",
        "application/vnd.zev.kalvora.web+xml", 401);
}

// Moves each further appliance in the process to a different starting address.
std::atomic<int> nextHost{0};

}  // namespace

// The build names the source tree: __FILE__ is relative where ccache rewrites paths to its base folder.
std::string demoResourcesFolder() {
    return (std::filesystem::path(ORVENDA_SOURCE_DIR) / "Shared" / "Resources").string();
}

LocalAppliance::LocalAppliance() : LocalAppliance(Options{}) {}

LocalAppliance::LocalAppliance(Options options) : options_(std::move(options)) {
    // Comes first, so the run's authority exists and is trusted before a certificate signed by it
    // is served.
    trustLocalAppliances();
    std::filesystem::path folder = demoResourcesFolder();
    for (const auto& kind : FeedTypes) demoFeeds_[kind[0]] = readFile(folder / (std::string(kind[0]) + ".xml"));
    metricsDocument_ = readFile(folder / "ManagedSystem.json");

    if (options_.address) {
        if (!bindTo(*options_.address)) throw std::runtime_error("local appliance: cannot bind " + *options_.address);
    } else {
        // Another test process may hold an address: start somewhere of this process's own and walk on.
        int start = static_cast<int>(getpid() % 200) + nextHost.fetch_add(7);
        bool bound = false;
        for (int i = 0; i < 253 && !bound; ++i) bound = bindTo("127.0.0." + std::to_string(2 + (start + i) % 253));
        if (!bound) throw std::runtime_error("local appliance: no free loopback address");
    }
}

bool LocalAppliance::bindTo(const std::string& address) {
    // A certificate names one address, so each attempt makes its own. If binding fails, the local
    // pointer removes the files again.
    auto certificate = std::make_unique<ApplianceCertificate>(address, options_.trustedCertificate);
    LoopbackServer::Options server;
    server.address = address;
    server.port = Port;
    server.keepAlive = options_.keepAlive;
    server.keepAliveSeconds = options_.keepAliveSeconds;
    server.identity.emplace(certificate->certificatePath(), certificate->privateKeyPath());
    {
        // The feeds link to this appliance; no request can come before the address is bound.
        std::lock_guard lock(mutex_);
        address_ = address;
        // Always rewritten from the untouched demo text: after a failed attempt, feeds_ holds the
        // failed address and DemoBase would no longer be found in it.
        for (const auto& kind : FeedTypes) feeds_[kind[0]] = replaceAll(demoFeeds_.at(kind[0]), DemoBase, baseURL());
    }
    try {
        server_ = std::make_unique<LoopbackServer>([this](const RecordedRequest& request) { return answer(request); },
                                                   std::move(server));
    } catch (const LoopbackServer::BindError&) {
        // Only a failure to bind means "try the next address"; other exceptions leave the
        // constructor.
        return false;
    }
    // Kept with the appliance, so the PEM files stay on disk while it serves.
    certificate_ = std::move(certificate);
    return true;
}

// The server's handler captures this object, so serving is stopped before the members it uses are
// destroyed.
LocalAppliance::~LocalAppliance() { stop(); }

// Takes no lock itself: bindTo(), setInventory() and answer() call it while holding the mutex.
std::string LocalAppliance::baseURL() const { return "https://" + address_ + ":" + std::to_string(Port); }

std::vector<std::string> LocalAppliance::issuedTokens() const {
    std::lock_guard lock(mutex_);
    return tokens_;
}

void LocalAppliance::setRefuseTokens(bool refuse) {
    std::lock_guard lock(mutex_);
    refuseTokens_ = refuse;
}

void LocalAppliance::revokeTokens() {
    std::lock_guard lock(mutex_);
    // Covers the tokens issued so far. A later logon still gets a working one, unlike under
    // setRefuseTokens(), which turns down every token.
    revoked_.insert(tokens_.begin(), tokens_.end());
}

void LocalAppliance::setFailingFeed(const std::string& type, bool failing) {
    std::lock_guard lock(mutex_);
    if (failing)
        failingFeeds_.insert(type);
    else
        failingFeeds_.erase(type);
}

void LocalAppliance::setFeedBody(const std::string& type, std::optional<std::string> body, std::string contentType) {
    std::lock_guard lock(mutex_);
    // No body removes the override, and the demo or generated feed is served again.
    if (body)
        feedOverrides_[type] = {std::move(*body), std::move(contentType)};
    else
        feedOverrides_.erase(type);
}

void LocalAppliance::setCutFeed(const std::string& type, bool cut) {
    std::lock_guard lock(mutex_);
    if (cut)
        cutFeeds_.insert(type);
    else
        cutFeeds_.erase(type);
}

void LocalAppliance::setSlowLogon(bool slow) {
    std::lock_guard lock(mutex_);
    slowLogon_ = slow;
}

void LocalAppliance::setLogonWithoutSession(bool without) {
    std::lock_guard lock(mutex_);
    logonWithoutSession_ = without;
}

void LocalAppliance::setQuickProperty(const std::string& path, int status, std::string body) {
    std::lock_guard lock(mutex_);
    quick_[path] = {status, std::move(body)};
}

void LocalAppliance::setMetricsDocument(const std::string& body) {
    std::lock_guard lock(mutex_);
    metricsDocument_ = body;
}

void LocalAppliance::setMetricsLink(std::optional<std::string> link) {
    std::lock_guard lock(mutex_);
    metricsLink_ = std::move(link);
}

bool LocalAppliance::tokenAccepted(const RecordedRequest& request) const {
    // The caller must hold the mutex; answer() does.
    if (refuseTokens_) return false;
    auto token = request.header("X-API-Session");
    if (!token || revoked_.count(*token)) return false;
    for (const auto& issued : tokens_) {
        if (issued == *token) return true;
    }
    return false;
}

Reply LocalAppliance::logon(const RecordedRequest& request) {
    auto user = elementText(request.body, "UserID");
    auto password = elementText(request.body, "Password");
    // Taken here and not by the caller: answer() has released its own lock before it calls this.
    std::lock_guard lock(mutex_);
    Reply reply;
    if (request.method != "PUT" || user != options_.username || password != options_.password) {
        reply = unauthorized();
    } else if (logonWithoutSession_) {
        reply = Reply::text("<LogonResponse schemaVersion=\"V1_0\"><Metadata><Atom/></Metadata></LogonResponse>",
                            "application/vnd.zev.kalvora.web+xml");
    } else {
        std::string token = "token-" + address_ + "-" + std::to_string(tokens_.size() + 1);
        tokens_.push_back(token);
        reply = Reply::text(
            "<LogonResponse xmlns=\"http://www.example.com/xmlns/systems/tarno/firmware/web/mc/2012_10/\" "
            "schemaVersion=\"V1_0\"><Metadata><Atom/></Metadata><X-API-Session kxe=\"false\" kb=\"ROR\">" +
                token + "</X-API-Session></LogonResponse>",
            "application/vnd.zev.kalvora.web+xml");
    }
    // Applies to refusals too. A token in a held reply is already listed and accepted by then.
    if (slowLogon_) reply.hold();
    return reply;
}

namespace {

// A feed of generated entries, each `content` holding one element of the type.
std::string generatedFeed(const std::string& base, const std::string& type, size_t count,
                          const std::function<std::string(size_t)>& element) {
    std::string feed = "<feed xmlns=\"http://www.w3.org/2005/Atom\"><id>" + type +
                       "</id><updated>2024-03-05T10:15:30.123Z</updated>"
                       "<link rel=\"SELF\" href=\"" +
                       base + ApiPrefix + "uom/" + type + "\"/>";
    // Numbering starts at 1, for the entry ids and for the callback alike. Its result is inserted
    // as it is, so it must be well-formed XML.
    for (size_t i = 1; i <= count; ++i) {
        feed += "<entry><id>" + type + "-" + std::to_string(i) + "</id><title>" + type +
                "</title><published>2024-03-05T10:15:30.123Z</published><content "
                "type=\"application/vnd.zev.kalvora.uom+xml; type=" +
                type + "\"><" + type +
                " xmlns=\"http://www.example.com/xmlns/systems/tarno/firmware/uom/mc/2012_10/\" "
                "schemaVersion=\"V1_0\">" +
                element(i) + "</" + type + "></content></entry>";
    }
    return feed + "</feed>";
}

}  // namespace

void LocalAppliance::setInventory(size_t systems, size_t partitionsPerSystem) {
    // Replaces the system and both partition feeds; the other feed types keep their content.
    // Overrides set by setFeedBody() still win over what is generated here.
    std::lock_guard lock(mutex_);
    const std::string base = baseURL();
    auto systemLink = [&](size_t i) { return base + ApiPrefix + "uom/ManagedSystem/ms-" + std::to_string(i); };
    feeds_["ManagedSystem"] = generatedFeed(base, "ManagedSystem", systems, [&](size_t i) {
        return "<Metadata><Atom><AtomID>ms-" + std::to_string(i) +
               "</AtomID></Atom></Metadata><State>operating</State>"
               "<SystemName>system-" +
               std::to_string(i) +
               "</SystemName>"
               "<PhysicalSystemAttentionLEDState>false</PhysicalSystemAttentionLEDState>";
    });
    for (const char* type : {"VirtualIOServer", "LogicalPartition"}) {
        const std::string prefix = std::string(type) == "VirtualIOServer" ? "vios-" : "lpar-";
        // Partitions are numbered across all systems, and integer division finds the owner: with 3
        // per system, partition 3 links to ms-1 and partition 4 to (4 - 1) / 3 + 1 = 2, ms-2. With
        // none per system the count is zero, so the callback and its division never run.
        feeds_[type] = generatedFeed(base, type, systems * partitionsPerSystem, [&](size_t i) {
            return "<PartitionName>" + prefix + std::to_string(i) +
                   "</PartitionName><PartitionState>running</PartitionState>"
                   "<PartitionType>AIX/Linux</PartitionType><AssociatedManagedSystem href=\"" +
                   systemLink((i - 1) / partitionsPerSystem + 1) + "\" rel=\"related\"/>";
        });
    }
    // Each system's name is also served as a quick property, as a quoted JSON string that matches
    // the feed. Entries from an earlier, larger inventory stay in the map.
    for (size_t i = 1; i <= systems; ++i) {
        quick_["uom/ManagedSystem/ms-" + std::to_string(i) + "/quick/SystemName"] = {
            200, "\"system-" + std::to_string(i) + "\""};
    }
}

void LocalAppliance::setQuickPropertyDelay(double seconds) {
    std::lock_guard lock(mutex_);
    quickDelay_ = seconds;
}

void LocalAppliance::setHoldQuickProperties(bool hold) {
    std::lock_guard lock(mutex_);
    holdQuick_ = hold;
}

size_t LocalAppliance::peakQuickPropertiesAtOnce() const {
    std::lock_guard lock(mutex_);
    return peakQuickAtOnce_;
}

void LocalAppliance::setRedirectTo(std::optional<std::string> base) {
    std::lock_guard lock(mutex_);
    redirectTo_ = std::move(base);
}

size_t LocalAppliance::feedBytes() const {
    std::lock_guard lock(mutex_);
    // Sums the bodies before any cutting or compression, counting an override in place of the feed
    // it hides.
    size_t bytes = 0;
    for (const auto& kind : FeedTypes) {
        auto overridden = feedOverrides_.find(kind[0]);
        auto feed = feeds_.find(kind[0]);
        if (overridden != feedOverrides_.end()) {
            bytes += overridden->second.first.size();
        } else if (feed != feeds_.end()) {
            bytes += feed->second.size();
        }
    }
    return bytes;
}

void LocalAppliance::setGzipFeeds(bool gzip) {
    std::lock_guard lock(mutex_);
    gzipFeeds_ = gzip;
}

void LocalAppliance::setEveryAnswerStatus(std::optional<int> status) {
    std::lock_guard lock(mutex_);
    everyAnswerStatus_ = status;
}

Reply LocalAppliance::answer(const RecordedRequest& request) {
    {
        // This scope ends before logon() is called, because logon() locks the same mutex.
        std::lock_guard lock(mutex_);
        // Wins over everything below, logon and the token check included.
        if (everyAnswerStatus_)
            return Reply::text("<html><body><h1>" + std::to_string(*everyAnswerStatus_) + "</h1></body></html>",
                               "text/html", *everyAnswerStatus_);
        if (redirectTo_) {
            // Status 307 makes the client repeat the same method and body, so a redirected logon
            // is still a PUT. The target is passed on as received, query included.
            Reply moved = Reply::text("moved", "text/plain", 307);
            moved.headers.push_back({"Location", *redirectTo_ + request.target});
            return moved;
        }
    }
    if (request.path.rfind(ApiPrefix, 0) != 0) return Reply::text("", "text/plain", 404);
    std::string path = request.path.substr(std::string(ApiPrefix).size());
    if (path == "web/Logon") return logon(request);

    // A unique_lock, because the delayed branch at the end has to release it and take it again.
    std::unique_lock lock(mutex_);
    // Checked before the path is looked up, so without a valid token even an unknown resource
    // answers 401 and not 404.
    if (!tokenAccepted(request)) return unauthorized();
    for (const auto& kind : FeedTypes) {
        if (path != std::string(kind[1]) + "/" + kind[0]) continue;
        // Failure comes before an override, and an override before the feed. Cutting and
        // compression apply to the feed alone, so an override is sent whole and uncompressed.
        if (failingFeeds_.count(kind[0])) return Reply::text("internal error", "text/plain", 500);
        auto overridden = feedOverrides_.find(kind[0]);
        if (overridden != feedOverrides_.end()) return Reply::text(overridden->second.first, overridden->second.second);
        const std::string& feed = feeds_[kind[0]];
        // The cut is made before compression, so a cut feed under gzip is an intact stream that
        // unpacks to broken XML.
        Reply reply = atom(cutFeeds_.count(kind[0]) ? feed.substr(0, feed.size() / 2) : feed);
        return gzipFeeds_ ? gzipped(std::move(reply)) : reply;
    }
    // kpx/ManagedSystem/<id>/ProcessedMetrics and the document it links to, read from the path as
    // sent, where an encoded "/" in the id is still one segment.
    const std::string metrics = "kpx/ManagedSystem/";
    // Without a query, find gives npos and substr keeps the whole target.
    std::string raw = request.target.substr(0, request.target.find('?'));
    if (raw.rfind(ApiPrefix + metrics, 0) == 0) {
        std::string rest = raw.substr(std::string(ApiPrefix).size() + metrics.size());
        // For an id sent as a%2Fb, followed by /ProcessedMetrics, this leaves id "a%2Fb" and tail
        // "/ProcessedMetrics". The id goes into the link still encoded, so following it leads back
        // here.
        size_t slash = rest.find('/');
        std::string id = rest.substr(0, slash);
        std::string tail = slash == std::string::npos ? "" : rest.substr(slash);
        if (tail == "/ProcessedMetrics") {
            std::string link =
                metricsLink_.value_or(baseURL() + ApiPrefix + metrics + id + "/ProcessedMetrics/ManagedSystem_" + id +
                                      "_20240305T101530+0000_30.json");
            return atom(
                "<feed xmlns=\"http://www.w3.org/2005/Atom\"><id>" + id +
                "</id><updated>2024-03-05T10:15:30.123Z</updated>"
                "<entry><id>m1</id><title>ProcessedMetrics</title><published>2024-03-05T10:15:30.123Z</published>"
                "<link type=\"application/json\" href=\"" +
                link +
                "\"/><author><name>KPX</name></author>"
                "<category term=\"ManagedSystem\" frequency=\"30\"/></entry></feed>");
        }
        // The document's name is not checked: any path below ProcessedMetrics/ gets the same
        // document, for any system.
        if (tail.rfind("/ProcessedMetrics/", 0) == 0) return Reply::text(metricsDocument_, "application/json");
    }
    // Keys are paths without the API prefix, such as uom/ManagedSystem/ms-1/quick/SystemName.
    auto quick = quick_.find(path);
    if (quick == quick_.end()) return Reply::text("", "text/plain", 404);
    Reply reply = Reply::text(quick->second.second, "text/plain", quick->second.first);
    // Holding takes precedence over the delay, and held answers do not count towards the peak.
    if (holdQuick_) return reply.hold();
    if (quickDelay_ <= 0) return reply;
    // The delay passes outside the lock, so other answers go on meanwhile.
    const double delay = quickDelay_;
    // Counts answers that are waiting at the same moment: three overlapping delays raise the peak
    // to 3, and it does not fall when they end.
    peakQuickAtOnce_ = std::max(peakQuickAtOnce_, ++quickAtOnce_);
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    // The counter is shared, so the lock is needed again. The reply was built before the wait, so
    // changes made to the property meanwhile do not affect it.
    lock.lock();
    --quickAtOnce_;
    return reply;
}

std::vector<RecordedRequest> LocalAppliance::requests() const { return server_->requests(); }

size_t LocalAppliance::requestCount() const { return server_->requestCount(); }

size_t LocalAppliance::connectionCount() const { return server_->connectionCount(); }

std::vector<RecordedRequest> LocalAppliance::requestsTo(const std::string& prefix) const {
    std::vector<RecordedRequest> matching;
    for (const auto& request : server_->requests()) {
        // The prefix is relative to the API root: "uom/" matches requests whose path starts with
        // /rest/api/uom/.
        if (request.path.rfind(ApiPrefix + prefix, 0) == 0) matching.push_back(request);
    }
    return matching;
}

bool LocalAppliance::waitForRequests(size_t count, double seconds) const {
    return server_->waitForRequests(count, seconds);
}

bool LocalAppliance::waitForHeld(size_t count, double seconds) const { return server_->waitForHeld(count, seconds); }

void LocalAppliance::releaseHeld() { server_->releaseHeld(); }

void LocalAppliance::stop() { server_->stop(); }

}  // namespace peers
