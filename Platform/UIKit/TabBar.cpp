/*
 * Lays out and paints a row of equal slots and turns a touch into a selection. Items report their
 * own changes through a handler that the bar installs, and the answer to a change is a redraw of
 * the whole bar. Touch handling and drawing both take their slots from rectForItem, so what is hit
 * matches what is seen. Tinted copies of the images are carried from one drawing pass to the next.
 */
#include "Platform/UIKit/TabBar.h"

#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UIKit/Event.h"

#include <algorithm>

namespace ui {

namespace {
const gfx::Color Unselected = gfx::Color::withWhite(0.57);
constexpr double ImageSide = 30;

// The image's shape filled with the colour, as the bar draws its items.
gfx::ImagePtr tinted(const gfx::ImagePtr& image, const gfx::Color& color) {
    gfx::Size size = image->size();
    gfx::beginImageContext(size, false, image->scale());
    if (auto context = gfx::currentContext()) {
        context->drawImage(*image, gfx::Rect(0, 0, size.width, size.height));
        // SourceIn keeps the fill only where the image already has coverage, so the image's own
        // colours are replaced and its transparency stays.
        context->setBlendMode(gfx::BlendMode::SourceIn);
        context->setFillColor(color);
        context->fillRect(gfx::Rect(0, 0, size.width, size.height));
    }
    auto result = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return result;
}
}  // namespace

TabBar::Appearance& TabBar::appearance() {
    static Appearance shared;
    return shared;
}

// The shared settings are copied here once, so changing them later leaves this bar as it is.
TabBar::TabBar(const gfx::Rect& frame) : View(frame) {
    const Appearance& a = appearance();
    selectedTint_ = a.selectedImageTintColor;
    barTint_ = a.barTintColor;
    if (a.tintColor) setTintColor(a.tintColor);
}

// Old items are unhooked before the new ones are hooked up. An item found in both lists would
// otherwise lose the handler it had just been given.
void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool) {
    for (auto& item : items_) item->setChangeHandler(nullptr);
    std::erase(items, nullptr);
    items_ = std::move(items);
    for (auto& item : items_) item->setChangeHandler([this] { setNeedsDisplay(); });
    // A selected item that is missing from the new list is dropped, leaving no selection; no other
    // item takes its place here.
    if (selected_ && std::find(items_.begin(), items_.end(), selected_) == items_.end()) selected_.reset();
    setNeedsDisplay();
}

// An item that is not in the bar is ignored, while null clears the selection. The selection
// handler is not called from here.
void TabBar::setSelectedItem(std::shared_ptr<TabBarItem> item) {
    if (item && std::find(items_.begin(), items_.end(), item) == items_.end()) return;
    selected_ = std::move(item);
    setNeedsDisplay();
}

void TabBar::setSelectedImageTintColor(std::optional<gfx::Color> color) {
    selectedTint_ = std::move(color);
    setNeedsDisplay();
}

void TabBar::setBarTintColor(std::optional<gfx::Color> color) {
    barTint_ = std::move(color);
    setNeedsDisplay();
}

gfx::Color TabBar::selectedItemColor() const { return selectedTint_.value_or(tintColor()); }

// A bar 320 wide with four items has slots of 80, so index 2 starts at 160. The index is not
// checked, and an empty bar gives a width of zero.
gfx::Rect TabBar::rectForItem(size_t index) const {
    gfx::Rect b = bounds();
    double width = items_.empty() ? 0 : b.size.width / static_cast<double>(items_.size());
    return gfx::Rect(b.origin.x + width * static_cast<double>(index), b.origin.y, width, b.size.height);
}

gfx::Size TabBar::sizeThatFits(gfx::Size size) const { return {size.width, Height}; }

void TabBar::touchesEnded(const TouchSet& touches, const Event*) {
    if (touches.empty()) return;
    gfx::Point p = touches.front()->locationInView(this);
    for (size_t i = 0; i < items_.size(); ++i) {
        if (!rectForItem(i).contains(p) || !items_[i]->isEnabled()) continue;
        // The handler may replace the items or release the bar, so the item and the bar are both
        // held until it returns. The item is selected first, so the handler sees the new
        // selection.
        auto item = items_[i];
        auto keep = shared_from_this();
        setSelectedItem(item);
        if (handler_) handler_(item);
        return;
    }
}

// Tinted once for each image and colour, and kept while the bar shows them.
gfx::ImagePtr TabBar::tintedImage(const gfx::ImagePtr& image, const gfx::Color& color, std::vector<TintedImage>& used) {
    // Images are matched by pointer, not by content. Each result also goes into used, which
    // becomes the cache for the next pass.
    auto kept = std::find_if(tinted_.begin(), tinted_.end(),
                             [&](const TintedImage& t) { return t.source == image && t.color == color; });
    gfx::ImagePtr result = kept != tinted_.end() ? kept->tinted : tinted(image, color);
    used.push_back({image, color, result});
    return result;
}

void TabBar::drawRect(const gfx::Rect&) {
    auto context = gfx::currentContext();
    if (!context) return;
    gfx::Rect b = bounds();
    context->setFillColor(barTint_.value_or(gfx::Color::withWhite(0.97)));
    context->fillRect(b);
    // One device pixel: at a scale of 2 the line is 0.5 points high.
    double hairline = 1.0 / std::max(1.0, context->scale());
    context->setFillColor(gfx::Color::withWhite(0, 0.3));
    context->fillRect(gfx::Rect(b.origin.x, b.origin.y, b.size.width, hairline));
    auto font = gfx::Font::systemFont(10);
    std::vector<TintedImage> used;
    for (size_t i = 0; i < items_.size(); ++i) {
        gfx::Rect slot = rectForItem(i);
        const auto& item = items_[i];
        bool selected = item == selected_;
        gfx::Color color = !item->isEnabled() ? gfx::Color::withWhite(0.8)
                           : selected         ? selectedItemColor()
                                              : Unselected;
        gfx::ImagePtr image = selected && item->selectedImage() ? item->selectedImage() : item->image();
        if (image) {
            gfx::Size s = image->size();
            // Large images shrink to fit a 30-point square and small ones are never enlarged. A 60
            // x 40 image gets a scale of 0.5 and becomes 30 x 20, with its top 4 + 5 = 9 points
            // below the slot's.
            double scale = std::min(1.0, ImageSide / std::max(s.width, s.height));
            gfx::Rect r(slot.midX() - s.width * scale / 2, slot.origin.y + 4 + (ImageSide - s.height * scale) / 2,
                        s.width * scale, s.height * scale);
            context->drawImage(*tintedImage(image, color, used), r);
        }
        gfx::TextStyle style;
        style.font = font;
        style.color = color;
        style.alignment = gfx::TextAlignment::Center;
        style.numberOfLines = 1;
        style.lineBreakMode = gfx::LineBreakMode::TruncateTail;
        context->drawText(item->title(), gfx::Rect(slot.origin.x + 2, slot.maxY() - 15, slot.size.width - 4, 13),
                          style);
        if (item->badgeValue() && !item->badgeValue()->empty()) {
            gfx::Size t = gfx::sizeOfText(*item->badgeValue(), gfx::Font::systemFont(12));
            // The badge grows with its text but is at least 18 wide, which makes a circle with the
            // radius of 9. Text 20 wide gives a badge of 30.
            gfx::Rect badge(slot.midX() + 6, slot.origin.y + 2, std::max(18.0, t.width + 10), 18);
            context->setFillColor(gfx::Color(1, 0.23, 0.19));
            context->addPath(gfx::Path::roundedRect(badge, 9));
            context->fillPath();
            gfx::TextStyle b2 = style;
            b2.font = gfx::Font::systemFont(12);
            b2.color = gfx::Color::whiteColor();
            context->drawText(*item->badgeValue(),
                              gfx::Rect(badge.origin.x, badge.midY() - t.height / 2, badge.size.width, t.height), b2);
        }
    }
    // Tints that this pass did not use are dropped here, so the cache holds no more than what was
    // last drawn.
    tinted_ = std::move(used);
}

}  // namespace ui
