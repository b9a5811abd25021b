/*
 * Flattens a view tree by recursion into one shared vector, pushing each view before its children;
 * a null view gives an empty list.
 */
#include "Platform/Components/OverlayWindow/ViewHierarchy.h"

namespace overlay {

namespace {
void collectSubviewsInto(const ui::ViewPtr& view, std::vector<ui::ViewPtr>& into) {
    into.push_back(view);
    for (const auto& subview : view->subviews()) collectSubviewsInto(subview, into);
}
}  // namespace

std::vector<ui::ViewPtr> allSubViews(const ui::ViewPtr& view) {
    std::vector<ui::ViewPtr> views;
    if (view) collectSubviewsInto(view, views);
    return views;
}

}  // namespace overlay
