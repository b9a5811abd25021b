/*
 * Shows a spinner and an optional title in a strip above a scroll view's content, and makes room
 * for it by raising the top inset. A long enough pull ends in dragEnded, which starts refreshing
 * as beginRefreshing does and then sends the action; endRefreshing takes the room back.
 * refreshing_ makes repeated starts and ends harmless, and insetAdded_ records whether Height is
 * in the inset now, so it is taken off only if it was added.
 */
#include "Platform/UIKit/RefreshControl.h"

#include "Platform/UIKit/ScrollView.h"

namespace ui {

RefreshControl::RefreshControl(Private) : Control(gfx::Rect(0, -Height, 320, Height)) {}

std::shared_ptr<RefreshControl> RefreshControl::make() {
    auto control = std::make_shared<RefreshControl>(Private{});
    control->build();
    return control;
}

void RefreshControl::build() {
    spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    addSubview(spinner_);
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(gfx::Font::systemFont(12));
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    titleLabel_->setBackgroundColor(std::nullopt);
    titleLabel_->setHidden(true);
    addSubview(titleLabel_);
}

void RefreshControl::setAttributedTitle(std::optional<gfx::AttributedString> title) {
    title_ = std::move(title);
    if (!titleLabel_) return;
    titleLabel_->setHidden(!title_);
    if (title_) titleLabel_->setAttributedText(*title_);
    setNeedsLayout();
}

void RefreshControl::beginRefreshing() {
    if (refreshing_) return;
    refreshing_ = true;
    if (spinner_) spinner_->startAnimating();
    setTopInsetShown(true);
}

void RefreshControl::endRefreshing() {
    if (!refreshing_) return;
    refreshing_ = false;
    if (spinner_) spinner_->stopAnimating();
    setTopInsetShown(false);
}

void RefreshControl::setTopInsetShown(bool shown) {
    auto scroll = std::dynamic_pointer_cast<ScrollView>(superview());
    // Outside a scroll view insetAdded_ stays as it was, so a later end does not subtract room
    // that was never given.
    if (!scroll || shown == insetAdded_) return;
    insetAdded_ = shown;
    gfx::EdgeInsets inset = scroll->contentInset();
    inset.top += shown ? Height : -Height;
    scroll->setContentInset(inset);
    // With no inset before, showing makes it 60: an offset of 0 moves to -60, and one of 200
    // stays. Hiding brings the inset back to 0, and an offset of -60 then slides to 0.
    gfx::Point offset = scroll->contentOffset();
    // At rest at the top the content follows the inset; scrolled further it stays where it is.
    if (shown && offset.y <= -inset.top + Height) scroll->setContentOffset({offset.x, -inset.top}, false);
    if (!shown && offset.y < -inset.top) scroll->setContentOffset({offset.x, -inset.top}, true);
}

void RefreshControl::dragEnded(double pulledDistance) {
    if (refreshing_ || !isEnabled() || pulledDistance < Height) return;
    // A handler of the action may remove the control and drop its last reference.
    auto keep = shared_from_this();
    // Comes before the action, so a handler sees the control refreshing and can end it at once.
    beginRefreshing();
    sendActionsForControlEvents(ControlEventValueChanged);
}

void RefreshControl::layoutSubviews() {
    gfx::Rect b = bounds();
    gfx::Size s = spinner_->frame().size;
    bool titled = title_ && !titleLabel_->isHidden();
    // With a title the spinner moves up to 8; one 20 high would put the title at 32, ending at 48
    // of the 60.
    double top = titled ? 8 : (b.size.height - s.height) / 2;
    spinner_->setFrame(gfx::Rect(b.midX() - s.width / 2, top, s.width, s.height));
    if (titled) titleLabel_->setFrame(gfx::Rect(0, top + s.height + 4, b.size.width, 16));
}

void RefreshControl::didMoveToSuperview() {
    Control::didMoveToSuperview();
    // There is no superview after a removal, and the frame is then left alone.
    if (auto super = superview()) {
        gfx::Rect b = super->bounds();
        setFrame(gfx::Rect(0, -Height, b.size.width, Height));
        setAutoresizingMask(ViewAutoresizingFlexibleWidth);
    }
}

}  // namespace ui
