#pragma once
// The console app's test fixture: a fresh home (store, keychain, defaults), the demo bundle files
// of the source tree as the main bundle, the app's log lines collected, and a REST client of its
// own over a fresh store.

#include "Platform/Components/Promise/Promise.h"
#include "Platform/Foundation/Bundle.h"
#include "Shared/Application/CoreDataStack.h"
#include "Shared/Application/VKOLog.h"
#include "Shared/Controllers/REST/RESTHandler.h"
#include "tests/peers/LocalAppliance.h"
#include "tests/peers/MainLoop.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace console_testing {

// A new record in the app's context (not saved), its password in the keychain.
inline vko::VKOPtr insertVKO(const std::string& name, const std::string& address, bool demo = false,
                             const std::string& username = "operator",
                             const std::optional<std::string>& password = std::nullopt) {
    auto record = vko::managedObjectContext()->insertNewObject<vko::VKO>(vko::VKO::EntityName);
    record->setName(name);
    record->setAddress(address);
    record->setUsername(username);
    record->setDemo(demo ? 1 : 0);
    if (password) record->setPassword(password);
    return record;
}

class ConsoleTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override {
        vko::resetManagedObjectContextForTesting();
        base::Bundle::setMainBundlePath(peers::demoResourcesFolder());
        vko::setLogSink([this](const std::string& message, const char*, int, const char*) {
            std::lock_guard lock(logMutex_);
            logged_.push_back(message);
        });
        client = std::make_shared<vko::RESTHandler>();
    }

    void TearDown() override {
        vko::setLogSink(nullptr);
        base::Bundle::setMainBundlePath("");
        client.reset();
        vko::resetManagedObjectContextForTesting();
    }

    // A new record in the app's context (not saved).
    vko::VKOPtr makeVKO(const std::string& name, const std::string& address, bool demo = false,
                        const std::string& username = "operator",
                        const std::optional<std::string>& password = std::nullopt) {
        return insertVKO(name, address, demo, username, password);
    }

    // A record for a local appliance, with the credentials it accepts.
    vko::VKOPtr makeVKO(const peers::LocalAppliance& appliance, const std::string& name = "Local") {
        peers::LocalAppliance::Options accepted;
        return makeVKO(name, appliance.address(), false, accepted.username, accepted.password);
    }

    // The token a checked logon to the record's appliance gives; none, failing the test, when the
    // logon fails.
    vko::Token loggedOnToken(const vko::VKOPtr& record) {
        auto token = client->login(record, true);
        EXPECT_TRUE(settle(token));
        EXPECT_TRUE(token.isFulfilled());
        return token.isFulfilled() ? *token.value() : std::nullopt;
    }

    // Runs the main loop until the promise settles (bounded).
    template <typename T>
    static bool settle(const promise::Promise<T>& p, double seconds = 15) {
        return peers::runMainLoopUntil([&] { return !p.isPending(); }, seconds);
    }

    std::vector<std::string> logged() const {
        std::lock_guard lock(logMutex_);
        return logged_;
    }
    bool loggedLine(const std::string& line) const {
        auto lines = logged();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::shared_ptr<vko::RESTHandler> client;

private:
    mutable std::mutex logMutex_;
    std::vector<std::string> logged_;
};

}  // namespace console_testing
