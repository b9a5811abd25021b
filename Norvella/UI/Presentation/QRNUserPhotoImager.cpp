/*
 * Works on avatar images passed around as plain base objects: each is cast back to the platform
 * image here, and an object of another kind gives null or an empty optional instead of an error.
 */
#include "Norvella/UI/Presentation/QRNUserPhotoImager.h"

#include "Norvella/Utility/Categories/UIImage+QRNAdditions.h"
#include "Platform/Graphics/Image.h"

namespace qrn {

base::ObjectPtr QRNUserPhotoImager::imageWithData(const std::string& data) const {
    return gfx::Image::fromData(std::string_view(data));
}

base::ObjectPtr QRNUserPhotoImager::roundedImage(const base::ObjectPtr& image) const {
    auto picture = std::dynamic_pointer_cast<gfx::Image>(image);
    if (!picture) return nullptr;
    // Half the width as the radius makes a square picture a full circle: 100 by 100 gets radius
    // 50.
    return qrn_roundWithRadius(*picture, picture->size().width / 2);
}

std::optional<std::string> QRNUserPhotoImager::pngData(const base::ObjectPtr& image) const {
    auto picture = std::dynamic_pointer_cast<gfx::Image>(image);
    if (!picture) return std::nullopt;
    std::vector<std::uint8_t> png = picture->pngData();
    // An empty encoding counts as a failure, so the caller never receives an empty string as PNG
    // data.
    if (png.empty()) return std::nullopt;
    return std::string(png.begin(), png.end());
}

}  // namespace qrn
