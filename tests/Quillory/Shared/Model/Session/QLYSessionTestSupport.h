#pragma once
// Fixtures of the older edition's session tests: a fresh home, the local QA service as the server,
// the process's one network thread, and helpers that log lines, wait for the packets the service
// received and read the records in them.

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/FileManager.h"
#include "Quillory/Shared/Model/QLYLogObject.h"
#include "Quillory/Shared/Model/QLYSettings.h"
#include "Quillory/Shared/Model/Session/QLYCurrentSession.h"
#include "Quillory/Shared/Services/Network/QLYNetworkService.h"
#include "Quillory/Shared/Services/QLYFileManagerService.h"
#include "Quillory/Shared/Services/QLYServiceFactory.h"
#include "tests/peers/LocalQAService.h"
#include "tests/peers/MainLoop.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qlysessiontest {

using Endpoint = peers::LocalQAService::Endpoint;

inline std::shared_ptr<qly::QLYSettings> runSettings() {
    auto settings = std::make_shared<qly::QLYSettings>();
    settings->setApplicationId(std::string("app-key-1234"));
    settings->setApplicationVersionName(std::string("1.0"));
    settings->setApplicationVersionCode(std::string("100"));
    return settings;
}

inline std::shared_ptr<qly::QLYLogObject> line(int level, const std::string& message) {
    return std::make_shared<qly::QLYLogObject>(level, qly::QLYLogTypeDebug, message, std::nullopt, nullptr);
}

inline std::shared_ptr<qly::QLYNetworkService> sharedNetwork() {
    return qly::QLYServiceFactory::sharedInstance().service<qly::QLYNetworkService>(qly::QLYNetworkServiceProtocolName);
}

inline std::string readFile(const std::string& path) {
    return base::FileManager::defaultManager()->contentsAtPath(path).value_or("");
}
inline bool exists(const std::string& path) { return base::FileManager::defaultManager()->fileExistsAtPath(path); }

// Whether `wait` is what the retry clock sets after `failures` in a row: the doubled delay, capped
// at ten minutes, less at most a quarter of jitter.
inline bool isRetryWait(double wait, unsigned failures = 1) {
    double full = qly::QLYSession::RetryDelay;
    for (unsigned i = 1; i < failures; ++i) full *= 2;
    full = std::min(full, retry::RetryClock::MaxDelay);
    return wait >= full * (1 - retry::RetryClock::Jitter) - 1e-6 && wait <= full + 1e-6;
}

class SessionTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override {
        qly::QLYHost::setHostUrl(qa.serverURL());
        network = sharedNetwork();
    }
    void TearDown() override { qly::QLYHost::setHostUrl(qly::QLYHost::ProductionServerURL); }

    std::vector<peers::RecordedRequest> packets() const { return qa.requests(Endpoint::Messages); }
    std::vector<peers::RecordedRequest> logins() const { return qa.requests(Endpoint::Login); }
    // Until the service has `count` packets and the session has every answer.
    bool waitForPackets(size_t count, const std::shared_ptr<qly::QLYSession>& session) {
        return peers::runMainLoopUntil(
            [&] { return packets().size() >= count && session->currentDataPushIsFinished(); });
    }
    static base::Value recordsOf(const peers::RecordedRequest& packet) {
        auto json = packet.json();
        return json && json->contains("messages") ? (*json)["messages"] : base::Value::array();
    }
    static std::vector<std::string> messagesOf(const peers::RecordedRequest& packet) {
        std::vector<std::string> texts;
        for (const auto& record : recordsOf(packet)) {
            const auto* data = record.is_object() ? base::dictionaryFor(record, "data") : nullptr;
            if (auto text = data ? base::stringFor(*data, "message") : std::nullopt) texts.push_back(*text);
        }
        return texts;
    }
    static std::vector<std::string> readyFiles(const qly::QLYFileManagerService& store) {
        return store.fullPathsOfReadyToSendFiles().value_or(std::vector<std::string>{});
    }

    // A current session with its settings and initial conditions archived.
    std::shared_ptr<qly::QLYCurrentSession> currentSession(const std::string& name = "1700000000.250000") {
        auto session = qly::QLYCurrentSession::make(name, network);
        session->initializeSessionWithRegistrationInfo(runSettings(), {{"device", "test"}});
        return session;
    }
    // Logs in and applies the answer as the QA-mode handler does.
    bool logIn(const std::shared_ptr<qly::QLYCurrentSession>& session, unsigned level = 0) {
        const size_t before = logins().size();
        session->runSessionWithUserEmail("tester@example.com", "secret");
        if (!peers::runMainLoopUntil(
                [&] { return logins().size() > before && session->fileManager()->canRestoreSessionKey(); }))
            return false;
        session->setMinimalLogLevel(level);
        session->startSessionHandle();
        return true;
    }

    base::VirtualClock clock{1700000000.25};
    peers::LocalQAService qa;
    std::shared_ptr<qly::QLYNetworkService> network;
};

}  // namespace qlysessiontest
