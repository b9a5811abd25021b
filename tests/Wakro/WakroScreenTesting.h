/*
 * Runs the alarm clock on a headless host and gives a test its screen to press and read. A test
 * sets the wall clock first and then calls launch, which fills app and screen; the helpers that
 * read the model or the digits need both. The digits, the pending notifications and the gathered
 * log lines are what tests compare. The log hook and the date provider are global, so the fixture
 * puts both back when it ends.
 */
#pragma once
// The alarm clock launched on the headless host at a chosen wall-clock moment, on a phone of 480
// or 568 points or a pad, at one pixel per point.

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/Application.h"
#include "Platform/Components/CyclingLabel/CyclingLabel.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/Window.h"
#include "Wakro/ZKAppDelegate.h"
#include "Wakro/ZKPlayStopView.h"
#include "Wakro/ZKSnoozeView.h"
#include "Wakro/ZKViewController.h"
#include "tests/Wakro/WakroTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wakro_testing {

inline host::HostOptions deviceOfHeight(double height) {
    host::HostOptions options;
    options.profile.screenScale = 1;
    options.profile.screenHeight = height;
    // Only a height of exactly 1024 makes a pad, 768 points wide. Any other height, even one that
    // no layout knows, keeps the profile's own idiom and width.
    if (height == 1024) {
        options.profile.idiom = sys::UserInterfaceIdiom::Pad;
        options.profile.screenWidth = 768;
    }
    return options;
}

class WakroScreenTest : public WakroTest {
protected:
    explicit WakroScreenTest(double height = 568) : host(deviceOfHeight(height)) {
        base::setLogHook([this](const std::string& line) { logLines.push_back(line); });
    }
    // The hook holds this fixture's pointer, so it must go before logLines does; the date provider
    // would otherwise carry a shifted clock into the next test.
    ~WakroScreenTest() override {
        base::setLogHook({});
        base::connectDateToClock();
    }

    // Moves the wall clock (not the timeline) to the moment.
    void setWallClock(double secondsSince1970) {
        // The offset is taken once, so the time set runs on with the host: set to 06:30:00, it
        // reads 06:31:00 after advance(60).
        double offset = secondsSince1970 - base::Clock::wallNow();
        base::setNowProvider([offset] { return base::Clock::wallNow() + offset; });
    }
    void launch(const base::Value& options = base::Value::object()) {
        app = std::make_shared<zk::ZKAppDelegate>();
        ASSERT_TRUE(host.launch(app, options));
        screen = app->viewController();
        ASSERT_TRUE(screen);
        host.advance(0.5);  // the look's animation ends
    }
    std::shared_ptr<zk::ZKWakroModel> model() const { return screen->wakroModel; }
    std::string shownTime() const {
        auto text = [](const std::shared_ptr<cycling::CyclingLabel>& l) { return l->text().value_or("?"); };
        return text(screen->dizaineHLabel) + text(screen->uniteHLabel) + ":" + text(screen->dizaineMLabel) +
               text(screen->uniteMLabel);
    }
    std::vector<double> pendingFireDates() const {
        std::vector<double> dates;
        for (const auto& n : sys::LocalNotificationCenter::shared()->scheduledLocalNotifications())
            dates.push_back(n.fireDate->timeIntervalSince1970());
        return dates;
    }
    bool tap(const ui::ViewPtr& view) { return host.tap(view); }

    host::HeadlessHost host;
    std::shared_ptr<zk::ZKAppDelegate> app;
    std::shared_ptr<zk::ZKViewController> screen;
    std::vector<std::string> logLines;
};

}  // namespace wakro_testing
