#pragma once
// The SDK screens' theme: colours, fonts and images. QRNZEVTheme is the edition's; its palette
// and images come with the presentation work.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <optional>

namespace qrn {

class QRNBaseTheme : public base::Object {
public:
    // Font name to the font file as Base64 text; none here.
    virtual std::optional<base::Value> customFontForName() const { return std::nullopt; }
};

class QRNZEVTheme : public QRNBaseTheme {};

}  // namespace qrn
