/*
 * Shows a report's screenshots as a horizontally scrolling row of thumbnails, with a chevron after
 * each and an add control at the end. The list keeps items and chevrons in two parallel vectors,
 * where equal indices belong together, so both must change in step. A tap on a thumbnail or its
 * remove button is turned into an index by searching the items, and that index goes to the
 * delegate. Adding, removing or resizing leads to layoutScreenshots, which places the whole row
 * from left to right and then corrects the scroll offset.
 */
#include "Norvella/UI/Reporting/ReportIssue/QRNScreenshotListView.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/QRNDeleteButton.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/UIKit/Screen.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {

// Whole points, halves away from zero.
double listRound(double value) { return std::round(value); }

double listMaxX(const ui::View& view) { return view.frame().maxX(); }

}  // namespace

// ---- chevron ----

QRNScreenshotListSeparatorView::QRNScreenshotListSeparatorView(const gfx::Rect& frame)
    : ui::View(frame), separatorColor_(norvella_steel()) {
    setBackgroundColor(gfx::Color::clearColor());
}

// sizeToFit takes this size, and the row layout then uses it as the gap between two thumbnails.
gfx::Size QRNScreenshotListSeparatorView::sizeThatFits(gfx::Size) const { return {30, 40}; }

// Draws around the centre, so the arrow stays 9 by 22 points whatever the bounds. At 30 by 40 it
// runs from (10.5, 9) through (19.5, 20) to (10.5, 31).
void QRNScreenshotListSeparatorView::drawRect(const gfx::Rect&) {
    auto context = gfx::currentContext();
    if (!context) return;
    const double cx = bounds().size.width / 2, cy = bounds().size.height / 2;
    context->setStrokeColor(separatorColor_);
    context->setLineWidth(1);
    context->beginPath();
    context->moveTo(cx - 4.5, cy - 11);
    context->addLineTo(cx + 4.5, cy);
    context->addLineTo(cx - 4.5, cy + 11);
    context->strokePath();
}

// ---- edit band ----

QRNScreenshotItemEditView::QRNScreenshotItemEditView(Private)
    : ui::View({0, 0, 50, 28}, std::make_shared<ui::GradientLayer>()) {}

std::shared_ptr<QRNScreenshotItemEditView> QRNScreenshotItemEditView::make() {
    auto view = std::make_shared<QRNScreenshotItemEditView>(Private{});
    // Touches on the band fall through to the item beneath, which reports them as a press on the
    // screenshot.
    view->setUserInteractionEnabled(false);
    view->editLabel_ = std::make_shared<ui::Label>(view->bounds());
    view->editLabel_->setBackgroundColor(gfx::Color::clearColor());
    view->editLabel_->setText(QRNLocalizedString("Edit"));
    // The label starts at the band's initial size and must stretch with it, because the item
    // widens the band to its own width.
    view->editLabel_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    view->addSubview(view->editLabel_);
    return view;
}

// The constructor gives the view a GradientLayer as its backing layer, which is what this cast
// finds.
std::shared_ptr<ui::GradientLayer> QRNScreenshotItemEditView::gradientLayer() const {
    return std::dynamic_pointer_cast<ui::GradientLayer>(layer());
}

// ---- add control ----

QRNAddScreenshotView::QRNAddScreenshotView() {
    setBackgroundColor(gfx::Color::clearColor());
    setBorder();
}

void QRNAddScreenshotView::setBorder() {
    layer()->setBorderColor(norvella_blue());
    layer()->setBorderWidth(1);
}

void QRNAddScreenshotView::drawRect(const gfx::Rect&) {
    if (auto context = gfx::currentContext()) drawPlusSignInContext(*context);
}

// Both strokes belong to one path; the second moveTo lifts the pen between them. Each arm reaches
// 11 points from the centre, making a sign 22 points across.
void QRNAddScreenshotView::drawPlusSignInContext(gfx::Context& context) const {
    const double cx = bounds().size.width / 2, cy = bounds().size.height / 2;
    context.setStrokeColor(norvella_blue());
    context.setLineWidth(2);
    context.beginPath();
    context.moveTo(cx, cy - 11);
    context.addLineTo(cx, cy + 11);
    context.moveTo(cx - 11, cy);
    context.addLineTo(cx + 11, cy);
    context.strokePath();
}

// ---- item ----

std::shared_ptr<QRNScreenshotListItemView> QRNScreenshotListItemView::make(gfx::ImagePtr image) {
    auto item = std::make_shared<QRNScreenshotListItemView>(Private{});
    auto theme = QRNThemeManager::currentTheme();
    // The size has to be read before the image is moved into the image view on the next line.
    // Without an image it is empty until setImage or setImageSize supplies one.
    item->imageSize_ = image ? image->size() : gfx::Size{};
    item->imageView_ = std::make_shared<ui::ImageView>(std::move(image));
    item->imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    if (theme) theme->themeScreenShotThumbnailView(*item->imageView_);
    item->addSubview(item->imageView_);
    item->removeButton_ = QRNDeleteButton::make();
    item->removeButton_->setAccessibilityLabel(std::string("Delete Screenshot"));
    if (theme) item->removeButton_->setBackgroundColor(theme->deleteScreenshotButtonColor());
    item->addSubview(item->removeButton_);
    item->editView_ = QRNScreenshotItemEditView::make();
    if (theme) theme->themeScreenshotEditView(*item->editView_);
    item->addSubview(item->editView_);
    return item;
}

// Leaves the item's frame alone: the new proportions take effect when the list next calls
// adjustToSize. As in make, the size is read before the move.
void QRNScreenshotListItemView::setImage(gfx::ImagePtr image) {
    imageSize_ = image ? image->size() : gfx::Size{};
    imageView_->setImage(std::move(image));
}

// Scales the image's size so that its longer side becomes n, keeping the origin. For n = 110, an
// image of 375 by 667 gives a frame of 62 by 110. An empty size returns early, which avoids
// dividing by zero and keeps the old frame.
void QRNScreenshotListItemView::adjustToSize(std::int32_t n) {
    const double longer = std::max(imageSize_.width, imageSize_.height);
    if (longer <= 0) return;
    const double scale = static_cast<float>(static_cast<double>(n) / longer);
    const gfx::Rect frame = this->frame();
    setFrame(
        {frame.origin.x, frame.origin.y, listRound(scale * imageSize_.width), listRound(scale * imageSize_.height)});
}

void QRNScreenshotListItemView::layoutSubviews() {
    ui::Control::layoutSubviews();
    const gfx::Size size = bounds().size;
    imageView_->setFrame({0, 0, size.width, size.height});
    if (!removeButton_->isHidden()) {
        const gfx::Size fit = removeButton_->sizeThatFits({});
        // The button hangs over the item's top left corner, 14 points to the left and 16 above,
        // and grows by the same amounts. A fitting size of 30 by 30 gives a frame of 44 by 46
        // whose lower right corner stays at (30, 30).
        removeButton_->setFrame({-7 - 7, -8 - 8, fit.width + 14, fit.height + 16});
    }
    // The band keeps its own height and is laid along the item's bottom edge.
    const double bandHeight = editView_->bounds().size.height;
    editView_->setFrame({0, size.height - bandHeight, size.width, bandHeight});
}

// ---- list ----

std::shared_ptr<QRNScreenshotListView> QRNScreenshotListView::make() {
    auto list = std::make_shared<QRNScreenshotListView>(Private{});
    list->buildParts();
    return list;
}

void QRNScreenshotListView::buildParts() {
    setBackgroundColor(norvella_paleGrey());
    items_.reserve(5);
    separators_.reserve(5);
    scrollView_ = ui::ScrollView::make();
    scrollView_->setAlwaysBounceHorizontal(true);
    // Leaves 18 points before the first thumbnail and after the end of the row when scrolled to
    // either end.
    scrollView_->setContentInset({0, 18, 0, 18});
    scrollView_->setShowsHorizontalScrollIndicator(false);
    addSubview(scrollView_);
    addScreenshotView_ = std::make_shared<QRNAddScreenshotView>();
    qrn_configureAccessibilityLabel(*addScreenshotView_, QRNLocalizedString("Add Screenshot"), std::nullopt,
                                    ui::AccessibilityTraitButton);
    addScreenshotView_->setIsAccessibilityElement(true);
    addScreenshotView_->sizeToFit();
    scrollView_->addSubview(addScreenshotView_);
}

// Ignores a null item. The list must be owned by a shared_ptr, since it registers itself as the
// target of both the item and its remove button.
void QRNScreenshotListView::addScreenshotView(const std::shared_ptr<QRNScreenshotListItemView>& item) {
    if (!item) return;
    auto self = sharedAs<QRNScreenshotListView>();
    item->removeButton()->addTarget(self, &QRNScreenshotListView::removeScreenshotPressed,
                                    ui::ControlEventTouchUpInside);
    item->addTarget(self, &QRNScreenshotListView::screenshotPressed, ui::ControlEventTouchUpInside);
    auto separator = screenshotSeparatorView();
    scrollView_->addSubview(item);
    scrollView_->addSubview(separator);
    // Item and chevron are appended together, which keeps their indices equal for layout and
    // removal.
    items_.push_back(item);
    separators_.push_back(separator);
    layoutScreenshots();
    setNeedsFullLayout();
}

std::shared_ptr<QRNScreenshotListItemView> QRNScreenshotListView::addScreenshotPlaceholderOfSize(gfx::Size size) {
    auto item = QRNScreenshotListItemView::make(nullptr);
    // The size must be set before the item is added, because adding lays the row out at once and
    // adjustToSize needs the proportions. The image itself can follow through setImage.
    item->setImageSize(size);
    addScreenshotView(item);
    return item;
}

// The index is looked up at the moment of the press, since removals shift it. An item still fading
// out has already left items_, so pressing it does nothing.
void QRNScreenshotListView::screenshotPressed(ui::Control& item) {
    auto found = std::find_if(items_.begin(), items_.end(), [&item](const auto& each) { return each.get() == &item; });
    if (found == items_.end()) return;
    if (auto delegate = screenshotsDelegate())
        delegate->onScreenshotPressedAtIndex(static_cast<std::int32_t>(found - items_.begin()));
}

void QRNScreenshotListView::removeScreenshotPressed(ui::Control& removeButton) {
    auto found = std::find_if(items_.begin(), items_.end(), [&removeButton](const auto& each) {
        return each->removeButton().get() == &removeButton;
    });
    if (found == items_.end()) return;
    const auto index = static_cast<std::int32_t>(found - items_.begin());
    // The index is taken before the removal and reported after it, so the delegate gets the old
    // position while the list is already one shorter. Removing the second of three reports 1, the
    // index the former third item now has.
    removeScreenshotAtIndex(index);
    if (auto delegate = screenshotsDelegate()) delegate->onScreenshotRemovedAtIndex(index);
}

// Indices out of range are ignored. Both vectors shrink at once and only the views linger for the
// fade, so code that runs during the animation already sees the new indices.
void QRNScreenshotListView::removeScreenshotAtIndex(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return;
    auto item = items_[static_cast<std::size_t>(index)];
    auto separator = separators_[static_cast<std::size_t>(index)];
    items_.erase(items_.begin() + index);
    separators_.erase(separators_.begin() + index);
    auto self = sharedAs<QRNScreenshotListView>();
    ui::View::animateWithDuration(
        RemoveAnimationDuration, 0, 0,
        [self, item, separator] {
            item->setAlpha(0);
            separator->setAlpha(0);
            // Laying out inside the animation block makes the remaining items slide into the gap.
            self->layoutScreenshots();
        },
        [item, separator](bool) {
            item->removeFromSuperview();
            separator->removeFromSuperview();
        });
}

void QRNScreenshotListView::clear() {
    // Iterates over a copy, because removing a subview changes the scroll view's own collection.
    // The add control is taken out as well and is put back below.
    for (const auto& subview : std::vector<ui::ViewPtr>(scrollView_->subviews())) subview->removeFromSuperview();
    items_.clear();
    separators_.clear();
    scrollView_->addSubview(addScreenshotView_);
    setNeedsFullLayout();
}

std::shared_ptr<QRNScreenshotListSeparatorView> QRNScreenshotListView::screenshotSeparatorView() const {
    auto separator = std::make_shared<QRNScreenshotListSeparatorView>();
    separator->sizeToFit();
    separator->setNeedsDisplay();
    return separator;
}

// Forgetting the last frame makes the comparison in layoutSubviews fail, so the next pass lays out
// the row even though the list's size has not changed.
void QRNScreenshotListView::setNeedsFullLayout() {
    oldFrame_ = {};
    setNeedsLayout();
}

void QRNScreenshotListView::layoutSubviews() {
    ui::View::layoutSubviews();
    // Passes that find the frame unchanged skip the row, unless setNeedsFullLayout has reset
    // oldFrame_.
    if (frame() != oldFrame_) {
        scrollView_->setFrame(bounds());
        layoutScreenshots();
    }
    oldFrame_ = frame();
}

void QRNScreenshotListView::layoutScreenshots() {
    const double h = std::trunc(frame().size.height);
    // Leaves 20 points above and below the thumbnails: a strip 150 high gives them 110.
    const double H = h - 40;
    const gfx::Size screen = ui::Screen::mainScreen()->bounds().size;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        auto& item = *items_[i];
        const double x = i == 0 ? 0 : listMaxX(*separators_[i - 1]);
        item.adjustToSize(static_cast<std::int32_t>(H));
        const gfx::Size size = item.bounds().size;
        // The longer side fills H and a flat image is centred in the height. With H = 110, an
        // upright one of 62 by 110 gets y = 20, and one of 110 by 62 gets y = 44. Square images
        // take the second branch.
        if (size.width < size.height)
            item.setFrame({x, 20, size.width, H});
        else
            item.setFrame({x, (H - size.height) * 0.5 + 20, H, size.height});
        auto& separator = *separators_[i];
        const gfx::Size own = separator.bounds().size;
        separator.setFrame({listMaxX(item), (h - own.height) * 0.5, own.width, own.height});
    }
    const double x = separators_.empty() ? 0 : std::trunc(listMaxX(*separators_.back()));
    // Gives the add control the screen's proportions within a square of side H. A screen of 375 by
    // 667 yields about 62 by 110; turned to 667 by 375, the width would be about 196, so it is
    // capped at 110 and the height becomes about 62.
    const double w = std::min(screen.width * static_cast<float>(H / screen.height), H);
    const double height = screen.height * w / screen.width;
    addScreenshotView_->setFrame({x, listRound((H - height) * 0.5) + 20, w, height});
    addScreenshotView_->setNeedsDisplay();
    ui::ViewPtr end = addScreenshotView_;
    // A full strip hides the add control and the last chevron by alpha alone. They keep their
    // frames, and the content then ends at that chevron so no empty space can be scrolled to.
    if (items_.size() >= maxNumberOfScreenshots_) {
        addScreenshotView_->setAlpha(0);
        if (!separators_.empty()) separators_.back()->setAlpha(0);
        if (!separators_.empty()) end = separators_.back();
    } else {
        addScreenshotView_->setAlpha(1);
        // Taking an earlier item out of a full strip leaves the last chevron transparent, so it
        // has to be shown again here.
        if (!separators_.empty()) separators_.back()->setAlpha(1);
    }
    scrollView_->setContentSize({listMaxX(*end), h});
    // Laid out for another width, an offset can point past the content's end.
    const double least = scrollView_->minimumContentOffset().x;
    // std::clamp requires its lower bound not to exceed the upper one, so the maximum is raised to
    // the minimum if it falls below it.
    const double most = std::max(least, scrollView_->maximumContentOffset().x);
    const gfx::Point offset = scrollView_->contentOffset();
    if (offset.x > most || offset.x < least)
        scrollView_->setContentOffset({std::clamp(offset.x, least, most), offset.y}, false);
}

}  // namespace qrn
