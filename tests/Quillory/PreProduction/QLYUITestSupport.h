/*
 * Gives a test the process-wide state the SDK's screens need and takes it back afterwards. The
 * constructor fills the fresh home and sets the theme, the test moves the virtual clock itself,
 * and the destructor undoes the window, theme and orientation in that order. A pad profile is
 * offered beside it.
 */
#pragma once
// The older edition's screens under test: a fresh home with the SDK's base folder, the default
// theme installed, the virtual clock, and the SDK window dropped afterwards.

#include "Quillory/PreProduction/Theme/QLYDefaultTheme.h"
#include "Quillory/PreProduction/Theme/QLYImageFactory.h"
#include "Quillory/PreProduction/Theme/QLYThemeManager.h"
#include "Quillory/PreProduction/Windows/QLYWindowManager.h"
#include "Quillory/Shared/Services/QLYFileManagerService.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/UIKit/Application.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace qlytest {

class QLYScreenTest : public ::testing::Test {
protected:
    QLYScreenTest() {
        base::FileManager::defaultManager()->createDirectoryAtPath(qly::QLYFileManagerService::qlyBasePath(), true);
        qly::QLYImageFactory::didFireMemoryWarning();
        qly::QLYThemeManager::setCurrentTheme(std::make_shared<qly::QLYDefaultTheme>());
    }
    ~QLYScreenTest() override {
        qly::QLYWindowManager::reset();
        // Runs what the closed window left due within a second, while the theme is still set.
        clock.advance(1);
        qly::QLYImageFactory::didFireMemoryWarning();
        qly::QLYThemeManager::setCurrentTheme(nullptr);
        // The orientation belongs to the shared application, so a test that turned it would
        // otherwise leave the next one sideways.
        ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    }

    testsupport::TempHome home;
    base::VirtualClock clock;
};

inline sys::DeviceProfile padProfile() {
    sys::DeviceProfile p;
    p.idiom = sys::UserInterfaceIdiom::Pad;
    p.screenWidth = 768;
    p.screenHeight = 1024;
    return p;
}

}  // namespace qlytest
