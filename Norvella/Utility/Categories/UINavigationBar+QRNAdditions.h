#pragma once
// The bar's shadow image where the system has one (from 6.0).

#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/NavigationBar.h"

namespace qrn {

// Does nothing before 6.0.
void qrn_setShadowImage(ui::NavigationBar& bar, gfx::ImagePtr image);

}  // namespace qrn
