/*
 * Frames a single content view with a drawn background: a vertical grey gradient, a rounded
 * near-white card with a shadow, and an optional line along the bottom. Layout and size measuring
 * use the same ContentInset, so they must change together.
 */
#include "Quillory/PreProduction/Views/QLYBasicView.h"

#include "Quillory/Shared/Utility/QLYUtilities.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/Graphics/Path.h"

#include <cmath>

namespace qly {

std::shared_ptr<QLYBasicContainerView> QLYBasicContainerView::make(const ui::ViewPtr& contentView) {
    auto container = std::make_shared<QLYBasicContainerView>(Private{});
    container->setContentView(contentView);
    return container;
}

void QLYBasicContainerView::setContentView(const ui::ViewPtr& view) {
    // Setting the same view again does nothing, which spares it being removed and added back. Null
    // just removes the current view.
    if (view == contentView_) return;
    if (contentView_) contentView_->removeFromSuperview();
    contentView_ = view;
    if (view) addSubview(view);
}

void QLYBasicContainerView::setShouldDrawBottomSeparator(bool draw) {
    shouldDrawBottomSeparator_ = draw;
    setNeedsDisplay();
}

void QLYBasicContainerView::drawRect(const gfx::Rect& /*rect*/) {
    auto context = gfx::currentContext();
    if (!context) return;
    gfx::Size size = bounds().size;
    QLYUtilities::drawGradientFromPoint({0, 0}, {0, size.height},
                                        {gfx::Color::withWhite(0.98), gfx::Color::withWhite(0.78)});
    gfx::Path card = gfx::Path::roundedRect(bounds().insetBy(CardInset, CardInset), 4);
    // Shadow, blend mode and alpha are confined to the card by this save and the restore below, so
    // the separator starts from a clean state.
    context->saveGState();
    context->setShadow({0, 2}, 3, gfx::Color(0, 0, 0, 0.15));
    context->setFillColor(gfx::Color::withWhite(0.999));
    context->fill(card);
    context->setShadow({0, 0}, 3, std::nullopt);
    context->setBlendMode(gfx::BlendMode::Multiply);
    context->setAlpha(0.3);
    context->setStrokeColor(gfx::Color::withWhite(0.4));
    context->stroke(card);
    context->restoreGState();
    if (shouldDrawBottomSeparator_) {
        context->saveGState();
        context->setBlendMode(gfx::BlendMode::Multiply);
        context->setFillColor(gfx::Color::withWhite(0.4, 0.6));
        context->fillRect({0, size.height - 1, size.width, 1});
        context->restoreGState();
    }
}

void QLYBasicContainerView::layoutSubviews() {
    // Fractions are dropped, so a width of 320.6 is laid out as 320.
    double w = std::trunc(bounds().size.width);
    double h = std::trunc(bounds().size.height);
    if (contentView_) contentView_->setFrame({ContentInset, ContentInset, w - 2 * ContentInset, h - 2 * ContentInset});
    // The gradient, card and separator all follow the bounds, so a new size needs a redraw.
    setNeedsDisplay();
}

// Keeps the offered width and adds an inset above and below the content's own height. Without
// content only the two insets remain.
gfx::Size QLYBasicContainerView::sizeThatFits(gfx::Size size) const {
    double inner =
        contentView_
            ? contentView_->sizeThatFits({size.width - 2 * ContentInset, size.height - 2 * ContentInset}).height
            : 0;
    return {size.width, inner + 2 * ContentInset};
}

}  // namespace qly
