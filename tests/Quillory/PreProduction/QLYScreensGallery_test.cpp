// The older edition's screen bases and toasts rendered to PNGs under the build folder's
// "gallery/quillory" for a person to look at: a screen with its bar and a card in the SDK window
// (phone full screen, pad card), and a toast over a host screen, upright and sideways.

#include "Quillory/PreProduction/Theme/QLYDefaultTheme.h"
#include "Quillory/PreProduction/Theme/QLYImageFactory.h"
#include "Quillory/PreProduction/Theme/QLYThemeManager.h"
#include "Quillory/PreProduction/Toasts/QLYToastViewController.h"
#include "Quillory/PreProduction/Views/QLYBaseViewController.h"
#include "Quillory/PreProduction/Views/QLYBasicView.h"
#include "Quillory/PreProduction/Views/QLYNavigationBarContainerView.h"
#include "Quillory/PreProduction/Windows/QLYWindowManager.h"
#include "Quillory/Shared/Services/QLYFileManagerService.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"
#include "tests/support/GallerySnapshot.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace qly;

namespace {

// Draws pictures for the eye and checks nothing about them. Both tests pass over the two devices,
// upright and then sideways, and build a new home and headless host for each picture. A pass
// installs the shared theme, puts a plain host window up, shows the SDK's own view over it, lets a
// virtual second go by and saves the snapshot under a name made of test, device and direction. The
// teardown must run while that pass's host is alive, because it still moves the host's clock.
struct QLYGalleryDevice {
    const char* name;
    sys::UserInterfaceIdiom idiom;
    // The upright size in points. It goes into the profile unswapped for sideways pictures too;
    // turning is left to the status bar orientation.
    double width, height;
};
constexpr QLYGalleryDevice QLYGalleryDevices[] = {{"phone", sys::UserInterfaceIdiom::Phone, 320, 568},
                                                  {"pad", sys::UserInterfaceIdiom::Pad, 768, 1024}};

host::HostOptions qlyGalleryOptions(const QLYGalleryDevice& device, bool sideways) {
    host::HostOptions options;
    options.profile.idiom = device.idiom;
    options.profile.screenWidth = device.width;
    options.profile.screenHeight = device.height;
    // From 8.0 the screen follows the interface, so a sideways screen renders upright.
    if (sideways) options.profile.systemVersion = "8.0";
    return options;
}

void qlyGallerySetUp() {
    // The folder is made inside the home of the current pass, so a TempHome must exist before this
    // runs.
    base::FileManager::defaultManager()->createDirectoryAtPath(QLYFileManagerService::qlyBasePath(), true);
    QLYImageFactory::didFireMemoryWarning();
    QLYThemeManager::setCurrentTheme(std::make_shared<QLYDefaultTheme>());
}

void qlyGalleryTearDown(host::HeadlessHost& host) {
    // The window goes first and the clock then moves a second, so work that falls due in that time
    // still finds the host and the theme in place. The theme is process-wide and is taken away
    // last, which keeps it out of the next pass.
    QLYWindowManager::reset();
    host.advance(1);
    QLYImageFactory::didFireMemoryWarning();
    QLYThemeManager::setCurrentTheme(nullptr);
}

// A screen made of the bases: the bar with the brand item and a button, a card with a text.
class QLYGalleryScreen : public QLYBaseViewController {
public:
    void loadView() override {
        auto text = std::make_shared<ui::Label>();
        // Zero lines means no limit, so the long text wraps within the card instead of being cut.
        text->setNumberOfLines(0);
        text->setText("Describe what went wrong. The card container frames the fields of the SDK's screens.");
        text->setTextColor(gfx::Color::darkGrayColor());
        auto card = QLYBasicContainerView::make(text);
        card->setShouldDrawBottomSeparator(true);
        auto container = QLYNavigationBarContainerView::make(card, false);
        auto item = navigationItem();
        // Both bar buttons have no target and no action: they are there to be drawn, and pressing
        // them does nothing.
        item->setRightBarButtonItem(
            ui::BarButtonItem::makeWithTitle("Send", ui::BarButtonItemStyle::Done, nullptr, nullptr));
        item->setLeftBarButtonItem(
            ui::BarButtonItem::makeWithTitle("Cancel", ui::BarButtonItemStyle::Bordered, nullptr, nullptr));
        // The controller is not inside a navigation controller here, so its item is pushed onto
        // the container's bar by hand, without animation, to have the buttons in place for the
        // first layout.
        container->navigationBar()->pushNavigationItem(item, false);
        setView(container);
    }
};

// A host app's own screen under the toast.
ui::WindowPtr qlyHostScreen(const gfx::Rect& bounds) {
    auto window = std::make_shared<ui::Window>(bounds);
    window->setBackgroundColor(gfx::Color(0.93, 0.95, 0.97));
    auto title = std::make_shared<ui::Label>();
    title->setText("Host app");
    title->setFont(gfx::Font::boldSystemFont(28));
    // Leaves 20 points free on both sides: a 320-point window gives a title 280 points wide.
    title->setFrame({20, 120, bounds.size.width - 40, 40});
    window->addSubview(title);
    window->makeKeyAndVisible();
    // The caller keeps the pointer for as long as the window should stay behind the SDK's view.
    return window;
}

TEST(QLYScreensGallery, TheBaseScreenWithItsBarInTheSDKWindow) {
    for (const auto& device : QLYGalleryDevices) {
        for (bool sideways : {false, true}) {
            std::string name = std::string("base_screen_") + device.name + (sideways ? "_landscape" : "_portrait");
            SCOPED_TRACE(name);
            // Declared before the host so that it is destroyed after it; the folder outlasts
            // whatever the host still does while closing.
            testsupport::TempHome home;
            host::HeadlessHost host(qlyGalleryOptions(device, sideways));
            // The turn comes before the host window is made, since that window takes its size from
            // the screen's bounds at that moment.
            if (sideways) host.application().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
            qlyGallerySetUp();
            auto app = qlyHostScreen(ui::Screen::mainScreen()->bounds());
            auto screen = std::make_shared<QLYGalleryScreen>();
            QLYWindowManager::showControllerWithJumpInAnimation(screen);
            host.advance(1);
            testsupport::saveGallerySnapshot(QLY_GALLERY_DIR, name);
            qlyGalleryTearDown(host);
            app->setHidden(true);
        }
    }
}

TEST(QLYScreensGallery, AToastOverAHostScreen) {
    for (const auto& device : QLYGalleryDevices) {
        for (bool sideways : {false, true}) {
            std::string name = std::string("toast_") + device.name + (sideways ? "_landscape" : "_portrait");
            SCOPED_TRACE(name);
            testsupport::TempHome home;
            // Passes false for the sideways pictures as well, so unlike the base screen test this
            // one stays on the profile's default system version.
            host::HeadlessHost host(qlyGalleryOptions(device, false));
            if (sideways) host.application().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
            qlyGallerySetUp();
            auto app = qlyHostScreen(ui::Screen::mainScreen()->bounds());
            auto controller = std::make_shared<QLYToastViewController>();
            auto toast = QLYToastView::make();
            toast->setPromptText("Logging in to Quillory as tester@example.com.\nTap here to change user.");
            // The toast is handed over for presentation, and the virtual second that follows gives
            // it time to come up before the picture is taken. The controller is held by this pass
            // until after the teardown.
            controller->scheduleToastForPresentation(toast);
            host.advance(1);
            testsupport::saveGallerySnapshot(QLY_GALLERY_DIR, name);
            qlyGalleryTearDown(host);
            app->setHidden(true);
        }
    }
}

}  // namespace
