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

// "Helvetica" at 12 points.
inline const FontPtr& defaultFont() {
    static const FontPtr font = Font::named("Helvetica", 12);
    return font;
}

}  // namespace gfx::detail
