#pragma once
// The calling thread's pango state: one context on a font map of its own, and a cache of
// finished layouts, so that drawing the same label again costs no new shaping.

#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/TextLayout.h"

#include <pango/pangocairo.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace gfx::detail {

// A laid-out text and what its users need of it, in points.
struct LaidOutText {
    PangoLayout* layout = nullptr;
    Size size;                 // the measured size (visible lines only, width within the constraint)
    double visibleHeight = 0;  // the height of the lines that are shown
    bool clipsLines = false;   // lines beyond visibleHeight are laid out and must be clipped away
    bool wraps = false;        // laid out in the given width (pango aligns); otherwise one free line
};

class TextEngine {
public:
    static TextEngine& current();

    PangoContext* context();
    PangoFont* loadFont(const PangoFontDescription* description);
    // The layout of the text in the style within the constraint (0 or infinite: unbounded),
    // from the cache when it was made before. The result stays valid until the next call.
    const LaidOutText& layout(std::string_view text, const TextStyle& style, Size constraint);

    ~TextEngine();

private:
    TextEngine();
    void refreshIfFontsChanged();

    struct Key {
        std::string text;
        const Font* font;
        int width;
        int height;
        int lines;
        int mode;
        int alignment;
        bool underline;
        int lineHeight;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        Key key;
        FontPtr font;  // keeps the description alive while cached
        LaidOutText text;
    };

    PangoFontMap* fontMap_ = nullptr;
    PangoContext* context_ = nullptr;
    std::uint64_t generation_ = 0;
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
};

}  // namespace gfx::detail
