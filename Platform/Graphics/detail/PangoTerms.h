#pragma once
// The platform's text terms in pango's: sizes in pango units, line-break modes, alignment, and the
// font of text that names none. Shared by plain and attributed text.

#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/TextLayout.h"

#include <pango/pango.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace gfx::detail {

inline bool bounded(double v) { return v > 0 && std::isfinite(v); }

inline int pangoUnits(double points) {
    double units = std::round(points * PANGO_SCALE);
    return static_cast<int>(std::clamp(units, 0.0, static_cast<double>(INT_MAX / 2)));
}

inline bool truncates(LineBreakMode mode) {
    return mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateTail ||
           mode == LineBreakMode::TruncateMiddle;
}

inline PangoEllipsizeMode ellipsizeMode(LineBreakMode mode) {
    switch (mode) {
        case LineBreakMode::TruncateHead: return PANGO_ELLIPSIZE_START;
        case LineBreakMode::TruncateMiddle: return PANGO_ELLIPSIZE_MIDDLE;
        case LineBreakMode::TruncateTail: return PANGO_ELLIPSIZE_END;
        default: return PANGO_ELLIPSIZE_NONE;
    }
}

inline PangoAlignment pangoAlignment(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::Center: return PANGO_ALIGN_CENTER;
        case TextAlignment::Right: return PANGO_ALIGN_RIGHT;
        default: return PANGO_ALIGN_LEFT;
    }
}

// The lines of a laid-out text that are shown: the first always, then those within the line count
// (0: any) and, when the height is bounded, those that end within it.
struct VisibleLines {
    int count = 0;
    double width = 0;   // the widest shown line
    double bottom = 0;  // where the last shown line ends
    bool cutsLines = false;
};

inline VisibleLines visibleLines(PangoLayout* layout, int numberOfLines, bool boundedHeight, double height) {
    VisibleLines lines;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int lineIndex = 0;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        double lineBottom = static_cast<double>(logical.y + logical.height) / PANGO_SCALE;
        bool withinLines = numberOfLines <= 0 || lineIndex < numberOfLines;
        bool withinHeight = !boundedHeight || lineBottom <= height + 0.01;
        if (lineIndex > 0 && !(withinLines && withinHeight)) break;
        ++lines.count;
        lines.bottom = lineBottom;
        lines.width = std::max(lines.width, static_cast<double>(logical.width) / PANGO_SCALE);
        ++lineIndex;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    lines.cutsLines = lines.count < pango_layout_get_line_count(layout);
    return lines;
}

// "Helvetica" at 12 points.
inline const FontPtr& defaultFont() {
    static const FontPtr& font =
        *new FontPtr(Font::named("Helvetica", 12));  // never destroyed: threads read it while the process quits
    return font;
}

}  // namespace gfx::detail
