/*
 * Assembles the body front to back in one string; the caller picks a boundary that does not occur
 * in the data.
 */
#include "Platform/Foundation/MultipartForm.h"

#include "Platform/Foundation/Format.h"

namespace base {

std::string multipartFormBody(const std::string& boundary, const std::string& partName, const std::string& fileName,
                              const std::string& contentType, const std::string& data) {
    std::string body;
    body += format("--%@\r\n", boundary);
    body += format("Content-Disposition: form-data; name=\"%@\"; filename=\"%@\"\r\n", partName, fileName);
    body += format("Content-Type: %@\r\n\r\n", contentType);
    // Appended outside format(), so binary pictures keep their zero bytes and percent signs.
    body += data;
    body += "\r\n";
    body += format("--%@--\r\n", boundary);
    return body;
}

}  // namespace base
