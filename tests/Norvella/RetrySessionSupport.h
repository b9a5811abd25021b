#pragma once
// Fixtures of the tests of a failing QA service: a live session on the real network thread (which
// counts what it is handed), logging as a busy app does, and the records that reached a service.

#include "Norvella/Model/QRNLogObject.h"
#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Services/Network/QRNLogFilesUploader.h"
#include "Norvella/Services/Network/QRNNetworkService.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Wiring/QRNDefaultModule.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Format.h"
#include "tests/Norvella/LogRoadTestSupport.h"
#include "tests/peers/LoopbackServer.h"
#include "tests/peers/MainLoop.h"

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace retrytest {

// The real network thread, counting what it is handed.
class CountingNetworkService : public qrn::QRNNetworkService {
public:
    void sendRequest(const qrn::QRNMAPIRequestPtr& request) override {
        ++handed;
        QRNNetworkService::sendRequest(request);
    }
    std::atomic<size_t> handed{0};
};

class RetryModule : public qrn::QRNDefaultModule {
public:
    explicit RetryModule(const std::shared_ptr<qrn::QRNInternalSettings>& settings) { setSettings(settings); }
    void configure() override {
        QRNDefaultModule::configure();
        bindToClass<qrn::QRNNetworkService>(network);
        bindClassToClass<logroadtest::RecordingAuthenticationService, qrn::QRNAuthenticationService>();
        bindClassToClass<logroadtest::RecordingCrashController, qrn::QRNCrashController>();
    }
    std::shared_ptr<CountingNetworkService> network = std::make_shared<CountingNetworkService>();
};

// A live session with a key, in QA mode (pushes as records pass the weight) or market mode
// (pushes on a flush), sending to `serverURL`.
class LoggingApp {
public:
    LoggingApp(base::VirtualClock& clock, bool market, const std::string& serverURL) : clock_(clock), market_(market) {
        settings_->setPushLogOnlyOnIssueOrCrash(market);
        settings_->setApplicationId(std::string("0123456789abcdef"));
        settings_->setServerURL(serverURL);
        module_ = std::make_shared<RetryModule>(settings_);
        injector_ = di::createInjector(module_);
        session = injector_->getObject<qrn::QRNCurrentSession>();
        if (!session) return;
        session->fileManagerService->saveSessionKey("key-1");
        session->startSessionHandle();
    }
    ~LoggingApp() {
        if (session) settle();
        module_->network->cancel();
    }

    qrn::QRNLogFilesUploader& uploader() { return *session->logFilesUploader; }
    size_t handed() const { return module_->network->handed.load(); }
    bool settle() { return logroadtest::settle(clock_, *uploader().uploaderOperationQueue); }
    // Until no packet or screenshot answer is awaited and the upload queue has run dry.
    bool idle() {
        return peers::runMainLoopUntil([&] {
            clock_.advance(0);
            return !uploader().pushUnderWay() && uploader().uploaderOperationQueue->operationCount() == 0;
        });
    }
    // A tenth of a second of the app: `perStep` verbose records ("r1", "r2", ...), and in market
    // mode a flush at each whole second.
    bool runStep(int perStep) {
        for (int i = 0; i < perStep; ++i) {
            session->logObject(std::make_shared<qrn::QRNLogObject>(qrn::QRNInternalLogLevelVerbose,
                                                                   qrn::QRNLogTypeDebug, base::format("r%d", ++logged),
                                                                   std::nullopt, nullptr));
            clock_.advance(0.1 / perStep);
        }
        if (market_ && logged % (perStep * 10) == 0) session->flushData();
        return settle();
    }
    // Whether every record logged so far is among `delivered`.
    bool allDelivered(const std::set<std::string>& delivered) const {
        for (int i = 1; i <= logged; ++i)
            if (!delivered.contains(base::format("r%d", i))) return false;
        return true;
    }

    std::shared_ptr<qrn::QRNCurrentSession> session;
    int logged = 0;

private:
    base::VirtualClock& clock_;
    bool market_;
    std::shared_ptr<qrn::QRNInternalSettings> settings_ = std::make_shared<qrn::QRNInternalSettings>();
    std::shared_ptr<RetryModule> module_;
    std::shared_ptr<di::Injector> injector_;
};

// The log records' messages in the message packets among `requests`, added to `records`.
inline void addRecordsIn(const std::vector<peers::RecordedRequest>& requests, std::set<std::string>& records) {
    for (const auto& packet : requests) {
        if (packet.path.find("/device/messages") == std::string::npos) continue;
        auto body = packet.json();
        if (!body) continue;
        for (const auto& record : body->value("messages", base::Value::array()))
            records.insert(record.value("data", base::Value::object()).value("message", ""));
    }
}

// What a service received, read as it grows.
struct Delivered {
    std::set<std::string> records;
    size_t seen = 0;
    void readFrom(const peers::LoopbackServer& server) {
        auto fresh = server.requestsSince(seen);
        seen += fresh.size();
        addRecordsIn(fresh, records);
    }
};

}  // namespace retrytest
