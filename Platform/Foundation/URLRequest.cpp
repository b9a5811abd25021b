#include "Platform/Foundation/URLRequest.h"

#include <algorithm>

#include "Platform/Foundation/CurlLibrary.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Text.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <strings.h>

namespace base {

namespace {

bool sameField(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

URLRequest::URLRequest(std::string url, double timeoutInterval)
    : url_(std::move(url)), timeoutInterval_(timeoutInterval) {}

std::shared_ptr<URLRequest> URLRequest::copy() const {
    auto request = std::make_shared<URLRequest>(url_, timeoutInterval_);
    request->method_ = method_;
    request->body_ = body_;
    request->headers_ = headers_;
    request->credentialFields_ = credentialFields_;
    request->bodyCarriesCredential_ = bodyCarriesCredential_;
    request->keepsToOrigin_ = keepsToOrigin_;
    return request;
}

std::optional<std::string> URLRequest::valueForHTTPHeaderField(const std::string& field) const {
    for (const auto& [name, value] : headers_) {
        if (sameField(name, field)) return value;
    }
    return std::nullopt;
}

void URLRequest::markHeaderFieldAsCredential(const std::string& field) {
    if (!isCredentialHeaderField(field)) credentialFields_.push_back(field);
}

bool URLRequest::isCredentialHeaderField(const std::string& field) const {
    for (const char* always : {"Authorization", "Proxy-Authorization", "Cookie"})
        if (sameField(field, always)) return true;
    return std::any_of(credentialFields_.begin(), credentialFields_.end(),
                       [&](const std::string& marked) { return sameField(marked, field); });
}

void URLRequest::setValue(const std::optional<std::string>& value, const std::string& field) {
    for (auto it = headers_.begin(); it != headers_.end(); ++it) {
        if (!sameField(it->first, field)) continue;
        if (value) {
            *it = {field, *value};
        } else {
            headers_.erase(it);
        }
        return;
    }
    if (value) headers_.emplace_back(field, *value);
}

void URLRequest::addValue(const std::string& value, const std::string& field) {
    for (auto& header : headers_) {
        if (sameField(header.first, field)) {
            header.second += "," + value;
            return;
        }
    }
    headers_.emplace_back(field, value);
}

std::string URLRequest::description() const {
    return format("<%@: %p> { URL: %@ }", className(), static_cast<const void*>(this), URLWithoutCredentials(url_));
}

std::string URLWithoutCredentials(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    const auto authorityStart = scheme + 3;
    const auto authorityEnd = url.find_first_of("/?#", authorityStart);
    const auto at = url.rfind('@', authorityEnd == std::string::npos ? url.size() : authorityEnd);
    if (at == std::string::npos || at < authorityStart) return url;
    return url.substr(0, authorityStart) + url.substr(at + 1);
}

bool isLoopbackHost(const std::string& rawHost) {
    std::string host = rawHost;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (auto zone = host.find('%'); zone != std::string::npos) host.resize(zone);
    if (strcasecmp(host.c_str(), "localhost") == 0) return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
        if (IN6_IS_ADDR_V4MAPPED(&v6)) return v6.s6_addr[12] == 127;
    }
    return false;
}

std::optional<URLComponents> URLComponents::fromString(const std::string& url) {
    // Text that does not begin with a scheme (an unset address gives "(null)/device/login")
    // libcurl refuses too: it is answered without loading libcurl for it.
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto schemeCharacter = [&](char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    };
    std::size_t schemeEnd = 0;
    while (schemeEnd < url.size() && schemeCharacter(url[schemeEnd])) ++schemeEnd;
    if (url.empty() || !letter(url[0]) || schemeEnd == url.size() || url[schemeEnd] != ':') return std::nullopt;
    const detail::CurlLibrary& curl = detail::curlLibrary();
    if (!curl.loaded()) return std::nullopt;  // read as no URL at all: loading could not use it either
    CURLU* handle = curl.url();
    if (!handle) return std::nullopt;
    std::optional<URLComponents> parts;
    if (curl.urlSet(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        char* path = nullptr;
        if (curl.urlGet(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl.urlGet(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host) {
            parts = URLComponents{lowercase(scheme), host, 0, {}};
            if (curl.urlGet(handle, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK && port)
                parts->port = std::strtol(port, nullptr, 10);
            if (curl.urlGet(handle, CURLUPART_PATH, &path, 0) == CURLUE_OK && path) parts->path = path;
        }
        curl.free(scheme);
        curl.free(host);
        curl.free(port);
        curl.free(path);
    }
    curl.urlCleanup(handle);
    return parts;
}

}  // namespace base
