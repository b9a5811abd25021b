/*
 * Holds a picture with its sketch, gives it an id and draws both into a reduced thumbnail. An id
 * passed in is kept as it is, otherwise one is hashed from the object's description, the time and
 * a process-wide count. The thumbnail does not follow a changed overlay, so generateThumbnail must
 * be called again after setOverlayImage.
 */
#include "Quillory/Shared/Model/QLYScreenshot.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Graphics/ImageContext.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"

#include <atomic>

namespace qly {

namespace {
// Atomic, so constructors running on several threads still get different counts.
std::atomic<unsigned long long> screenshotsMade{0};
}

QLYScreenshot::QLYScreenshot(gfx::ImagePtr baseImage, gfx::ImagePtr overlayImage, gfx::Rect overlayFrame,
                             std::optional<std::string> screenshotId)
    : baseImage_(std::move(baseImage)), overlayImage_(std::move(overlayImage)), overlayFrame_(overlayFrame) {
    if (screenshotId) {
        screenshotId_ = std::move(*screenshotId);
        return;
    }
    screenshotId_ = QLYUtilities::md5HexDigest(
        base::format("%@:%@:%llu", base::Object::description(), QLYUtilities::getUTCTimestamp(), ++screenshotsMade));
}

std::shared_ptr<QLYScreenshot> QLYScreenshot::screenshotWithImage(gfx::ImagePtr baseImage, gfx::ImagePtr sketch,
                                                                  gfx::Rect sketchBoundingRect,
                                                                  std::optional<std::string> screenshotId) {
    return std::make_shared<QLYScreenshot>(std::move(baseImage), std::move(sketch), sketchBoundingRect,
                                           std::move(screenshotId));
}

void QLYScreenshot::generateThumbnail() {
    if (!baseImage_) return;
    gfx::Size half{baseImage_->size().width / 2, baseImage_->size().height / 2};
    // An image without area leaves the earlier thumbnail, if there was one, in place.
    if (half.width <= 0 || half.height <= 0) return;
    gfx::beginImageContext(half, false, 1.0);
    if (auto context = gfx::currentContext()) {
        gfx::Rect whole(gfx::Point{}, half);
        context->drawImage(*baseImage_, whole);
        // The sketch is drawn over the whole thumbnail; overlayFrame_ plays no part here.
        if (overlayImage_) context->drawImage(*overlayImage_, whole);
    }
    // The image must be taken before the context is ended.
    thumbnailImage_ = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
}

}  // namespace qly
