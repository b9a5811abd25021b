#pragma once
// Text measuring in the platform's terms: one line in a font, or lines broken within a width and
// cut at a height or a line count, with alignment and the line-break modes (the numbers are the
// platform's). Drawing is Context::drawText, which lays out the same way.

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Geometry.h"

#include <string_view>

namespace gfx {

enum class TextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };

enum class LineBreakMode {
    WordWrap = 0,        // break at words; a word longer than the line breaks between characters
    CharWrap = 1,        // break between any characters
    Clip = 2,            // break at words, cut what does not fit
    TruncateHead = 3,    // "…" replaces the start of the last line shown
    TruncateTail = 4,    // "…" replaces the end of the last line shown
    TruncateMiddle = 5,  // "…" replaces the middle of the last line shown
};

struct TextStyle {
    FontPtr font;  // none: "Helvetica" at 12 points
    Color color = Color::blackColor();
    TextAlignment alignment = TextAlignment::Left;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    // 1 keeps the text on one line; 0 allows as many lines as the height takes.
    int numberOfLines = 0;
    bool underline = false;
    // A fixed line height in points (minimum = maximum); 0 keeps the font's.
    double lineHeight = 0;
};

// The size of the text on one line in the font, without any limit.
Size sizeOfText(std::string_view text, const FontPtr& font);

// The size the text takes when laid out in the style within the constraint: a width of 0 or
// infinity does not wrap, a height of 0 or infinity sets no limit. Only whole lines that fit the
// height count (always at least the first); the width never exceeds the constraint's. Empty text
// measures (0, 0).
Size boundingSizeOfText(std::string_view text, const TextStyle& style, Size constraint);

}  // namespace gfx
