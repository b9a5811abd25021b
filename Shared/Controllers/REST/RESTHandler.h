#pragma once
// RESTHandler: the console app's one client of the appliances' REST interface (HTTPS, port 12443,
// paths under "/rest/api/"). It owns the list of appliance records, obtains and keeps a session
// token per appliance (in the keychain), fetches the Atom/XML feeds and the JSON performance
// metrics, follows quick-property links, counts managed systems in error and with the attention
// LED on, and answers for the built-in demo appliance from files of the app bundle. Asynchronous
// operations answer promises; their answers arrive on `queue`.
//
// The "X-API-Session" header goes only to https addresses on the appliance's own host and port: a
// link in a feed that points anywhere else is not followed.

#include "Platform/Components/Promise/Promise.h"
#include "Platform/Components/XML/Element.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Foundation/URLResponse.h"
#include "Platform/Foundation/Value.h"
#include "Shared/Controllers/REST/VKO.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace base {
class OperationQueue;
}

namespace vko {

class LookupCancellation;

// A session token; none when no token is saved.
using Token = std::optional<std::string>;

struct FeedKind {
    const char* type;
    const char* schema;
};
// The six feeds of an appliance, in the order a refresh starts them.
inline constexpr FeedKind FeedTypes[] = {
    {"ManagementConsole", "uom"}, {"ManagedSystem", "uom"},    {"VirtualIOServer", "uom"},
    {"LogicalPartition", "uom"},  {"ServiceableEvent", "sem"}, {"Group", "uom"},
};

inline constexpr const char* NotAvailable = "NA";
inline constexpr const char* ProcessingDidNotHappen = "Processing did not happen";
inline constexpr long AppliancePort = 12443;
// The longest quick-property answer that is a value; a name or state is never near it.
inline constexpr size_t QuickPropertyLimit = 4096;

class RESTHandler : public base::Object {
public:
    // The one client, built on the first call (safe when first calls race) and never released.
    static std::shared_ptr<RESTHandler> sharedInstance();

    // A client of its own: a new queue, and every stored record in `vkoList`. The app uses the
    // shared one; tests make their own to start from a fresh store.
    RESTHandler();

    std::vector<VKOPtr> vkoList() const;
    void setVkoList(std::vector<VKOPtr> list);
    std::shared_ptr<base::OperationQueue> queue() const;
    void setQueue(std::shared_ptr<base::OperationQueue> queue);

    // The session token. Demo: "OK". checkToken false: the saved token as it is (maybe none), no
    // request. checkToken true: the saved token once the appliance confirms it, else a new logon;
    // rejected when the logon fails (logonStatusError for an answer other than 200).
    promise::Promise<Token> login(const VKOPtr& vko, bool checkToken);
    // The parsed feed root. Rejected with the connection error, with applianceStatusError for a
    // status other than 200, or with a decoding error for an answer that is not an Atom feed: a
    // content type that is not XML, markup that is not well-formed, or a root other than Atom's
    // "feed".
    promise::Promise<xml::Element> fetchDataOfType(const std::string& type, const VKOPtr& vko,
                                                   const std::string& schema, const Token& key);
    // The feed's figures, rejected as fetchDataOfType is. The entries of a large feed are counted as
    // the answer is parsed, each let go once counted, so its tree never stands whole.
    promise::Promise<FeedFigures> fetchFiguresOfType(const std::string& type, const VKOPtr& vko,
                                                     const std::string& schema, const Token& key);
    // Every feed of FeedTypes, "NA" for one that failed; never rejected. With `figuresOnly` each
    // feed keeps its figures (fetchFiguresOfType), never its tree.
    promise::Promise<RestData> fetchAllDataForVKO(const VKOPtr& vko, const Token& key, bool figuresOnly = false);
    // Counts the record's managed systems in error (state containing "error" or "incomplete", or
    // no state) and with the attention LED on ("true") into its counts; answers "OK" at once.
    promise::Promise<std::string> processInformationForVKO(const VKOPtr& vko);
    // The metrics document; rejected with "Processing did not happen" when its first sample says
    // so or it has no samples, or with the error of the failing request.
    promise::Promise<base::Value> fetchKPXDataForManagedSystem(const std::string& systemID, const VKOPtr& vko,
                                                               const Token& key);
    // Synchronous: the body of a status-200 answer without its double quotes; "demo placeholder"
    // for the demo; none without a saved token, for a link off the appliance, on an error or
    // another status, for a body that is not UTF-8, or for one longer than QuickPropertyLimit
    // (whose transfer stops there).
    std::optional<std::string> fetchDataFromAtomLink(const std::string& link, const VKOPtr& vko);
    // The same for many links of one appliance, in link order, looked up side by side (as many at
    // once as URL loading keeps connections to one host). Blocks the caller until every one has
    // answered or `cancellation` is cancelled: then the lookups under way are cut off, no more are
    // sent, and those without an answer have no value.
    std::vector<std::optional<std::string>> fetchDataFromAtomLinks(
        const std::vector<std::string>& links, const VKOPtr& vko,
        const std::shared_ptr<LookupCancellation>& cancellation);

    // The root of the bundle file "<type>.xml"; no element when it is missing or not XML.
    xml::Element getDemoDataForContentType(const std::string& type) const;
    // The requests, not sent.
    base::URLRequestPtr loginRequestForVKO(const VKOPtr& vko) const;
    base::URLRequestPtr sessionValidRequestWithToken(const std::string& token, const VKOPtr& vko) const;
    // Every stored record, in store order; none when the fetch fails.
    std::optional<std::vector<VKOPtr>> fetchVKOs() const;

    // "https://<address>:12443/rest/api/" (an IPv6 address in brackets).
    static std::string baseURLForAddress(const std::string& address);
    // Whether a URL is https on the appliance's own host and port (where its token may go).
    static bool isApplianceURL(const std::string& url, const std::string& address);
    // The host (lower case, an IPv6 address in brackets) of an https URL on the appliance port,
    // without user information; none for any other URL.
    static std::optional<std::string> applianceHostOf(const std::string& url);
    // Whether the token of the appliance typed as `address` may go with a request for `url`: https
    // to port 12443, on the typed host or on another name of the same machine that the appliance
    // gave itself in a feed's self link; never plain http nor another machine.
    bool linkMayCarryToken(const std::string& url, const std::string& address) const;
    // A feed fetched from the typed address: the host its self link names becomes one of the
    // appliance's own when it is the same machine (every address it resolves to is one of the
    // typed host's); a name of another machine is never trusted, whatever the feed says.
    void noteSelfLinkOfFeed(const std::string& address, const xml::Element& feed);
    // The hosts of the feed's self links that are neither the typed one nor judged yet: what
    // noteSelfLinkOfFeed would look up.
    std::vector<std::string> newSelfHostsOfFeed(const std::string& address, const xml::Element& feed) const;

    // The addresses a host name or literal stands for (none when it does not resolve); the
    // system's resolver unless set.
    using HostResolver = std::function<std::vector<std::string>(const std::string& host)>;
    void setHostResolver(HostResolver resolver);

private:
    // A feed's root from its answer's body; no element for a body that is not XML.
    using FeedReader = std::function<xml::Element(std::string_view body)>;
    promise::Promise<xml::Element> fetchFeed(const std::string& type, const VKOPtr& vko, const std::string& schema,
                                             const Token& key, FeedReader read);
    void handleLogonAnswer(const VKOPtr& vko, const promise::Promise<Token>& token,
                           const base::HTTPURLResponsePtr& response, const std::optional<std::string>& data,
                           const base::ErrorPtr& error);

    mutable std::mutex mutex_;
    std::vector<VKOPtr> vkoList_;
    std::shared_ptr<base::OperationQueue> queue_;
    // By typed address: the other names of the same machine the appliance gave itself, and the
    // names it gave that are another machine's (each resolved once).
    std::map<std::string, std::set<std::string>> selfHosts_;
    std::map<std::string, std::set<std::string>> foreignHosts_;
    HostResolver resolver_;
};

// The saved token of an address, kept in the keychain; saved and removed without waiting for the
// disk (a lost one costs a logon).
Token savedTokenForAddress(const std::string& address);
void saveTokenForAddress(const std::string& token, const std::string& address);
void removeSavedTokenForAddress(const std::string& address);

}  // namespace vko
