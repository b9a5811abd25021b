// A shake of the device, end to end: the headless host runs an app that starts the SDK, the host's
// shake swings the device's accelerometer, the SDK's accelerometer handler samples its own motion
// manager on the virtual clock, and the logger controller asks the UI handler for the report
// screen. Only the network, the crash capture and the screens are stood in for.

#include "Norvella/Model/Settings/TQDSettings.h"
#include "Norvella/Services/Logger/QRNLoggerController.h"
#include "Norvella/Services/Shake/QRNAccelerometerHandling.h"
#include "Norvella/Services/Shake/QRNMotionManagerHandler.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNWindowOrientationHandler.h"
#include "Norvella/UI/Reporting/QRNUIHandler.h"
#include "Norvella/Wiring/QRNDefaultModule.h"
#include "Norvella/Wiring/QRNInternalLogger.h"
#include "Norvella/Wiring/QRNStartModeModules.h"
#include "Norvella/Wiring/TQDLogger.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Services/MotionManager.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UIKit/Window.h"
#include "tests/Norvella/LogRoadTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace qrn;

constexpr const char* plainKey = "0123456789abcdef";

// The report-screen requests that reached any UI handler of the run.
int& reportScreenRequests() {
    static int count = 0;
    return count;
}

class RecordingUIHandler : public QRNUIHandler {
public:
    void showReportProblemScreen() override { ++reportScreenRequests(); }
};

class RecordingHeadlessUIHandler : public QRNHeadlessUIHandler {
public:
    void showReportProblemScreen() override { ++reportScreenRequests(); }
};

// A start module with nothing leaving the process and the UI handler recorded.
template <typename Base, typename UIHandler>
class QuietModule : public Base {
public:
    void configure() override {
        Base::configure();
        this->template bindClassToClass<logroadtest::FakeNetworkService, QRNNetworkService>();
        this->template registerSingleton<logroadtest::FakeNetworkService>();
        this->template bindClassToClass<logroadtest::RecordingCrashController, QRNCrashController>();
        this->template bindClassToClass<logroadtest::RecordingAuthenticationService, QRNAuthenticationService>();
        this->template bindToClass<sys::Reachability>(std::make_shared<sys::FakeReachability>());
        this->template bindClassToProtocol<UIHandler, QRNUIHandling>();
    }
};

class QuietDefaultModule : public QRNDefaultModule {
public:
    void configure() override {
        QRNDefaultModule::configure();
        bindClassToClass<QuietModule<QRNModuleQA, RecordingUIHandler>, QRNModuleQA>();
        bindClassToClass<QuietModule<QRNModuleMarket, RecordingHeadlessUIHandler>, QRNModuleMarket>();
    }
};

// The host's app: a window, then the SDK started in the given mode.
class SDKApp : public ui::ApplicationDelegate {
public:
    SDKApp(long long mode, bool reportOnShake) : mode_(mode), reportOnShake_(reportOnShake) {}
    bool didFinishLaunchingWithOptions(ui::Application&, const base::Value&) override {
        window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
        auto settings = TQDLogger::settings();
        settings->setMode(mode_);
        settings->setReportOnShakeEnabled(reportOnShake_);
        TQDLogger::startNewSessionWithApplicationKey(plainKey);
        return true;
    }
    ui::WindowPtr window;

private:
    long long mode_;
    bool reportOnShake_;
};

class ShakeToReport : public testsupport::TempHomeTest {
protected:
    void SetUp() override { freshHost(); }
    void TearDown() override { stopAll(); }

    // The SDK idle with the quiet modules, and a new host (its shakes reach the device's accelerometer).
    void freshHost() {
        headless.reset();
        reportScreenRequests() = 0;
        if (auto logger = QRNInternalLogger::defaultLogger()) logger->stop();
        di::setDefaultInjector(di::createInjector(std::make_shared<QuietDefaultModule>()));
        QRNInternalLogger::defaultLogger()->setInternalSettings(std::make_shared<TQDSettings>());
        headless = std::make_unique<host::HeadlessHost>();
    }
    void stopAll() {
        QRNInternalLogger::defaultLogger()->stop();
        base::setUncaughtExceptionHandler(nullptr);
        QRNThemeManager::setCurrentTheme(nullptr);
        headless.reset();
    }

    std::shared_ptr<QRNLoggerController> controller() const { return QRNInternalLogger::defaultLogger()->controller(); }

    std::unique_ptr<host::HeadlessHost> headless;
};

TEST_F(ShakeToReport, AShakeOpensTheReportScreenOnlyWhereShakeReportingRuns) {
    struct Case {
        const char* name;
        long long mode;
        bool reportOnShake;
        int afterOneShake;
    };
    const std::vector<Case> cases = {
        {"QA mode", 0, true, 1},
        {"QA mode with shake reporting off", 0, false, 0},
        {"market mode", 1, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshHost();
        auto app = std::make_shared<SDKApp>(c.mode, c.reportOnShake);
        ASSERT_TRUE(headless->launch(app));
        ASSERT_TRUE(controller());
        // Time passes at rest first: the sampling only sees the device lying still.
        headless->advance(1.0);
        EXPECT_EQ(reportScreenRequests(), 0);

        headless->shake();
        headless->advance(0.5);
        EXPECT_EQ(reportScreenRequests(), c.afterOneShake);
        stopAll();
    }
}

TEST_F(ShakeToReport, SamplesReachTheSDKsOwnMotionManagerAndEachShakeReportsOnce) {
    auto app = std::make_shared<SDKApp>(0, true);
    ASSERT_TRUE(headless->launch(app));
    auto handler = std::dynamic_pointer_cast<QRNAccelerometerHandler>(controller()->accelerometerHandler);
    ASSERT_TRUE(handler);
    auto manager = handler->motionManager;
    ASSERT_TRUE(handler->motionManager);
    EXPECT_TRUE(handler->motionManager->isAccelerometerActive());
    // The start's own holder stays empty: the handler made a manager of its own.
    EXPECT_EQ(handler->motionManagerHandler->motionManager(), nullptr);

    headless->shake();
    auto last = handler->motionManager->accelerometerData();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->x, 0);
    EXPECT_EQ(last->z, -1);
    // Six swings within one shake make one report.
    headless->advance(1.0);
    EXPECT_EQ(reportScreenRequests(), 1);

    headless->shake();
    headless->advance(1.0);
    EXPECT_EQ(reportScreenRequests(), 2);

    // Once the SDK stops, the handler goes with its controller and stops sampling.
    std::weak_ptr<QRNAccelerometerHandler> weakHandler = handler;
    handler.reset();
    QRNInternalLogger::defaultLogger()->stop();
    EXPECT_TRUE(weakHandler.expired());
    EXPECT_FALSE(manager->isAccelerometerActive());
    headless->shake();
    headless->advance(1.0);
    EXPECT_EQ(reportScreenRequests(), 2);
}

}  // namespace
