/*
 * Keeps one line of text, edits it at its end and paints it with its border, placeholder, caret
 * and clear button. Keys arrive through insertText and deleteBackward and pass through
 * replaceText, where the delegate can refuse them. An editing session starts in
 * becomeFirstResponder and ends in finishEditing, whether the focus was given up or taken away.
 * Drawing and touch handling share the geometry methods, so a tap is tested against the same clear
 * button rectangle that is painted.
 */
#include "Platform/UIKit/TextField.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/Graphics/Path.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Event.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr double SmallestFittedFontSize = 7;
constexpr double ClearButtonSide = 19;
constexpr double ClearButtonMargin = 4;
constexpr double CaretWidth = 2;
constexpr const char* Bullet = "\u2022";

gfx::Color placeholderColor() { return gfx::Color::withWhite(0.7); }

gfx::FontPtr fontOrDefault(const gfx::FontPtr& font) {
    if (font) return font;
    static gfx::FontPtr fallback = gfx::Font::named("Helvetica", 12);
    return fallback;
}

double lineHeightOf(const gfx::FontPtr& font) {
    gfx::FontPtr f = fontOrDefault(font);
    return f ? f->lineHeight() : gfx::sizeOfText("X", nullptr).height;
}

}  // namespace

TextField::TextField(const gfx::Rect& frame) : Control(frame) {}

// ---- properties ----

void TextField::setText(std::optional<std::string> text) {
    // None becomes the empty text, so text_ is always a string. A change made here asks no
    // delegate and sends no event, unlike one through replaceText.
    text_ = std::move(text).value_or("");
    setNeedsDisplay();
}

void TextField::setPlaceholder(std::optional<std::string> placeholder) {
    placeholder_ = std::move(placeholder);
    setNeedsDisplay();
}

void TextField::setFont(gfx::FontPtr font) {
    font_ = std::move(font);
    setNeedsDisplay();
}

void TextField::setTextColor(std::optional<gfx::Color> color) {
    textColor_ = color.value_or(gfx::Color::blackColor());
    setNeedsDisplay();
}

void TextField::setTextAlignment(gfx::TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style) {
    borderStyle_ = style;
    setNeedsDisplay();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
    clearButtonMode_ = mode;
    setNeedsDisplay();
}

void TextField::setContentVerticalAlignment(ControlContentVerticalAlignment alignment) {
    verticalAlignment_ = alignment;
    setNeedsDisplay();
}

void TextField::setAdjustsFontSizeToFitWidth(bool on) {
    adjustsFontSize_ = on;
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool on) {
    secure_ = on;
    setNeedsDisplay();
}

void TextField::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    if (!enabled && isFirstResponder()) resignFirstResponder();
}

// The flag alone is not enough: it can still be set after the focus was dropped from outside,
// until finishEditing clears it.
bool TextField::isEditing() const { return editing_ && isFirstResponder(); }

// ---- geometry ----

gfx::EdgeInsets TextField::borderPadding() const {
    switch (borderStyle_) {
        case TextBorderStyle::None: return {};
        case TextBorderStyle::Line:
        case TextBorderStyle::Bezel: return {2, 2, 2, 2};
        case TextBorderStyle::RoundedRect: return {4, 7, 4, 7};
    }
    return {};
}

bool TextField::isClearButtonShown() const {
    if (text_.empty()) return false;
    switch (clearButtonMode_) {
        case TextFieldViewMode::Never: return false;
        case TextFieldViewMode::WhileEditing: return isEditing();
        case TextFieldViewMode::UnlessEditing: return !isEditing();
        case TextFieldViewMode::Always: return true;
    }
    return false;
}

gfx::Rect TextField::clearButtonRectForBounds(const gfx::Rect& bounds) const {
    // Measured from the right: for RoundedRect in bounds of 200 by 30 at the origin, right is 7 +
    // 4 = 11, so x = 200 - 11 - 19 = 170 and y = (30 - 19) / 2 = 5.5.
    double right = borderPadding().right + ClearButtonMargin;
    return {bounds.origin.x + bounds.size.width - right - ClearButtonSide,
            bounds.origin.y + (bounds.size.height - ClearButtonSide) / 2, ClearButtonSide, ClearButtonSide};
}

gfx::Rect TextField::textRectForBounds(const gfx::Rect& bounds) const {
    gfx::Rect rect = bounds.inset(borderPadding());
    if (isClearButtonShown()) {
        // With the same bounds of 200, end is 170 - 4 = 166 and the text, starting at 7, gets a
        // width of 159. The maximum with 0 covers fields too narrow for both.
        double end = clearButtonRectForBounds(bounds).minX() - ClearButtonMargin;
        rect.size.width = std::max(0.0, end - rect.origin.x);
    }
    rect.size.width = std::max(0.0, rect.size.width);
    rect.size.height = std::max(0.0, rect.size.height);
    return rect;
}

gfx::Rect TextField::editingRectForBounds(const gfx::Rect& bounds) const { return textRectForBounds(bounds); }

gfx::Rect TextField::placeholderRectForBounds(const gfx::Rect& bounds) const { return textRectForBounds(bounds); }

gfx::Size TextField::sizeThatFits(gfx::Size) const {
    const std::string& shown = text_.empty() && placeholder_ ? *placeholder_ : displayedText();
    gfx::FontPtr font = fontOrDefault(font_);
    gfx::EdgeInsets pad = borderPadding();
    double width = shown.empty() ? 0 : gfx::sizeOfText(shown, font).width;
    if (isClearButtonShown()) width += ClearButtonSide + 2 * ClearButtonMargin;
    return {std::ceil(width + pad.left + pad.right), std::ceil(lineHeightOf(font_) + pad.top + pad.bottom)};
}

// ---- editing ----

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    // The delegate and action handlers called below may release the field; this reference keeps it
    // alive until the method returns.
    auto keep = shared_from_this();
    // Ended by force from outside (the first responder dropped without asking): catch up first.
    if (editing_) finishEditing();
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    if (!Responder::becomeFirstResponder()) return false;
    editing_ = true;
    setNeedsDisplay();
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    return true;
}

bool TextField::resignFirstResponder() {
    auto keep = shared_from_this();
    if (!isFirstResponder()) {
        if (editing_) finishEditing();
        return true;
    }
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
    if (!Responder::resignFirstResponder()) return false;
    finishEditing();
    return true;
}

// The focus is lost whatever the delegate thinks, so textFieldShouldEndEditing is not asked;
// testing editing_ keeps the end from being reported twice.
void TextField::firstResponderTakenAway() {
    if (editing_) finishEditing();
}

void TextField::finishEditing() {
    // Cleared before the calls below, so a delegate that resigns again from inside
    // textFieldDidEndEditing finds no session left to end.
    editing_ = false;
    setNeedsDisplay();
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
}

// Common path of typing and deleting. The range counts UTF-16 units, and a refusal by the delegate
// stops both the change and its event.
void TextField::replaceText(base::TextRange range, const std::string& replacement) {
    if (auto d = delegate(); d && !d->shouldChangeCharactersInRange(*this, range, replacement)) return;
    // The delegate may have changed the text meanwhile; the range applies to what is there now.
    std::size_t length = base::utf16Length(text_);
    // With range {5, 0} and a delegate that has just emptied the text, start and end both become 0
    // and the replacement is the whole text; unclamped they would point past the end.
    std::size_t start = std::min(range.location, length);
    std::size_t end = std::min(range.end(), length);
    text_ = base::utf16SubstringTo(text_, start) + replacement + base::utf16SubstringFrom(text_, end);
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
}

// Text is appended, whatever was there before. For ab, a line feed and cd, this appends ab,
// presses return and passes cd on to the field that then has the focus; further line feeds are
// handled one per call.
void TextField::insertText(const std::string& text) {
    if (!isEditing() || text.empty()) return;
    auto keep = shared_from_this();
    std::size_t lineFeed = text.find('\n');
    std::string before = text.substr(0, lineFeed);
    if (!before.empty()) replaceText({base::utf16Length(text_), 0}, before);
    if (lineFeed == std::string::npos) return;
    // Checked again, because the delegate or a handler called from replaceText may have ended
    // editing.
    if (isEditing()) pressReturn();
    // Keys typed after the return go wherever the focus is now (the return may move it).
    std::string after = text.substr(lineFeed + 1);
    if (after.empty()) return;
    if (isEditing())
        insertText(after);
    else
        Application::shared().injectText(after);
}

void TextField::pressReturn() {
    // With enablesReturnKey_ set, return does nothing while the field is empty: no delegate call,
    // no event.
    if (enablesReturnKey_ && text_.empty()) return;
    if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) return;
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    if (isFirstResponder()) resignFirstResponder();
}

void TextField::deleteBackward() {
    if (!isEditing() || text_.empty()) return;
    auto keep = shared_from_this();
    replaceText(base::lastCharacterRange(text_), "");
}

void TextField::clearFromButton() {
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return;
    text_.clear();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
}

void TextField::touchesEnded(const TouchSet& touches, const Event* event) {
    auto keep = shared_from_this();
    // Worked out before Control handles the touch, since its handlers may change the text, the
    // focus or the enabled state, and with them whether the clear button shows. Only the first
    // touch counts.
    bool tapped = isEnabled() && !touches.empty() && pointInside(touches.front()->locationInView(this), event);
    gfx::Point point = touches.empty() ? gfx::Point{} : touches.front()->locationInView(this);
    bool onClearButton = tapped && isClearButtonShown() && clearButtonRectForBounds(bounds()).contains(point);
    Control::touchesEnded(touches, event);
    if (!tapped) return;
    if (onClearButton) clearFromButton();
    if (!isFirstResponder()) becomeFirstResponder();
}

// ---- drawing ----

std::string TextField::displayedText() const {
    if (!secure_) return text_;
    std::string bullets;
    // One bullet per character as the reader sees it; a surrogate pair is one.
    std::u16string units = base::toUTF16(text_);
    // A letter and an emoji stored as a surrogate pair make 3 units but 2 bullets. An unpaired
    // surrogate gets a bullet of its own.
    for (std::size_t i = 0; i < units.size(); ++i) {
        bool pair = i + 1 < units.size() && units[i] >= 0xD800 && units[i] <= 0xDBFF && units[i + 1] >= 0xDC00 &&
                    units[i + 1] <= 0xDFFF;
        if (pair) ++i;
        bullets += Bullet;
    }
    return bullets;
}

gfx::FontPtr TextField::fittedFont(const std::string& text, double width) const {
    gfx::FontPtr font = fontOrDefault(font_);
    if (!adjustsFontSize_ || !font || text.empty() || !(width > 0)) return font;
    double full = gfx::sizeOfText(text, font).width;
    double size = font->pointSize();
    if (full <= width || size <= SmallestFittedFontSize) return font;
    // First guess by proportion: at 20 points, a text 200 wide for a width of 150 gives 20 * 150 /
    // 200 = 15; for a width of 30 the guess is 3 and is raised to 7.
    double target = std::max(SmallestFittedFontSize, size * width / full);
    gfx::FontPtr fitted = font->withSize(target);
    // Text does not scale quite linearly; step down until it fits or the limit is reached.
    while (fitted && target > SmallestFittedFontSize && gfx::sizeOfText(text, fitted).width > width) {
        // Each pass takes off half a point and the maximum lands exactly on the limit, so the loop
        // ends; at the limit the text may still be too wide.
        target = std::max(SmallestFittedFontSize, target - 0.5);
        fitted = font->withSize(target);
    }
    return fitted ? fitted : font;
}

gfx::TextStyle TextField::styleFor(const std::string& text, double width, gfx::Color color) const {
    gfx::TextStyle style;
    style.font = fittedFont(text, width);
    style.color = isEnabled() ? color : color.withAlpha(color.alpha * 0.5);
    style.alignment = alignment_ == gfx::TextAlignment::Natural || alignment_ == gfx::TextAlignment::Justified
                          ? gfx::TextAlignment::Left
                          : alignment_;
    style.numberOfLines = 1;
    // While editing, a long text is shifted to keep its end visible, so an ellipsis would hide
    // what is being typed.
    style.lineBreakMode = isEditing() ? gfx::LineBreakMode::Clip : gfx::LineBreakMode::TruncateTail;
    return style;
}

double TextField::lineTopInRect(const gfx::Rect& rect, const gfx::FontPtr& font) const {
    double line = lineHeightOf(font);
    switch (verticalAlignment_) {
        case ControlContentVerticalAlignment::Top:
        case ControlContentVerticalAlignment::Fill: return rect.origin.y;
        case ControlContentVerticalAlignment::Bottom: return rect.origin.y + rect.size.height - line;
        case ControlContentVerticalAlignment::Center: break;
    }
    return rect.origin.y + (rect.size.height - line) / 2;
}

void TextField::drawTextInRect(const gfx::Rect& rect) {
    auto context = gfx::currentContext();
    if (!context) return;
    std::string shown = displayedText();
    gfx::TextStyle style = styleFor(shown, rect.size.width, textColor_);
    double top = lineTopInRect(rect, style.font);
    double line = lineHeightOf(style.font);
    double width = shown.empty() ? 0 : gfx::sizeOfText(shown, style.font).width;
    double caretX = rect.origin.x;
    context->saveGState();
    // Needed because a long text is drawn from a point left of the rect and would otherwise run
    // over the border.
    context->clipToRect(rect);
    if (isEditing() && width > rect.size.width) {
        // While typing the end of a long text stays in view, as if scrolled.
        double x = rect.maxX() - CaretWidth - width;
        // For a rect from 0 to 100 and a text 130 wide, x is 100 - 2 - 130 = -32, so the text ends
        // at 98 and the caret fills the last 2 points.
        context->drawText(shown, gfx::Point{x, top}, style);
        caretX = x + width;
    } else {
        if (!shown.empty()) context->drawText(shown, gfx::Rect(rect.origin.x, top, rect.size.width, line), style);
        // Space left beside the text. Centred, with a width of 40 in 100, it is 60 and the caret
        // stands at 30 + 40 = 70; with no text it stands in the middle, at 50.
        double room = rect.size.width - width;
        if (style.alignment == gfx::TextAlignment::Center)
            caretX = rect.origin.x + room / 2 + width;
        else if (style.alignment == gfx::TextAlignment::Right)
            caretX = rect.maxX() - CaretWidth;
        else
            caretX = rect.origin.x + width;
    }
    if (isEditing()) {
        context->setFillColor(tintColor());
        // The minimum keeps the caret inside the clip: a text 99 wide in 100 would put it at 99,
        // so it moves to 98.
        context->fillRect({std::min(caretX, rect.maxX() - CaretWidth), top, CaretWidth, line});
    }
    context->restoreGState();
}

void TextField::drawPlaceholderInRect(const gfx::Rect& rect) {
    auto context = gfx::currentContext();
    if (!context || !placeholder_ || placeholder_->empty()) return;
    gfx::TextStyle style = styleFor(*placeholder_, rect.size.width, placeholderColor());
    // Overrides the Clip that styleFor picks while editing, since the placeholder is not shifted
    // and its start should stay readable.
    style.lineBreakMode = gfx::LineBreakMode::TruncateTail;
    double top = lineTopInRect(rect, style.font);
    context->drawText(*placeholder_, gfx::Rect(rect.origin.x, top, rect.size.width, lineHeightOf(style.font)), style);
}

void TextField::drawBorder(gfx::Context& context) const {
    gfx::Rect b = bounds();
    context.saveGState();
    // A stroke straddles its path, so the insets of 0.5 below keep this line of width 1 wholly
    // inside the bounds.
    context.setLineWidth(1);
    switch (borderStyle_) {
        case TextBorderStyle::None: break;
        case TextBorderStyle::Line:
            context.setStrokeColor(gfx::Color::blackColor());
            context.strokeRect(b.insetBy(0.5, 0.5));
            break;
        case TextBorderStyle::Bezel:
            context.setStrokeColor(gfx::Color::grayColor());
            context.strokeRect(b.insetBy(0.5, 0.5));
            break;
        case TextBorderStyle::RoundedRect: {
            gfx::Path path = gfx::Path::roundedRect(b.insetBy(0.5, 0.5), 5);
            context.setFillColor(gfx::Color::whiteColor());
            context.fill(path);
            context.setStrokeColor(gfx::Color::withWhite(0.8));
            context.stroke(path);
            break;
        }
    }
    context.restoreGState();
}

void TextField::drawClearButton(gfx::Context& context) const {
    gfx::Rect r = clearButtonRectForBounds(bounds());
    context.saveGState();
    context.setFillColor(gfx::Color::withWhite(0.7));
    context.fillEllipseInRect(r);
    double arm = r.size.width * 0.2;
    context.setStrokeColor(gfx::Color::whiteColor());
    context.setLineWidth(1.5);
    context.strokeLineSegments({{r.midX() - arm, r.midY() - arm},
                                {r.midX() + arm, r.midY() + arm},
                                {r.midX() - arm, r.midY() + arm},
                                {r.midX() + arm, r.midY() - arm}});
    context.restoreGState();
}

void TextField::drawRect(const gfx::Rect&) {
    auto context = gfx::currentContext();
    if (!context) return;
    gfx::Rect b = bounds();
    // Comes first, because the rounded style fills its inside with white and would cover the text.
    drawBorder(*context);
    if (text_.empty()) {
        drawPlaceholderInRect(placeholderRectForBounds(b));
        // The caret still shows where typing will start.
        if (isEditing()) drawTextInRect(editingRectForBounds(b));
    } else {
        drawTextInRect(isEditing() ? editingRectForBounds(b) : textRectForBounds(b));
    }
    if (isClearButtonShown()) drawClearButton(*context);
}

std::string TextField::description() const {
    gfx::Rect f = frame();
    // Taking displayedText rather than text_ means that a secure field prints bullets here, not
    // its characters.
    return base::format("<%s: %p; frame = (%g %g; %g %g); text = '%s'>", className(), static_cast<const void*>(this),
                        f.origin.x, f.origin.y, f.size.width, f.size.height, displayedText());
}

}  // namespace ui
