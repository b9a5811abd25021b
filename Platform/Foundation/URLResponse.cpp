#include "Platform/Foundation/URLResponse.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/URLRequest.h"

#include <cstdlib>
#include <strings.h>

namespace base {

HTTPURLResponse::HTTPURLResponse(std::string url, long statusCode, HeaderFields headerFields)
    : URLResponse(std::move(url)), statusCode_(statusCode), headers_(std::move(headerFields)) {}

std::optional<std::string> HTTPURLResponse::valueForHTTPHeaderField(const std::string& field) const {
    std::optional<std::string> joined;
    for (const auto& [name, value] : headers_) {
        if (name.size() != field.size() || strncasecmp(name.data(), field.data(), name.size()) != 0) continue;
        joined = joined ? *joined + ", " + value : value;
    }
    return joined;
}

std::optional<std::string> HTTPURLResponse::MIMEType() const {
    auto type = valueForHTTPHeaderField("Content-Type");
    if (!type) return std::nullopt;
    return lowercase(trimWhitespaceAndNewlines(type->substr(0, type->find(';'))));
}

long long HTTPURLResponse::expectedContentLength() const {
    if (auto encoding = valueForHTTPHeaderField("Content-Encoding");
        encoding && lowercase(trimWhitespaceAndNewlines(*encoding)) != "identity")
        return -1;
    auto length = valueForHTTPHeaderField("Content-Length");
    if (!length || length->empty()) return -1;
    char* end = nullptr;
    long long value = std::strtoll(length->c_str(), &end, 10);
    return (end && *end == '\0' && value >= 0) ? value : -1;
}

std::string HTTPURLResponse::description() const {
    return format("<%@: %p> { URL: %@ } { Status Code: %ld }", className(), static_cast<const void*>(this),
                  URLWithoutCredentials(URL()), statusCode_);
}

}  // namespace base
