#pragma once
// A view's whole subtree as a list. Main thread only (unchecked: a read of the subviews, which ui::View changes only
// where it checks).

#include "Platform/UIKit/View.h"

#include <vector>

namespace overlay {

// The view first, then each subview's subtree in subview order (depth first, pre-order).
std::vector<ui::ViewPtr> allSubViews(const ui::ViewPtr& view);

}  // namespace overlay
