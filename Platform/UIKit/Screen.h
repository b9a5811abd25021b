#pragma once
// The main screen, from the device profile: its bounds in points and its scale. From system
// version 8.0 on the bounds follow the interface orientation (a landscape interface has a wide
// screen); before, they are always the portrait ones. The fixed coordinate space is the
// portrait one in every case.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UIKit/Types.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class Screen;
using ScreenPtr = std::shared_ptr<Screen>;

class Screen : public base::Object {
    struct Private {
        explicit Private() = default;
    };

public:
    explicit Screen(Private) {}
    static ScreenPtr mainScreen();
    static std::vector<ScreenPtr> screens();

    gfx::Rect bounds() const;
    double scale() const;
    // The bounds less the status bar (20 points at the interface's top) while it shows.
    gfx::Rect applicationFrame() const;
    // The portrait bounds.
    gfx::Rect fixedBounds() const;
    // Whether bounds follow the interface orientation (system version 8.0 and later).
    bool boundsFollowInterfaceOrientation() const;

    // Between the interface's coordinates (in the status bar's current orientation) and the fixed
    // portrait ones.
    gfx::Point convertPointToFixedCoordinateSpace(gfx::Point point) const;
    gfx::Point convertPointFromFixedCoordinateSpace(gfx::Point point) const;
    gfx::Rect convertRectToFixedCoordinateSpace(const gfx::Rect& rect) const;
    gfx::Rect convertRectFromFixedCoordinateSpace(const gfx::Rect& rect) const;
    // The map from interface coordinates in that orientation to fixed ones.
    gfx::AffineTransform interfaceToFixed(InterfaceOrientation orientation) const;
};

// The major number of a system version text ("7.1" → 7; 0 when it has none).
int systemMajorVersion(const std::string& version);

}  // namespace ui
