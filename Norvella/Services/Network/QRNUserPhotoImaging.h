#pragma once
// The image work of the avatar download, done by the UI layer, which binds an implementation: the
// SDK core only moves the bytes and keeps the cache.

#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>

namespace qrn {

class QRNUserPhotoImaging {
public:
    virtual ~QRNUserPhotoImaging() = default;
    // The image the bytes hold; none for bytes that are no image.
    virtual base::ObjectPtr imageWithData(const std::string& data) const = 0;
    // The image with its corners clipped at a radius of half its width (a square becomes a circle).
    virtual base::ObjectPtr roundedImage(const base::ObjectPtr& image) const = 0;
    virtual std::optional<std::string> pngData(const base::ObjectPtr& image) const = 0;
};

}  // namespace qrn
