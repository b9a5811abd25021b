/*
 * Launches the app and finds its controllers once, so that tests can act through the host and read
 * the results from the fixture's pointers. The constructor prepares what the app loads from,
 * launch builds the host and walks down from the window's root controller, and the destructor
 * takes it all back. A test calls launch first, since the tap and cell helpers dereference what it
 * fills in. A fatal assertion ends only the helper it stands in, so a caller that must not go on
 * wraps launch and addEntries in ASSERT_NO_FATAL_FAILURE.
 */
#pragma once
// The list app launched on a headless phone or pad (virtual clock, scale 1, a fresh home), from
// its own bundle's information dictionary and storyboards, with the screens found for the tests.

#include "Mirelo/MainStoryboard.h"
#include "Mirelo/rovikAppDelegate.h"
#include "Mirelo/rovikDetailViewController.h"
#include "Mirelo/rovikMasterViewController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/SplitViewController.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/TableView.h"
#include "tests/Platform/UIKit/UIKitTesting.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace mirelo_testing {

inline host::HostOptions mireloDevice(bool pad, sys::DeviceOrientation orientation = sys::DeviceOrientation::Portrait) {
    host::HostOptions options = pad ? uikit_testing::padScreenAtScaleOne() : uikit_testing::screenAtScaleOne();
    // Set before the host exists, so the app starts in this orientation instead of being turned to
    // it.
    options.profile.orientation = orientation;
    return options;
}

class MireloTest : public ::testing::Test {
protected:
    // The bundle path and the storyboards are process-wide and have to be in place before launch.
    MireloTest() {
        base::Bundle::setMainBundlePath(MIRELO_BUNDLE_DIR);
        mirelo::registerMainStoryboards();
    }
    ~MireloTest() override {
        // The host goes first, while the storyboards and the bundle path it was launched with are
        // still set.
        host.reset();
        ui::Storyboard::registerStoryboard(mirelo::PhoneStoryboardName, nullptr);
        ui::Storyboard::registerStoryboard(mirelo::PadStoryboardName, nullptr);
        base::Bundle::setMainBundlePath("");
    }

    void launch(bool pad, sys::DeviceOrientation orientation = sys::DeviceOrientation::Portrait) {
        // Replaces any earlier host, so a test may launch several devices in turn.
        host.emplace(mireloDevice(pad, orientation));
        app = std::make_shared<mirelo::rovikAppDelegate>();
        ASSERT_TRUE(host->launch(app));
        ASSERT_TRUE(app->window());
        auto root = app->window()->rootViewController();
        // The assignment also picks the branch: split is null on a phone, where the root is the
        // list's own navigation controller. That branch leaves detailNavigation and detail
        // untouched.
        if ((split = std::dynamic_pointer_cast<ui::SplitViewController>(root))) {
            masterNavigation = std::dynamic_pointer_cast<ui::NavigationController>(split->viewControllers().front());
            detailNavigation = std::dynamic_pointer_cast<ui::NavigationController>(split->viewControllers().back());
            ASSERT_TRUE(detailNavigation);
            detail =
                std::dynamic_pointer_cast<mirelo::rovikDetailViewController>(detailNavigation->topViewController());
            ASSERT_TRUE(detail);
        } else {
            masterNavigation = std::dynamic_pointer_cast<ui::NavigationController>(root);
        }
        ASSERT_TRUE(masterNavigation);
        // The list is the bottom of the stack, hence front rather than the top controller.
        master =
            std::dynamic_pointer_cast<mirelo::rovikMasterViewController>(masterNavigation->viewControllers().front());
        ASSERT_TRUE(master);
    }

    // A tap on the view named by its accessibility label, then time for what it starts.
    bool tapLabel(const std::string& label, double settle = 0.5) {
        auto view = host->application().viewWithAccessibilityLabel(label);
        if (!view || !host->tap(view)) return false;
        host->advance(settle);
        return true;
    }

    // Adds entries a second apart, so that each is described differently.
    void addEntries(int count) {
        // With the half second tapLabel waits, each entry takes 1.5 virtual seconds.
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(tapLabel("Add")) << "entry " << i;
            host->advance(1);
        }
    }

    ui::TableViewCellPtr cellAt(long row) {
        return master->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
    }

    // Declared first and so destroyed last: the folder outlasts the members below.
    testsupport::TempHome home;
    std::optional<host::HeadlessHost> host;
    std::shared_ptr<mirelo::rovikAppDelegate> app;
    std::shared_ptr<ui::SplitViewController> split;
    std::shared_ptr<ui::NavigationController> masterNavigation;
    std::shared_ptr<ui::NavigationController> detailNavigation;
    std::shared_ptr<mirelo::rovikMasterViewController> master;
    std::shared_ptr<mirelo::rovikDetailViewController> detail;
};

}  // namespace mirelo_testing
