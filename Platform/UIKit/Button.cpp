/*
 * Keeps titles, title colours, images and background images in tables keyed by control state, and
 * turns the current state into what the button shows. Setting one of these values, or changing the
 * enabled, selected or highlighted flag, ends in updateForState, which looks each value up, dims
 * it where needed and hands it to the label, the image view or the button's own layer. Layout and
 * sizing then measure what the label and image view hold, so they depend on that refresh having
 * run. Edge insets skip it and only ask for a new layout.
 */
#include "Platform/UIKit/Button.h"

#include "Platform/Graphics/Context.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// How much of the normal look a disabled button keeps where it has no disabled look of its own.
constexpr double DisabledButtonTitleAlpha = 0.5;
constexpr double DisabledButtonImageAlpha = 0.45;

// The same picture, lighter: drawn at reduced alpha, with its stretching kept.
gfx::ImagePtr disabledButtonImage(const gfx::ImagePtr& image) {
    if (!image) return nullptr;
    // Pixel size and scale come from the source, so the copy measures the same in points and
    // layout does not shift when the button is disabled.
    auto context = gfx::Context::makeBitmapPixels(image->pixelWidth(), image->pixelHeight(), image->scale(), false);
    gfx::Size size = image->size();
    context->drawImage(*image->resizableImage({}), gfx::Rect(0, 0, size.width, size.height), gfx::BlendMode::Normal,
                       DisabledButtonImageAlpha);
    return context->makeImage()->resizableImage(image->capInsets());
}

// A state's entry in one of the button's tables: set, or taken out for none.
template <typename T>
void keepForState(std::map<unsigned, T>& table, unsigned state, std::optional<T> value) {
    if (value) {
        table[state] = std::move(*value);
    } else {
        table.erase(state);
    }
}

// A null image becomes "no entry" rather than a stored null, which lookup would find and return
// instead of falling back to another state.
void keepForState(std::map<unsigned, gfx::ImagePtr>& table, unsigned state, gfx::ImagePtr image) {
    keepForState(table, state, image ? std::optional(std::move(image)) : std::nullopt);
}
}  // namespace

Button::Button(const gfx::Rect& frame, ButtonType type)
    : Control(frame), type_(type), titleLabel_(std::make_shared<Label>()), imageView_(std::make_shared<ImageView>()) {
    titleLabel_->setFont(gfx::Font::systemFont(15));
    titleLabel_->setLineBreakMode(gfx::LineBreakMode::TruncateMiddle);
    imageView_->setContentMode(ContentMode::Center);
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) { return std::make_shared<Button>(gfx::Rect(), type); }

// The exact state wins, then its single parts in the order of the loop, then normal. For
// highlighted and selected together (1 | 4 = 5) the keys tried are 5, 1, 4 and 0. With none of
// them set the answer is nullopt, which callers must handle.
template <typename T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& table, unsigned state) {
    if (auto it = table.find(state); it != table.end()) return it->second;
    // A combined state falls back on its parts, then on normal.
    for (unsigned part : {ControlStateHighlighted, ControlStateSelected, ControlStateDisabled}) {
        if ((state & part) == 0) continue;
        if (auto it = table.find(part); it != table.end()) return it->second;
    }
    if (auto it = table.find(ControlStateNormal); it != table.end()) return it->second;
    return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, unsigned state) {
    keepForState(titles_, state, std::move(title));
    updateForState();
}

std::optional<std::string> Button::titleForState(unsigned state) const { return lookup(titles_, state); }

void Button::setTitleColor(std::optional<gfx::Color> color, unsigned state) {
    keepForState(titleColors_, state, color);
    updateForState();
}

std::optional<gfx::Color> Button::titleColorForState(unsigned state) const { return lookup(titleColors_, state); }

void Button::setImage(gfx::ImagePtr image, unsigned state) {
    keepForState(images_, state, std::move(image));
    updateForState();
}

gfx::ImagePtr Button::imageForState(unsigned state) const { return lookup(images_, state).value_or(nullptr); }

void Button::setBackgroundImage(gfx::ImagePtr image, unsigned state) {
    keepForState(backgrounds_, state, std::move(image));
    updateForState();
}

gfx::ImagePtr Button::backgroundImageForState(unsigned state) const {
    return lookup(backgrounds_, state).value_or(nullptr);
}

// Insets change only where things go, not which title or image is shown, so a layout pass is
// enough.
void Button::setContentEdgeInsets(gfx::EdgeInsets insets) {
    contentInsets_ = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(gfx::EdgeInsets insets) {
    titleInsets_ = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(gfx::EdgeInsets insets) {
    imageInsets_ = insets;
    setNeedsLayout();
}

// The base class stores the flag first because updateForState reads it back through state(); the
// other way round the button would show its old state. The same holds for the two setters below,
// and touch handling in Control reaches the button's look through this override of setHighlighted.
void Button::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    updateForState();
}

void Button::setSelected(bool selected) {
    Control::setSelected(selected);
    updateForState();
}

void Button::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    updateForState();
}

void Button::tintColorDidChange() {
    if (type_ == ButtonType::System) updateForState();
}

// Meaningful only for a state that includes disabled, which updateForState checks first. An entry
// for the exact state or for plain disabled counts. A disabled, selected button (2 | 4 = 6) with
// only a selected entry shows that entry dimmed.
template <typename T>
bool Button::hasDisabledLook(const std::map<unsigned, T>& table, unsigned state) {
    return table.count(state) || table.count(ControlStateDisabled);
}

// The cache pairs a source image with its dimmed copy and compares sources by pointer, so repeated
// state changes do not redraw the bitmap. A null image needs no special case: it matches the empty
// cache, or replaces a filled one with a null pair.
gfx::ImagePtr Button::disabledImage(const gfx::ImagePtr& image, std::pair<gfx::ImagePtr, gfx::ImagePtr>& cache) {
    if (cache.first != image) cache = {image, disabledButtonImage(image)};
    return cache.second;
}

void Button::updateForState() {
    unsigned s = state();
    bool disabled = (s & ControlStateDisabled) != 0;
    titleLabel_->setText(titleForState(s));
    std::optional<gfx::Color> color = titleColorForState(s);
    if (!color) color = type_ == ButtonType::Custom ? gfx::Color::whiteColor() : tintColor();
    // A highlighted system button fades its title to a fifth unless it has a highlighted colour.
    // The disabled factor below multiplies on top, so an opaque colour with neither look of its
    // own ends at 1 * 0.2 * 0.5 = 0.1 when both states hold.
    if (type_ == ButtonType::System && (s & ControlStateHighlighted) && !titleColors_.count(ControlStateHighlighted)) {
        color = color->withAlpha(color->alpha * 0.2);
    }
    if (disabled && !hasDisabledLook(titleColors_, s))
        color = color->withAlpha(color->alpha * DisabledButtonTitleAlpha);
    titleLabel_->setTextColor(*color);
    gfx::ImagePtr image = imageForState(s);
    if (disabled && !hasDisabledLook(images_, s)) image = disabledImage(image, disabledImage_);
    imageView_->setImage(image);
    gfx::ImagePtr background = backgroundImageForState(s);
    if (disabled && !hasDisabledLook(backgrounds_, s)) background = disabledImage(background, disabledBackground_);
    // The background is the contents of the button's own layer, not a subview, so it stretches
    // with the bounds and takes no part in layout or sizeThatFits.
    layer()->setContents(background);
    layer()->setContentsGravity(ContentMode::ScaleToFill);
    // The new title or image may have another size, which moves both frames.
    setNeedsLayout();
}

gfx::Size Button::titleSize() const {
    const auto& text = titleLabel_->text();
    if (!text || text->empty()) return {};
    gfx::Size s = gfx::sizeOfText(*text, titleLabel_->font());
    // Rounded up so that the label is not a fraction narrower than its text: a measured width of
    // 40.2 gives 41.
    return {std::ceil(s.width), std::ceil(s.height)};
}

gfx::Size Button::imageSize() const {
    auto image = imageView_->image();
    return image ? image->size() : gfx::Size{};
}

gfx::Rect Button::contentRectForBounds(const gfx::Rect& b) const {
    const gfx::EdgeInsets& i = contentInsets_;
    return {b.origin.x + i.left, b.origin.y + i.top, b.size.width - i.left - i.right, b.size.height - i.top - i.bottom};
}

// The insets shrink the rectangle before centring, so a left inset alone moves the image by half
// its value: 10 on the left shifts it by 5, while 10 on the left with -10 on the right shifts it
// by 10. In a content width of 100, a 20 wide image and a 40 wide title start at 20 and 40.
gfx::Rect Button::imageRectForContentRect(const gfx::Rect& c) const {
    const gfx::EdgeInsets& i = imageInsets_;
    gfx::Rect r(c.origin.x + i.left, c.origin.y + i.top, c.size.width - i.left - i.right,
                c.size.height - i.top - i.bottom);
    gfx::Size image = imageSize();
    gfx::Size title = titleSize();
    // Image and title sit side by side, centred together.
    double x = r.origin.x + (r.size.width - image.width - title.width) / 2;
    double y = r.origin.y + (r.size.height - image.height) / 2;
    return {x, y, image.width, image.height};
}

gfx::Rect Button::titleRectForContentRect(const gfx::Rect& c) const {
    const gfx::EdgeInsets& i = titleInsets_;
    gfx::Rect r(c.origin.x + i.left, c.origin.y + i.top, c.size.width - i.left - i.right,
                c.size.height - i.top - i.bottom);
    gfx::Size image = imageSize();
    gfx::Size title = titleSize();
    // A title too wide for what the image leaves is cut to fit.
    title.width = std::max(0.0, std::min(title.width, r.size.width - image.width));
    double x = r.origin.x + (r.size.width - image.width - title.width) / 2 + image.width;
    double y = r.origin.y + (r.size.height - title.height) / 2;
    return {x, y, title.width, title.height};
}

void Button::layoutSubviews() {
    // The flag is set before the inserts, so a layout pass started from within them would not add
    // the views twice.
    if (!subviewsAdded_) {
        subviewsAdded_ = true;
        insertSubview(imageView_, 0);
        insertSubview(titleLabel_, 1);
    }
    gfx::Rect content = contentRectForBounds(bounds());
    imageView_->setFrame(imageRectForContentRect(content));
    titleLabel_->setFrame(titleRectForContentRect(content));
}

// The proposed size is ignored, and title and image insets do not count. A 20 by 20 image, a 40 by
// 18 title and content insets of 5 all round give 70 by 30.
gfx::Size Button::sizeThatFits(gfx::Size) const {
    gfx::Size image = imageSize();
    gfx::Size title = titleSize();
    return {image.width + title.width + contentInsets_.left + contentInsets_.right,
            std::max(image.height, title.height) + contentInsets_.top + contentInsets_.bottom};
}

}  // namespace ui
