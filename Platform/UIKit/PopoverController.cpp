/*
 * Puts a controller's view in a panel below an anchor, inside an overlay window made for each
 * showing. Both public present calls turn their anchor into screen coordinates and hand it to
 * present, which does the layout. A tap on the backdrop runs tappedOutside, which asks the
 * delegate, dismisses and then reports. A non-null window_ means the popover is shown, and
 * AlertPanel holds the object from present until dismissal.
 */
#include "Platform/UIKit/PopoverController.h"

#include "Platform/UIKit/AlertPanel.h"
#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/Window.h"

#include <algorithm>

namespace ui {

namespace {
constexpr double Margin = 8;
}  // namespace

PopoverController::PopoverController(ViewControllerPtr content) : content_(std::move(content)) {}

void PopoverController::setContentViewController(ViewControllerPtr content) {
    // While shown, the content is swapped inside the existing panel, which keeps its size.
    // Otherwise it is only stored, and present adds its view later.
    if (panel_ && content_ && content_->isViewLoaded()) content_->view()->removeFromSuperview();
    content_ = std::move(content);
    if (panel_ && content_) {
        content_->view()->setFrame(panel_->bounds());
        panel_->addSubview(content_->view());
    }
}

gfx::Size PopoverController::popoverContentSize() const {
    if (size_) return *size_;
    if (content_ && content_->contentSizeForViewInPopover()) return *content_->contentSizeForViewInPopover();
    return DefaultContentSize;
}

void PopoverController::presentPopoverFromRect(const gfx::Rect& rect, const ViewPtr& view, unsigned, bool) {
    gfx::Rect anchor = rect;
    if (view) {
        // The anchor's view lives in another window than the popover, so screen coordinates are
        // the common ground. Without a view the rectangle is taken as already on screen.
        anchor = view->convertRectToView(rect, nullptr);
        if (auto window = view->window()) anchor = gfx::Rect(window->convertPointToScreen(anchor.origin), anchor.size);
    }
    present(anchor);
}

void PopoverController::presentPopoverFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, unsigned, bool) {
    ViewPtr view = item ? item->view() : nullptr;
    presentPopoverFromRect(view ? view->bounds() : gfx::Rect(), view, PopoverArrowDirectionAny, false);
}

void PopoverController::present(gfx::Rect anchor) {
    if (window_) return;
    window_ = AlertPanel::makeOverlayWindow(false);
    gfx::Rect b = window_->bounds();
    anchor = gfx::Rect(window_->convertPointFromScreen(anchor.origin), anchor.size);
    gfx::Size size = popoverContentSize();
    size.width = std::min(size.width, b.size.width - 2 * Margin);
    double y = anchor.maxY() + Margin;
    // The default height of 1100 relies on this limit: in a window 768 high with an anchor ending
    // at 64, y is 72 and the height becomes 768 - 72 - 8 = 688.
    size.height = std::min(size.height, b.maxY() - y - Margin);
    // Centred on the anchor, then pushed inside the margins: 320 wide around 1000 in a 1024 window
    // would start at 840 and is moved to 696. The inner max keeps the clamp's bounds in order.
    double x = std::clamp(anchor.midX() - size.width / 2, Margin, std::max(Margin, b.maxX() - size.width - Margin));

    auto backdrop = std::make_shared<View>(b);
    backdrop->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    // The window holds the backdrop and its recognizer, and this object holds the window, so a
    // strong capture would form a cycle.
    auto weak = weakAs<PopoverController>();
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addTarget(nullptr, [weak](GestureRecognizer&) {
        if (auto self = weak.lock()) self->tappedOutside();
    });
    backdrop->addGestureRecognizer(tap);
    window_->addSubview(backdrop);

    panel_ = std::make_shared<View>(gfx::Rect(x, y, size.width, size.height));
    panel_->setBackgroundColor(gfx::Color::whiteColor());
    panel_->layer()->setCornerRadius(8);
    panel_->layer()->setBorderWidth(1);
    panel_->layer()->setBorderColor(gfx::Color::withWhite(0.75));
    panel_->setClipsToBounds(true);
    window_->addSubview(panel_);
    if (content_) {
        ViewPtr content = content_->view();
        content->setFrame(panel_->bounds());
        content->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
        panel_->addSubview(content);
    }
    window_->setHidden(false);
    AlertPanel::keepWhileShown(shared_from_this());
}

void PopoverController::tappedOutside() {
    // Dismissing gives up the reference that AlertPanel holds, perhaps the last one, and the
    // delegate is still to be told.
    auto keep = shared_from_this();
    if (auto d = delegate(); d && !d->shouldDismissPopover(*this)) return;
    dismissPopoverAnimated(true);
    if (auto d = delegate()) d->didDismissPopover(*this);
}

void PopoverController::dismissPopoverAnimated(bool) {
    if (!window_) return;
    auto keep = std::static_pointer_cast<PopoverController>(shared_from_this());
    // Content that has since moved to another parent is left there.
    if (content_ && content_->isViewLoaded() && content_->view()->superview() == panel_)
        content_->view()->removeFromSuperview();
    window_->setHidden(true);
    window_.reset();
    panel_.reset();
    AlertPanel::letGo(keep);
}

}  // namespace ui
