#pragma once
// The older edition's screens on the headless host: a fresh home with the SDK's base folder, the
// default theme, and the SDK window dropped afterwards. The host's virtual clock drives time.

#include "Quillory/PreProduction/Theme/QLYDefaultTheme.h"
#include "Quillory/PreProduction/Theme/QLYImageFactory.h"
#include "Quillory/PreProduction/Theme/QLYThemeManager.h"
#include "Quillory/PreProduction/Windows/QLYWindowManager.h"
#include "Quillory/Shared/Services/QLYFileManagerService.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Host/HeadlessHost.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace qlytest {

class QLYHostedScreenTest : public ::testing::Test {
protected:
    explicit QLYHostedScreenTest(host::HostOptions options = {}) : host(std::move(options)) {
        base::FileManager::defaultManager()->createDirectoryAtPath(qly::QLYFileManagerService::qlyBasePath(), true);
        qly::QLYImageFactory::didFireMemoryWarning();
        qly::QLYThemeManager::setCurrentTheme(std::make_shared<qly::QLYDefaultTheme>());
    }
    ~QLYHostedScreenTest() override {
        qly::QLYWindowManager::reset();
        host.advance(1);
        qly::QLYImageFactory::didFireMemoryWarning();
        qly::QLYThemeManager::setCurrentTheme(nullptr);
    }

    testsupport::TempHome home;
    host::HeadlessHost host;
};

}  // namespace qlytest
