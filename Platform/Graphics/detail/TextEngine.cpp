/*
 * Shapes and measures text for one thread and keeps the results in a least-recently-used cache. A
 * request first drops everything if the font generation has moved, then looks up a key made of the
 * text, the font and the style and constraint in whole units. A hit moves to the front of the
 * list; a miss is laid out, measured and stored there. The index holds iterators into the list, so
 * both must change together, and each entry owns one reference to its layout.
 */
#include "Platform/Graphics/detail/TextEngine.h"
#include "Platform/Graphics/detail/FontConfiguration.h"
#include "Platform/Graphics/detail/PangoTerms.h"

#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace gfx::detail {

namespace {

constexpr std::size_t CacheCapacity = 512;

}  // namespace

// Takes in every field that equality compares. The font counts by address, and an unbounded side's
// -1 simply wraps to a large unsigned value.
std::size_t TextEngine::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>()(k.text);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<const void*>()(k.font));
    mix(static_cast<std::size_t>(k.width));
    mix(static_cast<std::size_t>(k.height));
    mix(static_cast<std::size_t>(k.lines));
    mix(static_cast<std::size_t>(k.mode) * 31 + static_cast<std::size_t>(k.alignment));
    mix(static_cast<std::size_t>(k.underline));
    mix(static_cast<std::size_t>(k.lineHeight));
    return h;
}

// Built on a thread's first call and destroyed when that thread ends, so nothing here locks;
// results must not be handed to another thread.
TextEngine& TextEngine::current() {
    static thread_local TextEngine engine;
    return engine;
}

TextEngine::TextEngine() {
    awaitFontConfiguration();  // the font map would start a load of its own beside it
    fontMap_ = pango_cairo_font_map_new();
    context_ = pango_font_map_create_context(fontMap_);
    // Layouts itemize in the default language already; named here, a font loaded for its metrics
    // comes from the set its layouts use, not from a second one matched and sorted without it.
    pango_context_set_language(context_, pango_language_get_default());
    // Unhinted metrics and unrounded glyph positions: text lays out the same at every scale, so
    // a measurement made at 1x holds for drawing at 2x.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context_, FALSE);
    generation_ = fontGeneration();
}

TextEngine::~TextEngine() {
    // The entries hold bare layout pointers, so clearing the list alone would leak them.
    for (auto& entry : entries_) g_object_unref(entry.text.layout);
    entries_.clear();
    index_.clear();
    g_object_unref(context_);
    g_object_unref(fontMap_);
}

// Also reached through context() and loadFont(), so those calls too can end the life of a
// reference that layout() returned.
void TextEngine::refreshIfFontsChanged() {
    std::uint64_t now = fontGeneration();
    if (now == generation_) return;
    generation_ = now;
    for (auto& entry : entries_) g_object_unref(entry.text.layout);
    entries_.clear();
    index_.clear();
    if (PANGO_IS_FC_FONT_MAP(fontMap_)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(fontMap_));
    pango_context_changed(context_);
}

PangoContext* TextEngine::context() {
    refreshIfFontsChanged();
    return context_;
}

PangoFont* TextEngine::loadFont(const PangoFontDescription* description) {
    // Goes through context() rather than context_, so that a font change is noticed before the
    // lookup.
    return pango_font_map_load_font(fontMap_, context(), description);
}

const LaidOutText& TextEngine::layout(std::string_view text, const TextStyle& style, Size constraint) {
    refreshIfFontsChanged();
    const FontPtr& font = style.font ? style.font : defaultFont();
    bool boundedWidth = bounded(constraint.width);
    bool boundedHeight = bounded(constraint.height);
    // Rounding to pango units lets nearly equal constraints share an entry: 100 and 100.0001
    // points both give 102400. Unbounded is -1, distinct from a tiny bound that rounds to 0.
    Key key{std::string(text),
            font.get(),
            boundedWidth ? pangoUnits(constraint.width) : -1,
            boundedHeight ? pangoUnits(constraint.height) : -1,
            std::max(0, style.numberOfLines),
            static_cast<int>(style.lineBreakMode),
            static_cast<int>(style.alignment),
            style.underline,
            pangoUnits(std::max(0.0, style.lineHeight))};
    auto found = index_.find(key);
    if (found != index_.end()) {
        // Splicing relinks the node without invalidating iterators, so the index needs no update.
        entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->text;
    }

    PangoLayout* layout = pango_layout_new(context_);
    if (font) pango_layout_set_font_description(layout, font->pangoDescription());
    // Pango needs valid UTF-8. Bad bytes are replaced in a copy only, while the key keeps the
    // original bytes, so the same bad text is found again.
    if (g_utf8_validate(key.text.data(), static_cast<gssize>(key.text.size()), nullptr)) {
        pango_layout_set_text(layout, key.text.data(), static_cast<int>(key.text.size()));
    } else {
        gchar* valid = g_utf8_make_valid(key.text.data(), static_cast<gssize>(key.text.size()));
        pango_layout_set_text(layout, valid, -1);
        g_free(valid);
    }

    PangoAttrList* attributes = pango_attr_list_new();
    if (style.underline) pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    // Tests the rounded value, so a line height too small for one pango unit counts as none.
    if (key.lineHeight > 0) pango_attr_list_insert(attributes, pango_attr_line_height_new_absolute(key.lineHeight));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);

    LaidOutText result;
    result.layout = layout;
    bool singleLine = style.numberOfLines == 1;
    bool truncating = truncates(style.lineBreakMode);
    // A single line that does not truncate gets no width: pango would wrap it, and its alignment
    // is left to whoever draws it.
    if (boundedWidth && (!singleLine || truncating)) {
        result.wraps = true;
        pango_layout_set_width(layout, key.width);
        pango_layout_set_wrap(layout,
                              style.lineBreakMode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout, pangoAlignment(style.alignment));
        pango_layout_set_justify(layout, style.alignment == TextAlignment::Justified);
        if (truncating) {
            // Pango ellipsizes by height here, so a line count becomes a height with half a line
            // to spare. Three lines of 20 points give 70: the third ends at 60, a fourth would
            // need 80. A smaller height constraint wins.
            double lineHeight = key.lineHeight > 0 ? style.lineHeight : (font ? font->lineHeight() : 0);
            double limit = boundedHeight ? constraint.height : INFINITY;
            if (singleLine)
                limit = std::min(limit, lineHeight * 1.5);
            else if (style.numberOfLines > 1)
                limit = std::min(limit, lineHeight * (style.numberOfLines + 0.5));
            // Without a line count or a bounded height the limit stays infinite, and the text
            // wraps in full with no ellipsis.
            if (std::isfinite(limit)) {
                pango_layout_set_ellipsize(layout, ellipsizeMode(style.lineBreakMode));
                pango_layout_set_height(layout, pangoUnits(limit));
            }
        }
    }

    // Empty text keeps a zero size, although pango would report one line with a height.
    if (!key.text.empty()) {
        VisibleLines lines = visibleLines(layout, style.numberOfLines, boundedHeight, constraint.height);
        result.clipsLines = lines.cutsLines;
        result.visibleHeight = lines.bottom;
        // An unwrapped line may run past the constraint: 150 points wide within 100 is reported as
        // 100.
        result.size = Size{boundedWidth ? std::min(lines.width, constraint.width) : lines.width, lines.bottom};
    }

    // The entry's font reference also keeps its address from being reused by another font, which
    // would then match this key.
    entries_.push_front(Entry{key, font, result});
    index_[key] = entries_.begin();
    // Evicting after the insertion takes the oldest entry, not the new one. The index entry goes
    // before pop_back destroys the key it is looked up by.
    if (entries_.size() > CacheCapacity) {
        g_object_unref(entries_.back().text.layout);
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
    return entries_.front().text;
}

}  // namespace gfx::detail
