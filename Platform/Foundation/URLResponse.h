#pragma once
// What a server answered, before its body: the URL that answered (after redirects), and for HTTP
// the status code and the header fields.

#include "Platform/Foundation/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace base {

class URLResponse : public Object {
public:
    explicit URLResponse(std::string url) : url_(std::move(url)) {}
    const std::string& URL() const { return url_; }

private:
    std::string url_;
};

class HTTPURLResponse : public URLResponse {
public:
    using HeaderFields = std::vector<std::pair<std::string, std::string>>;

    HTTPURLResponse(std::string url, long statusCode, HeaderFields headerFields = {});

    long statusCode() const { return statusCode_; }
    // As the server sent them, in order.
    const HeaderFields& allHeaderFields() const { return headers_; }
    // Looked up without regard to case; repeated fields joined with ", ".
    std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const;
    // The Content-Type without its parameters, in lower case; none when absent.
    std::optional<std::string> MIMEType() const;
    // The Content-Length, or -1 when unknown: also for an encoded answer (Content-Encoding), whose
    // body arrives decoded, of another length.
    long long expectedContentLength() const;

    std::string description() const override;

private:
    long statusCode_;
    HeaderFields headers_;
};

using HTTPURLResponsePtr = std::shared_ptr<HTTPURLResponse>;

}  // namespace base
