/*
 * Measures and draws chart legends, and places single-line texts around a point. One flow routine
 * computes the item rectangles for both legendHeight and drawLegend, so a view can reserve the
 * height first and later draw into a rectangle of the same width with the same line breaks. A
 * legend without a font gets the system font at size 11 in both.
 */
#include "Platform/Components/Charts/ChartDrawing.h"

#include "Platform/Graphics/TextLayout.h"

#include <algorithm>

namespace charts {

gfx::FontPtr fontOr(const gfx::FontPtr& font, double size) { return font ? font : gfx::Font::systemFont(size); }

namespace {

// Each item's rectangle within a rectangle starting at the origin, flowed into the width.
std::vector<gfx::Rect> flow(const Legend& legend, const std::vector<LegendItem>& items, double width) {
    std::vector<gfx::Rect> rects;
    auto font = fontOr(legend.font, 11);
    double lineHeight = std::max(legend.formSize, font->lineHeight());
    double x = 0, y = 0;
    for (const auto& item : items) {
        // The 4 is the gap between form and text; drawLegend starts the text at the same offset.
        double w = legend.formSize + 4 + gfx::sizeOfText(item.label, font).width;
        // An item wider than the whole width still goes at the start of a line, without leaving an
        // empty line above it. With a width of 100, an xEntrySpace of 6 and items 50 wide, the
        // first leaves x at 62, and 62 + 50 passes 100, so the second wraps.
        if (x > 0 && x + w > width) {
            x = 0;
            y += lineHeight + legend.yEntrySpace;
        }
        rects.push_back({x, y, w, lineHeight});
        x += w + legend.xEntrySpace + 6;
    }
    return rects;
}

}  // namespace

double legendHeight(const Legend& legend, const std::vector<LegendItem>& items, double width) {
    if (!legend.enabled || items.empty()) return 0;
    auto rects = flow(legend, items, width);
    // Items flow downwards, so the last one's bottom edge is the height of the whole legend.
    return rects.back().maxY();
}

void drawLegend(gfx::Context& context, const Legend& legend, const std::vector<LegendItem>& items,
                const gfx::Rect& rect) {
    if (!legend.enabled || items.empty() || rect.isEmpty()) return;
    auto font = fontOr(legend.font, 11);
    auto rects = flow(legend, items, rect.width());
    for (size_t i = 0; i < items.size(); ++i) {
        gfx::Rect r = rects[i].offsetBy(rect.minX(), rect.minY());
        double s = legend.formSize;
        // Centred on the line, which is taller than the form when the font's line height exceeds
        // formSize.
        gfx::Rect form{r.minX(), r.midY() - s / 2, s, s};
        context.setFillColor(items[i].color);
        context.setStrokeColor(items[i].color);
        switch (legend.form) {
            case LegendForm::Square: context.fillRect(form); break;
            case LegendForm::Circle: context.fillEllipseInRect(form); break;
            case LegendForm::Line:
                context.setLineWidth(2);
                context.strokeLineSegments({{form.minX(), form.midY()}, {form.maxX(), form.midY()}});
                break;
        }
        gfx::TextStyle style;
        style.font = font;
        style.color = legend.textColor;
        style.numberOfLines = 1;
        double textHeight = font->lineHeight();
        context.drawText(items[i].label, {form.maxX() + 4, r.midY() - textHeight / 2}, style);
    }
}

void drawTextAt(gfx::Context& context, const std::string& text, gfx::Point point, const gfx::FontPtr& font,
                const gfx::Color& color, int alignment) {
    if (text.empty()) return;
    gfx::Size size = gfx::sizeOfText(text, font);
    double x = point.x - size.width / 2;
    if (alignment < 0) x = point.x - size.width;
    if (alignment > 0) x = point.x;
    gfx::TextStyle style;
    style.font = font;
    style.color = color;
    style.numberOfLines = 1;
    context.drawText(text, {x, point.y - size.height / 2}, style);
}

}  // namespace charts
