#pragma once
// What the give-feedback rows' labels share: made, measured and given the theme's hint fonts the
// same way. Main thread only (ui::View's setters, which these go through, check it).

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Label;
}  // namespace ui

namespace qrn {

// Text measured for a width "with unbounded height".
inline constexpr double QRNFeedbackUnboundedHeight = 100000;

gfx::Size qrnFeedbackTextSize(const ui::Label& label, gfx::Size constraint);
// A word-wrapped label of any number of lines with the localized text of the key.
std::shared_ptr<ui::Label> qrnFeedbackRowLabel(const std::string& key, gfx::FontPtr font, gfx::Color color,
                                               std::optional<gfx::Color> background);
// The theme's medium or regular hint font; none without a theme.
gfx::FontPtr qrnFeedbackFont(bool medium, double size);

}  // namespace qrn
