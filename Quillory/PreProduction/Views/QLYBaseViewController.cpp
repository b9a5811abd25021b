/*
 * Sets up the navigation item in the constructor and ties the controller to a window notification
 * for as long as it lives. Each post calls the virtual makeFirstResponder, so a subclass only
 * overrides that method and needs no observer of its own.
 */
#include "Quillory/PreProduction/Views/QLYBaseViewController.h"

#include "Quillory/PreProduction/Theme/QLYImageFactory.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/NavigationItem.h"

namespace qly {

QLYBaseViewController::QLYBaseViewController() {
    auto item = navigationItem();
    // If the image cannot be found, the item keeps its default title.
    if (auto logo = QLYImageFactory::imageNamed("quilloryLogoImage.png")) {
        auto titleView = std::make_shared<ui::ImageView>(logo);
        titleView->sizeToFit();
        titleView->setAutoresizingMask(ui::ViewAutoresizingFlexibleHeight);
        titleView->setContentMode(ui::ContentMode::ScaleAspectFit);
        item->setTitleView(titleView);
    }
    item->setHidesBackButton(true);
    // The observer is removed in the destructor, on the main thread like every post of the name.
    firstResponderObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        QLYWindowMakeFirstResponderNotification, nullptr, nullptr,
        [this](const base::Notification&) { makeFirstResponder(); });
}

QLYBaseViewController::~QLYBaseViewController() {
    // The observer's block holds a bare pointer to this controller, so it must not outlive it.
    base::NotificationCenter::defaultCenter().removeObserver(firstResponderObserver_.get());
}

bool QLYBaseViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    return orientation == ui::Application::shared().statusBarOrientation();
}

}  // namespace qly
