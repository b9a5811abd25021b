#pragma once
// The edition's frame around its login screens: the 7-point blue bar across the top and the
// footer line naming the SDK's maker. The layouts that add them place them. Main thread only (ui::View's setters, which
// it changes its views through, check it).

#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/View.h"

#include <memory>

namespace qrn {

// Width 0 until laid out.
ui::ViewPtr QRNZEVLoginTopSeparator();
// Sized to its text.
std::shared_ptr<ui::Label> QRNZEVLoginFooterLabel();

}  // namespace qrn
