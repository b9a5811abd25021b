#pragma once
// A frame-free layout vocabulary for views: sizes, origins and edges are read from the bounds and
// the centre, never from the frame, so they stay right under a transform. Main thread only (ui::View's setters, which
// it places views through, check it).

#include "Platform/Graphics/Geometry.h"
#include "Platform/UIKit/View.h"

#include <cstdint>
#include <vector>

namespace qrn {

// Edge bits for pinning.
enum QRNViewEdge : std::uint32_t {
    QRNViewEdgeTop = 1,
    QRNViewEdgeLeft = 2,
    QRNViewEdgeBottom = 4,
    QRNViewEdgeRight = 8,
};

gfx::Size qrn_size(const ui::View& view);
// Keeps the bounds' origin, so the view keeps its centre.
void qrn_setSize(ui::View& view, gfx::Size size);
double qrn_width(const ui::View& view);
double qrn_height(const ui::View& view);
void qrn_setWidth(ui::View& view, double width);
void qrn_setHeight(ui::View& view, double height);
// The centre less half the size.
gfx::Point qrn_origin(const ui::View& view);
void qrn_setOrigin(ui::View& view, gfx::Point origin);
double qrn_x(const ui::View& view);
double qrn_y(const ui::View& view);
void qrn_setX(ui::View& view, double x);
void qrn_setY(ui::View& view, double y);
double qrn_topEdge(const ui::View& view);
double qrn_leftEdge(const ui::View& view);
double qrn_bottomEdge(const ui::View& view);
double qrn_rightEdge(const ui::View& view);

// Whole points, halves away from zero. Without a superview nothing moves.
void qrn_centerHorizontallyInParent(ui::View& view);
void qrn_centerVerticallyInParent(ui::View& view);
void qrn_centerVerticallyWithView(ui::View& view, const ui::View& other);
void qrn_centerHorizontallyWithView(ui::View& view, const ui::View& other);

void qrn_linearVerticalLayoutForViews(ui::View& view, const std::vector<ui::ViewPtr>& views, double startingPosition,
                                      double spacing);
void qrn_linearHorizontalLayoutForViews(ui::View& view, const std::vector<ui::ViewPtr>& views, double startingPosition,
                                        double spacing);
// A stack of views centred in the receiver.
void qrn_centerVerticallyGroupOfViews(ui::View& view, const std::vector<ui::ViewPtr>& views, double spacing = 0,
                                      double offset = 0);
// The offset is accepted for symmetry and not applied.
void qrn_centerHorizontallyGroupOfViews(ui::View& view, const std::vector<ui::ViewPtr>& views, double spacing = 0,
                                        double offset = 0);

// Moves the view once against inner edges of its superview; both edges of one axis are refused
// (logged, nothing moves).
void qrn_stickToEdges(ui::View& view, std::uint32_t edges);
void qrn_stickToEdges(ui::View& view, std::uint32_t edges, double spacing);
// Horizontal offset for left and right, vertical for top and bottom.
void qrn_stickToEdges(ui::View& view, std::uint32_t edges, gfx::Point offset);
void qrn_stickToEdges(ui::View& view, std::uint32_t edges, const gfx::EdgeInsets& insets);
// Moves the view once against the outside of the other view's edges.
void qrn_stickToEdges(ui::View& view, std::uint32_t edges, const ui::View& other);
void qrn_stickToEdges(ui::View& view, std::uint32_t edges, const ui::View& other, double spacing);
void qrn_stickToEdges(ui::View& view, std::uint32_t edges, const ui::View& other, gfx::Point offset);
void qrn_stickToEdges(ui::View& view, std::uint32_t edges, const ui::View& other, const gfx::EdgeInsets& insets);

}  // namespace qrn
