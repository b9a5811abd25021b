#pragma once
// Drawing shared by the chart views: the legend, and texts placed by a point.

#include "Platform/Components/Charts/ChartData.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Geometry.h"

#include <string>
#include <vector>

namespace charts {

gfx::FontPtr fontOr(const gfx::FontPtr& font, double size);
// The height the legend's items take when flowed into that width (0 when off or empty).
double legendHeight(const Legend& legend, const std::vector<LegendItem>& items, double width);
// Flows the items into the rectangle, left to right, line by line.
void drawLegend(gfx::Context& context, const Legend& legend, const std::vector<LegendItem>& items,
                const gfx::Rect& rect);
// Draws the text centred on the point (alignment -1: ending at it, +1: starting at it).
void drawTextAt(gfx::Context& context, const std::string& text, gfx::Point point, const gfx::FontPtr& font,
                const gfx::Color& color, int alignment = 0);

}  // namespace charts
