/*
 * Stores plain or attributed text with its style and draws it into the current graphics context.
 * Setters store a value and ask for a redraw. On drawing, drawRect gets a rectangle from
 * textRectForBounds and passes it to drawTextInRect; both take their style from textStyleForBounds
 * with the same bounds, so the text is drawn in the font it was measured in. The plain text
 * mirrors the attributed string, which lets one check for empty text serve both kinds.
 */
#include "Platform/UIKit/Label.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

Label::Label(const gfx::Rect& frame) : View(frame), font_(gfx::Font::systemFont(17)) {
    setUserInteractionEnabled(false);
}

void Label::setText(std::optional<std::string> text) {
    text_ = std::move(text);
    attributedText_.reset();
    setNeedsDisplay();
}

void Label::setAttributedText(std::optional<gfx::AttributedString> text) {
    attributedText_ = std::move(text);
    // Read from the member, since the parameter has already been moved from.
    text_ = attributedText_ ? std::optional<std::string>(attributedText_->string()) : std::nullopt;
    setNeedsDisplay();
}

void Label::setFont(gfx::FontPtr font) {
    font_ = font ? std::move(font) : gfx::Font::systemFont(17);
    setNeedsDisplay();
}

void Label::setTextColor(std::optional<gfx::Color> color) {
    textColor_ = color.value_or(gfx::Color::blackColor());
    setNeedsDisplay();
}

void Label::setTextAlignment(gfx::TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void Label::setLineBreakMode(gfx::LineBreakMode mode) {
    lineBreakMode_ = mode;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    // A negative count becomes 0, which means no limit.
    numberOfLines_ = std::max(0, lines);
    setNeedsDisplay();
}

void Label::setEnabled(bool enabled) {
    enabled_ = enabled;
    setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool on) {
    adjustsFontSize_ = on;
    setNeedsDisplay();
}

void Label::setMinimumScaleFactor(double factor) {
    // At 1 the smallest size equals the font's own, so fittedFont never shrinks.
    minimumScaleFactor_ = std::clamp(factor, 0.0, 1.0);
    setNeedsDisplay();
}

void Label::setMinimumFontSize(double size) {
    minimumFontSize_ = std::max(0.0, size);
    setNeedsDisplay();
}

// Returns the label's own font whenever shrinking does not apply; the negated comparison also
// turns away a NaN width.
gfx::FontPtr Label::fittedFont(double width) const {
    // Attributed text brings its own fonts; only the plain text shrinks.
    if (showsAttributedText() || !font_ || !text_ || text_->empty() || !(width > 0)) return font_;
    double full = gfx::sizeOfText(*text_, font_).width;
    if (full <= width) return font_;
    double size = font_->pointSize();
    double smallest = std::max(minimumFontSize_, minimumScaleFactor_ * size);
    // Without a lower limit the font keeps its size.
    if (!(smallest > 0) || smallest >= size) return font_;
    // A first guess by proportion: at 20 points, a text 200 wide in a width of 150 gives 15. With
    // a scale factor of 0.5 the limit is 10, so 15 stands and is then measured.
    double target = std::max(smallest, size * width / full);
    gfx::FontPtr fitted = font_->withSize(target);
    // Text does not scale quite linearly; step down until it fits or the limit is reached.
    while (fitted && target > smallest && gfx::sizeOfText(*text_, fitted).width > width) {
        // Half-point steps, with the last one cut to the limit, so the loop ends even if the text
        // never fits.
        target = std::max(smallest, target - 0.5);
        fitted = font_->withSize(target);
    }
    return fitted ? fitted : font_;
}

void Label::setHighlightedTextColor(std::optional<gfx::Color> color) {
    highlightedTextColor_ = color;
    if (highlighted_) setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    // Without a highlighted colour the text looks the same in both states, so no redraw is needed.
    if (highlightedTextColor_) setNeedsDisplay();
}

gfx::TextStyle Label::textStyleForBounds(const gfx::Rect& bounds) const {
    gfx::TextStyle style;
    // Shrinking depends on the label's own line count, even when textRectForBounds is asked about
    // another one.
    style.font = adjustsFontSize_ && numberOfLines_ == 1 ? fittedFont(bounds.size.width) : font_;
    const gfx::Color color = highlighted_ && highlightedTextColor_ ? *highlightedTextColor_ : textColor_;
    // A disabled label halves the alpha its colour already has: 0.8 becomes 0.4.
    style.color = enabled_ ? color : color.withAlpha(color.alpha * 0.5);
    style.alignment = alignment_;
    style.lineBreakMode = lineBreakMode_;
    style.numberOfLines = numberOfLines_;
    return style;
}

// Keeps one result only, and compares each input that it stores with it, so setters need not clear
// it. The caller must make sure there is a text, since it is dereferenced here.
gfx::Size Label::measuredSize(const gfx::TextStyle& style, gfx::Size constraint) const {
    const Measure& m = measure_;
    if (m.valid && m.font == style.font && m.mode == style.lineBreakMode && m.lines == style.numberOfLines &&
        m.constraint == constraint && m.text == *text_) {
        return m.size;
    }
    measure_ = {true,
                *text_,
                style.font,
                style.lineBreakMode,
                style.numberOfLines,
                constraint,
                gfx::boundingSizeOfText(*text_, style, constraint)};
    return measure_.size;
}

gfx::Rect Label::textRectForBounds(const gfx::Rect& bounds, int numberOfLines) const {
    if (!text_ || text_->empty()) return {bounds.origin, gfx::Size{}};
    gfx::TextStyle style = textStyleForBounds(bounds);
    style.numberOfLines = numberOfLines;
    gfx::Size size = showsAttributedText() ? attributedText_->boundingSizeInStyle(style, bounds.size)
                                           : measuredSize(style, bounds.size);
    // Centred vertically, across the full width (the alignment places the text in it).
    return {bounds.origin.x, bounds.origin.y + (bounds.size.height - size.height) / 2, bounds.size.width, size.height};
}

void Label::drawTextInRect(const gfx::Rect& rect) {
    auto context = gfx::currentContext();
    if (!context || !text_ || text_->empty()) return;
    if (showsAttributedText()) {
        // The style comes from the label's bounds and not from the rectangle, so an override that
        // passes a narrower rectangle does not change the fitted font.
        attributedText_->drawInRect(*context, rect, textStyleForBounds(bounds()));
        return;
    }
    auto style = textStyleForBounds(bounds());
    // Drawn first so that the text covers it.
    if (shadowColor_) {
        auto shadow = style;
        shadow.color = *shadowColor_;
        context->drawText(*text_, rect.offsetBy(shadowOffset_.width, shadowOffset_.height), shadow);
    }
    context->drawText(*text_, rect, style);
}

void Label::setShadowColor(std::optional<gfx::Color> color) {
    shadowColor_ = color;
    setNeedsDisplay();
}

void Label::setShadowOffset(gfx::Size offset) {
    shadowOffset_ = offset;
    setNeedsDisplay();
}

void Label::drawRect(const gfx::Rect&) {
    if (!text_ || text_->empty()) return;
    drawTextInRect(textRectForBounds(bounds(), numberOfLines_));
}

gfx::Size Label::sizeThatFits(gfx::Size size) const {
    if (!text_ || text_->empty()) return {};
    gfx::TextStyle style;
    // Measures with the full font, not the shrunk one, so a label sized by this has room for its
    // text unshrunk.
    style.font = font_;
    style.lineBreakMode = lineBreakMode_;
    style.numberOfLines = numberOfLines_;
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    // One line takes the text's whole width; several wrap within the width given.
    gfx::Size constraint{numberOfLines_ == 1 || !(size.width > 0) ? Infinity : size.width, Infinity};
    gfx::Size fit = showsAttributedText() ? attributedText_->boundingSizeInStyle(style, constraint)
                                          : gfx::boundingSizeOfText(*text_, style, constraint);
    // Rounded up so that the text still fits: 41.2 by 20.3 gives 42 by 21.
    return {std::ceil(fit.width), std::ceil(fit.height)};
}

std::string Label::description() const {
    gfx::Rect f = frame();
    return base::format("<%s: %p; frame = (%g %g; %g %g); text = '%s'>", className(), static_cast<const void*>(this),
                        f.origin.x, f.origin.y, f.size.width, f.size.height, text_.value_or(""));
}

}  // namespace ui
