#pragma once
// The branded navigation item of the SDK screens: the logo "quilloryLogoImage.png", centred, as
// its title view; without that image the item has no title view.

#include "Platform/UIKit/NavigationItem.h"

namespace qly {

class QLYViewFactory {
public:
    static ui::NavigationItemPtr navigationItem();
};

}  // namespace qly
