#pragma once
// A screenshot in memory, before an issue exists: the base image, the sketch drawn over it and the
// sketch's bounding rectangle, and the thumbnail.

#include "Norvella/Utility/QRNGeometry.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Image.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNScreenshot : public base::Object {
public:
    // initWithImage:sketch:sketchBoundingRect:(id:) — without an id one is made: 32 hex digits.
    QRNScreenshot(gfx::ImagePtr baseImage, gfx::ImagePtr overlayImage, QRNRect overlayFrame,
                  std::optional<std::string> screenshotId = std::nullopt);
    static std::shared_ptr<QRNScreenshot> screenshotWithImage(gfx::ImagePtr baseImage, gfx::ImagePtr sketch,
                                                              QRNRect sketchBoundingRect,
                                                              std::optional<std::string> screenshotId = std::nullopt);

    const gfx::ImagePtr& baseImage() const { return baseImage_; }
    const gfx::ImagePtr& overlayImage() const { return overlayImage_; }
    void setOverlayImage(gfx::ImagePtr image) { overlayImage_ = std::move(image); }
    const QRNRect& overlayFrame() const { return overlayFrame_; }
    void setOverlayFrame(QRNRect frame) { overlayFrame_ = frame; }
    const gfx::ImagePtr& thumbnailImage() const { return thumbnailImage_; }
    void setThumbnailImage(gfx::ImagePtr image) { thumbnailImage_ = std::move(image); }
    const std::string& screenshotId() const { return screenshotId_; }

    // The base image stretched to the size (points, at scale 1) with the sketch over the whole of it
    // (not only its bounding rectangle); none without a base image or for an empty size.
    gfx::ImagePtr screenshotImageWithSize(QRNSize size) const;
    // The thumbnail: that composite at half the base image's width and height.
    void generateThumbnail();

private:
    gfx::ImagePtr baseImage_;
    gfx::ImagePtr overlayImage_;
    QRNRect overlayFrame_;
    gfx::ImagePtr thumbnailImage_;
    std::string screenshotId_;
};

}  // namespace qrn
