/*
 * Walks at launch from the window's root through the split view's last controller to the detail
 * screen, and makes that screen the split's delegate. A step that finds another type ends the walk
 * without failing the launch.
 */
#include "Mirelo/rovikAppDelegate.h"

#include "Mirelo/Rotation.h"
#include "Mirelo/rovikDetailViewController.h"
#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/SplitViewController.h"

namespace mirelo {

bool rovikAppDelegate::didFinishLaunchingWithOptions(ui::Application&, const base::Value&) {
    if (!isPad() || !window_) return true;
    auto split = std::dynamic_pointer_cast<ui::SplitViewController>(window_->rootViewController());
    // The empty check comes first because back() on an empty vector is undefined.
    if (!split || split->viewControllers().empty()) return true;
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(split->viewControllers().back());
    auto detail = nav ? std::dynamic_pointer_cast<rovikDetailViewController>(nav->topViewController()) : nullptr;
    if (detail) split->setDelegate(detail);
    return true;
}

}  // namespace mirelo
