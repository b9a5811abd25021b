/*
 * Talks to the appliances over https: logs on for a session token, then fetches feeds, metrics
 * documents and quick properties with it. A caller gets the token from login() and hands it to the
 * feed and metrics calls, while the link lookups read the saved one themselves. Self links in
 * feeds can add further host names for an appliance, and a link taken from an answer gets the
 * token only if its host is the typed one or one of these. Results come as promises, except for
 * the link lookups, which block. Demo records are answered from bundle files or fixed values
 * without a request.
 */
#include "Shared/Controllers/REST/RESTHandler.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/URLConnection.h"
#include "Platform/Foundation/URLError.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/Services/Keychain.h"
#include "Shared/Application/CoreDataStack.h"
#include "Shared/Application/VKOLog.h"
#include "Shared/Controllers/REST/ApplianceError.h"
#include "Shared/Controllers/REST/ApplianceHosts.h"
#include "Shared/Controllers/REST/LinkLookups.h"
#include "Shared/Controllers/REST/LookupCancellation.h"
#include "Shared/Controllers/REST/VKORequest.h"

#include <algorithm>
#include <cctype>
#include <thread>

namespace vko {

using base::HTTPURLResponsePtr;
using promise::Promise;

namespace {

// Names both the request header that carries the token and the element of the logon answer that
// grants it.
constexpr const char* SessionHeader = "X-API-Session";
constexpr const char* LogonMediaType = "application/vnd.zev.kalvora.web+xml";
constexpr const char* AtomMediaType = "application/atom+xml";
constexpr const char* UOMMediaType = "application/vnd.zev.kalvora.uom+xml";
constexpr const char* AtomNamespace = "http://www.w3.org/2005/Atom";
constexpr double LogonTimeout = 10;
constexpr double FeedTimeout = 500;
// A feed up to this size is read whole for its figures: its tree is a few MB at most, and built in
// one piece it reads faster than one whose entries are let go one by one. A larger one's tree
// would be several times its size, for every feed parsed at once.
constexpr size_t WholeFeedLimit = 1 << 20;
constexpr const char* LogonNamespace = "http://www.example.com/xmlns/systems/tarno/firmware/web/mc/2012_10/";
constexpr const char* LogonNamespaceK2 = "http://www.w3.org/XML/1998/namespace/k2";
// The platform's error code of a file that is not there.
constexpr long FileReadNoSuchFileError = 260;
// The platform's error code of JSON that does not parse.
constexpr long PropertyListReadCorruptError = 3840;

// The appliance's session token goes in its header, marked so that no redirect carries it elsewhere.
void setSessionToken(base::URLRequest& request, const std::string& token) {
    request.setValue(token, SessionHeader);
    request.markHeaderFieldAsCredential(SessionHeader);
}

// Percent-encodes every byte but the unreserved characters.
std::string percentEncoded(std::string_view text) {
    return base::addingPercentEncoding(text, base::AllowedCharacters::unreserved());
}

// Makes text fit for XML element content, so a user ID or password holding markup stays text. Each
// character is looked at once, so the "&" of an entity just written is not escaped again: "a<&"
// becomes "a&lt;&amp;".
std::string escapedXML(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

// A token fit for a header: some text, no control characters; white space around it is dropped.
std::optional<std::string> usableToken(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto isSpace = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t begin = 0, end = text->size();
    while (begin < end && isSpace(static_cast<unsigned char>((*text)[begin]))) ++begin;
    while (end > begin && isSpace(static_cast<unsigned char>((*text)[end - 1]))) --end;
    std::string token = text->substr(begin, end - begin);
    if (token.empty()) return std::nullopt;
    // A line break inside the token would end the header line early. The bytes are read as
    // unsigned, so those from 0x80 up do not turn negative and fall under the 0x20 test.
    for (unsigned char c : token) {
        if (c < 0x20 || c == 0x7F) return std::nullopt;
    }
    return token;
}

// The answer's body as it came, without a copy (a feed is parsed straight from it); empty for none.
std::string_view bodyOf(const std::optional<std::string>& data) {
    // The view borrows from `data`, so it must not outlive the answer's string; the handlers parse
    // it before they return.
    return data ? std::string_view(*data) : std::string_view();
}

// No response counts as status 0, which fails every test for 200.
long statusOf(const HTTPURLResponsePtr& response) { return response ? response->statusCode() : 0; }

// A transport error rejects with that error, an answer other than 200 with the error that says
// its status; true when the promise was rejected, so the caller stops.
template <typename T>
bool rejectedUnlessOK(const Promise<T>& promise, const HTTPURLResponsePtr& response, const base::ErrorPtr& error,
                      base::ErrorPtr (*statusError)(long, const std::string&) = applianceStatusError) {
    // The transport error is looked at first because it says more than the status 0 of a missing
    // response would.
    if (error) {
        promise.reject(error);
        return true;
    }
    if (statusOf(response) != 200) {
        promise.reject(statusError(statusOf(response), response ? response->URL() : std::string()));
        return true;
    }
    return false;
}

// An XML media type: "application/xml", "text/xml" or any "+xml" type (Atom, the appliance's own).
bool isXMLMediaType(const std::optional<std::string>& type) {
    return type && (*type == "application/xml" || *type == "text/xml" || type->ends_with("+xml"));
}

// The Atom feed of an answer: XML by its content type, well-formed, with an Atom "feed" root; no
// element for anything else (a maintenance page, half a feed, another document).
xml::Element atomFeedOf(const HTTPURLResponsePtr& response, const std::optional<std::string>& data,
                        const std::function<xml::Element(std::string_view)>& read) {
    // The type is checked before `read` runs, so a reader that counts entries is not started on a
    // page of another type. The root is checked after it: a wrong root may have been counted by
    // then, but the caller rejects that feed and its count is not used.
    if (!response || !isXMLMediaType(response->MIMEType())) return {};
    auto root = read(bodyOf(data));
    if (root.name() != "feed" || root.namespaceURI() != AtomNamespace) return {};
    return root;
}

base::URLRequestPtr feedRequest(const std::string& url, const Token& key, double timeout) {
    auto request = std::make_shared<base::URLRequest>(url, timeout);
    request->setKeepsToOrigin(true);
    request->setHTTPMethod("GET");
    // Without a token the request still goes out, just without the session header, and the status
    // that comes back decides.
    if (key) setSessionToken(*request, *key);
    request->setValue(std::string(AtomMediaType), "Accept");
    return request;
}

base::ErrorPtr missingResourceError(const std::string& name) {
    return std::make_shared<base::Error>(
        base::CocoaErrorDomain, FileReadNoSuchFileError,
        base::Value{{base::LocalizedDescriptionKey,
                     base::format("The file “%@” couldn’t be opened because there is no such file.", name)},
                    {base::FilePathErrorKey, name}});
}

// The appliance's first error message of the first sample, or "Processing did not happen" for a
// document without samples; none when the sample carries no message.
std::optional<std::string> metricsMessage(const base::Value& document) {
    // Each step down the document may find nothing, and the null is carried on. A document with no
    // samples yields the same marker text as one that was not processed, which the caller turns
    // into a rejection.
    const base::Value* systemUtil = base::dictionaryFor(document, "systemUtil");
    const base::Value* samples = systemUtil ? base::arrayFor(*systemUtil, "utilSamples") : nullptr;
    if (!samples || samples->empty()) return std::string(ProcessingDidNotHappen);
    const base::Value* sampleInfo = base::dictionaryFor((*samples)[0], "sampleInfo");
    const base::Value* errorInfo = sampleInfo ? base::find(*sampleInfo, "errorInfo") : nullptr;
    if (!errorInfo) return std::nullopt;
    const base::Value* first = nullptr;
    // Both shapes lead to the first message: [{"errMsg": "a"}, {"errMsg": "b"}] and {"errMsg":
    // ["a", "b"]} each give "a". An empty list leaves `first` null, which reads as no message.
    if (errorInfo->is_array()) {
        // A list of error objects, each with its "errMsg".
        if (!errorInfo->empty()) first = base::find((*errorInfo)[0], "errMsg");
    } else if (const base::Value* messages = base::find(*errorInfo, "errMsg")) {
        // One object whose "errMsg" lists the messages.
        first = messages->is_array() ? (messages->empty() ? nullptr : &(*messages)[0]) : messages;
    }
    // A message that is not a string counts as none, so the document is passed on as usable.
    if (first && first->is_string()) return first->get<std::string>();
    return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Saved tokens

Token savedTokenForAddress(const std::string& address) {
    return sys::Keychain::passwordForService(ApplianceTokenService, address);
}

// A token can be had again by a logon: it need not be on disk before the refresh goes on.
void saveTokenForAddress(const std::string& token, const std::string& address) {
    sys::Keychain::setPasswordSoon(token, ApplianceTokenService, address);
}

void removeSavedTokenForAddress(const std::string& address) {
    sys::Keychain::deletePasswordSoon(ApplianceTokenService, address);
}

// ---------------------------------------------------------------------------------------------
// The client

std::shared_ptr<RESTHandler> RESTHandler::sharedInstance() {
    static base::dispatch::OnceFlag flag;
    static auto& instance =
        *new std::shared_ptr<RESTHandler>;  // never destroyed: threads read it while the process quits
    base::dispatch::once(flag, [] { instance = std::make_shared<RESTHandler>(); });
    return instance;
}

// hardware_concurrency() may answer 0 when the number of processors is not known, so the limit is
// held at one or more.
RESTHandler::RESTHandler() : queue_(std::make_shared<base::OperationQueue>()) {
    // As many answers at once as there are processors: a refresh of many appliances would
    // otherwise take a worker thread for every answer that arrives while others are parsed.
    queue_->setMaxConcurrentOperationCount(static_cast<long>(std::max(1u, std::thread::hardware_concurrency())));
    // A fetch that fails leaves the list empty here; callers of fetchVKOs() that need to tell a
    // failure from an empty store look at the optional.
    vkoList_ = fetchVKOs().value_or(std::vector<VKOPtr>{});
}

// Returns a copy of the list, so a caller can walk it without the lock while another thread
// replaces it. The records themselves are shared, not copied.
std::vector<VKOPtr> RESTHandler::vkoList() const {
    std::lock_guard lock(mutex_);
    return vkoList_;
}

void RESTHandler::setVkoList(std::vector<VKOPtr> list) {
    std::lock_guard lock(mutex_);
    vkoList_ = std::move(list);
}

// The caller gets its own shared pointer, so a queue replaced by setQueue() stays alive for those
// still using it. It may be null, which fetchFeed() answers with the main queue.
std::shared_ptr<base::OperationQueue> RESTHandler::queue() const {
    std::lock_guard lock(mutex_);
    return queue_;
}

void RESTHandler::setQueue(std::shared_ptr<base::OperationQueue> queue) {
    std::lock_guard lock(mutex_);
    queue_ = std::move(queue);
}

std::string RESTHandler::baseURLForAddress(const std::string& address) {
    return "https://" + hosts::forURL(address) + ":" + std::to_string(AppliancePort) + "/rest/api/";
}

// Gives the lower-case host of a URL that could belong to an appliance: https, no user part, and
// the appliance port written out. An IPv6 host keeps its brackets, so the result can be compared
// with the lower-cased text of hosts::forURL(). Everything else gives none, and the token checks
// read none as a refusal.
std::optional<std::string> RESTHandler::applianceHostOf(const std::string& url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size() || base::asciiLowercase(url.substr(0, scheme.size())) != scheme)
        return std::nullopt;
    std::string_view rest(url);
    rest.remove_prefix(scheme.size());
    // The authority ends at the first "/", "?" or "#", whichever comes first, so a colon or "@" in
    // the path or query is not taken for part of the host. With none of them it runs to the end of
    // the URL.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) return std::nullopt;
    std::string_view host, port;
    // The colons inside an IPv6 literal must not be taken for the one before the port, so a
    // bracketed host is cut at "]" and the port must follow directly.
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (after.empty() || after.front() != ':') return std::nullopt;
        port = after.substr(1);
    } else {
        // Splitting at the last colon leaves any earlier one in the host: "a:b:1" gives "a:b",
        // which cannot equal an address from forURL(), since that puts brackets around anything
        // with a colon.
        size_t colon = authority.rfind(':');
        if (colon == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    // The port is compared as text, so a leading zero or an empty port is refused along with other
    // ports.
    if (host.empty() || port != std::to_string(AppliancePort)) return std::nullopt;
    return base::asciiLowercase(std::string(host));
}

namespace {

// Whether `host` is among the hosts kept for the appliance at `address`.
bool holds(const std::map<std::string, std::set<std::string>>& hostsByAddress, const std::string& address,
           const std::string& host) {
    // The maps passed in are guarded by mutex_, so callers hold it during the call.
    auto hosts = hostsByAddress.find(address);
    return hosts != hostsByAddress.end() && hosts->second.contains(host);
}

}  // namespace

// Knows only the address as typed, not the names learned from self links; linkMayCarryToken()
// covers both. Both sides are lower-cased, since host names do not depend on case.
bool RESTHandler::isApplianceURL(const std::string& url, const std::string& address) {
    auto host = applianceHostOf(url);
    return host && *host == base::asciiLowercase(hosts::forURL(address));
}

// Decides whether a link found in an answer may be sent the session token. The typed address needs
// no lock; other names must have been judged the same machine by noteSelfLinkOfFeed(). A name
// judged foreign or not judged yet is refused, so the feed that names a host has to be handled
// before links to it are followed.
bool RESTHandler::linkMayCarryToken(const std::string& url, const std::string& address) const {
    auto host = applianceHostOf(url);
    if (!host) return false;
    if (*host == base::asciiLowercase(hosts::forURL(address))) return true;
    std::lock_guard lock(mutex_);
    return holds(selfHosts_, address, *host);
}

// An empty resolver brings back the system's, as noteSelfLinkOfFeed() falls back to it.
void RESTHandler::setHostResolver(HostResolver resolver) {
    std::lock_guard lock(mutex_);
    resolver_ = std::move(resolver);
}

// Lists the self-link hosts of a feed that have no verdict yet, without looking any up.
// fetchFeed() uses it as a cheap test on the arrival thread, and noteSelfLinkOfFeed() then works
// through the same list.
std::vector<std::string> RESTHandler::newSelfHostsOfFeed(const std::string& address, const xml::Element& feed) const {
    std::vector<std::string> hosts;
    const std::string typed = base::asciiLowercase(hosts::forURL(address));
    for (const auto& link : feed.childrenNamed("link")) {
        auto rel = link.attributeNamed("rel");
        auto href = link.attributeNamed("href");
        if (!rel || !href || base::asciiLowercase(*rel) != "self") continue;
        // Only a name on the appliance port over https: an http or other-port self link adds nothing.
        auto host = applianceHostOf(*href);
        if (!host || *host == typed) continue;
        // The lock is held for one link at a time, so two threads may both report the same new
        // name; noteSelfLinkOfFeed() checks again before it resolves.
        std::lock_guard lock(mutex_);
        if (!holds(selfHosts_, address, *host) && !holds(foreignHosts_, address, *host))
            hosts.push_back(std::move(*host));
    }
    return hosts;
}

void RESTHandler::noteSelfLinkOfFeed(const std::string& address, const xml::Element& feed) {
    const std::string typed = base::asciiLowercase(hosts::forURL(address));
    for (const auto& host : newSelfHostsOfFeed(address, feed)) {
        // The resolver is copied under the lock and called outside it, since a lookup can take
        // long and would hold up every other user of mutex_.
        HostResolver resolve;
        {
            std::lock_guard lock(mutex_);
            // Judged by another thread since.
            if (holds(selfHosts_, address, host) || holds(foreignHosts_, address, host)) continue;
            resolve = resolver_ ? resolver_ : hosts::systemAddresses;
        }
        // The feed's word is not enough: the name must be this very machine.
        const auto named = resolve(hosts::unbracketed(host));
        // The typed address is resolved as well, so an appliance entered by its IP address can be
        // matched with the name it gives itself.
        const auto own = resolve(hosts::unbracketed(typed));
        const bool sameMachine = !named.empty() && std::all_of(named.begin(), named.end(), [&](const std::string& a) {
            return std::find(own.begin(), own.end(), a) != own.end();
        });
        // The verdict is kept for this address either way, so later feeds with the same self link
        // are not held up by another lookup. A name that did not resolve is kept as foreign too.
        std::lock_guard lock(mutex_);
        (sameMachine ? selfHosts_ : foreignHosts_)[address].insert(host);
        if (!sameMachine)
            VKOLog("RESTHandler: the appliance %@ calls itself %@, another machine: its token does not go there",
                   address, host);
    }
}

base::URLRequestPtr RESTHandler::loginRequestForVKO(const VKOPtr& vko) const {
    auto request =
        std::make_shared<base::URLRequest>(baseURLForAddress(vko->address().value_or("")) + "web/Logon", LogonTimeout);
    request->setKeepsToOrigin(true);  // no redirect takes the password off the appliance
    request->setHTTPMethod("PUT");
    request->setValue(std::string(LogonMediaType), "Accept");
    request->setValue(std::string(LogonMediaType), "Content-Type");
    // The user ID and password are the only parts that vary, and both are escaped before they are
    // put in. A missing one is sent as an empty element.
    std::string body = base::format(
        "<LogonRequest xmlns=\"%s\" xmlns:ns2=\"%s\" schemaVersion=\"V1_0\"><Metadata><Atom/></Metadata>"
        "<UserID kxe=\"false\" kb=\"CUR\">%@</UserID><Password kxe=\"false\" kb=\"CUR\">%@</Password></LogonRequest>",
        LogonNamespace, LogonNamespaceK2, escapedXML(vko->username().value_or("")),
        escapedXML(vko->password().value_or("")));
    request->setHTTPBody(std::move(body));
    request->setBodyCarriesCredential(true);  // the password
    return request;
}

// A plain read with the saved token, used by login() to learn whether the session still holds.
// Only the status of the answer matters there; its body is ignored.
base::URLRequestPtr RESTHandler::sessionValidRequestWithToken(const std::string& token, const VKOPtr& vko) const {
    auto request =
        std::make_shared<base::URLRequest>(baseURLForAddress(vko->address().value_or("")) + "uom/ManagementConsole");
    request->setKeepsToOrigin(true);
    request->setHTTPMethod("GET");
    setSessionToken(*request, token);
    request->setValue(std::string(AtomMediaType), "Accept");
    request->addValue(UOMMediaType, "Accept");
    return request;
}

// None means that there is no context or that the fetch failed; an empty list means that nothing
// is stored. Objects that are not VKO records are left out.
std::optional<std::vector<VKOPtr>> RESTHandler::fetchVKOs() const {
    auto context = managedObjectContext();
    auto objects = context ? context->fetchAll(VKO::EntityName) : std::nullopt;
    if (!objects) return std::nullopt;
    std::vector<VKOPtr> records;
    for (const auto& object : *objects) {
        if (auto record = std::dynamic_pointer_cast<VKO>(object)) records.push_back(record);
    }
    return records;
}

// A missing bundle file gives an empty element, which fetchFeed() turns into the error of a file
// that is not there.
xml::Element RESTHandler::getDemoDataForContentType(const std::string& type) const {
    auto path = base::Bundle::mainBundle()->pathForResource(type, "xml");
    return path ? xml::Element::parseFile(*path) : xml::Element();
}

// ---------------------------------------------------------------------------------------------
// Token

Promise<Token> RESTHandler::login(const VKOPtr& vko, bool checkToken) {
    // Yields the token for the calls that follow. Without `checkToken` the saved one is handed out
    // as it is. With it, a saved token is tried first, and a logon follows if it no longer works
    // or if none was saved.
    Promise<Token> token;
    if (vko->isDemo()) {
        token.fulfil(std::string("OK"));
        return token;
    }
    std::string address = vko->address().value_or("");
    if (!checkToken) {
        VKOLog("VKO: %@, did not use firstOpen case", vko->name());
        // This may fulfil with no token at all; a stale or missing one then shows up only as the
        // status of the first feed.
        token.fulfil(savedTokenForAddress(address));
        return token;
    }
    VKOLog("VKO: %@, just used firstOpen case", vko->name());
    // The strong reference keeps the client alive until the answer is in, as its handler may still
    // have to send the logon and save the token.
    auto self = sharedAs<RESTHandler>();
    auto onLogonAnswer = [self, vko, token](const HTTPURLResponsePtr& response, const std::optional<std::string>& data,
                                            const base::ErrorPtr& error) {
        self->handleLogonAnswer(vko, token, response, data, error);
    };
    Token saved = savedTokenForAddress(address);
    if (saved) {
        VKOLog("%@'s VKO's saved token is not nil", vko->name());
        std::make_shared<VKORequest>()->sendRequest(
            *sessionValidRequestWithToken(*saved, vko), queue(),
            [self, vko, token, saved, onLogonAnswer](const HTTPURLResponsePtr& response,
                                                     const std::optional<std::string>&, const base::ErrorPtr& error) {
                // Anything but a plain 200 leads to a logon, a transport error included. If the
                // appliance cannot be reached, it is then the logon's error that rejects the
                // promise.
                if (!error && statusOf(response) == 200) {
                    VKOLog("Session is valid for VKO: %@", vko->name());
                    token.fulfil(saved);
                    return;
                }
                VKOLog("Session is no longer valid for VKO: %@", vko->name());
                base::URLConnection::sendAsynchronousRequest(*self->loginRequestForVKO(vko), self->queue(),
                                                             onLogonAnswer);
            });
    } else {
        VKOLog("%@'s VKO's saved token is nil", vko->name());
        std::make_shared<VKORequest>()->sendRequest(*loginRequestForVKO(vko), queue(), onLogonAnswer);
    }
    return token;
}

void RESTHandler::handleLogonAnswer(const VKOPtr& vko, const Promise<Token>& token, const HTTPURLResponsePtr& response,
                                    const std::optional<std::string>& data, const base::ErrorPtr& error) {
    // A transport error or a refused logon returns here, before the saved token is touched; only a
    // 200 answer changes what is saved.
    if (rejectedUnlessOK(token, response, error, logonStatusError)) return;
    std::string address = vko->address().value_or("");
    // A body without the element, or one whose text is blank or has control characters, gives no
    // token and takes the failure path below. The response can be used there without a test, since
    // a missing one has status 0 and was rejected above.
    auto granted = usableToken(xml::Element::parse(bodyOf(data)).childNamed(SessionHeader).text());
    if (!granted) {
        // A logon that grants no session is a failed logon: there is nothing to send the feeds with.
        removeSavedTokenForAddress(address);
        token.reject(base::makeURLError(base::URLErrorBadServerResponse, response->URL(),
                                        "the logon answer holds no X-API-Session"));
        return;
    }
    // The save is asked for before the promise is fulfilled, because the link lookups read the
    // token from the keychain and not from this promise.
    saveTokenForAddress(*granted, address);
    token.fulfil(granted);
}

// ---------------------------------------------------------------------------------------------
// Feeds

Promise<xml::Element> RESTHandler::fetchDataOfType(const std::string& type, const VKOPtr& vko,
                                                   const std::string& schema, const Token& key) {
    return fetchFeed(type, vko, schema, key, [](std::string_view body) { return xml::Element::parse(body); });
}

// Fetches a feed but keeps only its figures. The reader fills the tally as a side effect of
// parsing, and the promise of the tree serves only to tell when the parse is over and whether it
// was accepted.
Promise<FeedFigures> RESTHandler::fetchFiguresOfType(const std::string& type, const VKOPtr& vko,
                                                     const std::string& schema, const Token& key) {
    auto tally = std::make_shared<FeedFiguresTally>(type);
    auto read = [tally](std::string_view body) {
        auto count = [&tally](const xml::Element& entry) { tally->addEntry(entry); };
        // The limit is 1,048,576 bytes, and a body of exactly that size is still read whole. Above
        // it, each entry goes to the tally during the parse. Both ways count in document order,
        // which the console version and the order of the states depend on.
        if (body.size() > WholeFeedLimit) return xml::Element::parseVisitingChildren(body, "entry", count);
        auto root = xml::Element::parse(body);
        for (const auto& entry : root.childrenNamed("entry")) count(entry);
        return root;
    };
    Promise<FeedFigures> figures;
    // A demo feed is fulfilled without running `read`, so its tally stays empty and the figures
    // are taken from the tree instead. For a real one the tally is complete by then, as
    // fetchFeed() settles after the reader has returned.
    fetchFeed(type, vko, schema, key, read)
        .whenSettled([figures, tally, type, demo = vko->isDemo()](const Promise<xml::Element>& feed) {
            if (!feed.isFulfilled()) {
                figures.reject(*feed.reason());
            } else {
                // The demo's feeds are bundle files of a few entries, read whole.
                figures.fulfil(demo ? figuresOfFeed(type, *feed.value()) : tally->figures());
            }
        });
    return figures;
}

// The common path of full and figures-only fetches, which differ only in `read`. It rejects with
// the transport error, the status, or a decoding error if the answer is not an Atom feed, and
// otherwise fulfils with the root that `read` returned.
Promise<xml::Element> RESTHandler::fetchFeed(const std::string& type, const VKOPtr& vko, const std::string& schema,
                                             const Token& key, FeedReader read) {
    if (vko->isDemo()) {
        auto root = getDemoDataForContentType(type);
        if (!root) return Promise<xml::Element>::rejected(missingResourceError(type + ".xml"));
        return Promise<xml::Element>::fulfilled(root);
    }
    Promise<xml::Element> feed;
    const std::string address = vko->address().value_or("");
    // Schema and type are encoded one at a time, so a slash within either cannot add a path
    // segment.
    std::string url = baseURLForAddress(address) + percentEncoded(schema) + "/" + percentEncoded(type);
    // A feed under way does not keep the client alive. If the client has gone by the time the
    // answer arrives, the feed is still fulfilled and only the learning of host names is skipped.
    auto weakSelf = weakAs<RESTHandler>();
    auto queue = this->queue();
    if (!queue) queue = base::OperationQueue::mainQueue();
    // A feed of the usual size is parsed where it arrives: a hand-off per feed to another thread
    // cost more than the parse.
    base::URLConnection::sendAsynchronousRequestHandledOnArrival(
        *feedRequest(url, key, FeedTimeout), queue,
        [feed, url, address, weakSelf, queue, read = std::move(read)](
            const HTTPURLResponsePtr& response, const std::optional<std::string>& data, const base::ErrorPtr& error) {
            if (rejectedUnlessOK(feed, response, error)) return;
            if (auto root = atomFeedOf(response, data, read)) {
                auto self = weakSelf.lock();
                // A name not seen before is looked up, which may wait on the resolver: not on the
                // thread where the answer arrived.
                if (self && !self->newSelfHostsOfFeed(address, root).empty()) {
                    // The promise is fulfilled only after the names are judged. Whoever receives
                    // the feed may follow its links at once, and linkMayCarryToken() would refuse
                    // a host that has no verdict yet.
                    queue->addOperation([self, address, root, feed] {
                        self->noteSelfLinkOfFeed(address, root);
                        feed.fulfil(root);
                    });
                    return;
                }
                feed.fulfil(root);
            } else {
                feed.reject(
                    base::makeURLError(base::URLErrorCannotDecodeContentData, url, "the answer is not an Atom feed"));
            }
        });
    return feed;
}

// Fetches every feed type at once and settles when the last is in. It does not reject for a failed
// feed: that one is stored as not available, so one failure leaves the other feeds usable.
Promise<RestData> RESTHandler::fetchAllDataForVKO(const VKOPtr& vko, const Token& key, bool figuresOnly) {
    struct Collected {
        std::mutex mutex;
        RestData data;
        // Starts at the full number of feeds, not at those started so far. A demo feed is settled
        // before its fetch returns, so a count raised inside the loop could reach zero after the
        // first feed and settle the whole too early.
        size_t left = std::size(FeedTypes);
    };
    auto collected = std::make_shared<Collected>();
    Promise<RestData> all;
    for (const FeedKind& kind : FeedTypes) {
        std::string type = kind.type;
        // Each feed is taken on the thread that parsed it, the last one settling the whole: no
        // hand-off to another thread per feed.
        auto keep = [collected, type, all](Feed kept) {
            std::unique_lock lock(collected->mutex);
            collected->data.insert_or_assign(type, std::move(kept));
            // With three feeds the count goes 2, 1, 0, and only the thread that reaches 0 goes on.
            // The others return here and release the lock.
            if (--collected->left != 0) return;
            RestData data = std::move(collected->data);
            // The lock is let go before the promise is fulfilled, so that handlers which run in
            // that call do not run under it. The data has been moved out by then, and no other
            // feed is left to touch it.
            lock.unlock();
            all.fulfil(std::move(data));
        };
        if (figuresOnly) {
            fetchFiguresOfType(type, vko, kind.schema, key).whenSettled([keep](const Promise<FeedFigures>& figures) {
                keep(figures.isFulfilled() ? Feed::ofFigures(*figures.value()) : Feed::notAvailable());
            });
        } else {
            fetchDataOfType(type, vko, kind.schema, key).whenSettled([keep](const Promise<xml::Element>& feed) {
                keep(feed.isFulfilled() ? Feed(*feed.value()) : Feed::notAvailable());
            });
        }
    }
    return all;
}

Promise<std::string> RESTHandler::processInformationForVKO(const VKOPtr& vko) {
    // Both counts are cleared first, so a refresh whose managed-system feed is missing or not
    // available shows zero and not the numbers of the refresh before.
    vko->setNumMSErrors(0);
    vko->setNumMSLEDs(0);
    auto feed = vko->restDataEntry("ManagedSystem");
    if (feed && !feed->isNA()) {
        const auto figures = feed->figures("ManagedSystem");
        vko->setNumMSErrors(figures.errors);
        vko->setNumMSLEDs(figures.leds);
    }
    return Promise<std::string>::fulfilled("OK");
}

// ---------------------------------------------------------------------------------------------
// Metrics

Promise<base::Value> RESTHandler::fetchKPXDataForManagedSystem(const std::string& systemID, const VKOPtr& vko,
                                                               const Token& key) {
    // The demo has a single metrics document, which is returned for whatever system is asked for.
    if (vko->isDemo()) {
        auto path = base::Bundle::mainBundle()->pathForResource("ManagedSystem", "json");
        auto text = path ? base::FileManager::defaultManager()->contentsAtPath(*path) : std::nullopt;
        if (!text) return Promise<base::Value>::rejected(missingResourceError("ManagedSystem.json"));
        std::string problem;
        // The parser's own account of what went wrong becomes the description of the error.
        auto document = base::parseJSON(*text, &problem);
        if (!document) {
            return Promise<base::Value>::rejected(
                std::make_shared<base::Error>(base::CocoaErrorDomain, PropertyListReadCorruptError,
                                              base::Value{{base::LocalizedDescriptionKey, problem}}));
        }
        return Promise<base::Value>::fulfilled(std::move(*document));
    }
    // Metrics take two requests: the first gets a feed whose entry links to a document, the second
    // gets that document as JSON. One promise covers both, and a failure of either rejects it.
    Promise<base::Value> metrics;
    std::string address = vko->address().value_or("");
    std::string url = base::format("%@kpx/ManagedSystem/%@/ProcessedMetrics?NoOfSamples=240",
                                   baseURLForAddress(address), percentEncoded(systemID));
    auto request = feedRequest(url, key, base::URLRequest::DefaultTimeoutInterval);
    request->addValue(UOMMediaType, "Accept");
    VKOLog("Request: %@", request);
    auto queue = this->queue();
    auto weakSelf = weakAs<RESTHandler>();
    base::URLConnection::sendAsynchronousRequest(
        *request, queue,
        [metrics, vko, key, address, url, queue, weakSelf](
            const HTTPURLResponsePtr& response, const std::optional<std::string>& data, const base::ErrorPtr& error) {
            auto self = weakSelf.lock();
            if (rejectedUnlessOK(metrics, response, error)) return;
            auto root = xml::Element::parse(bodyOf(data));
            VKOLog("RESTHandler: fetching KPX data for %@", vko->name());
            // A missing entry, link or href each leave this empty, so one test covers all three.
            auto link = root.childNamed("entry").childNamed("link").attributeNamed("href");
            if (!link) {
                metrics.reject(
                    base::makeURLError(base::URLErrorBadServerResponse, url, "the metrics feed names no document"));
                return;
            }
            // The link comes from the answer, so its host is checked before the token is attached.
            // Without the client there is nothing to check it against, and the link is refused as
            // well.
            if (!self || !self->linkMayCarryToken(*link, address)) {
                metrics.reject(base::makeURLError(base::URLErrorUnsupportedURL, *link,
                                                  "the metrics document is not on the appliance"));
                return;
            }
            base::URLRequest documentRequest(*link);
            documentRequest.setKeepsToOrigin(true);
            if (key) setSessionToken(documentRequest, *key);
            base::URLConnection::sendAsynchronousRequest(
                documentRequest, queue,
                [metrics, vko](const HTTPURLResponsePtr& response, const std::optional<std::string>& data,
                               const base::ErrorPtr& error) {
                    if (rejectedUnlessOK(metrics, response, error)) return;
                    auto document = base::parseJSON(data.value_or(""));
                    VKOLog("RESTHandler: fetching KPX error message for %@", vko->name());
                    // A body that is not JSON gets the same message as a document without samples.
                    // Past the rejection below, `document` therefore holds a value and can be
                    // moved out.
                    auto message =
                        document ? metricsMessage(*document) : std::optional<std::string>(ProcessingDidNotHappen);
                    // The marker is searched for, not compared, so a longer message that contains
                    // it rejects as well. Any other message lets the document through, and the
                    // caller finds the message inside it.
                    if (message && message->find(ProcessingDidNotHappen) != std::string::npos) {
                        metrics.reject(ProcessingDidNotHappen);
                        return;
                    }
                    metrics.fulfil(std::move(*document));
                });
        });
    return metrics;
}

// ---------------------------------------------------------------------------------------------
// Quick-property links

std::optional<std::string> RESTHandler::fetchDataFromAtomLink(const std::string& link, const VKOPtr& vko) {
    // One link always gives one value, so front() has an element to return. The call blocks like
    // the list version and cannot be cancelled.
    return fetchDataFromAtomLinks({link}, vko, nullptr).front();
}

// Blocks the calling thread until the batch has ended or is cancelled, so it does not belong on a
// thread that must stay responsive. The result has one value per link, in the order of `links`,
// whatever happens.
std::vector<std::optional<std::string>> RESTHandler::fetchDataFromAtomLinks(
    const std::vector<std::string>& links, const VKOPtr& vko, const std::shared_ptr<LookupCancellation>& cancellation) {
    // Every value starts as none, so the early returns below still give the caller a list of the
    // full length.
    std::vector<std::optional<std::string>> values(links.size());
    if (vko->isDemo()) {
        std::fill(values.begin(), values.end(), std::string("demo placeholder"));
        return values;
    }
    std::string address = vko->address().value_or("");
    Token token = savedTokenForAddress(address);
    if (!token) return values;
    // The links the token may go to; the others have no value.
    std::vector<size_t> sent;
    std::vector<base::URLRequestPtr> requests;
    for (size_t i = 0; i < links.size(); ++i) {
        // A refused link is skipped without failing the batch: its value stays none and the others
        // are still sent.
        if (!linkMayCarryToken(links[i], address)) {
            VKOLog("RESTHandler: not following %@, it is not on the appliance %@",
                   base::URLWithoutCredentials(links[i]), vko->name());
            continue;
        }
        auto request = std::make_shared<base::URLRequest>(links[i]);
        request->setKeepsToOrigin(true);
        setSessionToken(*request, *token);
        requests.push_back(std::move(request));
        // Requests and answers are numbered without the skipped links, so the original position of
        // each is kept here.
        sent.push_back(i);
    }
    if (requests.empty()) return values;
    // More at once than the transfer engine keeps connections to one host would only queue there.
    auto lookups = std::make_shared<LinkLookups>(
        std::move(requests), static_cast<size_t>(std::max(1L, base::URLSession::maximumConnectionsPerHost())));
    std::optional<size_t> registration;
    if (cancellation) {
        // The registration holds the batch weakly, so a cancellation object that outlives this
        // call does not keep the batch alive.
        std::weak_ptr<LinkLookups> weak = lookups;
        // If the cancellation has already happened, add() stops the batch right here, and run()
        // then returns at once with no values and sends nothing.
        registration = cancellation->add([weak] {
            if (auto running = weak.lock()) running->stop();
        });
    }
    // After a stop, the answers that came in before it keep their values and the rest are none.
    auto answers = lookups->run();
    // Without this a screen's cancellation object would gather one dead entry for each batch it
    // started.
    if (registration) cancellation->remove(*registration);
    // Puts each answer back in its link's place: if the second of three links was skipped, `sent`
    // is {0, 2} and answers[1] goes to values[2].
    for (size_t i = 0; i < sent.size(); ++i) values[sent[i]] = std::move(answers[i]);
    return values;
}

}  // namespace vko
