#pragma once
// A URL request as the platform builds one: URL, method, header fields (names kept exactly as
// given, looked up without regard to case), body and time-out. Mutable; a connection sends a copy
// taken when it starts.

#include "Platform/Foundation/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace base {

class URLRequest : public Object {
public:
    static constexpr double DefaultTimeoutInterval = 60.0;

    URLRequest() = default;
    explicit URLRequest(std::string url, double timeoutInterval = DefaultTimeoutInterval);
    std::shared_ptr<URLRequest> copy() const;

    const std::string& URL() const { return url_; }
    void setURL(std::string url) { url_ = std::move(url); }
    // "GET" until set.
    const std::string& HTTPMethod() const { return method_; }
    void setHTTPMethod(std::string method) { method_ = std::move(method); }
    // Seconds the exchange may stay idle (no bytes moving) before it fails as timed out.
    double timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }
    const std::optional<std::string>& HTTPBody() const { return body_; }
    void setHTTPBody(std::optional<std::string> body) { body_ = std::move(body); }

    using HeaderFields = std::vector<std::pair<std::string, std::string>>;
    // In the order first set.
    const HeaderFields& allHTTPHeaderFields() const { return headers_; }
    std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const;
    // Replaces the field's value (and its spelling); no value removes the field.
    void setValue(const std::optional<std::string>& value, const std::string& field);
    // Appends to an existing field's value with ",".
    void addValue(const std::string& value, const std::string& field);

    // Header fields that carry a credential, besides Authorization, Proxy-Authorization and Cookie
    // (which always do): a redirect to another origin goes without them.
    void markHeaderFieldAsCredential(const std::string& field);
    bool isCredentialHeaderField(const std::string& field) const;
    // Whether the body carries a credential (a password, a key): such a request is never sent
    // on to another origin by a redirect; the exchange fails instead.
    bool bodyCarriesCredential() const { return bodyCarriesCredential_; }
    void setBodyCarriesCredential(bool carries) { bodyCarriesCredential_ = carries; }

    // Whether redirects may lead only within the request's own origin (scheme, host and port):
    // one elsewhere fails the exchange.
    bool keepsToOrigin() const { return keepsToOrigin_; }
    void setKeepsToOrigin(bool keeps) { keepsToOrigin_ = keeps; }

    // "<URLRequest: 0x...> { URL: ... }"; never the header fields or the body, and no user or
    // password part of the URL.
    std::string description() const override;

private:
    std::string url_;
    std::string method_ = "GET";
    double timeoutInterval_ = DefaultTimeoutInterval;
    std::optional<std::string> body_;
    HeaderFields headers_;
    std::vector<std::string> credentialFields_;
    bool bodyCarriesCredential_ = false;
    bool keepsToOrigin_ = false;
};

using URLRequestPtr = std::shared_ptr<URLRequest>;

// The URL without its user and password part ("https://user:secret@host/" is "https://host/").
std::string URLWithoutCredentials(const std::string& url);

// The parts of an absolute URL that loading decides on, as the loader itself reads them.
struct URLComponents {
    std::string scheme;  // lower case
    std::string host;    // IPv6 literals in brackets
    long port = 0;       // the scheme's default when none is written
    std::string path;
    // None for text that is not an absolute URL with a scheme and a host.
    static std::optional<URLComponents> fromString(const std::string& url);
};

// Whether a host (a name, or an address literal, IPv6 with or without brackets) is on loopback:
// 127.0.0.0/8, ::1 or "localhost".
bool isLoopbackHost(const std::string& host);

}  // namespace base
