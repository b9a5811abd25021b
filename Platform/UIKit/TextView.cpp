/*
 * Holds the text as a plain string with an optional attributed version beside it; while the
 * attributed one is present, the string is copied from it after each change. The text and style
 * setters store a value and ask for a redraw, and sizeThatFits and drawRect share textStyle, so
 * measuring and drawing use the same settings. Typed input arrives through insertText and
 * deleteBackward, which finish in postTextDidChange. A tap starts editing, and editing_ makes sure
 * the delegate hears of an end at most once for each beginning, whether the view resigns or is
 * displaced.
 */
#include "Platform/UIKit/TextView.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/UIKit/Event.h"

#include <cmath>
#include <limits>

namespace ui {

TextView::TextView(const gfx::Rect& frame) : View(frame) {
    setBackgroundColor(gfx::Color::whiteColor());
    setClipsToBounds(true);
}

void TextView::setText(std::optional<std::string> text) {
    text_ = std::move(text).value_or("");
    attributedText_.reset();
    setNeedsDisplay();
}

void TextView::setAttributedText(std::optional<gfx::AttributedString> text) {
    attributedText_ = std::move(text);
    // Reads the member, since the parameter has just been moved from.
    text_ = attributedText_ ? attributedText_->string() : "";
    setNeedsDisplay();
}

void TextView::setFont(gfx::FontPtr font) {
    font_ = std::move(font);
    setNeedsDisplay();
}

void TextView::setTextColor(std::optional<gfx::Color> color) {
    textColor_ = color.value_or(gfx::Color::blackColor());
    setNeedsDisplay();
}

void TextView::setTextAlignment(gfx::TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void TextView::setEditable(bool editable) {
    editable_ = editable;
    // editable_ is already false here, so canBecomeFirstResponder refuses while the delegate is
    // being told that editing ended.
    if (!editable && isFirstResponder()) resignFirstResponder();
}

void TextView::setTextContainerInset(gfx::EdgeInsets inset) {
    inset_ = inset;
    setNeedsDisplay();
}

void TextView::insertText(const std::string& text) {
    if (!editable_ || text.empty()) return;
    if (attributedText_) {
        // A range of length 0 at the end turns the replacement into an append.
        attributedText_->replaceCharactersInRange({attributedText_->length(), 0}, text);
        text_ = attributedText_->string();
    } else {
        text_ += text;
    }
    setNeedsDisplay();
    postTextDidChange();
}

void TextView::deleteBackward() {
    if (!editable_ || text_.empty()) return;
    // Measured on text_ but also applied to the attributed text, so both must hold the same
    // characters. For "abc" the range starts at 2, and the plain branch keeps "ab".
    base::TextRange last = base::lastCharacterRange(text_);
    if (attributedText_) {
        attributedText_->replaceCharactersInRange(last, "");
        text_ = attributedText_->string();
    } else {
        text_ = base::utf16SubstringTo(text_, last.location);
    }
    setNeedsDisplay();
    postTextDidChange();
}

void TextView::postTextDidChange() {
    // Keeps the view alive through the callbacks. Unlike shared_from_this, this gives null instead
    // of throwing when no shared_ptr owns the view.
    auto keep = weak_from_this().lock();
    if (auto delegate = delegate_.lock()) delegate->textViewDidChange(*this);
    base::NotificationCenter::defaultCenter().post(TextViewTextDidChangeNotification, keep);
}

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    auto keep = shared_from_this();
    if (!Responder::becomeFirstResponder()) return false;
    // Set before the delegate is called, so a delegate that resigns at once still gets its end
    // call.
    editing_ = true;
    if (auto d = delegate()) d->textViewDidBeginEditing(*this);
    return true;
}

bool TextView::resignFirstResponder() {
    auto keep = shared_from_this();
    if (!Responder::resignFirstResponder()) return false;
    finishEditing();
    return true;
}

void TextView::firstResponderTakenAway() {
    if (editing_) finishEditing();
}

void TextView::finishEditing() {
    if (!editing_) return;
    // Cleared before the call, so a nested call to finishEditing returns early.
    editing_ = false;
    if (auto d = delegate()) d->textViewDidEndEditing(*this);
}

void TextView::touchesEnded(const TouchSet& touches, const Event* event) {
    (void)event;
    if (!editable_ || isFirstResponder()) return;
    for (const auto& touch : touches) {
        if (pointInside(touch->locationInView(this), nullptr)) {
            becomeFirstResponder();
            return;
        }
    }
}

gfx::TextStyle TextView::textStyle() const {
    gfx::TextStyle style;
    style.font = font_;
    style.color = textColor_;
    style.alignment = alignment_;
    style.lineBreakMode = gfx::LineBreakMode::WordWrap;
    style.numberOfLines = 0;
    return style;
}

gfx::Size TextView::sizeThatFits(gfx::Size size) const {
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    // A width of 0 or less means unlimited. With side insets of 5, a width of 100 leaves 90 for
    // the text, and a width of 8 leaves 0, not -2.
    double width = size.width > 0 ? std::max(0.0, size.width - inset_.left - inset_.right) : Infinity;
    gfx::Size constraint{width, Infinity};
    gfx::Size fit = attributedText_ ? attributedText_->boundingSizeInStyle(textStyle(), constraint)
                                    : gfx::boundingSizeOfText(text_, textStyle(), constraint);
    // Empty text still takes one line.
    if (text_.empty()) fit.height = font_ ? font_->lineHeight() : gfx::sizeOfText("X", nullptr).height;
    // Rounded up after adding the insets: a 40.2 by 14.4 fit with the default insets gives 51 by
    // 31.
    return {std::ceil(fit.width + inset_.left + inset_.right), std::ceil(fit.height + inset_.top + inset_.bottom)};
}

void TextView::drawRect(const gfx::Rect&) {
    auto context = gfx::currentContext();
    if (!context || text_.empty()) return;
    gfx::Rect b = bounds();
    gfx::Rect area(b.origin.x + inset_.left, b.origin.y + inset_.top,
                   std::max(0.0, b.size.width - inset_.left - inset_.right),
                   std::max(0.0, b.size.height - inset_.top - inset_.bottom));
    // Plain text goes the same way, as one unattributed run in the view's style.
    if (attributedText_)
        attributedText_->drawInRect(*context, area, textStyle());
    else
        gfx::AttributedString(text_).drawInRect(*context, area, textStyle());
}

std::string TextView::description() const {
    gfx::Rect f = frame();
    return base::format("<%s: %p; frame = (%g %g; %g %g); text = '%s'>", className(), static_cast<const void*>(this),
                        f.origin.x, f.origin.y, f.size.width, f.size.height, text_);
}

}  // namespace ui
