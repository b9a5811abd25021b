/*
 * Paints the backdrop in one pass from a table of fixed geometry. drawRect looks up the set for
 * the screen height, builds the band, the drop and a clip path from it, and sets the clip before
 * either fill, so the hole stays unpainted. With an unknown height it logs a message, and the two
 * fills run on empty paths and draw nothing.
 */
#include "Wakro/ZKBackgroundView.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/Graphics/Path.h"
#include "Wakro/ZKSupport.h"

#include <optional>

namespace zk {

namespace {

// Places in points from the top left of an upright screen; hole is the bounding box of a circle.
struct BackdropGeometry {
    gfx::Rect band;
    gfx::Rect hole;
    DropOutline drop;
};

// Only the exact heights match. In each set the hole shares its centre with the drop's round lower
// end: at 568 both centre on (160, 518) with radii 26 and 30, leaving a ring of 4 points.
std::optional<BackdropGeometry> backdropFor(int height) {
    switch (height) {
        case 1024:
            return BackdropGeometry{{0, 730, 768, 140},
                                    {345, 900, 78, 78},
                                    {{384, 984},
                                     {{{429, 939}, {408.85, 984}, {429, 963.85}},
                                      {{384, 849}, {429, 914.15}, {399, 849}},
                                      {{339, 939}, {369, 849}, {339, 914.15}},
                                      {{384, 984}, {339, 963.85}, {359.15, 984}}}}};
        case 568:
            return BackdropGeometry{{0, 405, 320, 70},
                                    {134, 492, 52, 52},
                                    {{160, 548},
                                     {{{190, 518}, {176.57, 548}, {190, 534.57}},
                                      {{160, 458}, {190, 501.43}, {170, 458}},
                                      {{130, 518}, {150, 458}, {130, 501.43}},
                                      {{160, 548}, {130, 534.57}, {143.43, 548}}}}};
        // The 568 set moved up, the hole and drop by 88 points and the band by 90.
        case 480:
            return BackdropGeometry{{0, 315, 320, 70},
                                    {134, 404, 52, 52},
                                    {{160, 460},
                                     {{{190, 430}, {176.57, 460}, {190, 446.57}},
                                      {{160, 370}, {190, 413.43}, {170, 370}},
                                      {{130, 430}, {150, 370}, {130, 413.43}},
                                      {{160, 460}, {130, 446.57}, {143.43, 460}}}}};
        default: return std::nullopt;
    }
}

}  // namespace

gfx::Path DropOutline::path() const {
    gfx::Path path;
    path.moveTo(start);
    // Each curve starts where the one before ended. The fourth ends on the start point again, so
    // closing adds no visible line.
    for (const auto& curve : curves) path.curveTo(curve.end, curve.control1, curve.control2);
    path.close();
    return path;
}

void ZKBackgroundView::drawRect(const gfx::Rect&) {
    auto context = gfx::currentContext();
    if (!context) return;
    screenHeight_ = mainScreenHeight();
    gfx::Path band, drop;
    gfx::Path clip = gfx::Path::rect(bounds());
    if (auto geometry = backdropFor(screenHeight_)) {
        band.addRect(geometry->band);
        clip.addEllipse(geometry->hole);
        drop = geometry->drop.path();
    } else {
        base::log(InvalidScreenHeightMessage);
    }
    context->beginPath();
    context->addPath(clip);
    // Under the even-odd rule a point in the circle lies inside both the rectangle and the
    // ellipse, counts twice and falls outside the clip.
    context->eoClip();
    // The container view lays white at 0.3 over the same band, so together they cover 1 - 0.65 *
    // 0.7 = 0.545.
    context->setFillColor(gfx::Color(1, 1, 1, 0.35));
    context->beginPath();
    context->addPath(band);
    context->fillPath();
    context->setFillColor(gfx::Color::whiteColor());
    context->beginPath();
    context->addPath(drop);
    context->fillPath();
}

}  // namespace zk
