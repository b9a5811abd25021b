/*
 * Places views by arithmetic on two values, the size in the bounds and the centre. The origin is
 * derived from both, the edges from origin and size, and the movers end in qrn_setOrigin, which
 * turns an origin back into a centre. Because the origin depends on the size, a view must have its
 * final size before it is positioned. The centring helpers round their offset to whole points,
 * while pinning and stacking use the numbers they are given.
 */
#include "Norvella/Utility/Categories/UIView+QRNLayout.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"

#include <cmath>

namespace qrn {

namespace {

double nearest(double value) { return std::round(static_cast<float>(value)); }

// Pinning moves a view without resizing it, so it cannot meet both edges of one axis. Top with
// bottom (1 + 4) is refused, top with left (1 + 2) is allowed. Callers must return on true, before
// anything has moved.
bool refusesOppositeEdges(std::uint32_t edges) {
    bool horizontal = (edges & QRNViewEdgeLeft) && (edges & QRNViewEdgeRight);
    bool vertical = (edges & QRNViewEdgeTop) && (edges & QRNViewEdgeBottom);
    if (!horizontal && !vertical) return false;
    base::log(base::format("Cannot stick to the edges on the same axis, provided edges: %d", static_cast<int>(edges)));
    return true;
}

gfx::EdgeInsets uniform(double spacing) { return {spacing, spacing, spacing, spacing}; }
// The point (5, 8) gives 8 at top and bottom and 5 at left and right.
gfx::EdgeInsets fromOffset(gfx::Point offset) { return {offset.y, offset.x, offset.y, offset.x}; }

}  // namespace

gfx::Size qrn_size(const ui::View& view) { return view.bounds().size; }

void qrn_setSize(ui::View& view, gfx::Size size) {
    gfx::Rect bounds = view.bounds();
    // Only the size changes, so the view grows about its centre: 10 points more width moves the
    // left edge 5 points left. Set the origin again afterwards if that edge must stay.
    bounds.size = size;
    view.setBounds(bounds);
}

double qrn_width(const ui::View& view) { return qrn_size(view).width; }
double qrn_height(const ui::View& view) { return qrn_size(view).height; }
void qrn_setWidth(ui::View& view, double width) { qrn_setSize(view, {width, qrn_height(view)}); }
void qrn_setHeight(ui::View& view, double height) { qrn_setSize(view, {qrn_width(view), height}); }

gfx::Point qrn_origin(const ui::View& view) {
    gfx::Point centre = view.center();
    return {centre.x - qrn_width(view) / 2, centre.y - qrn_height(view) / 2};
}

void qrn_setOrigin(ui::View& view, gfx::Point origin) {
    // Origin (10, 20) with size 100 by 40 gives the centre (60, 40).
    view.setCenter({origin.x + qrn_width(view) / 2, origin.y + qrn_height(view) / 2});
}

double qrn_x(const ui::View& view) { return qrn_origin(view).x; }
double qrn_y(const ui::View& view) { return qrn_origin(view).y; }
// The other coordinate is read back and passed on, so a move along one axis leaves the other as it
// was.
void qrn_setX(ui::View& view, double x) { qrn_setOrigin(view, {x, qrn_y(view)}); }
void qrn_setY(ui::View& view, double y) { qrn_setOrigin(view, {qrn_x(view), y}); }
double qrn_topEdge(const ui::View& view) { return qrn_y(view); }
double qrn_leftEdge(const ui::View& view) { return qrn_x(view); }
double qrn_bottomEdge(const ui::View& view) { return qrn_y(view) + qrn_height(view); }
double qrn_rightEdge(const ui::View& view) { return qrn_x(view) + qrn_width(view); }

void qrn_centerHorizontallyInParent(ui::View& view) {
    // A parent 101 wide and a view 50 wide give 25.5, so x becomes 26.
    if (auto parent = view.superview()) qrn_setX(view, nearest((qrn_width(*parent) - qrn_width(view)) / 2));
}

void qrn_centerVerticallyInParent(ui::View& view) {
    if (auto parent = view.superview()) qrn_setY(view, nearest((qrn_height(*parent) - qrn_height(view)) / 2));
}

void qrn_centerVerticallyWithView(ui::View& view, const ui::View& other) {
    // Only the offset is rounded; the other view's edge is added as it is, so a fractional edge
    // gives a fractional position. The edge is in the coordinates of the other view's superview,
    // so both views should share one.
    qrn_setY(view, qrn_topEdge(other) + nearest((qrn_height(other) - qrn_height(view)) / 2));
}

void qrn_centerHorizontallyWithView(ui::View& view, const ui::View& other) {
    qrn_setX(view, qrn_leftEdge(other) + nearest((qrn_width(other) - qrn_width(view)) / 2));
}

void qrn_linearVerticalLayoutForViews(ui::View&, const std::vector<ui::ViewPtr>& views, double position,
                                      double spacing) {
    // Each view starts where the last one ended plus the spacing: heights 20 and 30 from position
    // 10 with spacing 5 give 10 and 35. Null entries take neither room nor spacing. The x
    // positions stay as they are.
    for (const auto& each : views) {
        if (!each) continue;
        qrn_setY(*each, position);
        position += qrn_height(*each) + spacing;
    }
}

void qrn_linearHorizontalLayoutForViews(ui::View&, const std::vector<ui::ViewPtr>& views, double position,
                                        double spacing) {
    for (const auto& each : views) {
        if (!each) continue;
        qrn_setX(*each, position);
        position += qrn_width(*each) + spacing;
    }
}

namespace {

// The length function picks the axis, so one sum serves heights and widths: 20 and 30 with spacing
// 5 make 55.
double stackLength(const std::vector<ui::ViewPtr>& views, double spacing, double (*length)(const ui::View&)) {
    double total = 0;
    for (const auto& each : views) {
        if (!each) continue;
        total += length(*each);
        if (each != views.back()) total += spacing;
    }
    return total;
}

}  // namespace

void qrn_centerVerticallyGroupOfViews(ui::View& view, const std::vector<ui::ViewPtr>& views, double spacing,
                                      double offset) {
    double total = stackLength(views, spacing, &qrn_height);
    // The offset is added after rounding. In a view 100 high, a stack of 55 starts at 22.5,
    // rounded to 23; an offset of 2 makes it 25. The views are placed in the receiver's
    // coordinates, so they should be its subviews.
    qrn_linearVerticalLayoutForViews(view, views, nearest((qrn_height(view) - total) / 2) + offset, spacing);
}

void qrn_centerHorizontallyGroupOfViews(ui::View& view, const std::vector<ui::ViewPtr>& views, double spacing, double) {
    double total = stackLength(views, spacing, &qrn_width);
    qrn_linearHorizontalLayoutForViews(view, views, nearest((qrn_width(view) - total) / 2), spacing);
}

void qrn_stickToEdges(ui::View& view, std::uint32_t edges) { qrn_stickToEdges(view, edges, gfx::EdgeInsets{}); }
void qrn_stickToEdges(ui::View& view, std::uint32_t edges, double spacing) {
    qrn_stickToEdges(view, edges, uniform(spacing));
}
void qrn_stickToEdges(ui::View& view, std::uint32_t edges, gfx::Point offset) {
    qrn_stickToEdges(view, edges, fromOffset(offset));
}

void qrn_stickToEdges(ui::View& view, std::uint32_t edges, const gfx::EdgeInsets& insets) {
    if (refusesOppositeEdges(edges)) return;
    auto parent = view.superview();
    // Without a superview its size counts as 0 by 0. Top and left do not use it.
    double parentWidth = parent ? qrn_width(*parent) : 0;
    double parentHeight = parent ? qrn_height(*parent) : 0;
    // The axes are handled apart, so a corner such as top with left sets both, and an axis without
    // an edge bit keeps its position. For the bottom, a parent 200 high, a view 50 high and an
    // inset of 10 give y 140.
    if (edges & QRNViewEdgeTop)
        qrn_setY(view, insets.top);
    else if (edges & QRNViewEdgeBottom)
        qrn_setY(view, parentHeight - qrn_height(view) - insets.bottom);
    if (edges & QRNViewEdgeLeft)
        qrn_setX(view, insets.left);
    else if (edges & QRNViewEdgeRight)
        qrn_setX(view, parentWidth - qrn_width(view) - insets.right);
}

void qrn_stickToEdges(ui::View& view, std::uint32_t edges, const ui::View& other) {
    qrn_stickToEdges(view, edges, other, gfx::EdgeInsets{});
}
void qrn_stickToEdges(ui::View& view, std::uint32_t edges, const ui::View& other, double spacing) {
    qrn_stickToEdges(view, edges, other, uniform(spacing));
}
void qrn_stickToEdges(ui::View& view, std::uint32_t edges, const ui::View& other, gfx::Point offset) {
    qrn_stickToEdges(view, edges, other, fromOffset(offset));
}

void qrn_stickToEdges(ui::View& view, std::uint32_t edges, const ui::View& other, const gfx::EdgeInsets& insets) {
    if (refusesOppositeEdges(edges)) return;
    // Insets push away from the other view. With its top at 100, a view 30 high and an inset of 5
    // land at y 65, leaving a gap of 5; with its bottom at 140, the view starts at 145. Both views
    // should share a superview, as the edges are used unconverted.
    if (edges & QRNViewEdgeTop) qrn_setY(view, qrn_topEdge(other) - qrn_height(view) - insets.top);
    if (edges & QRNViewEdgeLeft) qrn_setX(view, qrn_leftEdge(other) - qrn_width(view) - insets.left);
    if (edges & QRNViewEdgeBottom) qrn_setY(view, qrn_bottomEdge(other) + insets.bottom);
    if (edges & QRNViewEdgeRight) qrn_setX(view, qrn_rightEdge(other) + insets.right);
}

}  // namespace qrn
