// On this machine, with the platform's own providers: the initial conditions and the live groups
// answer without failing.

#include "Norvella/Services/Conditions/QRNConditionHandler.h"
#include "Norvella/Model/Conditions/QRNConditionObject.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/Device.h"
#include "tests/Norvella/Model/Conditions/ConditionsTestSupport.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace {

// Counts what the live groups log instead of passing it on, so the test can see that they report
// without depending on what this machine's values are.
class CountingSession : public qrn::QRNCurrentSession {
public:
    void logObject(std::shared_ptr<qrn::QRNDataObject>) override { ++records; }
    int records = 0;
};

// Settings and session have to be filled in before the injector is created, because configure
// binds the members as they are at that moment.
class RealModule : public di::Module {
public:
    std::shared_ptr<qrn::QRNInternalSettings> settings;
    std::shared_ptr<CountingSession> session;
    void configure() override { conditionstest::bindConditionHandler(*this, settings, session); }
};

TEST(ConditionsOnThisMachine, InitialConditionsAndLiveGroupsAnswer) {
    testsupport::TempHome home;
    // A started SDK earlier in this process leaves its injector, and with it a reachability monitor.
    auto previousDefault = di::defaultInjector();
    di::setDefaultInjector(nullptr);
    // Lives longer than the injector below, so the groups' timers are made and dropped while
    // virtual time is in force.
    base::VirtualClock clock;
    qrntest::EditionStrings strings;
    auto module = std::make_shared<RealModule>();
    module->settings = std::make_shared<qrn::QRNInternalSettings>();
    module->settings->setSendPrivateDataInConditions(true);
    module->session = std::make_shared<CountingSession>();
    {
        // The inner scope lets go of the handler and its groups before the device and the default
        // injector are put back.
        auto injector = di::createInjector(module);
        auto handler = injector->getObject<qrn::QRNConditionHandler>();
        ASSERT_TRUE(handler);
        base::Value initial = handler->initialConditions();
        for (const char* key : {"screen", "system", "power", "networking", "build"})
            EXPECT_TRUE(initial.contains(key)) << key;
        // The letter "I" and the 36 characters of a UUID text.
        EXPECT_EQ(initial["system"]["device"]["id"].get<std::string>().size(), 37u);
        EXPECT_TRUE(initial["system"]["memory"].contains("total"));
        EXPECT_TRUE(initial["system"]["storage"]["internal"]["free"].get<std::string>().ends_with("%"));
        EXPECT_EQ(initial["networking"]["active-interface"], "none");  // no monitor bound here
        EXPECT_FALSE(initial.contains("telephony"));
        EXPECT_FALSE(handler->locationInfo());

        clock.advance(6.0);  // memory sampling and traffic probes on the real providers
        // How many records arrive depends on the machine, so just a lower bound is checked.
        EXPECT_GE(module->session->records, 1);
        EXPECT_FALSE(base::toJSONString(initial).empty());
    }
    // The shared device outlives this test, so battery monitoring must not stay on for later ones.
    sys::Device::currentDevice()->setBatteryMonitoringEnabled(false);
    di::setDefaultInjector(previousDefault);
}

}  // namespace
