#pragma once
// Attributed text: UTF-8 text with attribute runs over ranges counted in UTF-16 units (as
// base/Text counts), measured and drawn with pango the way TextLayout lays out plain text. A value
// type: copies are independent; the mutating methods are those of the platform's mutable form.
// Ranges beyond the text are cut to it rather than refused.

#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/TextLayout.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gfx {

class Context;

// Attribute keys as the system names them.
inline constexpr const char* FontAttributeName = "NSFont";
inline constexpr const char* ForegroundColorAttributeName = "NSColor";
inline constexpr const char* ParagraphStyleAttributeName = "NSParagraphStyle";
// The older keys; an attributed text stores them as the keys above, so either reads the same value.
inline constexpr const char* TextAttributeFont = "UITextAttributeFont";
inline constexpr const char* TextAttributeTextColor = "UITextAttributeTextColor";

// How a paragraph lays out. Line heights are in points: the font's line height times the
// multiple (0: 1), then kept within the minimum and the maximum (0: no limit).
struct ParagraphStyle {
    double lineHeightMultiple = 0;
    double minimumLineHeight = 0;
    double maximumLineHeight = 0;
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;

    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

using AttributeValue = std::variant<FontPtr, Color, ParagraphStyle>;
using Attributes = std::map<std::string, AttributeValue>;

// The key an attribute is stored under (the older keys map to the current ones).
std::string canonicalAttributeKey(std::string_view key);

// Options of boundingRectWithSize and drawWithRect.
enum StringDrawingOptions : unsigned {
    // Lay out lines within the size from its top left; without it the text is one line whose
    // baseline starts at the origin.
    StringDrawingUsesLineFragmentOrigin = 1u << 0,
};

// Filled in by measuring and drawing when given.
struct StringDrawingContext {
    Rect totalBounds;
};

class AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(std::string text, Attributes attributes = {});

    const std::string& string() const { return text_; }
    // In UTF-16 units.
    std::size_t length() const { return length_; }

    // The attributes at the index and, when asked, the longest range around it that has the same.
    // An index at or past the end answers none (and an empty range).
    Attributes attributesAtIndex(std::size_t index, base::TextRange* effectiveRange = nullptr) const;
    std::optional<AttributeValue> attributeAtIndex(std::string_view key, std::size_t index,
                                                   base::TextRange* effectiveRange = nullptr) const;
    // Typed reads: none when the attribute is missing or of another kind.
    FontPtr fontAtIndex(std::size_t index) const;
    std::optional<Color> foregroundColorAtIndex(std::size_t index) const;
    std::optional<ParagraphStyle> paragraphStyleAtIndex(std::size_t index) const;

    // The runs of equal attributes in order, covering the whole text.
    struct Run {
        base::TextRange range;
        Attributes attributes;
    };
    std::vector<Run> runs() const;

    // ---- mutation ----
    // Replaces every attribute over the range.
    void setAttributes(const Attributes& attributes, base::TextRange range);
    // Adds (or replaces) one attribute over the range, keeping the others. A missing font means
    // nothing to add.
    void addAttribute(std::string_view key, AttributeValue value, base::TextRange range);
    void addAttributes(const Attributes& attributes, base::TextRange range);
    void removeAttribute(std::string_view key, base::TextRange range);
    // The new characters take the attributes of the first replaced character; when nothing is
    // replaced, those of the character before, or at the start those of the character after.
    void replaceCharactersInRange(base::TextRange range, std::string_view text);
    void append(const AttributedString& other);
    base::TextRange fullRange() const { return {0, length_}; }

    // ---- measuring and drawing ----
    // The rectangle the text takes within the size (0 or infinity: no limit) with the options;
    // ranges without a font are in 12-point Helvetica, without a colour in black.
    Rect boundingRectWithSize(Size size, unsigned options, StringDrawingContext* context) const;
    // The size of the text on one line.
    Size size() const;
    // Into the current context, as boundingRectWithSize lays it out in the rectangle's size.
    void drawWithRect(const Rect& rect, unsigned options, StringDrawingContext* context) const;
    void drawInRect(const Rect& rect) const { drawWithRect(rect, StringDrawingUsesLineFragmentOrigin, nullptr); }

    // For views that show attributed text: the style gives what ranges without attributes use
    // (font, colour, alignment, line-break mode) and the line count; measured and drawn within
    // the constraint from its top left, as TextLayout does plain text in the style.
    Size boundingSizeInStyle(const TextStyle& style, Size constraint) const;
    Size drawInRect(Context& context, const Rect& rect, const TextStyle& style) const;

    std::string description() const;

    // Same text and same attributes over the same ranges.
    friend bool operator==(const AttributedString& a, const AttributedString& b);

private:
    struct Span {
        std::size_t length;  // UTF-16 units
        Attributes attributes;
    };
    // Splits the spans so that an offset starts a span; answers that span's position.
    std::size_t splitAt(std::size_t offset);
    void coalesce();
    base::TextRange clamped(base::TextRange range) const;
    template <typename Change>
    void changeAttributes(base::TextRange range, Change change);

    std::string text_;
    std::size_t length_ = 0;
    std::vector<Span> spans_;  // empty for an empty text
};

}  // namespace gfx
