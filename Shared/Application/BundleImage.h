#pragma once
// Images of the app bundle by name: "<name>@2x.png" (drawn at scale 2), else "<name>.png".

#include "Platform/Graphics/Image.h"

#include <string>

namespace vko {

// None when the bundle has no such picture or it does not read as one.
gfx::ImagePtr bundleImageNamed(const std::string& name);

}  // namespace vko
