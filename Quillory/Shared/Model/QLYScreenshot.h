#pragma once
// A screenshot of a report in memory: the base picture, the sketch drawn over it with the sketch's
// bounding rectangle, and the thumbnail. Its id names its files and is kept across re-edits.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/Image.h"

#include <memory>
#include <optional>
#include <string>

namespace qly {

class QLYScreenshot : public base::Object {
public:
    // screenshotWithImage:sketch:sketchBoundingRect:(id:) — without an id a fresh one is made: 32
    // lower-case hex digits, the MD5 of the description and the UTC time (and a count, so that two
    // screenshots of one clock tick at one reused address still differ).
    QLYScreenshot(gfx::ImagePtr baseImage, gfx::ImagePtr overlayImage, gfx::Rect overlayFrame,
                  std::optional<std::string> screenshotId = std::nullopt);
    static std::shared_ptr<QLYScreenshot> screenshotWithImage(gfx::ImagePtr baseImage, gfx::ImagePtr sketch,
                                                              gfx::Rect sketchBoundingRect,
                                                              std::optional<std::string> screenshotId = std::nullopt);

    const gfx::ImagePtr& baseImage() const { return baseImage_; }
    const gfx::ImagePtr& overlayImage() const { return overlayImage_; }
    void setOverlayImage(gfx::ImagePtr image) { overlayImage_ = std::move(image); }
    const gfx::Rect& overlayFrame() const { return overlayFrame_; }
    void setOverlayFrame(gfx::Rect frame) { overlayFrame_ = frame; }
    const gfx::ImagePtr& thumbnailImage() const { return thumbnailImage_; }
    const std::string& screenshotId() const { return screenshotId_; }

    // Base and sketch drawn into an image of half the base image's width and height (scale 1);
    // nothing without a base image.
    void generateThumbnail();

private:
    gfx::ImagePtr baseImage_;
    gfx::ImagePtr overlayImage_;
    gfx::Rect overlayFrame_;
    gfx::ImagePtr thumbnailImage_;
    std::string screenshotId_;
};

}  // namespace qly
