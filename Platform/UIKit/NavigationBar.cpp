/*
 * Rebuilds the bar's subviews from its top navigation item, then places and paints them. Changes
 * to the stack, to the title attributes or to a watched item all end in itemsChanged, which takes
 * out the old views, sets up the title and back button, adds the new views and forces a layout.
 * layoutSubviews relies on what that step left in backButtonShown_ and titleViewSize_. The tint
 * and the images matter only to drawRect, so their setters ask for a redraw and no rebuild.
 */
#include "Platform/UIKit/NavigationBar.h"

#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/UIKit/Button.h"

#include <algorithm>

namespace ui {

namespace {
const gfx::Color DefaultBarColor = gfx::Color::withWhite(0.97);
const gfx::Color HairlineColor = gfx::Color::withWhite(0, 0.3);
constexpr double EdgeMargin = 8;
constexpr double ItemSpacing = 8;
}  // namespace

NavigationBar::NavigationBar(const gfx::Rect& frame) : View(frame) {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(gfx::Font::boldSystemFont(17));
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    titleLabel_->setBackgroundColor(std::nullopt);
    backButton_ = Button::buttonWithType(ButtonType::System);
    backButton_->titleLabel()->setFont(gfx::Font::systemFont(17));
    // The button is the bar's own and never outlives it.
    backButton_->addTarget(
        nullptr, [this](Control&, const Event*) { backPressed(); }, ControlEventTouchUpInside);
}

void NavigationBar::setBarTintColor(std::optional<gfx::Color> color) {
    barTintColor_ = std::move(color);
    setNeedsDisplay();
}

void NavigationBar::setShadowImage(gfx::ImagePtr image) {
    shadowImage_ = std::move(image);
    setNeedsDisplay();
}

void NavigationBar::setBackgroundImage(gfx::ImagePtr image) {
    backgroundImage_ = std::move(image);
    setNeedsDisplay();
}

void NavigationBar::setTitleTextAttributes(gfx::Attributes attributes) {
    titleAttributes_.clear();
    // Keys are stored in canonical form because itemsChanged looks them up by FontAttributeName
    // and ForegroundColorAttributeName.
    for (auto& [key, value] : attributes) titleAttributes_[gfx::canonicalAttributeKey(key)] = value;
    itemsChanged();
}

void NavigationBar::setItems(std::vector<NavigationItemPtr> items, bool) {
    std::erase(items, nullptr);
    // Old handlers are cleared before the new items are watched. Going from {A, B} to {A} clears A
    // and then watches it again; the reverse order would leave A unable to report changes.
    for (auto& item : items_) item->setChangeHandler(nullptr);
    items_ = std::move(items);
    for (auto& item : items_) watch(item);
    itemsChanged();
}

void NavigationBar::pushNavigationItem(NavigationItemPtr item, bool) {
    if (!item) return;
    watch(item);
    items_.push_back(std::move(item));
    itemsChanged();
}

NavigationItemPtr NavigationBar::popNavigationItemAnimated(bool) {
    if (items_.empty()) return nullptr;
    auto item = items_.back();
    items_.pop_back();
    item->setChangeHandler(nullptr);
    itemsChanged();
    return item;
}

void NavigationBar::watch(const NavigationItemPtr& item) {
    // The item holds this handler and the bar holds the item, so a strong reference here would
    // keep both alive for good. An item that outlives the bar finds the lock empty and does
    // nothing.
    auto weak = weakAs<NavigationBar>();
    item->setChangeHandler([weak](bool) {
        if (auto bar = weak.lock()) bar->itemsChanged();
    });
}

std::string NavigationBar::backButtonTitle() const {
    auto back = backItem();
    if (!back) return {};
    // A back bar button item wins even when its title is empty, which itemsChanged turns into a
    // bare chevron.
    if (auto& item = back->backBarButtonItem()) return item->title();
    return back->title().empty() ? "Back" : back->title();
}

void NavigationBar::backPressed() {
    if (backHandler_) {
        // Calling a copy keeps the function alive if it replaces the bar's back handler while it
        // runs.
        auto handler = backHandler_;
        handler();
        return;
    }
    popNavigationItemAnimated(true);
}

void NavigationBar::itemsChanged() {
    for (auto& view : shown_) view->removeFromSuperview();
    shown_.clear();
    auto top = topItem();
    if (!top) {
        backButtonShown_ = false;
        setNeedsLayout();
        return;
    }
    if (top->titleView()) {
        titleViewSize_ = top->titleView()->frame().size;
        shown_.push_back(top->titleView());
    } else {
        titleLabel_->setText(top->title());
        if (auto it = titleAttributes_.find(gfx::FontAttributeName); it != titleAttributes_.end()) {
            if (auto font = std::get_if<gfx::FontPtr>(&it->second)) titleLabel_->setFont(*font);
        }
        std::optional<gfx::Color> color;
        if (auto it = titleAttributes_.find(gfx::ForegroundColorAttributeName); it != titleAttributes_.end()) {
            if (auto c = std::get_if<gfx::Color>(&it->second)) color = *c;
        }
        // An empty colour is passed on too, so a colour from earlier attributes does not stay on
        // the label.
        titleLabel_->setTextColor(color);
        shown_.push_back(titleLabel_);
    }
    backButtonShown_ = top->leftBarButtonItems().empty() && !top->hidesBackButton() && backItem();
    if (backButtonShown_) {
        std::string title = backButtonTitle();
        // The chevron stands for the arrow the platform draws.
        backButton_->setTitle(title.empty() ? "\u2039" : "\u2039 " + title, ControlStateNormal);
        backButton_->setAccessibilityLabel(title.empty() ? std::string("Back") : title);
        backButton_->sizeToFit();
        gfx::Rect frame = backButton_->frame();
        backButton_->setFrame(gfx::Rect(frame.origin.x, frame.origin.y, std::max(frame.size.width, 30.0), 44));
        shown_.push_back(backButton_);
    }
    for (auto& item : top->leftBarButtonItems()) shown_.push_back(item->view());
    for (auto& item : top->rightBarButtonItems()) shown_.push_back(item->view());
    // Each view added here is also in shown_, the list the next rebuild uses to take them out
    // again.
    for (auto& view : shown_) addSubview(view);
    setNeedsLayout();
    layoutIfNeeded();
}

gfx::Size NavigationBar::sizeThatFits(gfx::Size size) const { return {size.width, 44}; }

void NavigationBar::layoutSubviews() {
    auto top = topItem();
    if (!top) return;
    gfx::Rect b = bounds();
    // Keeps the view's width and centres it vertically. In a 44 high bar a view 30 high lands at y
    // 7; one with no height is given 44, and a taller one is cut to the bar's height.
    auto centreY = [&](const ViewPtr& v, double x) {
        gfx::Rect f = v->frame();
        double h = std::min(f.size.height > 0 ? f.size.height : 44.0, b.size.height);
        v->setFrame(gfx::Rect(x, b.origin.y + (b.size.height - h) / 2, f.size.width, h));
    };
    double left = b.origin.x + EdgeMargin;
    if (backButtonShown_) {
        centreY(backButton_, left);
        left += backButton_->frame().size.width + ItemSpacing;
    }
    for (auto& item : top->leftBarButtonItems()) {
        auto v = item->view();
        centreY(v, left);
        left += v->frame().size.width + ItemSpacing;
    }
    // Right items are placed from the edge inwards: in a bar 320 wide the first, 40 wide, starts
    // at 272, and the next must end at 264.
    double right = b.maxX() - EdgeMargin;
    for (auto& item : top->rightBarButtonItems()) {
        auto v = item->view();
        right -= v->frame().size.width;
        centreY(v, right);
        right -= ItemSpacing;
    }
    // The title is centred on the bar when it fits between the items, else in the room left.
    ViewPtr title = top->titleView() ? top->titleView() : ViewPtr(titleLabel_);
    gfx::Size size = top->titleView() ? titleViewSize_ : titleLabel_->sizeThatFits({b.size.width, 44});
    double room = std::max(0.0, right - left);
    size.width = std::min(size.width, room);
    size.height = std::min(size.height, b.size.height);
    double x = b.midX() - size.width / 2;
    // With left 100, right 264 and a title 150 wide in a 320 bar, centring gives 85, and the clamp
    // moves it to 100. The inner max keeps the upper bound from falling under the lower one, which
    // std::clamp requires, when the items leave no room.
    x = std::clamp(x, left, std::max(left, right - size.width));
    title->setFrame(gfx::Rect(x, b.origin.y + (b.size.height - size.height) / 2, size.width, size.height));
}

void NavigationBar::drawRect(const gfx::Rect&) {
    auto context = gfx::currentContext();
    if (!context) return;
    gfx::Rect b = bounds();
    if (backgroundImage_) {
        context->drawImage(*backgroundImage_, b);
    } else {
        context->setFillColor(barTintColor_.value_or(DefaultBarColor));
        context->fillRect(b);
    }
    // A shadow image that is set ends the drawing here even if it has no height, so the hairline
    // is never drawn along with it.
    if (shadowImage_) {
        double height = std::min(shadowImage_->size().height, b.size.height);
        if (height > 0)
            context->drawImage(*shadowImage_, gfx::Rect(b.origin.x, b.maxY() - height, b.size.width, height));
        return;
    }
    // One pixel high, whatever the scale.
    double hairline = 1.0 / std::max(1.0, context->scale());
    // At scale 2 in a 44 high bar the strip is 0.5 points high and starts at 43.5. A scale under 1
    // counts as 1.
    context->setFillColor(HairlineColor);
    context->fillRect(gfx::Rect(b.origin.x, b.maxY() - hairline, b.size.width, hairline));
}

}  // namespace ui
