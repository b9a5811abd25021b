/*
 * Shows screenshots as a horizontal strip of thumbnails, each followed by a chevron, with an add
 * tile at the end. Thumbnails and chevrons sit in two parallel arrays: entry i of one belongs to
 * entry i of the other, so both must grow and shrink together. Adding, removing and resizing lead
 * to layoutScreenshots, which places everything from left to right and decides whether the add
 * tile is visible. Taps are turned into an index and passed to the delegate; a removal is carried
 * out in the strip first and reported afterwards.
 */
#include "Quillory/PreProduction/Report/QLYScreenshotListView.h"

#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/ScrollView.h"
#include "Quillory/PreProduction/Theme/QLYImageFactory.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"

#include <algorithm>
#include <cmath>

namespace qly {

namespace {

// The grey linen the strip has always been drawn on.
const gfx::Color ScreenshotListBackdropColour = gfx::Color::rgb(0x6F7279);

}  // namespace

// ---- thumbnail ----

std::shared_ptr<QLYScreenshotListItemView> QLYScreenshotListItemView::make(gfx::ImagePtr image) {
    // The image view and the remove button are created here and used elsewhere without null tests,
    // so an item has to come from this function.
    auto item = std::make_shared<QLYScreenshotListItemView>(Private{});
    item->imageSize_ = image ? image->size() : gfx::Size{};
    item->imageView_ = std::make_shared<ui::ImageView>(std::move(image));
    item->imageView_->setBackgroundColor(gfx::Color::lightGrayColor());
    item->imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    item->addSubview(item->imageView_);
    item->removeButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    item->removeButton_->setImage(QLYImageFactory::imageNamed("quilloryDeleteButtonImage"), ui::ControlStateNormal);
    item->removeButton_->setAccessibilityLabel(std::string("Delete Screenshot"));
    item->addSubview(item->removeButton_);
    return item;
}

gfx::ImagePtr QLYScreenshotListItemView::image() const { return imageView_->image(); }

void QLYScreenshotListItemView::setImage(gfx::ImagePtr image) {
    // Read before the move below empties the pointer. The new size changes the item's width only
    // when the strip next calls adjustToHeight.
    imageSize_ = image ? image->size() : gfx::Size{};
    imageView_->setImage(std::move(image));
}

// Sets the width that keeps the image's proportions at the given height and leaves the origin
// alone. An image of 640 by 960 at height 120 has ratio 0.125 and becomes 80 wide.
void QLYScreenshotListItemView::adjustToHeight(std::int32_t h) {
    const float ratio = static_cast<float>(h) / static_cast<float>(imageSize_.height);
    // A size without height gives no finite ratio: the item keeps no width rather than a wild one.
    const double width = std::isfinite(ratio) ? std::trunc(imageSize_.width * ratio) : 0;
    const gfx::Rect frame = this->frame();
    setFrame({frame.origin.x, frame.origin.y, width, static_cast<double>(h)});
}

void QLYScreenshotListItemView::layoutSubviews() {
    ui::Control::layoutSubviews();
    imageView_->setFrame(bounds());
    if (!removeButton_->isHidden()) {
        const gfx::Size fit = removeButton_->sizeThatFits({});
        // The negative inset enlarges the frame by 10 on every side around the item's top left
        // corner: a fitting size of 20 by 20 gives {-10, -10, 20, 20} and then {-20, -20, 40, 40},
        // still centred on that corner.
        removeButton_->setFrame(gfx::Rect{-10, -10, fit.width, fit.height}.insetBy(-10, -10));
    }
    // The path follows the bounds, so it is renewed with every layout; an old one would leave the
    // shadow at the former size.
    layer()->setShadowPath(gfx::Path::rect(bounds()));
}

// ---- chevron ----

std::shared_ptr<QLYScreenshotListSeparatorView> QLYScreenshotListSeparatorView::separatorView() {
    auto separator = std::make_shared<QLYScreenshotListSeparatorView>();
    separator->setBackgroundColor(gfx::Color::clearColor());
    return separator;
}

// A fixed size whatever is offered. sizeToFit takes it when the chevron is made, and
// layoutScreenshots reads it back from the frame.
gfx::Size QLYScreenshotListSeparatorView::sizeThatFits(gfx::Size) const { return {30, 30}; }

void QLYScreenshotListSeparatorView::drawRect(const gfx::Rect&) {
    auto context = gfx::currentContext();
    if (!context) return;
    // The shadow belongs to the context's state and affects what is drawn after it, so it is set
    // before the stroke.
    context->setShadow({0, 2}, 3, shadowColor_);
    // At height 30 the middle is 15, and the chevron runs from (10, 5) to its tip at (20, 15) and
    // back to (10, 25).
    const double mid = std::trunc(std::trunc(bounds().size.height) / 2);
    context->setStrokeColor(separatorColor_);
    context->setLineWidth(5);
    context->beginPath();
    context->moveTo(10, mid - 10);
    context->addLineTo(20, mid);
    context->addLineTo(10, mid + 10);
    context->strokePath();
}

// ---- backdrop ----

std::shared_ptr<QLYScreenshotListBackgroundView> QLYScreenshotListBackgroundView::screenshotListBackgroundView() {
    return std::make_shared<QLYScreenshotListBackgroundView>();
}

void QLYScreenshotListBackgroundView::drawRect(const gfx::Rect&) {
    auto context = gfx::currentContext();
    if (!context) return;
    context->setFillColor(ScreenshotListBackdropColour);
    context->fillRect(bounds());
    const double bottom = bounds().maxY();
    const std::vector<gfx::Color> shade{gfx::Color::withWhite(0, 0.5), gfx::Color::clearColor()};
    // Two shades of 12 points fade from half black at the edges to clear inside. The second runs
    // upwards: at height 150 it goes from 150 to 138. Both lie over the fill, so the fill comes
    // first.
    QLYUtilities::drawGradientFromPoint({0, 0}, {0, 12}, shade);
    QLYUtilities::drawGradientFromPoint({0, bottom}, {0, bottom - 12}, shade);
}

// ---- add tile ----

QLYAddScreenshotView::QLYAddScreenshotView() {
    setBackgroundColor(gfx::Color::clearColor());
    // Its "+" is drawn, not a title: a screen reader needs the words.
    setAccessibilityLabel(std::string("Add Screenshot"));
    setIsAccessibilityElement(true);
    setAccessibilityTraits(ui::AccessibilityTraitButton);
}

void QLYAddScreenshotView::drawBackgroundInContext(gfx::Context& context) {
    // A line of width 2 is centred on the rectangle's edge and covers 1 to 3 points from the
    // bounds, so the inset keeps the whole border inside the view.
    const gfx::Rect rect = bounds().insetBy(2, 2);
    context.saveGState();
    context.clipToRect(rect);
    gfx::Gradient gradient{{gfx::Color(0.99, 0.99, 0.99, 0.2), gfx::Color(0.65, 0.65, 0.65, 0.2)}, {0, 1}};
    context.drawLinearGradient(gradient, {0, 0}, {0, rect.maxY()});
    // Lifts the clip before the border is stroked; under it the outer half of the line would be
    // cut off.
    context.restoreGState();
    context.setStrokeColor(gfx::Color::withWhite(0.9, 0.2));
    context.setLineWidth(2);
    context.strokeRect(rect);
}

void QLYAddScreenshotView::drawRect(const gfx::Rect&) {
    auto context = gfx::currentContext();
    if (!context) return;
    drawBackgroundInContext(*context);
    gfx::TextStyle style;
    style.font = gfx::Font::boldSystemFont(60);
    style.color = gfx::Color::withWhite(0.1, 0.6);
    style.numberOfLines = 1;
    const gfx::Size text = gfx::sizeOfText("+", style.font);
    const gfx::Size size = bounds().size;
    // Centred by the measured text size and rounded to whole points: a sign 35 wide in a tile of
    // 120 starts at 42.5, rounded to 43.
    context->drawText(
        "+", gfx::Point{std::round((size.width - text.width) / 2), std::round((size.height - text.height) / 2)}, style);
}

// ---- strip ----

std::shared_ptr<QLYScreenshotListView> QLYScreenshotListView::screenshotListView() {
    auto list = std::make_shared<QLYScreenshotListView>();
    list->backgroundView_ = QLYScreenshotListBackgroundView::screenshotListBackgroundView();
    list->addSubview(list->backgroundView_);
    // Five is reserved space, not a limit; the limit is maxNumberOfScreenshots_.
    list->screenshotViews_.reserve(5);
    list->separatorArray_.reserve(5);
    list->scrollView_ = ui::ScrollView::make();
    list->scrollView_->setAlwaysBounceHorizontal(true);
    // The remove buttons and shadows reach beyond their thumbnails, and the first thumbnail starts
    // at x 0, so clipping at the scroll view's edge would cut them.
    list->scrollView_->setClipsToBounds(false);
    list->scrollView_->setShowsHorizontalScrollIndicator(false);
    list->addSubview(list->scrollView_);
    list->addScreenshotView_ = std::make_shared<QLYAddScreenshotView>();
    list->scrollView_->addSubview(list->addScreenshotView_);
    return list;
}

std::shared_ptr<QLYScreenshotListItemView> QLYScreenshotListView::addScreenshotPlaceholderOfSize(gfx::Size size) {
    auto item = QLYScreenshotListItemView::make(nullptr);
    // Set before the item joins the strip, because joining lays it out at once and without a size
    // it would get no width.
    item->setImageSize(size);
    applyShadowForView(*item);
    addScreenshotView(item);
    return item;
}

void QLYScreenshotListView::addScreenshotView(const std::shared_ptr<QLYScreenshotListItemView>& item) {
    if (!item) return;
    auto self = sharedAs<QLYScreenshotListView>();
    item->removeButton()->addTarget(self, &QLYScreenshotListView::removeScreenshotPressed,
                                    ui::ControlEventTouchUpInside);
    item->addTarget(self, &QLYScreenshotListView::screenshotPressed, ui::ControlEventTouchUpInside);
    // Every item brings its own chevron, the last one too, which keeps the two arrays equally
    // long.
    auto separator = screenshotSeparatorView();
    scrollView_->addSubview(item);
    scrollView_->addSubview(separator);
    screenshotViews_.push_back(item);
    separatorArray_.push_back(separator);
    // Gives the new item its frame right away. The request after it also renews the scroll view
    // and the backdrop in the next pass.
    layoutScreenshots();
    setNeedsLayout();
}

void QLYScreenshotListView::applyShadowForView(ui::View& view) {
    auto layer = view.layer();
    layer->setShadowColor(gfx::Color::withWhite(0.1));
    layer->setShadowOpacity(0.7);
    layer->setShadowRadius(3);
    layer->setShadowOffset({0, 2});
}

std::shared_ptr<QLYScreenshotListSeparatorView> QLYScreenshotListView::screenshotSeparatorView() const {
    auto separator = QLYScreenshotListSeparatorView::separatorView();
    separator->sizeToFit();
    separator->setNeedsDisplay();
    return separator;
}

void QLYScreenshotListView::screenshotPressed(ui::Control& sender) {
    // The index is looked up at the moment of the tap and not stored with the item, so it stays
    // right after removals: when the first of three goes, the former second reports 0.
    auto found = std::find_if(screenshotViews_.begin(), screenshotViews_.end(),
                              [&sender](const auto& each) { return each.get() == &sender; });
    if (found == screenshotViews_.end()) return;
    if (auto delegate = screenshotsDelegate())
        delegate->onScreenshotPressedAtIndex(static_cast<std::int32_t>(found - screenshotViews_.begin()));
}

void QLYScreenshotListView::removeScreenshotPressed(ui::Control& sender) {
    auto found = std::find_if(screenshotViews_.begin(), screenshotViews_.end(),
                              [&sender](const auto& each) { return each->removeButton().get() == &sender; });
    // A thumbnail that is fading out has already left the array, so a second tap on its button
    // ends here.
    if (found == screenshotViews_.end()) return;
    const auto index = static_cast<std::int32_t>(found - screenshotViews_.begin());
    // The index was taken before the removal, and the delegate's own list still has the entry, so
    // the same number is valid there.
    removeScreenshotAtIndex(index);
    if (auto delegate = screenshotsDelegate()) delegate->onScreenshotRemovedAtIndex(index);
}

void QLYScreenshotListView::removeScreenshotAtIndex(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= screenshotViews_.size()) return;
    // These copies keep both views alive after the erase; the animation blocks hold them until the
    // fade is over.
    auto item = screenshotViews_[static_cast<std::size_t>(index)];
    auto separator = separatorArray_[static_cast<std::size_t>(index)];
    // Both entries go before the animation starts, so the layout inside it already closes the gap.
    screenshotViews_.erase(screenshotViews_.begin() + index);
    separatorArray_.erase(separatorArray_.begin() + index);
    auto weak = weakAs<QLYScreenshotListView>();
    ui::View::animateWithDuration(
        RemoveAnimationDuration, 0, 0,
        [weak, item, separator] {
            item->setAlpha(0);
            separator->setAlpha(0);
            // Placed inside the animation block so that the remaining thumbnails slide to their
            // new places during the fade. The strip is held weakly and may be gone by then.
            if (auto self = weak.lock()) self->layoutScreenshots();
        },
        [item, separator](bool) {
            // The views leave the scroll view only when the animation completes; earlier removal
            // would make them vanish instead of fade.
            item->removeFromSuperview();
            separator->removeFromSuperview();
        });
}

void QLYScreenshotListView::clear() {
    // Walks over a copy, since each removal changes the list of subviews. Going through the
    // subviews also catches thumbnails still fading out, which the arrays no longer know.
    for (const auto& subview : std::vector<ui::ViewPtr>(scrollView_->subviews())) subview->removeFromSuperview();
    screenshotViews_.clear();
    separatorArray_.clear();
    // The loop above took the add tile out along with the rest, so it is put back.
    scrollView_->addSubview(addScreenshotView_);
    setNeedsLayout();
}

void QLYScreenshotListView::setNeedsLayout() {
    // Forgetting the last frame makes the next layoutSubviews do its full work even if the strip
    // has not changed size.
    oldFrame_ = {};
    ui::View::setNeedsLayout();
}

void QLYScreenshotListView::layoutSubviews() {
    ui::View::layoutSubviews();
    // Passes that find the frame unchanged skip the work. An all-zero frame equals the forgotten
    // one, so nothing is placed until the strip has a frame.
    if (frame() != oldFrame_) {
        const gfx::Rect b = bounds();
        scrollView_->setFrame({b.origin.x + SideInset, b.origin.y, b.size.width - 2 * SideInset, b.size.height});
        backgroundView_->setFrame(b);
        layoutScreenshots();
    }
    oldFrame_ = frame();
}

// At height 150, h is 120, with 15 points free above and below. A thumbnail 80 wide sits at x 0,
// its chevron at x 80 and y 60, and the next thumbnail at x 110.
void QLYScreenshotListView::layoutScreenshots() {
    const double H = std::trunc(frame().size.height);
    const double h = H - 30;
    for (std::size_t i = 0; i < screenshotViews_.size(); ++i) {
        auto& item = *screenshotViews_[i];
        const double x = i == 0 ? 0 : separatorArray_[i - 1]->frame().maxX();
        // Must run before the frame is set, because the next step takes over the width it works
        // out.
        item.adjustToHeight(static_cast<std::int32_t>(h));
        item.setFrame({x, 15, item.frame().size.width, h});
        auto& separator = *separatorArray_[i];
        const gfx::Size size = separator.frame().size;
        separator.setFrame({item.frame().maxX(), (H - size.height) * 0.5, size.width, size.height});
    }
    const double x = separatorArray_.empty() ? 0 : std::trunc(separatorArray_.back()->frame().maxX());
    // The tile keeps a proportion of 2 to 3: at h 120 it is 80 wide.
    const double width = std::trunc(static_cast<float>(h) / 480.0f * 320.0f);
    addScreenshotView_->setFrame({x, 15, width, h});
    addScreenshotView_->layer()->setShadowPath(gfx::Path::rect(addScreenshotView_->bounds()));
    // A strip at its limit makes the tile transparent, and the last chevron with it, since that
    // one would point at nothing.
    const bool full = static_cast<std::int64_t>(screenshotViews_.size()) >= maxNumberOfScreenshots_;
    addScreenshotView_->setAlpha(full ? 0 : 1);
    if (!separatorArray_.empty()) separatorArray_.back()->setAlpha(full ? 0 : 1);
    // With thumbnails 80 wide and chevrons 30 wide, two thumbnails and a tile 80 wide end at 300.
    // Three at a limit of three end at 330, where the hidden last chevron still counts.
    const double contentWidth = full ? (separatorArray_.empty() ? 0 : separatorArray_.back()->frame().maxX())
                                     : addScreenshotView_->frame().maxX();
    scrollView_->setContentSize({contentWidth, H});
}

}  // namespace qly
