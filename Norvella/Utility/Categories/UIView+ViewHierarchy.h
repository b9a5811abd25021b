#pragma once
// A view's whole subtree as a list: the view first, then each subview's subtree in subview order
// (depth first, pre-order). Main thread only (unchecked: a read of the subviews, which ui::View changes only where it
// checks).

#include "Platform/Components/OverlayWindow/ViewHierarchy.h"

namespace qrn {

using overlay::allSubViews;

}  // namespace qrn
