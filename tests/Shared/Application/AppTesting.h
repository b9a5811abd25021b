#pragma once
// The console app on the headless host: a fresh home, the built bundle as the main bundle, the
// storyboard "Main" and the app font in place, the REST client's list read again from the fresh
// store, and an AppDelegate whose SDK calls are recorded instead of made.

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/AlertController.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/TabBar.h"
#include "Platform/UIKit/TabBarController.h"
#include "Platform/UIKit/Window.h"
#include "Shared/Application/AppDelegate.h"
#include "Shared/Application/CoreDataStack.h"
#include "Shared/Application/DamagedFiles.h"
#include "Shared/Application/MainStoryboard.h"
#include "Shared/Application/UIFont+System.h"
#include "Shared/Application/VKOLog.h"
#include "Shared/Controllers/REST/RESTHandler.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace app_testing {

// The launch's SDK calls, in order; nothing reaches the SDK.
class RecordingSDK : public vko::FeedbackSDK {
public:
    void setReportOnShakeEnabled(bool enabled) override { record(enabled ? "reportOnShake YES" : "reportOnShake NO"); }
    void setMode(long long mode) override { record("mode " + std::to_string(mode)); }
    void startNewSessionWithApplicationKey(const std::string& key) override { record("start " + key); }
    void installUncaughtExceptionHandler() override { record("exception handler"); }
    // Lines come from the refresh chains' worker threads too, several at once.
    void log(const std::string& message, const char*, int, const char*) override {
        std::lock_guard lock(linesMutex_);
        lines.push_back(message);
    }

    std::vector<std::string> calls;
    std::vector<std::string> lines;
    // The tab bar's tint when the SDK heard first of the launch.
    std::optional<gfx::Color> tintAtFirstCall;

private:
    std::mutex linesMutex_;
    void record(std::string call) {
        if (calls.empty()) tintAtFirstCall = ui::TabBar::appearance().selectedImageTintColor;
        calls.push_back(std::move(call));
    }
};

class AppTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override {
        vko::resetManagedObjectContextForTesting();
        vko::resetLaunchProblemsForTesting();
        base::Bundle::setMainBundlePath(MYVKO_BUNDLE);
        vko::installAppFont();
        vko::registerMainStoryboard();
        vko::AppDelegate::forgetWindowForTesting();
        ui::TabBar::appearance().selectedImageTintColor.reset();
        vko::RESTHandler::sharedInstance()->setVkoList({});
        delegate->setFeedbackSDK(sdk);
    }
    void TearDown() override {
        host.reset();
        vko::setLogSink(nullptr);
        vko::AppDelegate::forgetWindowForTesting();
        vko::RESTHandler::sharedInstance()->setVkoList({});
        gfx::Font::setSystemFontNames("HelveticaNeue", "HelveticaNeue-Bold");
        ui::Storyboard::registerStoryboard(vko::MainStoryboardName, nullptr);
        base::Bundle::setMainBundlePath("");
        vko::resetManagedObjectContextForTesting();
        vko::resetLaunchProblemsForTesting();
    }

    // Launches the app on a phone (or another device) and lets the launch's animations end.
    void launch(sys::DeviceProfile profile = {}) {
        host::HostOptions options;
        options.profile = profile;
        // The old host restores the default device when it goes: it goes first.
        host.reset();
        host = std::make_unique<host::HeadlessHost>(options);
        vko::RESTHandler::sharedInstance()->setVkoList(
            vko::RESTHandler::sharedInstance()->fetchVKOs().value_or(std::vector<vko::VKOPtr>{}));
        ASSERT_TRUE(host->launch(delegate));
        host->advance(2);
    }

    ui::ViewControllerPtr root() const { return delegate->window()->rootViewController(); }
    template <typename T>
    std::shared_ptr<T> rootAs() const {
        return std::dynamic_pointer_cast<T>(root());
    }
    // The alert shown over a controller, if any.
    static std::shared_ptr<ui::AlertController> alertOver(const ui::ViewControllerPtr& controller) {
        return controller ? std::dynamic_pointer_cast<ui::AlertController>(controller->presentedViewController())
                          : nullptr;
    }
    // The names of the records in the store file, as a new launch would read them.
    std::vector<std::string> namesOnDisk() const {
        auto context =
            sys::ManagedObjectContext::open(vko::managedObjectModel(), home.pathFor("Documents/Orvenda.sqlite"));
        std::vector<std::string> names;
        if (!context) return names;
        for (const auto& object :
             context->fetchAll(vko::VKO::EntityName).value_or(std::vector<sys::ManagedObjectPtr>{})) {
            names.push_back(object->stringForKey("name").value_or(""));
        }
        return names;
    }
    // That alert over the controller (its title, message and the titles of its actions), else none.
    static std::shared_ptr<ui::AlertController> expectAlert(const ui::ViewControllerPtr& controller,
                                                            const std::string& title, const std::string& message,
                                                            const std::vector<std::string>& actions) {
        auto alert = alertOver(controller);
        EXPECT_TRUE(alert) << "no alert " << title;
        if (!alert) return nullptr;
        EXPECT_EQ(alert->title(), title);
        EXPECT_EQ(alert->message(), message);
        std::vector<std::string> shown;
        for (const auto& action : alert->actions()) shown.push_back(action->title());
        EXPECT_EQ(shown, actions);
        return alert;
    }
    static std::shared_ptr<base::UserDefaults> defaults() { return base::UserDefaults::standard(); }

    // The screen now as build/gallery/vko/<name>.png, for a person to look at.
    void saveGalleryPicture(const std::string& name) {
        ASSERT_TRUE(base::FileManager::defaultManager()->createDirectoryAtPath(VKO_GALLERY_DIR, true)) << name;
        base::ErrorPtr error;
        EXPECT_TRUE(host->writeSnapshot(std::string(VKO_GALLERY_DIR) + "/" + name + ".png", &error)) << name;
    }

    std::shared_ptr<RecordingSDK> sdk = std::make_shared<RecordingSDK>();
    std::shared_ptr<vko::AppDelegate> delegate = std::make_shared<vko::AppDelegate>();
    std::unique_ptr<host::HeadlessHost> host;
};

}  // namespace app_testing
