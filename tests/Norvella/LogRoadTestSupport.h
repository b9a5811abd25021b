#pragma once
// Fixtures of the log-road tests: a network service that keeps its requests for the test to
// answer, answers of each kind, recording doubles of the login service and the crash controller,
// a module that binds them over the default module, and a way to let the upload queue finish its
// work while the main run loop serves it.

#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Services/Crash/QRNCrashController.h"
#include "Norvella/Services/Network/QRNAuthenticationService.h"
#include "Norvella/Services/Network/QRNLogFilesUploader.h"
#include "Norvella/Services/Network/QRNMAPIResponse.h"
#include "Norvella/Services/Network/QRNNetworkService.h"
#include "Norvella/Wiring/QRNDefaultModule.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/URLError.h"
#include "Platform/Foundation/URLResponse.h"
#include "tests/peers/MainLoop.h"
#include "tests/support/RecordLogReading.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace logroadtest {

// Keeps every request instead of sending it; the test answers them on the main thread.
class FakeNetworkService : public qrn::QRNNetworkService {
public:
    void sendRequest(const qrn::QRNMAPIRequestPtr& request) override {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    void cancel() override {}

    std::vector<qrn::QRNMAPIRequestPtr> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    size_t count() const {
        std::lock_guard lock(mutex_);
        return requests_.size();
    }
    // The requests of one class, in the order sent.
    template <typename T>
    std::vector<std::shared_ptr<T>> requestsOf() const {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& request : requests())
            if (auto typed = std::dynamic_pointer_cast<T>(request)) found.push_back(typed);
        return found;
    }
    qrn::QRNMAPIRequestPtr at(size_t index) const {
        std::lock_guard lock(mutex_);
        return index < requests_.size() ? requests_[index] : nullptr;
    }

private:
    mutable std::mutex mutex_;
    std::vector<qrn::QRNMAPIRequestPtr> requests_;
};

inline qrn::QRNMAPIResponsePtr jsonAnswer(const base::Value& body, long status = 200) {
    return std::make_shared<qrn::QRNMAPIResponse>(
        base::toJSONString(body), nullptr, std::make_shared<base::HTTPURLResponse>("https://127.0.0.1/", status));
}
inline qrn::QRNMAPIResponsePtr statusAnswer(const std::string& status) { return jsonAnswer({{"status", status}}); }
// The answer to an upload: plain bytes with that HTTP status.
inline qrn::QRNMAPIResponsePtr bytesAnswer(long status) {
    return std::make_shared<qrn::QRNMAPIResponse>(
        "", nullptr, std::make_shared<base::HTTPURLResponse>("https://127.0.0.1/", status), false);
}
// An exchange that never got an answer.
inline qrn::QRNMAPIResponsePtr failedExchange(long code) {
    return std::make_shared<qrn::QRNMAPIResponse>(std::nullopt, base::makeURLError(code, "https://127.0.0.1/"), nullptr,
                                                  false);
}

// What the network thread does with an answer: the request's delegate hears it on the main thread.
inline void answer(const qrn::QRNMAPIRequestPtr& request, const qrn::QRNMAPIResponsePtr& response) {
    if (response) response->setRequestContent(request->urlRequest()->HTTPBody());
    request->notifyObserversAboutReceivedResponse(response);
}

struct Login {
    std::string email;
    std::string password;
    std::string timestamp;
    std::optional<base::Value> conditions;
    std::shared_ptr<qrn::QRNPrivateSetting> settings;
};

// Keeps the logins asked for; the test answers through the session.
class RecordingAuthenticationService : public qrn::QRNAuthenticationService {
public:
    void loginWithSettingsForDeviceConditionAtDateTimestamp(const std::shared_ptr<qrn::QRNPrivateSetting>& settings,
                                                            const std::optional<base::Value>& conditions,
                                                            const std::string& timestamp) override {
        loginWithSettingsDeviceConditionsDateTimestampUserEmailPassword(settings, conditions, timestamp,
                                                                        qrn::QRNAnonymousUserEmail, "");
    }
    void loginWithSettingsDeviceConditionsDateTimestampUserEmailPassword(
        const std::shared_ptr<qrn::QRNPrivateSetting>& settings, const std::optional<base::Value>& conditions,
        const std::string& timestamp, const std::string& userEmail, const std::string& password) override {
        logins.push_back({userEmail, password, timestamp, conditions, settings});
    }
    std::vector<Login> logins;
};

class RecordingCrashController : public qrn::QRNCrashController {
public:
    using QRNCrashController::QRNCrashController;
    void initiateReporting() override { ++reportingTurnedOn; }
    void handleException(const base::Exception& exception) override { exceptions.push_back(exception.name()); }
    int reportingTurnedOn = 0;
    std::vector<std::string> exceptions;
};

// The default module's bindings for the given settings, with the fake network and the doubles.
class LogRoadModule : public qrn::QRNDefaultModule {
public:
    explicit LogRoadModule(const std::shared_ptr<qrn::QRNInternalSettings>& settings) { setSettings(settings); }
    void configure() override {
        QRNDefaultModule::configure();
        bindToClass<qrn::QRNNetworkService>(network);
        bindClassToClass<RecordingAuthenticationService, qrn::QRNAuthenticationService>();
        bindClassToClass<RecordingCrashController, qrn::QRNCrashController>();
    }
    std::shared_ptr<FakeNetworkService> network = std::make_shared<FakeNetworkService>();
};

// Counts what an uploader reports.
class RecordingUploaderDelegate : public base::Object, public qrn::QRNLogFilesUploaderDelegate {
public:
    void logFilesUploaderWillBeginUploadingData(qrn::QRNLogFilesUploader&) override { ++began; }
    void logFilesUploaderDidFinishUploadingData(qrn::QRNLogFilesUploader&) override { ++finished; }
    void logFilesUploaderFinishedWithBadSessionError(qrn::QRNLogFilesUploader&) override { ++badSession; }
    void logFilesUploaderNoFilesAvailableForPush(qrn::QRNLogFilesUploader&) override { ++noFiles; }
    std::atomic<int> began{0}, finished{0}, badSession{0}, noFiles{0};
};

// Lets the upload queue run dry while the main run loop serves it, then runs what it left for the
// main thread; the clock does not move.
inline bool settle(base::VirtualClock& clock, base::OperationQueue& queue) {
    for (int round = 0; round < 50; ++round) {
        if (!peers::runMainLoopUntil([&] { return queue.operationCount() == 0; })) return false;
        clock.advance(0);
        if (queue.operationCount() == 0) return true;
    }
    return false;
}

inline std::string readFile(const std::string& path) {
    return testsupport::withoutUnusedLogTail(base::FileManager::defaultManager()->contentsAtPath(path).value_or(""));
}
inline bool fileExists(const std::string& path) { return base::FileManager::defaultManager()->fileExistsAtPath(path); }
inline void writeFile(const std::string& path, const std::string& contents) {
    base::FileManager::defaultManager()->createFileAtPath(path, contents);
}

// Names in a folder, sorted; none for a missing folder.
inline std::vector<std::string> namesIn(const std::string& folder) {
    auto names = base::FileManager::defaultManager()->contentsOfDirectoryAtPath(folder);
    return names ? *names : std::vector<std::string>{};
}

}  // namespace logroadtest
