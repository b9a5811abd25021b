#pragma once
// The theme images of the SDK's screens by name: the image factory of the default injector asked
// with the current theme. Main thread only (the image factory it asks checks it).

#include "Platform/Graphics/Image.h"

#include <string>

namespace qrn {

// None when there is no default injector or the factory has no such image.
gfx::ImagePtr qrn_imageNamed(const std::string& name);

}  // namespace qrn
