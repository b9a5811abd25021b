#pragma once
// The alarm clock's application delegate: makes the window, registers the default settings,
// creates the one screen from the layout of the device, forwards the life-cycle events and the
// alarm's notifications to it, lets the rating prompt ask through an alert, and says in the window
// what the start could not use (a damaged alarm list, a missing bundle). Main thread only.

#include "Platform/Components/RatingPrompt/RatingPrompt.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Forward.h"

#include <memory>

namespace sys {
struct LocalNotification;
}

namespace ui {
class AlertViewDelegate;
}

namespace zk {

class ZKViewController;

// The screen's layout and the values handed to it for one device.
struct ScreenSetup {
    const char* layout;
    gfx::Rect snoozeViewFrame;
    gfx::Point soundLabelCenter;
    double labelFontSize;
    bool ipad;
};
ScreenSetup screenSetupFor(bool padIdiom, double screenHeight);

// The title of the alert that tells what the start could not use.
inline constexpr const char* StartProblemsTitle = "Some data could not be opened";

class ZKAppDelegate : public ui::ApplicationDelegate, public base::Object {
public:
    ZKAppDelegate();

    bool didFinishLaunchingWithOptions(ui::Application& application, const base::Value& options) override;
    void applicationWillResignActive(ui::Application& application) override;
    void applicationWillEnterForeground(ui::Application& application) override;
    void didReceiveLocalNotification(ui::Application& application, const sys::LocalNotification& notification);
    ui::WindowPtr window() const override { return window_; }
    std::optional<unsigned> supportedInterfaceOrientationsForWindow(ui::Application& application,
                                                                    const ui::WindowPtr& window) override;

    const std::shared_ptr<ZKViewController>& viewController() const { return viewController_; }

private:
    void tellStartProblems();

    ui::WindowPtr window_;
    std::shared_ptr<ZKViewController> viewController_;
    std::shared_ptr<ui::AlertViewDelegate> ratingAlert_;
};

// The rating prompt's question as an alert: decline is the cancel button, then rate and later.
rating::Presenter ratingAlertPresenter(std::shared_ptr<ui::AlertViewDelegate>& keeper);

}  // namespace zk
