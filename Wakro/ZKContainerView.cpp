/*
 * Redirects touches in the band to the scroll view itself, never to its subviews; with no scroll
 * view set, the band takes no touches.
 */
#include "Wakro/ZKContainerView.h"

namespace zk {

std::shared_ptr<ZKContainerView> ZKContainerView::fromLayout(const gfx::Rect& frame) {
    auto view = std::make_shared<ZKContainerView>(frame);
    view->setBackgroundColor(gfx::Color(1, 1, 1, 0.3));
    return view;
}

ui::ViewPtr ZKContainerView::hitTest(gfx::Point point, const ui::Event* event) {
    if (!pointInside(point, event) || isHidden() || !isUserInteractionEnabled()) return nullptr;
    return scrollview_;
}

}  // namespace zk
