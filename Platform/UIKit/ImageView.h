#pragma once
// An image view: shows its image (or its highlighted image while highlighted) in its bounds by
// its content mode (stretched by default). Image views take no touches by default.

#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/View.h"

namespace ui {

class ImageView : public View {
public:
    explicit ImageView(const gfx::Rect& frame = {});
    // A view the size of the image, at the origin.
    explicit ImageView(gfx::ImagePtr image);

    const gfx::ImagePtr& image() const { return image_; }
    void setImage(gfx::ImagePtr image);
    const gfx::ImagePtr& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(gfx::ImagePtr image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    // The image's size in points (zero without one).
    gfx::Size sizeThatFits(gfx::Size size) const override;

private:
    void updateContents();
    gfx::ImagePtr image_;
    gfx::ImagePtr highlightedImage_;
    bool highlighted_ = false;
};

}  // namespace ui
