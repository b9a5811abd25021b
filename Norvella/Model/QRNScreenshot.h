#pragma once
// A screenshot in memory, before an issue exists: the base image, the sketch drawn over it and the
// sketch's bounding rectangle, and the thumbnail. Images are held as their encoded bytes (PNG or
// JPEG, as they are written to files); composing and scaling them belongs to the drawing layer.

#include "Norvella/Utility/QRNGeometry.h"
#include "Platform/Foundation/Object.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNScreenshot : public base::Object {
public:
    using ImageData = std::string;

    // initWithImage:sketch:sketchBoundingRect:(id:) — without an id one is made: 32 hex digits.
    QRNScreenshot(ImageData baseImage, std::optional<ImageData> overlayImage, QRNRect overlayFrame,
                  std::optional<std::string> screenshotId = std::nullopt);
    static std::shared_ptr<QRNScreenshot> screenshotWithImage(ImageData baseImage, std::optional<ImageData> sketch,
                                                              QRNRect sketchBoundingRect,
                                                              std::optional<std::string> screenshotId = std::nullopt);

    const ImageData& baseImage() const { return baseImage_; }
    const std::optional<ImageData>& overlayImage() const { return overlayImage_; }
    void setOverlayImage(std::optional<ImageData> image) { overlayImage_ = std::move(image); }
    const QRNRect& overlayFrame() const { return overlayFrame_; }
    void setOverlayFrame(QRNRect frame) { overlayFrame_ = frame; }
    const std::optional<ImageData>& thumbnailImage() const { return thumbnailImage_; }
    void setThumbnailImage(std::optional<ImageData> image) { thumbnailImage_ = std::move(image); }
    const std::string& screenshotId() const { return screenshotId_; }

private:
    ImageData baseImage_;
    std::optional<ImageData> overlayImage_;
    QRNRect overlayFrame_;
    std::optional<ImageData> thumbnailImage_;
    std::string screenshotId_;
};

}  // namespace qrn
