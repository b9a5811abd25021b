#pragma once
// Fixtures of the login-screen tests: a window manager that records what it is asked and puts the
// screen it shows into a real window, the error banners a view holds, a login
// delegate that records the attempts, a module that binds them over the default module, and the
// fixture the tests stand on.

#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Services/Screens/QRNLoginViewControllerDelegate.h"
#include "Norvella/UI/Presentation/ErrorPopup/QRNErrorPopupView.h"
#include "Norvella/UI/Presentation/QRNImageFactory.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNToastController.h"
#include "Norvella/UI/Presentation/QRNWindowManager.h"
#include "Norvella/UI/Presentation/QRNZEVTheme.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialViewController.h"
#include "Norvella/UI/Reporting/WelcomeMessage/QRNWelcomeMessageHandler.h"
#include "Norvella/Wiring/QRNDefaultModule.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/Window.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"
#include "tests/support/TempHome.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace logintest {

// Shows a screen as the root of one window of the screen's size; "jump in" and "flash" are
// recorded by the shown controller's class, then "dismiss" (fade-out) and "move out".
class RecordingWindowManager : public qrn::QRNWindowManager {
public:
    bool isWindowDisplayed() const override { return window_ && !window_->isHidden(); }
    void showControllerWithJumpInAnimation(base::ObjectPtr controller) override { show("jump in", controller); }
    void showControllerWithFlashAnimation(base::ObjectPtr controller) override { show("flash", controller); }
    void dismissWindow() override { hide("dismiss"); }
    void dismissWindowWithMoveOut() override { hide("move out"); }
    const std::shared_ptr<ui::Window>& window() const { return window_; }
    const ui::ViewControllerPtr& root() const { return root_; }

    std::vector<std::string> calls;

private:
    void hide(const std::string& how) {
        calls.push_back(how);
        if (window_) window_->setHidden(true);
        window_.reset();
        root_.reset();
    }
    void show(const std::string& how, const base::ObjectPtr& controller) {
        calls.push_back(how + " " + (controller ? controller->className() : std::string("(null)")));
        root_ = std::dynamic_pointer_cast<ui::ViewController>(controller);
        if (!window_) window_ = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        window_->layoutIfNeeded();
    }
    std::shared_ptr<ui::Window> window_;
    ui::ViewControllerPtr root_;
};

struct PopupShown {
    std::optional<std::string> title, info;
    bool operator==(const PopupShown&) const = default;
};
inline void PrintTo(const PopupShown& p, std::ostream* os) {
    *os << "{" << p.title.value_or("(none)") << " | " << p.info.value_or("(none)") << "}";
}

// The error banners lying in the view now, oldest first.
inline std::vector<std::shared_ptr<qrn::QRNErrorPopupView>> errorPopupViewsIn(const ui::ViewPtr& view) {
    std::vector<std::shared_ptr<qrn::QRNErrorPopupView>> popups;
    if (!view) return popups;
    for (const auto& subview : view->subviews())
        if (auto popup = std::dynamic_pointer_cast<qrn::QRNErrorPopupView>(subview)) popups.push_back(popup);
    return popups;
}
inline std::vector<PopupShown> errorPopupsIn(const ui::ViewPtr& view) {
    std::vector<PopupShown> shown;
    for (const auto& popup : errorPopupViewsIn(view)) shown.push_back({popup->title(), popup->info()});
    return shown;
}

class RecordingLoginDelegate : public base::Object, public qrn::QRNLoginViewControllerDelegate {
public:
    void attemptToLoginWithEmail(const base::ObjectPtr&, const std::optional<std::string>& email,
                                 const std::optional<std::string>& password) override {
        attempts.push_back(base::format("%@ / %@", email.value_or("(null)"), password.value_or("(null)")));
    }
    void credentialsLoginViewControllerAttemptToLoginAsAnonymousUser(const base::ObjectPtr&) override {
        attempts.push_back("anonymous");
    }
    std::vector<std::string> attempts;
};

class DueWelcomeMessage : public qrn::QRNWelcomeMessageHandler {
public:
    bool shouldPresentMessage(const std::shared_ptr<qrn::QRNWelcomeMessage>&) override { return due; }
    void markWelcomeMessageAsPresented(const std::shared_ptr<qrn::QRNWelcomeMessage>&) override { ++marked; }
    bool due = true;
    int marked = 0;
};

// With `realWindows` the SDK's own overlay window manager and toast controllers (with their toast
// window) are left in place of the recording ones.
class LoginScreensModule : public qrn::QRNDefaultModule {
public:
    explicit LoginScreensModule(const std::shared_ptr<qrn::QRNInternalSettings>& settings, bool realWindows = false)
        : realWindows_(realWindows) {
        setSettings(settings);
    }
    void configure() override {
        QRNDefaultModule::configure();
        registerSingleton<qrn::QRNImageFactory>();
        if (!realWindows_) {
            bindToClass<qrn::QRNWindowManager>(windowManager);
            bindToClass<qrn::QRNToastController>(toasts);
        }
        bindToClass<sys::Reachability>(reachability);
        bindToClass<qrn::QRNWelcomeMessageHandler>(welcomeMessages);
    }
    std::shared_ptr<RecordingWindowManager> windowManager = std::make_shared<RecordingWindowManager>();
    std::shared_ptr<qrn::QRNToastController> toasts = std::make_shared<qrn::QRNToastController>();
    std::shared_ptr<sys::FakeReachability> reachability = [] {
        auto fake = std::make_shared<sys::FakeReachability>();
        fake->setStatus(sys::ReachableViaWiFi);
        return fake;
    }();
    std::shared_ptr<DueWelcomeMessage> welcomeMessages = std::make_shared<DueWelcomeMessage>();

private:
    bool realWindows_;
};

// The edition's theme for the settings, built by the injector, and the injector as the default
// one, installed while it lives.
class ThemeScope {
public:
    explicit ThemeScope(const std::shared_ptr<di::Injector>& injector) : previous_(di::defaultInjector()) {
        // Theme images come through the default injector's image factory.
        di::setDefaultInjector(injector);
        auto theme = injector->getObject<qrn::QRNZEVTheme>();
        qrn::QRNThemeManager::setCurrentTheme(theme);
        base::FileManager::defaultManager()->createDirectoryAtPath(qrn::QRNImageFactory().imagesFolderPath());
    }
    ~ThemeScope() {
        qrn::QRNThemeManager::setCurrentTheme(nullptr);
        di::setDefaultInjector(previous_);
    }

private:
    std::shared_ptr<di::Injector> previous_;
};

// A fresh home with the edition's strings, a phone, a virtual clock and QA settings; `use` builds
// the injector of a module and installs its theme.
class LoginScreensTest : public testsupport::TempHomeTest {
protected:
    void use(const std::shared_ptr<LoginScreensModule>& made) {
        theme.reset();
        module = made;
        injector = di::createInjector(made);
        theme.emplace(injector);
    }

    qrntest::EditionStrings strings;
    imagetest::DeviceScope device;
    base::VirtualClock clock{1700000000.0};
    std::shared_ptr<qrn::QRNInternalSettings> settings = std::make_shared<qrn::QRNInternalSettings>();
    std::shared_ptr<LoginScreensModule> module;
    std::shared_ptr<di::Injector> injector;
    std::optional<ThemeScope> theme;
};

}  // namespace logintest
