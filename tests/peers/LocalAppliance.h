#pragma once
// A local appliance: the REST interface of an appliance over HTTPS on 127.0.0.N:12443 (a loopback
// address of its own, so tests can run side by side), with a certificate made for the run. It
// answers the logon, the session check, the six typed feeds, the metrics feed and document and
// quick-property links, records every request, and can be told to misbehave. A fixture, never
// product code.
//
// Its feeds are the demo appliance's bundle files (Shared/Resources), with the demo's links
// pointing at this appliance instead; the metrics document is the demo's "ManagedSystem.json".

#include "Platform/Foundation/Value.h"
#include "tests/peers/LoopbackServer.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace peers {

class ApplianceCertificate;

class LocalAppliance {
public:
    static constexpr int Port = 12443;

    struct Options {
        // The user and password the logon accepts.
        std::string username = "operator";
        std::string password = "s3cret&<pw>";
        // False: a certificate for the right address whose authority nobody trusts.
        bool trustedCertificate = true;
        // None: the first free 127.0.0.N (N from 2 on). Set: that address or an exception.
        std::optional<std::string> address;
        // Connections stay open between requests, as a real appliance's do.
        bool keepAlive = false;
        // How long a kept connection may stay idle (stop() waits that long at most).
        int keepAliveSeconds = 1;
    };

    // Starts at once; makes this process trust local appliances (trustLocalAppliances()).
    LocalAppliance();
    explicit LocalAppliance(Options options);
    ~LocalAppliance();
    LocalAppliance(const LocalAppliance&) = delete;
    LocalAppliance& operator=(const LocalAppliance&) = delete;

    // "127.0.0.N".
    const std::string& address() const { return address_; }
    // "https://127.0.0.N:12443".
    std::string baseURL() const;
    // The tokens granted so far, oldest first.
    std::vector<std::string> issuedTokens() const;

    // Faults.
    // Every session check, feed, metrics and quick-link request answers 401, whatever its token.
    void setRefuseTokens(bool refuse);
    // The tokens granted so far are refused from now on.
    void revokeTokens();
    // That feed type answers 500.
    void setFailingFeed(const std::string& type, bool failing = true);
    // A 200 with this body and content type in place of the feed (none: the usual feed again).
    void setFeedBody(const std::string& type, std::optional<std::string> body,
                     std::string contentType = "application/atom+xml");
    // A 200 with the first half of the usual feed, as an answer cut short by the appliance.
    void setCutFeed(const std::string& type, bool cut = true);
    // Logon answers are held until releaseHeld() (or the appliance stops): a logon slower than
    // any time-out.
    void setSlowLogon(bool slow);
    // The logon answers 200 with a body that holds no "X-API-Session".
    void setLogonWithoutSession(bool without);
    // The answer to GET of a path under "/rest/api/" (e.g. "uom/ManagedSystem/ID/quick/State").
    // Unset paths answer 404.
    void setQuickProperty(const std::string& path, int status, std::string body);
    // The metrics document served (and, when set, the link the metrics feed gives to it).
    void setMetricsDocument(const std::string& body);
    void setMetricsLink(std::optional<std::string> link);

    // A big appliance: `systems` managed systems ("ms-N", named "system-N" by their quick property
    // "SystemName"), each with `partitionsPerSystem` virtual I/O servers ("vios-N") and as many
    // logical partitions ("lpar-N"), numbered on across the systems, that link to it, in place of
    // the demo's systems, servers and partitions.
    void setInventory(size_t systems, size_t partitionsPerSystem = 1);
    // Each quick-property answer takes this long to come (a real appliance's latency).
    void setQuickPropertyDelay(double seconds);
    // Quick-property answers are held until releaseHeld() (or the appliance stops).
    void setHoldQuickProperties(bool hold);
    // The most quick-property requests the appliance was answering at one time, while they took
    // a delay.
    size_t peakQuickPropertiesAtOnce() const;

    // Every request answers 307 to the same path and query at this base (none: answers again).
    void setRedirectTo(std::optional<std::string> base);
    // Every request, the logon included, answers this status with a short HTML page, as a proxy
    // in front of an appliance that is gone would (none: answers again).
    void setEveryAnswerStatus(std::optional<int> status);
    // The typed feeds come gzip-compressed ("Content-Encoding: gzip"), whatever the request's
    // Accept-Encoding says.
    void setGzipFeeds(bool gzip);

    // The bytes of the six feeds as they go out (each before any compression).
    size_t feedBytes() const;

    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;
    // The connections the requests so far came on.
    size_t connectionCount() const;
    // Requests whose path begins with "/rest/api/" followed by `prefix`.
    std::vector<RecordedRequest> requestsTo(const std::string& prefix) const;
    bool waitForRequests(size_t count, double seconds = 10) const;
    bool waitForHeld(size_t count, double seconds = 10) const;
    void releaseHeld();
    void stop();

private:
    Reply answer(const RecordedRequest& request);
    Reply logon(const RecordedRequest& request);
    bool tokenAccepted(const RecordedRequest& request) const;
    bool bindTo(const std::string& address);

    Options options_;
    // Declared before the server, which serves with its files, so it goes after it.
    std::unique_ptr<ApplianceCertificate> certificate_;
    std::unique_ptr<LoopbackServer> server_;
    std::string address_;

    mutable std::mutex mutex_;
    std::map<std::string, std::string> demoFeeds_;                              // type to body, as in the bundle
    std::map<std::string, std::string> feeds_;                                  // type to body
    std::map<std::string, std::pair<std::string, std::string>> feedOverrides_;  // type to body and content type
    std::set<std::string> cutFeeds_;
    std::set<std::string> failingFeeds_;
    std::map<std::string, std::pair<int, std::string>> quick_;
    std::vector<std::string> tokens_;
    std::set<std::string> revoked_;
    std::string metricsDocument_;
    std::optional<std::string> metricsLink_;
    double quickDelay_ = 0;
    bool holdQuick_ = false;
    size_t quickAtOnce_ = 0;
    size_t peakQuickAtOnce_ = 0;
    bool refuseTokens_ = false;
    bool slowLogon_ = false;
    bool logonWithoutSession_ = false;
    std::optional<std::string> redirectTo_;
    std::optional<int> everyAnswerStatus_;
    bool gzipFeeds_ = false;
};

// The folder of the demo appliance's bundle files in the source tree.
std::string demoResourcesFolder();

}  // namespace peers
