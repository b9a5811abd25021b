// The binding tables of the default injector and of the three start modes, their scopes, the
// module chosen for a start's settings, and the theme factory.

#include "Norvella/Services/Conditions/QRNConditionHandler.h"
#include "Norvella/Model/Conditions/QRNCustomConditionDataGroup.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Model/Session/QRNWelcomeMessage.h"
#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Resources/Strings/QRNStringsTable.h"
#include "Norvella/Services/Errors/QRNErrorHandling.h"
#include "Norvella/Services/Errors/QRNExceptionHandling.h"
#include "Norvella/Services/Network/QRNNetworkService.h"
#include "Norvella/Services/Network/QRNUserPhotoImaging.h"
#include "Norvella/Services/Screens/QRNFeedbackHandling.h"
#include "Norvella/Services/Screens/QRNUIHandling.h"
#include "Norvella/Services/Session/QRNQASessionUIConnection.h"
#include "Norvella/Services/Session/QRNSessionDescriptorHandling.h"
#include "Norvella/Services/Session/QRNSessionHandling.h"
#include "Norvella/Services/Setup/QRNNSLogChanging.h"
#include "Norvella/Services/Setup/QRNServerURLHandler.h"
#include "Norvella/Services/Setup/QRNThemeCreating.h"
#include "Norvella/Services/Shake/QRNAccelerometerHandling.h"
#include "Norvella/Services/Shake/QRNMotionManagerHandler.h"
#include "Norvella/UI/Presentation/QRNZEVTheme.h"
#include "Norvella/UI/Presentation/QRNBaseViewController.h"
#include "Norvella/UI/Presentation/QRNImageFactory.h"
#include "Norvella/UI/Presentation/QRNToastWindow.h"
#include "Norvella/UI/Presentation/QRNWindowManager.h"
#include "Norvella/UI/Presentation/QRNZEVThemeFactory.h"
#include "Norvella/UI/Reporting/QRNIssueComposer.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNReportIssueViewController.h"
#include "Norvella/Wiring/QRNDefaultModule.h"
#include "Norvella/Wiring/QRNInternalLogger.h"
#include "Norvella/Wiring/QRNLoggerControllerFactory.h"
#include "Norvella/Wiring/QRNStartModeModules.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Services/Device.h"
#include "Platform/Services/NetworkReachability.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Screen.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qrn;

// Marks an absent answer as text, so "nothing bound" can sit in a table cell beside class names
// and be compared like one.
constexpr const char* none = "-";

// The four kinds of injector, in the order of the tables below.
struct Injectors {
    // The feedback flag goes into the settings before any injector is made, so the start modules
    // already carry it when their injectors are created. The order of the four assignments fixes
    // what an index means: 0 is the default injector, 1 market, 2 QA, 3 testing-service QA. Loops
    // that begin at 1 or pick 2 and 3 rely on it.
    explicit Injectors(bool withFeedback = true) : settings(std::make_shared<QRNInternalSettings>()) {
        settings->setWithFeedback(withFeedback);
        all[0] = di::createInjector(std::make_shared<QRNDefaultModule>());
        all[1] = startInjector<QRNModuleMarket>();
        all[2] = startInjector<QRNModuleQA>();
        all[3] = startInjector<QRNModuleRovikQA>();
    }
    template <typename Module>
    std::shared_ptr<di::Injector> startInjector() {
        // The module gets the settings before the injector is created from it, because its
        // bindings depend on them: QRNPrivateSetting answers this very object. The default module
        // is built without this step and has no such binding.
        auto module = std::make_shared<Module>();
        module->setSettings(settings);
        return di::createInjector(module);
    }

    // One object shared by the three start injectors, so a test can compare pointers to see
    // whether an injector answers the start's own settings or some other instance.
    std::shared_ptr<QRNInternalSettings> settings;
    std::array<std::shared_ptr<di::Injector>, 4> all;
};

// Used only in failure messages. The order has to match the array of injectors, or a failure would
// name the wrong one.
const std::array<const char*, 4> injectorNames = {"default", "market", "QA", "testing-service QA"};

// Turns a request into the name of the class that answered. A null object becomes "-", so a
// missing binding shows up as an ordinary mismatch instead of a null dereference.
std::string answerClass(di::Injector& injector, const di::Key& key) {
    auto object = injector.getObject(key);
    return object ? object->className() : none;
}

TEST(QRNModules, BindingTablePerInjector) {
    // One key with the class expected from each injector, where position i belongs to injector i.
    // For QRNUIHandling, position 0 expects "-" as nothing is bound there, and position 3 expects
    // "QRNRovikUIHandler".
    struct Row {
        di::Key key;
        std::array<const char*, 4> classes;  // default, market, QA, testing-service QA
    };
    // The names are compared exactly, so a subclass bound in place of its base counts as a
    // different answer. That is how the last column tells QRNRovikReportIssueViewController from
    // the QRNReportIssueViewController of the other three.
    const std::vector<Row> rows = {
        {di::key<QRNSessionHandling>(),
         {none, "QRNSilentSessionHandler", "QRNQASessionHandler", "QRNQASessionHandler"}},
        {di::key<QRNUIHandling>(), {none, "QRNHeadlessUIHandler", "QRNUIHandler", "QRNRovikUIHandler"}},
        {di::key<QRNFeedbackHandling>(),
         {"QRNSilentFeedbackHandler", "QRNFeedbackHandler", "QRNSilentFeedbackHandler", "QRNSilentFeedbackHandler"}},
        {di::key<QRNAccelerometerHandling>(),
         {"QRNSilentAccelerometerHandler", "QRNSilentAccelerometerHandler", "QRNAccelerometerHandler",
          "QRNAccelerometerHandler"}},
        {di::key<QRNExceptionHandling>(),
         {"QRNSilentExceptionHandler", "QRNSilentExceptionHandler", "QRNQAModeExceptionHandler",
          "QRNQAModeExceptionHandler"}},
        {di::key<QRNErrorHandling>(),
         {"QRNSilentErrorHandler", "QRNSilentErrorHandler", "QRNErrorHandler", "QRNErrorHandler"}},
        {di::key<QRNSessionDescriptorHandling>(),
         {"QRNSessionDescriptorHandler", "QRNSessionDescriptorHandler", "QRNQASessionDescriptorHandler",
          "QRNQASessionDescriptorHandler"}},
        {di::key<QRNQASessionUIConnection>(),
         {"QRNQASessionHandlerUIConnection", "QRNQASessionHandlerUIConnection", "QRNQASessionHandlerUIConnection",
          "QRNQASessionHandlerUIConnection"}},
        {di::key<QRNServerURLHandling>(),
         {"QRNServerURLHandler", "QRNServerURLHandler", "QRNServerURLHandler", "QRNServerURLHandler"}},
        {di::key<QRNThemeCreating>(),
         {"QRNZEVThemeFactory", "QRNZEVThemeFactory", "QRNZEVThemeFactory", "QRNZEVThemeFactory"}},
        {di::key<QRNNSLogChanging>(), {"QRNNSLogChanger", "QRNNSLogChanger", "QRNNSLogChanger", "QRNNSLogChanger"}},
        {di::key<QRNUserPhotoImaging>(),
         {"QRNUserPhotoImager", "QRNUserPhotoImager", "QRNUserPhotoImager", "QRNUserPhotoImager"}},
        {di::key<QRNStringsTable>(), {"QRNZEVStrings", "QRNZEVStrings", "QRNZEVStrings", "QRNZEVStrings"}},
        {di::key<QRNPrivateSetting>(), {none, "QRNInternalSettings", "QRNInternalSettings", "QRNInternalSettings"}},
        {di::key<QRNReportIssueViewController>(),
         {"QRNReportIssueViewController", "QRNReportIssueViewController", "QRNReportIssueViewController",
          "QRNRovikReportIssueViewController"}},
        {di::key<QRNFeedbackIssueComposer>(),
         {"QRNFeedbackIssueComposer", "QRNFeedbackIssueComposer", "QRNFeedbackIssueComposer",
          "QRNFeedbackIssueComposer"}},
    };
    Injectors injectors;
    // 16 rows by 4 injectors give 64 checks. EXPECT_EQ carries on after a mismatch, so one run
    // lists each cell that differs.
    for (const auto& row : rows)
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(answerClass(*injectors.all[i], row.key), row.classes[i])
                << row.key.name() << " in the " << injectorNames[i] << " injector";
}

TEST(QRNModules, ScopesPerInjector) {
    struct Row {
        di::Key key;
        // True where two requests in a row must give the same object, false where each request
        // must build a new one.
        std::array<bool, 4> oneObject;  // default, market, QA, testing-service QA
    };
    // The first four rows are the ones whose scope depends on the mode: new objects in the default
    // and market injectors, one shared object in both QA injectors. The rows after them, down to
    // the welcome message, are single objects in all four.
    const std::vector<Row> rows = {
        {di::key<QRNWindowManager>(), {false, false, true, true}},
        {di::key<QRNImageFactory>(), {false, false, true, true}},
        {di::key<QRNBugIssueComposer>(), {false, false, true, true}},
        {di::key<QRNFeedbackIssueComposer>(), {false, false, true, true}},
        {di::key<QRNCurrentSession>(), {true, true, true, true}},
        {di::key<QRNInternalLogger>(), {true, true, true, true}},
        {di::key<QRNNetworkService>(), {true, true, true, true}},
        {di::key<base::OperationQueue>(), {true, true, true, true}},
        {di::key<QRNMotionManagerHandler>(), {true, true, true, true}},
        {di::key<QRNConditionHandler>(), {true, true, true, true}},
        {di::key<QRNStringsManager>(), {true, true, true, true}},
        {di::key<QRNToastWindow>(), {true, true, true, true}},
        {di::key<QRNWelcomeMessage>(), {true, true, true, true}},
        // Bound to a class: a new object on each request.
        {di::key<QRNUIHandling>(), {false, false, false, false}},
    };
    Injectors injectors;
    for (const auto& row : rows) {
        for (size_t i = 0; i < 4; ++i) {
            auto& injector = *injectors.all[i];
            // Both answers are held at once. If the first were released before the second request,
            // a new object could land at the same address and pass for the old one.
            auto first = injector.getObject(row.key);
            auto second = injector.getObject(row.key);
            // The default injector has no QRNUIHandling, so that row's first flag is not compared.
            // The start injectors get no such leave: an empty answer from them fails on the next
            // line.
            if (i == 0 && !first) continue;  // nothing bound there
            // Two null pointers compare equal and would look like a single shared object, so both
            // answers must exist before they are compared.
            ASSERT_TRUE(first && second) << row.key.name() << " in the " << injectorNames[i] << " injector";
            EXPECT_EQ(first == second, row.oneObject[i])
                << row.key.name() << " in the " << injectorNames[i] << " injector";
        }
    }
}

// "Singleton" here means one object per injector, not one per process. Two starts in the same
// process therefore do not share a session.
TEST(QRNModules, EachInjectorHasItsOwnSingletons) {
    Injectors injectors;
    auto defaultSession = injectors.all[0]->getObject<QRNCurrentSession>();
    auto marketSession = injectors.all[1]->getObject<QRNCurrentSession>();
    // Without this check, one missing session would differ from the other and satisfy the
    // inequality below.
    ASSERT_TRUE(defaultSession && marketSession);
    EXPECT_NE(defaultSession, marketSession);

    // Objects of one injector that ask for the session share it.
    auto exceptionHandler =
        std::dynamic_pointer_cast<QRNExceptionHandler>(injectors.all[1]->getObject<QRNExceptionHandling>());
    // The cast gives null if the bound class does not derive from QRNExceptionHandler. The market
    // injector answers QRNSilentExceptionHandler, so this also requires that class to keep the
    // base and its currentSession field.
    ASSERT_TRUE(exceptionHandler);
    EXPECT_EQ(exceptionHandler->currentSession, marketSession);
}

TEST(QRNModules, StartInjectorsShareTheStartSettings) {
    Injectors injectors;
    // Starts at 1 because the default injector has no settings to answer: its QRNPrivateSetting
    // cell in the binding table is "-".
    for (size_t i = 1; i < 4; ++i) {
        auto& injector = *injectors.all[i];
        EXPECT_EQ(std::dynamic_pointer_cast<QRNInternalSettings>(injector.getObject<QRNPrivateSetting>()),
                  injectors.settings)
            << injectorNames[i];
        // The concrete class and the interface are separate keys. Both must lead to the same
        // object, or code asking by class would read different settings from code asking by
        // interface.
        EXPECT_EQ(injector.getObject<QRNInternalSettings>(), injectors.settings) << injectorNames[i];
    }
    // Without settings the class still answers, with a new object each time.
    auto loose = injectors.all[0]->getObject<QRNInternalSettings>();
    EXPECT_TRUE(loose);
    // The default injector knows nothing of this start, so its object must not be the one handed
    // to the start modules.
    EXPECT_NE(loose, injectors.settings);
}

TEST(QRNModules, PlatformSharedObjectsAreBound) {
    Injectors injectors;
    for (const auto& injector : injectors.all) {
        EXPECT_EQ(injector->getObject<base::FileManager>(), base::FileManager::defaultManager());
        // defaultCenter() returns a reference, so the check compares addresses: the injector must
        // hand out the process-wide center itself and not a copy, on which observers would miss
        // notifications.
        EXPECT_EQ(injector->getObject<base::NotificationCenter>().get(), &base::NotificationCenter::defaultCenter());
    }
}

// The SDK's screens are never reported as the host's: the default module tells the conditions which they are.
TEST(QRNModules, TheSDKsOwnScreensAreKnownToTheConditions) {
    // A subclass is used to show that the test covers classes derived from the SDK's base screen,
    // not just the base itself.
    class SomeSDKScreen : public QRNBaseViewController {};
    // The own-screen test is static and may still be set by an injector built earlier in the
    // process. Clearing it first means the checks below can pass only if building these injectors
    // sets it again.
    QRNCustomConditionDataGroup::setOwnScreenTest(nullptr);
    Injectors injectors;
    EXPECT_TRUE(QRNCustomConditionDataGroup::isOwnScreen(*std::make_shared<SomeSDKScreen>()));
    EXPECT_TRUE(QRNCustomConditionDataGroup::isOwnScreen(*std::make_shared<QRNBaseViewController>()));
    // A plain view controller does not derive from the SDK's base screen, so it counts as the
    // host's. Without this line, a test answering true for everything would pass.
    EXPECT_FALSE(QRNCustomConditionDataGroup::isOwnScreen(*std::make_shared<ui::ViewController>()));
}

// Asks for the platform's objects the way the SDK's classes do.
class PlatformClient : public base::Object {
public:
    // The injector reads this list and fills each named member. The class is local to these tests,
    // so no module can bind it; getObject has to build it from its requirements alone.
    static di::Requirements injectionRequires() {
        return {di::property("reachability", &PlatformClient::reachability),
                di::property("device", &PlatformClient::device), di::property("screen", &PlatformClient::screen),
                di::property("application", &PlatformClient::application)};
    }
    // Declared by the general type, as a client would. The test then casts it to find out which
    // concrete monitor was injected.
    std::shared_ptr<sys::Reachability> reachability;
    std::shared_ptr<sys::Device> device;
    std::shared_ptr<ui::Screen> screen;
    std::shared_ptr<ui::Application> application;
};

TEST(QRNModules, InjectedObjectsGetThePlatformObjects) {
    Injectors injectors;
    std::vector<std::shared_ptr<sys::Reachability>> monitors;
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(injectorNames[i]);
        auto& injector = *injectors.all[i];
        auto client = injector.getObject<PlatformClient>();
        // A second client from the same injector shows whether the monitor is shared between
        // objects or made anew for each.
        auto other = injector.getObject<PlatformClient>();
        ASSERT_TRUE(client && other);
        EXPECT_EQ(client->device, sys::Device::currentDevice());
        EXPECT_EQ(client->screen, ui::Screen::mainScreen());
        EXPECT_EQ(client->application, ui::Application::sharedPtr());
        // The machine's monitor, one for everything in the injector.
        EXPECT_TRUE(std::dynamic_pointer_cast<sys::NetworkReachability>(client->reachability));
        EXPECT_EQ(client->reachability, other->reachability);
        monitors.push_back(client->reachability);
    }
    // The monitor is shared within an injector but not between them, shown here with default (0)
    // and QA (2). Index 2 is valid because a failed ASSERT in the loop would have left the test
    // before this line.
    EXPECT_NE(monitors[0], monitors[2]);
}

TEST(QRNModules, FeedbackSwitchedOffAnswersOneDisabledComposer) {
    struct Case {
        bool withFeedback;
        bool enabled;
    };
    // The enabled case serves as the control: without it, a composer that is disabled regardless
    // of the flag would pass.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        // Each case builds new injectors, since the flag has to be in the settings before the
        // modules receive them.
        Injectors injectors(c.withFeedback);
        // Only the two QA injectors keep one feedback composer. Default and market build a new one
        // per request, so the identity check below would fail for them.
        for (size_t i : {2u, 3u}) {
            auto first = injectors.all[i]->getObject<QRNFeedbackIssueComposer>();
            auto second = injectors.all[i]->getObject<QRNFeedbackIssueComposer>();
            ASSERT_TRUE(first);
            EXPECT_EQ(first, second);
            EXPECT_EQ(first->isEnabled(), c.enabled) << injectorNames[i] << " withFeedback " << c.withFeedback;
        }
        // The bug composer is never replaced.
        EXPECT_TRUE(injectors.all[2]->getObject<QRNBugIssueComposer>()->isEnabled());
    }
}

TEST(QRNModules, StringsManagerHasTheEditionTable) {
    // Fixes the language so that the expected text does not depend on the machine's preferences.
    // The provider is static and is set before any strings manager exists.
    QRNStringsManager::setPreferredLanguagesProvider([] { return std::vector<std::string>{"en"}; });
    Injectors injectors;
    for (const auto& injector : injectors.all) {
        auto manager = injector->getObject<QRNStringsManager>();
        ASSERT_TRUE(manager && manager->stringsTable());
        // The expected text differs from the key, so a manager that found no entry and merely
        // returned the key would fail here.
        EXPECT_EQ(manager->localizedString("Starting Norvella"), "Starting W2R");
    }
    // Removes the fixed language list, which would otherwise carry over to later tests in the
    // process.
    QRNStringsManager::setPreferredLanguagesProvider(nullptr);
}

TEST(QRNModules, ThemeFactoryBuildsTheEditionTheme) {
    Injectors injectors;
    // The market injector is an arbitrary pick here: the binding table expects the same factory
    // class from all four.
    auto factory = injectors.all[1]->getObject<QRNThemeCreating>();
    ASSERT_TRUE(factory);
    auto theme = factory->createThemeForSettings(*injectors.settings);
    EXPECT_TRUE(std::dynamic_pointer_cast<QRNZEVTheme>(theme));
    // A factory without its injector answers none.
    EXPECT_EQ(QRNZEVThemeFactory().createThemeForSettings(*injectors.settings), nullptr);
}

TEST(QRNLoggerControllerModuleFactory, ModuleForTheStartMode) {
    struct Case {
        long long mode;
        bool withRovik;
        const char* module;
    };
    // By these rows mode 1 is market, 0 is QA, and the negative modes have no module, whatever the
    // flag says. Mode 0 with the flag set gives "QRNModuleRovikQA"; mode -7 with it set still
    // gives "-".
    const std::vector<Case> cases = {
        {1, false, "QRNModuleMarket"},
        // The testing-service flag only matters in QA mode.
        {1, true, "QRNModuleMarket"},
        {0, false, "QRNModuleQA"},
        {0, true, "QRNModuleRovikQA"},
        {-1, false, none},
        {-7, true, none},
    };
    auto defaultInjector = di::createInjector(std::make_shared<QRNDefaultModule>());
    auto moduleFactory = defaultInjector->getObject<QRNLoggerControllerModuleFactory>();
    // The inner factory is itself injected, so its presence shows that the object came complete
    // from the default injector.
    ASSERT_TRUE(moduleFactory && moduleFactory->factory);
    for (const auto& c : cases) {
        auto settings = std::make_shared<QRNInternalSettings>();
        settings->setMode(c.mode);
        settings->setWithRovik(c.withRovik);
        // The choice is checked twice, first as a class and then as a built module, so that the
        // two methods cannot drift apart.
        auto moduleClass = moduleFactory->moduleClassForSettings(*settings);
        EXPECT_EQ(moduleClass ? moduleClass->name() : none, c.module) << "mode " << c.mode;
        auto module = moduleFactory->moduleForLoggerSettings(settings);
        EXPECT_EQ(module ? module->className() : none, c.module) << "mode " << c.mode;
        // The modes without a module have nothing to check here. For the others the module must
        // hold the very settings passed in; the local pointer keeps them alive, as the module's
        // own hold on them is weak.
        if (module) {
            EXPECT_EQ(module->settings(), settings);
        }
    }
}

TEST(QRNLoggerControllerFactory, BuildsTheControllerWithItsOwnInjector) {
    auto defaultInjector = di::createInjector(std::make_shared<QRNDefaultModule>());
    auto factory = defaultInjector->getObject<QRNLoggerControllerFactory>();
    ASSERT_TRUE(factory);
    auto settings = std::make_shared<QRNInternalSettings>();
    settings->setMode(1);

    auto controller = factory->createLoggerControllerForSettings(settings);
    ASSERT_TRUE(controller && controller->injector);
    // The default injector only supplies the factory. The controller works with a second injector
    // made for this start, so its single objects are not shared with the default one.
    EXPECT_NE(controller->injector, defaultInjector);
    EXPECT_EQ(controller->injector->module()->className(), "QRNModuleMarket");
    EXPECT_EQ(controller->settings, settings);
    // The factory the controller holds must come from the new injector. If it belonged to the
    // default one, whatever it builds later would use the default bindings instead of those of the
    // start mode.
    EXPECT_EQ(controller->factory->injector(), controller->injector);
    // The module holds the settings weakly, the binding strongly: they live with the injector.
    EXPECT_EQ(std::dynamic_pointer_cast<QRNDefaultModule>(controller->injector->module())->settings(), settings);

    // The same factory and settings object are used again with only the mode changed. Mode -1 has
    // no module, so there is nothing to build an injector from, and the result is null rather than
    // a controller with default bindings.
    settings->setMode(-1);
    EXPECT_EQ(factory->createLoggerControllerForSettings(settings), nullptr);
}

}  // namespace
