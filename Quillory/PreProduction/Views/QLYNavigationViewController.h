#pragma once
// A navigation controller whose bar takes the theme's navigation-bar colour.

#include "Platform/UIKit/NavigationController.h"

#include <memory>

namespace qly {

class QLYNavigationViewController : public ui::NavigationController {
    // Only make() builds one: the root and the theme's tint join once it is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QLYNavigationViewController(Private) : ui::NavigationController(ui::NavigationController::Private{}) {}
    // initWithRootViewController:
    static std::shared_ptr<QLYNavigationViewController> make(const ui::ViewControllerPtr& root);
};

}  // namespace qly
