/*
 * Keeps text as UTF-8 with its attributes in a list of spans that store only a length, counted in
 * UTF-16 units as callers' ranges are; the span lengths add up to the text's length. An edit
 * clamps its range, splits spans at the two bounds, changes or replaces those between and then
 * joins equal neighbours again. Measuring and drawing share one path: the spans become runs with
 * positions, a pango layout is built from them, and its visible lines give the size. Pango counts
 * in bytes, so offsets are converted where the two meet.
 */
#include "Platform/Graphics/AttributedString.h"

#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/Graphics/detail/PangoTerms.h"
#include "Platform/Graphics/detail/TextEngine.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <sstream>

namespace gfx {

namespace {

using detail::bounded;
using detail::defaultFont;
using detail::ellipsizeMode;
using detail::pangoAlignment;
using detail::pangoUnits;
using detail::truncates;

// Invalid UTF-8 is replaced once, on the way in, so that offsets in both encodings stay in step.
std::string sanitized(std::string_view text) {
    // GLib also refuses a NUL byte within the given length, so a text holding one takes the round
    // trip through UTF-16 as well.
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::string(text);
    return base::fromUTF16(base::toUTF16(text));
}

// Stored attributes pass through here or through addAttribute, so the maps hold canonical keys and
// no null font. If a key and its other spelling are both given, the one iterated later wins.
Attributes normalized(const Attributes& attributes) {
    Attributes result;
    for (const auto& [key, value] : attributes) {
        if (const FontPtr* font = std::get_if<FontPtr>(&value); font && !*font) continue;
        result[canonicalAttributeKey(key)] = value;
    }
    return result;
}

// Answers null both for a missing key and for a value of another type. The pointer leads into the
// map and lasts no longer than its entry.
template <typename T>
const T* attributeOf(const Attributes& attributes, const char* key) {
    auto found = attributes.find(key);
    return found == attributes.end() ? nullptr : std::get_if<T>(&found->second);
}

// The maximum is applied last and so wins over a larger minimum: a font height of 20 with a
// multiple of 1.5 gives 30, a minimum of 34 raises it to 34, and a maximum of 32 brings it down to
// 32. Zero comes out when there is neither a font nor a minimum, and the caller then sets no line
// height.
double lineHeightFor(const FontPtr& font, const ParagraphStyle& paragraph) {
    double height =
        (font ? font->lineHeight() : 0) * (paragraph.lineHeightMultiple > 0 ? paragraph.lineHeightMultiple : 1);
    if (paragraph.minimumLineHeight > 0) height = std::max(height, paragraph.minimumLineHeight);
    if (paragraph.maximumLineHeight > 0) height = std::min(height, paragraph.maximumLineHeight);
    return height;
}

// Pango's colour components run from 0 to 65535. Clamping comes first so that a component outside
// 0 to 1 cannot wrap around in sixteen bits; 0.5 becomes 32768.
guint16 colorUnits(double component) {
    return static_cast<guint16>(std::lround(std::clamp(component, 0.0, 1.0) * 65535));
}

// A pango layout of the text with its attributes, measured as TextEngine measures plain text.
struct Laid {
    PangoLayout* layout = nullptr;
    Size size;
    // The bottom of the last line to show, which drawing uses as the clip's height when clipsLines
    // is set.
    double visibleHeight = 0;
    bool clipsLines = false;
    // Set when pango was given a width and therefore aligns the lines itself; otherwise drawInRect
    // has to shift the text.
    bool wraps = false;

    Laid() = default;
    // The destructor drops the one reference to the layout, so a copy would release it twice.
    Laid(const Laid&) = delete;
    Laid& operator=(const Laid&) = delete;
    ~Laid() {
        if (layout) g_object_unref(layout);
    }
};

// Fills a fresh Laid, whose layout pointer is overwritten without a release. The style gives the
// defaults, the runs override them, and the constraint's bounded sides decide on wrapping,
// truncation and clipping.
void layOut(Laid& result, const std::string& text, const std::vector<AttributedString::Run>& runs,
            const TextStyle& style, Size constraint) {
    const FontPtr& baseFont = style.font ? style.font : defaultFont();
    bool boundedWidth = bounded(constraint.width);
    bool boundedHeight = bounded(constraint.height);

    PangoLayout* layout = pango_layout_new(detail::TextEngine::current().context());
    result.layout = layout;
    if (baseFont) pango_layout_set_font_description(layout, baseFont->pangoDescription());
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));

    // The paragraph style of the first character decides the layout's alignment and line breaks.
    TextAlignment alignment = style.alignment;
    LineBreakMode mode = style.lineBreakMode;
    double firstLineHeight = style.lineHeight > 0 ? style.lineHeight : (baseFont ? baseFont->lineHeight() : 0);
    PangoAttrList* attributes = pango_attr_list_new();
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto& run = runs[i];
        // A run's range counts UTF-16 units while pango's indexes are bytes: after one "é", unit 1
        // is byte 2.
        auto start = static_cast<guint>(base::utf8OffsetFromUTF16(text, run.range.location));
        auto end = static_cast<guint>(base::utf8OffsetFromUTF16(text, run.range.end()));
        // The list takes ownership of each attribute inserted, so none is freed here.
        auto insert = [&](PangoAttribute* attribute) {
            attribute->start_index = start;
            attribute->end_index = end;
            pango_attr_list_insert(attributes, attribute);
        };
        const FontPtr* font = attributeOf<FontPtr>(run.attributes, FontAttributeName);
        const FontPtr& runFont = font && *font ? *font : baseFont;
        // A run without its own font needs no attribute, as the layout's font description already
        // covers it.
        if (font && *font) insert(pango_attr_font_desc_new((*font)->pangoDescription()));
        const Color* color = attributeOf<Color>(run.attributes, ForegroundColorAttributeName);
        const Color& runColor = color ? *color : style.color;
        insert(
            pango_attr_foreground_new(colorUnits(runColor.red), colorUnits(runColor.green), colorUnits(runColor.blue)));
        // Pango takes an alpha of 0 as not set and would draw a fully clear colour opaque; 1 of
        // 65535 is invisible and still counts as set.
        insert(pango_attr_foreground_alpha_new(std::max<guint16>(1, colorUnits(runColor.alpha))));
        if (style.underline) insert(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        double lineHeight = 0;
        // A run's paragraph style replaces the style's line height altogether, even when it comes
        // to zero and no attribute is added.
        if (const auto* paragraph = attributeOf<ParagraphStyle>(run.attributes, ParagraphStyleAttributeName)) {
            lineHeight = lineHeightFor(runFont, *paragraph);
            if (i == 0) {
                alignment = paragraph->alignment;
                mode = paragraph->lineBreakMode;
            }
        } else if (style.lineHeight > 0) {
            lineHeight = style.lineHeight;
        }
        if (lineHeight > 0) insert(pango_attr_line_height_new_absolute(pangoUnits(lineHeight)));
        if (i == 0) firstLineHeight = lineHeight > 0 ? lineHeight : (runFont ? runFont->lineHeight() : 0);
    }
    pango_layout_set_attributes(layout, attributes);
    // The layout holds its own reference to the list by now.
    pango_attr_list_unref(attributes);

    bool singleLine = style.numberOfLines == 1;
    bool truncating = truncates(mode);
    // A single line that is not truncated gets no width, or pango would wrap it; it keeps its
    // natural width and drawInRect clips or aligns it.
    if (boundedWidth && (!singleLine || truncating)) {
        result.wraps = true;
        pango_layout_set_width(layout, pangoUnits(constraint.width));
        pango_layout_set_wrap(layout, mode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout, pangoAlignment(alignment));
        pango_layout_set_justify(layout, alignment == TextAlignment::Justified);
        if (truncating) {
            // A limit on lines is turned into a height with half a line to spare, so that the
            // allowed lines fit and one more does not. With lines of 20, three lines give 70: they
            // need 60, a fourth would need 80.
            double limit = boundedHeight ? constraint.height : INFINITY;
            if (singleLine)
                limit = std::min(limit, firstLineHeight * 1.5);
            else if (style.numberOfLines > 1)
                limit = std::min(limit, firstLineHeight * (style.numberOfLines + 0.5));
            // Text that fits whole is left whole: with a height to keep to, pango may drop a last
            // paragraph that would have fitted.
            auto fitsWhole = [&] {
                PangoRectangle whole;
                pango_layout_get_extents(layout, nullptr, &whole);
                // Height alone does not prove the line count when lines differ: with a first line
                // of 30 and a limit of two lines the height is 75, which a first line of 30 and
                // four more of 10 would meet. The 0.01 absorbs rounding to pango's units.
                return static_cast<double>(whole.y + whole.height) / PANGO_SCALE <= limit + 0.01 &&
                       (style.numberOfLines <= 0 || pango_layout_get_line_count(layout) <= style.numberOfLines);
            };
            // Only a height to keep to needs the whole text laid out first.
            if (std::isfinite(limit) && !fitsWhole()) {
                // Pango heeds a layout's height only while ellipsizing is on, so the two are set
                // together.
                pango_layout_set_ellipsize(layout, ellipsizeMode(mode));
                pango_layout_set_height(layout, pangoUnits(limit));
            }
        }
    }

    // An empty text keeps a zero size, although pango would give its layout the height of one
    // line.
    if (text.empty()) return;
    detail::VisibleLines lines = detail::visibleLines(layout, style.numberOfLines, boundedHeight, constraint.height);
    result.clipsLines = lines.cutsLines;
    result.visibleHeight = lines.bottom;
    // A line wider than the constraint is reported at the constraint's width, which is also where
    // drawInRect clips it.
    result.size = Size{boundedWidth ? std::min(lines.width, constraint.width) : lines.width, lines.bottom};
}

// Measuring and drawing by options both take their style from here, so drawWithRect lays text out
// by the rules boundingRectWithSize measured it with.
TextStyle plainStyle(unsigned options) {
    TextStyle style;
    // Without the line-fragment origin the text is a single line.
    style.numberOfLines = options & StringDrawingUsesLineFragmentOrigin ? 0 : 1;
    return style;
}

}  // namespace

// Two keys have a second spelling; others pass unchanged. Lookups by key and changes both
// translate first, so a value set under one spelling is found under the other.
std::string canonicalAttributeKey(std::string_view key) {
    if (key == TextAttributeFont) return FontAttributeName;
    if (key == TextAttributeTextColor) return ForegroundColorAttributeName;
    return std::string(key);
}

AttributedString::AttributedString(std::string text, Attributes attributes) : text_(sanitized(text)) {
    length_ = base::utf16Length(text_);
    // An empty text has no span, so the attributes given with it are not kept for text inserted
    // later.
    if (length_ > 0) spans_.push_back(Span{length_, normalized(attributes)});
}

// A range that is not found or starts at or past the end becomes an empty one at the end. The
// length is compared with what remains rather than added to the location, so a huge length cannot
// overflow: in a text of 10, {8, 5} becomes {8, 2}.
base::TextRange AttributedString::clamped(base::TextRange range) const {
    if (!range.found() || range.location >= length_) return {length_, 0};
    return {range.location, std::min(range.length, length_ - range.location)};
}

// Answers the index of the span that starts at the offset, cutting one in two if need be: spans of
// 5 and 5 split at 7 become 5, 2 and 3, and the answer is 2. An offset at the end answers the
// number of spans. The halves have equal attributes until the caller changes them, so coalesce
// must follow.
std::size_t AttributedString::splitAt(std::size_t offset) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        if (offset == start) return i;
        std::size_t end = start + spans_[i].length;
        if (offset < end) {
            // The tail is made before the span is shortened and before the insertion, which may
            // move the spans in memory.
            Span tail{end - offset, spans_[i].attributes};
            spans_[i].length = offset - start;
            spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
            return i + 1;
        }
        start = end;
    }
    return spans_.size();
}

// Restores the form other methods count on: no empty span and no two neighbours with equal
// attributes.
void AttributedString::coalesce() {
    std::vector<Span> merged;
    for (auto& span : spans_) {
        if (span.length == 0) continue;
        if (!merged.empty() && merged.back().attributes == span.attributes) {
            merged.back().length += span.length;
        } else {
            merged.push_back(std::move(span));
        }
    }
    spans_ = std::move(merged);
}

template <typename Change>
void AttributedString::changeAttributes(base::TextRange range, Change change) {
    base::TextRange r = clamped(range);
    if (r.length == 0) return;
    // The start is split first: the second split can only insert after that point, so the first
    // index stays right. For {2, 3} in one span of 10 the lengths become 2, 3 and 5, and only
    // index 1 is changed.
    std::size_t first = splitAt(r.location);
    std::size_t last = splitAt(r.end());
    for (std::size_t i = first; i < last; ++i) change(spans_[i].attributes);
    coalesce();
}

// The effective range is the whole span around the index, over which all attributes are the same.
// At or past the end the answer is an empty map and an empty range at the end.
Attributes AttributedString::attributesAtIndex(std::size_t index, base::TextRange* effectiveRange) const {
    std::size_t start = 0;
    for (const auto& span : spans_) {
        if (index < start + span.length) {
            if (effectiveRange) *effectiveRange = {start, span.length};
            return span.attributes;
        }
        start += span.length;
    }
    if (effectiveRange) *effectiveRange = {length_, 0};
    return {};
}

// The effective range follows this one key and may cover several spans: if units 0 to 3 and 3 to 8
// share a font but differ in colour, asking for the font at 4 gives {0, 8}, where
// attributesAtIndex gives {3, 5}.
std::optional<AttributeValue> AttributedString::attributeAtIndex(std::string_view key, std::size_t index,
                                                                 base::TextRange* effectiveRange) const {
    std::string name = canonicalAttributeKey(key);
    auto valueIn = [&name](const Span& span) -> std::optional<AttributeValue> {
        auto found = span.attributes.find(name);
        if (found == span.attributes.end()) return std::nullopt;
        return found->second;
    };
    std::size_t start = 0;
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        if (index < start + spans_[i].length) {
            std::optional<AttributeValue> value = valueIn(spans_[i]);
            if (effectiveRange) {
                // The longest stretch of neighbouring runs with the same value (or the same absence).
                std::size_t from = start;
                // The index is tested before it is lowered, so the unsigned counter stops after
                // span 0 instead of wrapping around.
                for (std::size_t j = i; j-- > 0 && valueIn(spans_[j]) == value;) from -= spans_[j].length;
                std::size_t to = start + spans_[i].length;
                for (std::size_t j = i + 1; j < spans_.size() && valueIn(spans_[j]) == value; ++j)
                    to += spans_[j].length;
                *effectiveRange = {from, to - from};
            }
            return value;
        }
        start += spans_[i].length;
    }
    if (effectiveRange) *effectiveRange = {length_, 0};
    return std::nullopt;
}

// This and the two readers below answer nothing for a value of another type, just as for a missing
// one.
FontPtr AttributedString::fontAtIndex(std::size_t index) const {
    auto value = attributeAtIndex(FontAttributeName, index);
    const FontPtr* font = value ? std::get_if<FontPtr>(&*value) : nullptr;
    return font ? *font : nullptr;
}

std::optional<Color> AttributedString::foregroundColorAtIndex(std::size_t index) const {
    auto value = attributeAtIndex(ForegroundColorAttributeName, index);
    const Color* color = value ? std::get_if<Color>(&*value) : nullptr;
    return color ? std::optional<Color>(*color) : std::nullopt;
}

std::optional<ParagraphStyle> AttributedString::paragraphStyleAtIndex(std::size_t index) const {
    auto value = attributeAtIndex(ParagraphStyleAttributeName, index);
    const ParagraphStyle* style = value ? std::get_if<ParagraphStyle>(&*value) : nullptr;
    return style ? std::optional<ParagraphStyle>(*style) : std::nullopt;
}

// Positions are summed up here on each call; since spans store lengths alone, an edit need not
// shift those after it.
std::vector<AttributedString::Run> AttributedString::runs() const {
    std::vector<Run> result;
    std::size_t start = 0;
    for (const auto& span : spans_) {
        result.push_back(Run{{start, span.length}, span.attributes});
        start += span.length;
    }
    return result;
}

// Attributes not in the new map are lost over the range, and an empty map clears it. The map is
// copied into each span, as the range may cover several.
void AttributedString::setAttributes(const Attributes& attributes, base::TextRange range) {
    Attributes replacement = normalized(attributes);
    changeAttributes(range, [&replacement](Attributes& current) { current = replacement; });
}

void AttributedString::addAttribute(std::string_view key, AttributeValue value, base::TextRange range) {
    // A null font is ignored and leaves the present font in place; removeAttribute is the way to
    // take one away.
    if (const FontPtr* font = std::get_if<FontPtr>(&value); font && !*font) return;
    std::string name = canonicalAttributeKey(key);
    changeAttributes(range, [&name, &value](Attributes& current) { current[name] = value; });
}

void AttributedString::addAttributes(const Attributes& attributes, base::TextRange range) {
    Attributes added = normalized(attributes);
    if (added.empty()) return;
    changeAttributes(range, [&added](Attributes& current) {
        for (const auto& [key, value] : added) current[key] = value;
    });
}

void AttributedString::removeAttribute(std::string_view key, base::TextRange range) {
    std::string name = canonicalAttributeKey(key);
    changeAttributes(range, [&name](Attributes& current) { current.erase(name); });
}

void AttributedString::replaceCharactersInRange(base::TextRange range, std::string_view text) {
    base::TextRange r = clamped(range);
    // Bounds inside a surrogate pair move back to the pair's start, as base/Text does.
    std::size_t fromByte = base::utf8OffsetFromUTF16(text_, r.location);
    std::size_t toByte = base::utf8OffsetFromUTF16(text_, r.end());
    // Converting the bytes back gives unit offsets moved by the same amount, which keeps text and
    // spans in step. In "a😀b" the range {2, 1} starts inside the pair: bytes 1 to 5 and units 1 to
    // 3 are replaced, the whole character.
    std::size_t from = base::utf16OffsetFromUTF8(text_, fromByte);
    std::size_t to = base::utf16OffsetFromUTF8(text_, toByte);

    // New text takes the attributes of the first character it replaces, of the one before it when
    // nothing is replaced, or of the first character when inserted at the start. They are read
    // before the spans are cut and erased.
    Attributes inherited;
    if (to > from)
        inherited = attributesAtIndex(from);
    else if (from > 0)
        inherited = attributesAtIndex(from - 1);
    else
        inherited = attributesAtIndex(0);

    std::string inserted = sanitized(text);
    // Counted from the sanitized text, because a replaced byte can change the length.
    std::size_t insertedLength = base::utf16Length(inserted);
    std::size_t first = splitAt(from);
    std::size_t last = splitAt(to);
    spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(first),
                 spans_.begin() + static_cast<std::ptrdiff_t>(last));
    if (insertedLength > 0) {
        spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(first), Span{insertedLength, std::move(inherited)});
    }
    text_.replace(fromByte, toByte - fromByte, inserted);
    length_ = length_ - (to - from) + insertedLength;
    coalesce();
}

// Spans hold no positions, so the other's are added unchanged; coalesce then joins the two that
// meet at the seam if their attributes are equal.
void AttributedString::append(const AttributedString& other) {
    text_ += other.text_;
    length_ += other.length_;
    spans_.insert(spans_.end(), other.spans_.begin(), other.spans_.end());
    coalesce();
}

Size AttributedString::boundingSizeInStyle(const TextStyle& style, Size constraint) const {
    if (text_.empty()) return {};
    Laid laid;
    layOut(laid, text_, runs(), style, constraint);
    return laid.size;
}

Rect AttributedString::boundingRectWithSize(Size size, unsigned options, StringDrawingContext* context) const {
    Rect result;
    if (!text_.empty()) {
        bool fragments = options & StringDrawingUsesLineFragmentOrigin;
        Laid laid;
        layOut(laid, text_, runs(), plainStyle(options), fragments ? size : Size{});
        // Pango measures the baseline down from the layout's top. With a baseline at 12 and a
        // height of 15 the rectangle starts at -12 and reaches 3 below the origin.
        double baseline = static_cast<double>(pango_layout_get_baseline(laid.layout)) / PANGO_SCALE;
        // From the baseline origin the text reaches up by its first line's ascent.
        result = Rect(0, fragments ? 0 : -baseline, laid.size.width, laid.size.height);
    }
    // Written for an empty text too, so the caller does not read bounds left from an earlier call.
    if (context) context->totalBounds = result;
    return result;
}

Size AttributedString::size() const { return boundingRectWithSize({}, 0, nullptr).size; }

Size AttributedString::drawInRect(Context& context, const Rect& rect, const TextStyle& style) const {
    if (text_.empty()) return {};
    Laid laid;
    layOut(laid, text_, runs(), style, rect.size);
    double x = rect.origin.x;
    double y = rect.origin.y;
    bool clipWidth = false;
    // Without a width pango aligns nothing, so it is done by hand: text 60 wide in 100 leaves 40,
    // which moves centred text by 20 and right-aligned text by 40. Text 130 wide stays at the left
    // edge and is clipped.
    if (!laid.wraps && bounded(rect.size.width)) {
        PangoRectangle logical;
        pango_layout_get_extents(laid.layout, nullptr, &logical);
        double room = rect.size.width - static_cast<double>(logical.width) / PANGO_SCALE;
        if (room < 0)
            clipWidth = true;
        else if (style.alignment == TextAlignment::Center)
            x += room / 2;
        else if (style.alignment == TextAlignment::Right)
            x += room;
    }
    // The runs carry their own colours; the layer applies the context's alpha, blend mode and shadow.
    context.beginTransparencyLayer();
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    if (clipWidth || laid.clipsLines) {
        // An open side reaches to the edge of the current clip (cairo's fixed point cannot hold
        // arbitrarily large rectangles).
        double x1, y1, x2, y2;
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        // The clip's far edge is turned into a width from the rectangle's origin: an edge at 500
        // and an origin at 20 give 480. An origin beyond the edge gives 0, not a negative width.
        double width = clipWidth ? rect.size.width : std::max(0.0, x2 - rect.origin.x);
        double height = laid.clipsLines ? laid.visibleHeight : std::max(0.0, y2 - rect.origin.y);
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, width, height);
        cairo_clip(cr);
    }
    // The layout's top left corner goes to the current point, which must be set after the clip
    // because cairo_clip clears the path and the point with it.
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, laid.layout);
    cairo_restore(cr);
    context.endTransparencyLayer();
    return laid.size;
}

void AttributedString::drawWithRect(const Rect& rect, unsigned options, StringDrawingContext* context) const {
    // Measured before the context is looked up, so the caller's totalBounds is filled even when
    // nothing can be drawn.
    Rect used = boundingRectWithSize(rect.size, options, context);
    ContextPtr current = currentContext();
    if (!current || text_.empty()) return;
    // The measured y is minus the baseline, so an origin at 40 with a baseline at 12 puts the
    // text's top at 28 and its baseline at 40.
    bool fragments = options & StringDrawingUsesLineFragmentOrigin;
    // From the baseline origin the line is drawn above the rectangle's origin.
    Rect target = fragments ? rect : Rect(rect.origin.x, rect.origin.y + used.origin.y, 0, 0);
    drawInRect(*current, target, plainStyle(options));
}

// Writes each run's text followed by its attributes in braces, as in "Hi{key = value; }".
std::string AttributedString::description() const {
    std::ostringstream out;
    for (const auto& run : runs()) {
        out << base::utf16Substring(text_, run.range.location, run.range.length) << "{";
        for (const auto& [key, value] : run.attributes) {
            out << key << " = ";
            if (const FontPtr* font = std::get_if<FontPtr>(&value))
                out << (*font ? (*font)->description() : "(null)");
            else if (const Color* color = std::get_if<Color>(&value))
                out << color->description();
            else
                out << "paragraph style";
            out << "; ";
        }
        out << "}";
    }
    return out.str();
}

// Spans can be compared pair by pair because edits leave them coalesced: equal attributes over 5
// units are one span of 5, not 2 and 3. The total length follows from the text and needs no test.
bool operator==(const AttributedString& a, const AttributedString& b) {
    if (a.text_ != b.text_ || a.spans_.size() != b.spans_.size()) return false;
    for (std::size_t i = 0; i < a.spans_.size(); ++i) {
        if (a.spans_[i].length != b.spans_[i].length || !(a.spans_[i].attributes == b.spans_[i].attributes))
            return false;
    }
    return true;
}

}  // namespace gfx
