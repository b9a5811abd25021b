#pragma once
// Registers a font whose file a theme carries as Base64 text, so that the font can then be had by
// its own names for the rest of the process. Refusals go to the SDK's debug console.

#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>
#include <string_view>

namespace qrn {

class QRNFontLoader : public base::Object {
public:
    // Decodes the text and hands the data to importFont; no text registers nothing.
    virtual void importEncodedFont(const std::optional<std::string>& text);
    // Registers the font file's data; what is no font is logged and left unregistered.
    virtual void importFont(std::string_view data);
};

}  // namespace qrn
