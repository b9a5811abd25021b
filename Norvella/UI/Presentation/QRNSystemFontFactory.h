#pragma once
// Fonts installed on the device, or registered by the process, by name and size.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Font.h"

#include <string>

namespace qrn {

class QRNSystemFontFactory : public base::Object {
public:
    // None when no font answers the name.
    virtual gfx::FontPtr fontWithName(const std::string& name, double size) const;
};

}  // namespace qrn
