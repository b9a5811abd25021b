/*
 * Finds a picture in the main bundle; the first file found decides, so with both sizes present the
 * plain one is not tried.
 */
#include "Shared/Application/BundleImage.h"

#include "Platform/Foundation/Bundle.h"

namespace vko {

gfx::ImagePtr bundleImageNamed(const std::string& name) {
    auto bundle = base::Bundle::mainBundle();
    if (auto path = bundle->pathForResource(name + "@2x", "png")) return gfx::Image::fromFileDecodedOnUse(*path, 2.0);
    if (auto path = bundle->pathForResource(name, "png")) return gfx::Image::fromFileDecodedOnUse(*path, 1.0);
    return nullptr;
}

}  // namespace vko
