#pragma once
// A navigation controller whose bar takes the theme's navigation-bar colour.

#include "Platform/UIKit/NavigationController.h"

#include <memory>

namespace qly {

class QLYNavigationViewController : public ui::NavigationController {
public:
    using ui::NavigationController::NavigationController;
    // initWithRootViewController:
    static std::shared_ptr<QLYNavigationViewController> make(const ui::ViewControllerPtr& root);
};

}  // namespace qly
