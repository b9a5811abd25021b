/*
 * Connects the application's life cycle to the feedback SDK, the passcode gate and the store.
 * Launch depends on its order: the log sink comes first, damaged files are set aside before the
 * REST client is made, and the SDK gets its shake setting and mode before it starts. The window
 * lives in a process-wide slot rather than in the delegate, so delegates share it.
 */
#include "Shared/Application/AppDelegate.h"

#include "Platform/Foundation/AppHome.h"
#include <cstdlib>
#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/TabBar.h"
#include "Platform/UIKit/Window.h"
#include "Shared/Application/CoreDataStack.h"
#include "Shared/Application/DamagedFiles.h"
#include "Shared/Application/MainStoryboard.h"
#include "Shared/Application/UIColor+Tarno.h"
#include "Shared/Application/VKOLog.h"
#include "Shared/Controllers/REST/RESTHandler.h"
#include "Shared/Views/Settings/LoginViewController.h"
#include "Shared/Views/Settings/Passcode.h"

namespace vko {

BASE_REGISTER_CLASS(AppDelegate, "AppDelegate");

namespace {

std::shared_ptr<FeedbackWindow>& processWindow() {
    static std::shared_ptr<FeedbackWindow> window;
    return window;
}

}  // namespace

AppDelegate::AppDelegate() : sdk_(facadeFeedbackSDK()) {}

bool AppDelegate::didFinishLaunchingWithOptions(ui::Application&, const base::Value&) {
    auto sdk = sdk_;
    // The sink holds its own copy of the pointer, so it keeps logging to this SDK even if
    // setFeedbackSDK later replaces the member.
    setLogSink([sdk](const std::string& message, const char* file, int line, const char* function) {
        sdk->log(message, file, line, function);
    });
    // Before the gate and the list read them: a damaged file never reads as a first start.
    setAsideDamagedSettings();
    RESTHandler::sharedInstance();
    ui::TabBar::appearance().selectedImageTintColor = selectedBlue();
    sdk->setReportOnShakeEnabled(true);
    sdk->setMode(FeedbackStartMode);
    sdk->startNewSessionWithApplicationKey(ApplicationKey);
    sdk->installUncaughtExceptionHandler();
    return true;
}

void AppDelegate::applicationDidBecomeActive(ui::Application&) {
    if (!requirePassword()) return;
    auto gate = ui::Storyboard::storyboardWithName(MainStoryboardName)
                    ->instantiateViewControllerWithIdentifier(LoginViewController::SceneIdentifier);
    window()->setRootViewController(gate);
}

void AppDelegate::applicationWillTerminate(ui::Application&) { saveContext(); }

ui::WindowPtr AppDelegate::window() const {
    auto& window = processWindow();
    if (!window) window = std::make_shared<FeedbackWindow>(ui::Screen::mainScreen()->bounds());
    return window;
}

std::shared_ptr<sys::ManagedObjectContext> AppDelegate::managedObjectContext() const {
    return vko::managedObjectContext();
}

// The context is null when the store was found busy, and then there is nothing to save. A failed
// save is logged first, because abort ends the process at once.
void AppDelegate::saveContext() {
    auto context = vko::managedObjectContext();
    if (!context || !context->hasChanges()) return;
    base::ErrorPtr error;
    if (!context->save(&error)) {
        VKOLog("Unresolved error %@, %@", error, error ? error->userInfo() : base::Value());
        std::abort();
    }
}

std::string AppDelegate::applicationDocumentsDirectory() { return base::documentsDirectory(); }

// Drops just this slot's reference; a caller still holding the old window keeps it alive.
void AppDelegate::forgetWindowForTesting() { processWindow().reset(); }

std::shared_ptr<AppDelegate> makeApplicationDelegate(const std::string& className) {
    auto entry = base::classNamed(className);
    // Gives null both for an unregistered name and for a registered class that is not an
    // AppDelegate.
    return entry ? std::dynamic_pointer_cast<AppDelegate>(entry->newObject()) : nullptr;
}

}  // namespace vko
