/*
 * Flattens a view tree by recursion into one shared list; only the starting view is tested for
 * null, which gives an empty list.
 */
#include "Norvella/Utility/Categories/UIView+ViewHierarchy.h"

namespace qrn {

namespace {
void collectSubviews(const ui::ViewPtr& view, std::vector<ui::ViewPtr>& into) {
    into.push_back(view);
    for (const auto& subview : view->subviews()) collectSubviews(subview, into);
}
}  // namespace

std::vector<ui::ViewPtr> allSubViews(const ui::ViewPtr& view) {
    std::vector<ui::ViewPtr> views;
    if (view) collectSubviews(view, views);
    return views;
}

}  // namespace qrn
