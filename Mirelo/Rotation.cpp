/*
 * Derives both rotation answers from one rule, read from the current device profile at each call,
 * so the mask and the single answer agree.
 */
#include "Mirelo/Rotation.h"

#include "Platform/Services/DeviceProfile.h"

namespace mirelo {

bool isPad() { return sys::currentDeviceProfile().idiom == sys::UserInterfaceIdiom::Pad; }

bool allowsInterfaceOrientation(ui::InterfaceOrientation orientation) {
    // Refused first, since the test below would let it through on either idiom.
    if (orientation == ui::InterfaceOrientation::Unknown) return false;
    return isPad() || orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}

unsigned allowedInterfaceOrientations() {
    unsigned mask = 0;
    for (auto o : {ui::InterfaceOrientation::Portrait, ui::InterfaceOrientation::PortraitUpsideDown,
                   ui::InterfaceOrientation::LandscapeLeft, ui::InterfaceOrientation::LandscapeRight}) {
        if (allowsInterfaceOrientation(o)) mask |= ui::maskFor(o);
    }
    return mask;
}

}  // namespace mirelo
