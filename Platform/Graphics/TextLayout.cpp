/*
 * Measures text by running the text engine's layout and keeping only the size.
 */
#include "Platform/Graphics/TextLayout.h"

#include "Platform/Graphics/detail/TextEngine.h"

namespace gfx {

Size sizeOfText(std::string_view text, const FontPtr& font) {
    TextStyle style;
    style.font = font;
    // Zero sets no line limit, just as the empty constraint sets none.
    style.numberOfLines = 0;
    return detail::TextEngine::current().layout(text, style, Size{}).size;
}

Size boundingSizeOfText(std::string_view text, const TextStyle& style, Size constraint) {
    return detail::TextEngine::current().layout(text, style, constraint).size;
}

}  // namespace gfx
