#pragma once
// Fixtures of the QA-mode and facade tests: a headless phone on the virtual clock in a fresh home,
// the local QA service as the server, the SDK switched off and its debug log quiet at the start of
// each case, and a recorder of the notifications the SDK posts.

#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Host/HeadlessHost.h"
#include "Quillory/PreProduction/Windows/QLYWindowManager.h"
#include "Quillory/Shared/Model/QLYSettings.h"
#include "tests/Platform/UIKit/UIKitTesting.h"
#include "tests/peers/LocalQAService.h"
#include "tests/peers/MainLoop.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qlyqamodetest {

using Endpoint = peers::LocalQAService::Endpoint;

// Every notification of the given names, in order, while it lives.
class NotificationRecorder {
public:
    explicit NotificationRecorder(std::vector<std::string> names) : owner_(std::make_shared<base::Object>()) {
        for (const auto& name : names)
            base::NotificationCenter::defaultCenter().addObserver(
                owner_,
                [this](const base::Notification& n) {
                    received_.push_back(std::make_shared<base::Notification>(n.name(), n.object(), n.userInfo()));
                },
                name);
    }
    ~NotificationRecorder() { base::NotificationCenter::defaultCenter().removeObserver(owner_.get()); }

    const std::vector<base::NotificationPtr>& received() const { return received_; }
    std::vector<base::NotificationPtr> named(const std::string& name) const {
        std::vector<base::NotificationPtr> found;
        for (const auto& n : received_)
            if (n->name() == name) found.push_back(n);
        return found;
    }
    template <typename T>
    std::shared_ptr<T> lastObject(const std::string& name) const {
        auto found = named(name);
        return found.empty() ? nullptr : std::dynamic_pointer_cast<T>(found.back()->object());
    }
    void clear() { received_.clear(); }

private:
    std::shared_ptr<base::Object> owner_;
    std::vector<base::NotificationPtr> received_;
};

inline std::shared_ptr<qly::QLYSettings> qaSettings() {
    auto settings = std::make_shared<qly::QLYSettings>();
    settings->setApplicationId(std::string("app-key-1234"));
    settings->setApplicationVersionName(std::string("2.1"));
    settings->setApplicationVersionCode(std::string("210"));
    settings->setReportOnShakeEnabled(true);
    return settings;
}

class QAModeTest : public ::testing::Test {
protected:
    QAModeTest() : host(uikit_testing::screenAtScaleOne()) {
        qly::QLYHost::setHostUrl(qa.serverURL());
        base::unsetEnvironmentVariable("QLY_ENABLED");
        base::unsetEnvironmentVariable("QLY_DEBUG");
    }
    ~QAModeTest() override {
        qly::QLYWindowManager::reset();
        base::unsetEnvironmentVariable("QLY_ENABLED");
        base::unsetEnvironmentVariable("QLY_DEBUG");
        base::setUncaughtExceptionHandler(nullptr);
        qly::QLYHost::setHostUrl(qly::QLYHost::ProductionServerURL);
    }

    bool waitFor(const std::function<bool()>& condition) { return peers::runMainLoopUntil(condition); }
    size_t requestsTo(Endpoint endpoint) const { return qa.requests(endpoint).size(); }

    testsupport::TempHome home;
    host::HeadlessHost host;
    peers::LocalQAService qa;
};

}  // namespace qlyqamodetest
