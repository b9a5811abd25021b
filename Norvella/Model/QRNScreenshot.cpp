/*
 * Composes a base image and its sketch into one picture of a requested size and derives the
 * thumbnail from the same routine. The thumbnail is a stored result: setting another overlay later
 * does not redraw it until generateThumbnail runs again.
 */
#include "Norvella/Model/QRNScreenshot.h"

#include "Norvella/Model/QRNRecordStamp.h"
#include "Platform/Graphics/ImageContext.h"

namespace qrn {

QRNScreenshot::QRNScreenshot(gfx::ImagePtr baseImage, gfx::ImagePtr overlayImage, QRNRect overlayFrame,
                             std::optional<std::string> screenshotId)
    : baseImage_(std::move(baseImage)), overlayImage_(std::move(overlayImage)), overlayFrame_(overlayFrame) {
    screenshotId_ = screenshotId ? std::move(*screenshotId) : QRNRecordIdentifier(base::Object::description());
}

std::shared_ptr<QRNScreenshot> QRNScreenshot::screenshotWithImage(gfx::ImagePtr baseImage, gfx::ImagePtr sketch,
                                                                  QRNRect sketchBoundingRect,
                                                                  std::optional<std::string> screenshotId) {
    return std::make_shared<QRNScreenshot>(std::move(baseImage), std::move(sketch), sketchBoundingRect,
                                           std::move(screenshotId));
}

gfx::ImagePtr QRNScreenshot::screenshotImageWithSize(QRNSize size) const {
    if (!baseImage_) return nullptr;
    gfx::Size canvas{size.width, size.height};
    gfx::beginImageContext(canvas, false, 1.0);
    if (auto context = gfx::currentContext()) {
        gfx::Rect whole(gfx::Point{}, canvas);
        context->drawImage(*baseImage_, whole);
        // Drawn second so that the sketch lies on top of the base image.
        if (overlayImage_) context->drawImage(*overlayImage_, whole);
    }
    // The image has to be taken before the context ends, and the end call runs even if no context
    // was obtained, to match the begin.
    auto image = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return image;
}

void QRNScreenshot::generateThumbnail() {
    if (!baseImage_) return;
    gfx::Size size = baseImage_->size();
    // A base image of 1000 by 600 gives a thumbnail of 500 by 300.
    thumbnailImage_ = screenshotImageWithSize({size.width / 2, size.height / 2});
}

}  // namespace qrn
