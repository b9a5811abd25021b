#pragma once
// The SDK screens' theme: colours, fonts and images. QRNZEVTheme is the edition's; its palette
// and images come with the presentation work.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>

namespace qrn {

class QRNBaseTheme : public base::Object {
public:
    // Font name to the font file as Base64 text; none here.
    virtual std::optional<base::Value> customFontForName() const { return std::nullopt; }
    // The Base64 text of the PNG file of the theme's image of that name; none for a name the
    // theme has no image for.
    virtual std::optional<std::string> imageStringForName(const std::string& /*name*/) const { return std::nullopt; }
};

class QRNZEVTheme : public QRNBaseTheme {};

}  // namespace qrn
