#pragma once
// A view's whole subtree as a list: the view itself, then each subview's subtree in order (depth
// first). Main thread only (unchecked: a read of the subviews, which ui::View changes only where it checks).

#include "Platform/Components/OverlayWindow/ViewHierarchy.h"

namespace qly {

using overlay::allSubViews;

}  // namespace qly
