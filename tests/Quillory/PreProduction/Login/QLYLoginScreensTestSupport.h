#pragma once
// Fixtures of the login, users and test-cycle screen tests: a headless device with the default
// theme, the real SDK window (its animations run on the host's virtual clock), a delegate that
// records the login choices, and the gallery folder, the build folder's "gallery/quillory".

#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Window.h"
#include "Quillory/PreProduction/Login/QLYLoginViewControllerDelegate.h"
#include "Quillory/PreProduction/Theme/QLYDefaultTheme.h"
#include "Quillory/PreProduction/Theme/QLYThemeManager.h"
#include "Quillory/PreProduction/Windows/QLYWindowManager.h"
#include "tests/support/ScreenGallery.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qlylogintest {

class RecordingLoginDelegate : public qly::QLYLoginViewControllerDelegate {
public:
    void loginToApplicationWithUserEmail(const std::string& email, const std::string& password) override {
        attempts.push_back("'" + email + "' / '" + password + "'");
    }
    void loginToApplicationUsingAnonymousUser() override { attempts.push_back("anonymous"); }
    std::vector<std::string> attempts;
};

class QLYScreenTest : public testsupport::TempHomeTest {
protected:
    explicit QLYScreenTest(host::HostOptions options = testsupport::headlessDevice(sys::UserInterfaceIdiom::Phone,
                                                                                   false))
        : host(std::move(options)) {
        qly::QLYThemeManager::setCurrentTheme(std::make_shared<qly::QLYDefaultTheme>());
    }
    ~QLYScreenTest() override {
        qly::QLYWindowManager::reset();
        qly::QLYThemeManager::setCurrentTheme(nullptr);
    }

    void turnStatusBar(bool landscape) {
        host.application().setStatusBarOrientation(landscape ? ui::InterfaceOrientation::LandscapeLeft
                                                             : ui::InterfaceOrientation::Portrait);
    }
    // Shows the screen as the QA mode handler does and lets the jump-in end.
    void show(const ui::ViewControllerPtr& controller) {
        qly::QLYWindowManager::showControllerWithJumpInAnimation(controller);
        host.advance(1.0);
        if (auto window = qly::QLYWindowManager::window()) window->layoutIfNeeded();
    }
    // The screen the SDK window shows now (none once it has closed).
    ui::ViewControllerPtr shown() {
        host.advance(1.0);
        auto window = qly::QLYWindowManager::window();
        return window && !window->isHidden() ? window->rootViewController() : nullptr;
    }

    // Writes the screen as "<name>.png" under the gallery folder, once the animations have ended.
    void saveGalleryPicture(const std::string& name) {
        host.advance(1.0);
        testsupport::saveGallerySnapshot(QLY_GALLERY_DIR, name);
    }

    host::HeadlessHost host;
    std::shared_ptr<RecordingLoginDelegate> delegate = std::make_shared<RecordingLoginDelegate>();
};

}  // namespace qlylogintest
