#pragma once
// A one-file multipart form body, as both SDK editions upload their pictures.

#include <string>

namespace base {

// "--B\r\n" + the part's disposition (name and file name) + its content type + "\r\n\r\n" + the
// data + "\r\n--B--\r\n".
std::string multipartFormBody(const std::string& boundary, const std::string& partName, const std::string& fileName,
                              const std::string& contentType, const std::string& data);

}  // namespace base
