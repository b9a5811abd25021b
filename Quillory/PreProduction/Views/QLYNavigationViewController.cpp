/*
 * Makes a navigation controller around an optional root and colours its bar from the current
 * theme, if there is one.
 */
#include "Quillory/PreProduction/Views/QLYNavigationViewController.h"

#include "Quillory/PreProduction/Theme/QLYThemeManager.h"
#include "Platform/UIKit/NavigationBar.h"

namespace qly {

std::shared_ptr<QLYNavigationViewController> QLYNavigationViewController::make(const ui::ViewControllerPtr& root) {
    auto controller = std::make_shared<QLYNavigationViewController>(Private{});
    // A null root leaves the stack empty instead of putting a null controller on it.
    if (root) controller->setViewControllers({root}, false);
    if (auto theme = QLYThemeManager::currentTheme()) {
        auto colour = theme->qlyNavigationBarColor();
        controller->navigationBar()->setTintColor(colour);
        controller->navigationBar()->setBarTintColor(colour);
    }
    return controller;
}

}  // namespace qly
