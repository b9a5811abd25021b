#pragma once
// The MD5 digest of a text in UUID form.

#include <string>

namespace qrn {

// MD5 of the text's UTF-8 bytes as upper-case hex in 8-4-4-4-12 groups (36 characters).
std::string qrn_MD5String(const std::string& text);

}  // namespace qrn
