#pragma once
// AppDelegate: the console app's application delegate. At launch it creates the REST client (which
// loads the stored appliances), tints the tab bar, starts the feedback SDK in market mode with the
// app's key and installs the SDK's uncaught-exception handler; at every activation while a passcode
// is required it puts a new passcode screen at the root of the window; at termination it saves
// the store. The window is the one process-wide FeedbackWindow.

#include "Platform/Services/ManagedObjectContext.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Responder.h"
#include "Shared/Application/FeedbackSDK.h"
#include "Shared/Application/FeedbackWindow.h"

#include <memory>
#include <string>

#ifndef VKO_APPLICATION_KEY
#define VKO_APPLICATION_KEY "1g7d3f0c9a4e21b8f56a0d3c7e9b1f42a86c5e0d97g0g1g43b60d86"
#endif

namespace vko {

// The key the QA service issued for the app: a build setting (VKO_APPLICATION_KEY).
inline constexpr const char* ApplicationKey = VKO_APPLICATION_KEY;
// The start mode the app asks for; the SDK runs it as market mode.
inline constexpr long long FeedbackStartMode = 2;

class AppDelegate : public ui::Responder, public ui::ApplicationDelegate {
public:
    AppDelegate();

    bool didFinishLaunchingWithOptions(ui::Application& application, const base::Value& options) override;
    void applicationDidBecomeActive(ui::Application& application) override;
    void applicationWillTerminate(ui::Application& application) override;

    // The process's FeedbackWindow, made on the first request with the main screen's bounds.
    ui::WindowPtr window() const override;

    std::shared_ptr<sys::ManagedObjectContext> managedObjectContext() const;
    // Saves the store when it has changes.
    void saveContext();
    static std::string applicationDocumentsDirectory();

    // The SDK calls of the launch go through this (the facade unless replaced).
    void setFeedbackSDK(std::shared_ptr<FeedbackSDK> sdk) { sdk_ = std::move(sdk); }

    // Tests: the next request for the window makes a new one.
    static void forgetWindowForTesting();

private:
    std::shared_ptr<FeedbackSDK> sdk_;
};

// The delegate class the program entry names.
std::shared_ptr<AppDelegate> makeApplicationDelegate(const std::string& className);

}  // namespace vko
