/*
 * Setters store their value and then call updateContents, which gives the layer the highlighted
 * image only when the flag and that image are both set; otherwise the normal image stays in use.
 */
#include "Platform/UIKit/ImageView.h"

namespace ui {

ImageView::ImageView(const gfx::Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

// The size is read for the delegated constructor, before the body moves the pointer away.
ImageView::ImageView(gfx::ImagePtr image) : ImageView(gfx::Rect(gfx::Point{}, image ? image->size() : gfx::Size{})) {
    setImage(std::move(image));
}

void ImageView::setImage(gfx::ImagePtr image) {
    image_ = std::move(image);
    updateContents();
}

void ImageView::setHighlightedImage(gfx::ImagePtr image) {
    highlightedImage_ = std::move(image);
    updateContents();
}

void ImageView::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    updateContents();
}

void ImageView::updateContents() {
    layer()->setContents(highlighted_ && highlightedImage_ ? highlightedImage_ : image_);
    setNeedsDisplay();
}

gfx::Size ImageView::sizeThatFits(gfx::Size) const { return image_ ? image_->size() : gfx::Size{}; }

}  // namespace ui
