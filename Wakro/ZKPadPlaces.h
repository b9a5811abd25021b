#pragma once
// Where the main screen's views stand on a pad, upright and turned: the one place for these
// numbers, read by the pad layout, the app delegate's setup and the screen when the pad turns.

#include "Platform/Graphics/Geometry.h"

namespace zk {

struct ZKPadPlaces {
    // Hour tens, hour units, minute tens, minute units, in their armed places.
    double digitX[4];
    double digitY;
    gfx::Point ampmArmed, ampmUnarmed;
    gfx::Point separator;
    gfx::Point currentHour;
    // Hour plus, hour minus, minute plus, minute minus.
    gfx::Point buttons[4];
    gfx::Point soundLabel;
    gfx::Rect snoozePanel;
};

const ZKPadPlaces& padPlaces(bool landscape);

}  // namespace zk
