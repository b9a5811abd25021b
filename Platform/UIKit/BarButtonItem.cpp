/*
 * Builds a button from an item's stored fields and keeps the two in step. The factories only fill
 * in fields; the button is made by the first view() call, and until then the setters just store
 * their values. From then on a change of title, image, style, tint or text attributes runs
 * updateButton(), which configures the button again from those fields. A tap goes from the button
 * through a weak reference to press(), which checks the item's state before running the action. An
 * item with a custom view makes no button, so its setters leave that view untouched.
 */
#include "Platform/UIKit/BarButtonItem.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/Screen.h"

#include <cmath>
#include <numbers>

namespace ui {

namespace {

// In points. Many coordinates in glyphImage() are literals laid out for a 22-point box, so
// changing this alone does not scale the drawings.
constexpr double GlyphSize = 22;

// A null result marks the item as one drawn as a glyph; isGlyph() relies on that, so adding a
// title here also stops the drawing.
const char* systemTitle(BarButtonSystemItem item) {
    switch (item) {
        case BarButtonSystemItem::Done: return "Done";
        case BarButtonSystemItem::Cancel: return "Cancel";
        case BarButtonSystemItem::Edit: return "Edit";
        case BarButtonSystemItem::Save: return "Save";
        case BarButtonSystemItem::Reply: return "Reply";
        case BarButtonSystemItem::Stop: return "Stop";
        default: return nullptr;
    }
}

// The glyph items are drawn as line art in the tint, like the platform's outline icons.
gfx::ImagePtr glyphImage(BarButtonSystemItem item, const gfx::Color& color) {
    // Drawn at the main screen's scale so the lines stay sharp. The begin and end calls must stay
    // paired, and the image has to be taken before the context ends.
    gfx::beginImageContext({GlyphSize, GlyphSize}, false, Screen::mainScreen()->scale());
    auto context = gfx::currentContext();
    if (context) {
        const double c = GlyphSize / 2;
        context->setStrokeColor(color);
        context->setLineWidth(2);
        context->setLineCap(gfx::LineCap::Round);
        switch (item) {
            case BarButtonSystemItem::Add:
                context->moveTo(c, 3);
                context->addLineTo(c, GlyphSize - 3);
                context->moveTo(3, c);
                context->addLineTo(GlyphSize - 3, c);
                break;
            case BarButtonSystemItem::Search:
                // The lens has its centre at (9, 9) and radius 6, so its edge on the diagonal lies
                // near 13.24; the handle starts just outside it at 13.5.
                context->addEllipseInRect({3, 3, 12, 12});
                context->moveTo(13.5, 13.5);
                context->addLineTo(19, 19);
                break;
            case BarButtonSystemItem::Refresh: {
                // Three quarters of a circle, with the arrow head at its open end.
                const double r = 7.5;
                // 36 chords of 8 degrees each, 288 in all, starting at the top of the circle. With
                // c = 11 and r = 7.5 the first point is (11, 4.5), which is also the tip of the
                // arrow head below.
                for (int i = 0; i <= 36; ++i) {
                    double a = -std::numbers::pi / 2 + i * (1.6 * std::numbers::pi / 36);
                    double x = c + r * std::cos(a);
                    double y = c + 1 + r * std::sin(a);
                    if (i == 0)
                        context->moveTo(x, y);
                    else
                        context->addLineTo(x, y);
                }
                context->moveTo(c - 3.5, c + 1 - r - 3.5);
                context->addLineTo(c, c + 1 - r);
                context->addLineTo(c - 3.5, c + 1 - r + 3.5);
                break;
            }
            case BarButtonSystemItem::Trash:
                context->addRect({6, 7, 10, 12});
                context->moveTo(4, 5);
                context->addLineTo(18, 5);
                break;
            default: context->addRect({4, 4, 14, 14}); break;
        }
        context->strokePath();
    }
    auto image = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return image;
}

bool isGlyph(BarButtonSystemItem item) { return systemTitle(item) == nullptr; }

}  // namespace

BarButtonItem::BarButtonItem() = default;

BarButtonItemPtr BarButtonItem::makeWithTitle(std::string title, BarButtonItemStyle style,
                                              const base::ObjectPtr& target, Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->title_ = std::move(title);
    item->style_ = style;
    item->setTarget(target, std::move(action));
    return item;
}

BarButtonItemPtr BarButtonItem::makeWithImage(gfx::ImagePtr image, BarButtonItemStyle style,
                                              const base::ObjectPtr& target, Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->image_ = std::move(image);
    item->style_ = style;
    item->setTarget(target, std::move(action));
    return item;
}

BarButtonItemPtr BarButtonItem::makeWithSystemItem(BarButtonSystemItem systemItem, const base::ObjectPtr& target,
                                                   Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->systemItem_ = systemItem;
    // The Done style is what gives these two the bold font in updateButton().
    item->style_ = systemItem == BarButtonSystemItem::Done || systemItem == BarButtonSystemItem::Save
                       ? BarButtonItemStyle::Done
                       : BarButtonItemStyle::Bordered;
    item->setTarget(target, std::move(action));
    return item;
}

BarButtonItemPtr BarButtonItem::makeWithCustomView(ViewPtr view) {
    auto item = std::make_shared<BarButtonItem>();
    item->customView_ = std::move(view);
    return item;
}

std::string BarButtonItem::title() const {
    // A set title wins even when it is empty; only an unset one falls back to the system item's.
    if (title_) return *title_;
    if (systemItem_) {
        if (const char* t = systemTitle(*systemItem_)) return t;
    }
    return {};
}

void BarButtonItem::setTitle(std::optional<std::string> title) {
    title_ = std::move(title);
    updateButton();
}

void BarButtonItem::setImage(gfx::ImagePtr image) {
    image_ = std::move(image);
    updateButton();
}

void BarButtonItem::setStyle(BarButtonItemStyle style) {
    style_ = style;
    updateButton();
}

void BarButtonItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (button_) button_->setEnabled(enabled);
}

void BarButtonItem::setTintColor(std::optional<gfx::Color> color) {
    tint_ = std::move(color);
    // The button needs the new tint before updateButton() runs, because a glyph is drawn in the
    // button's tint colour and has to be redrawn to change.
    if (button_) button_->setTintColor(tint_);
    updateButton();
}

void BarButtonItem::setTitleTextAttributes(gfx::Attributes attributes, unsigned state) {
    gfx::Attributes canonical;
    // Keys are stored in canonical form because updateButton() looks them up by the canonical
    // names. The new set replaces the state's old one; nothing is merged.
    for (auto& [key, value] : attributes) canonical[gfx::canonicalAttributeKey(key)] = value;
    titleAttributes_[state] = std::move(canonical);
    updateButton();
}

gfx::Attributes BarButtonItem::titleTextAttributesForState(unsigned state) const {
    if (auto it = titleAttributes_.find(state); it != titleAttributes_.end()) return it->second;
    if (auto it = titleAttributes_.find(ControlStateNormal); it != titleAttributes_.end()) return it->second;
    return {};
}

void BarButtonItem::setAccessibilityLabel(std::optional<std::string> label) {
    accessibilityLabel_ = std::move(label);
    if (button_) button_->setAccessibilityLabel(accessibilityLabel_);
}

void BarButtonItem::setTarget(const base::ObjectPtr& target, Action action) {
    target_ = target;
    // Remembers that a target was given, since an expired weak pointer alone looks the same as no
    // target.
    hasTarget_ = target != nullptr;
    action_ = std::move(action);
}

void BarButtonItem::press() {
    if (!enabled_ || !action_) return;
    auto target = target_.lock();
    // A target that has gone away silences the item, while an item made without one still runs its
    // action.
    if (hasTarget_ && !target) return;
    // Keeps the item alive if the action drops the last other reference to it. The item must
    // therefore be owned by a shared pointer, as the factories ensure.
    auto keep = std::static_pointer_cast<BarButtonItem>(shared_from_this());
    action_(*this);
}

ViewPtr BarButtonItem::view() {
    if (customView_) return customView_;
    if (!button_) {
        button_ = Button::buttonWithType(ButtonType::System);
        // The item owns the button and the button owns this handler, so a strong capture would
        // form a cycle and neither would be freed.
        auto weak = weakAs<BarButtonItem>();
        button_->addTarget(
            nullptr,
            [weak](Control&, const Event*) {
                if (auto item = weak.lock()) item->press();
            },
            ControlEventTouchUpInside);
        button_->setTintColor(tint_);
        updateButton();
    }
    return button_;
}

void BarButtonItem::updateButton() {
    if (!button_) return;
    button_->setEnabled(enabled_);
    button_->setAccessibilityLabel(accessibilityLabel_ ? accessibilityLabel_ : std::optional<std::string>(title()));
    gfx::ImagePtr image = image_;
    // An explicit image comes first, then the glyph. A title set on a glyph item does not replace
    // its drawing, but still serves as the default accessibility label.
    if (!image && systemItem_ && isGlyph(*systemItem_)) image = glyphImage(*systemItem_, button_->tintColor());
    button_->setImage(image, ControlStateNormal);
    std::string text = image ? std::string() : title();
    button_->setTitle(text.empty() ? std::nullopt : std::optional<std::string>(text), ControlStateNormal);
    auto font = style_ == BarButtonItemStyle::Done ? gfx::Font::boldSystemFont(17) : gfx::Font::systemFont(17);
    // Only the normal state can change the font, as the label has one font for both states.
    // Colours are set per state: with red set for normal only, the disabled title falls back to
    // red too, but a disabled set without a colour gives the 0.6 grey.
    for (unsigned state : {unsigned(ControlStateNormal), unsigned(ControlStateDisabled)}) {
        auto attributes = titleTextAttributesForState(state);
        if (auto it = attributes.find(gfx::FontAttributeName); it != attributes.end()) {
            if (auto f = std::get_if<gfx::FontPtr>(&it->second); f && state == ControlStateNormal) font = *f;
        }
        std::optional<gfx::Color> color;
        if (auto it = attributes.find(gfx::ForegroundColorAttributeName); it != attributes.end()) {
            if (auto c = std::get_if<gfx::Color>(&it->second)) color = *c;
        }
        if (!color && state == ControlStateDisabled) color = gfx::Color::withWhite(0.6);
        button_->setTitleColor(color, state);
    }
    button_->titleLabel()->setFont(font);
    // Measured last, once image, title and font are in place. The width is then raised to at least
    // 30 points, so 18 becomes 30 and 64 stays, and the height is fixed at 44.
    button_->sizeToFit();
    gfx::Rect frame = button_->frame();
    frame.size.width = std::max(frame.size.width, 30.0);
    frame.size.height = 44;
    button_->setFrame(frame);
}

std::string BarButtonItem::description() const { return base::format("<%@; title = %@>", className(), title()); }

}  // namespace ui
