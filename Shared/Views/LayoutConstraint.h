#pragma once
// A scene's layout value by name (an offset or a space that its view's layout reads): changing the
// constant asks the view for a new layout, so a change followed by layoutIfNeeded inside an
// animation block moves the views animated.

#include "Platform/UIKit/View.h"

#include <memory>

namespace vko {

class LayoutConstraint {
public:
    explicit LayoutConstraint(double constant = 0) : constant_(constant) {}
    double constant() const { return constant_; }
    void setConstant(double constant) {
        constant_ = constant;
        if (auto view = view_.lock()) view->setNeedsLayout();
    }
    // The view whose layout reads it.
    void setView(const ui::ViewPtr& view) { view_ = view; }

private:
    double constant_;
    std::weak_ptr<ui::View> view_;
};

}  // namespace vko
