#pragma once
// What the SDK's console lines may show of a request or an answer: JSON with the session key
// masked (the application key down to its last 4 characters), and nothing of bodies that are not
// text.

#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>

namespace qrn {

// The value with every "session_key" (at any depth) replaced by a mask, and the application key
// shortened.
base::Value QRNMaskedForLog(base::Value value);
// A body for a console line: masked compact JSON when it parses, the text itself otherwise unless it
// names a secret's key, and "<N bytes>" for those and for bytes that are not UTF-8.
std::string QRNBodyTextForLog(const std::string& body);
// The bytes are well-formed UTF-8.
bool QRNIsUTF8(const std::string& bytes);

}  // namespace qrn
