/*
 * Everything a condition group reads or reports is routed to objects the test owns. Building the
 * fixture puts the fakes into the platform's global slots and hands settings, session and
 * reachability to the module; the injector and the handler are made only when a test first asks
 * for them, so fakes and settings can still be changed before that. What the groups report then
 * arrives in the recording session, where the test reads it back as JSON. Teardown runs the other
 * way: handler and injector go first, then the slots are emptied.
 */
#pragma once
// The fixture of the condition tests: a fresh app home, the virtual clock, the edition's strings,
// a fake for every platform provider the groups read, an injector whose live session records what
// it is given, and a small stand-in for the UI layer's view controllers.

#include "Norvella/Services/Conditions/QRNConditionHandler.h"
#include "Norvella/Model/Conditions/QRNConditionObject.h"
#include "Norvella/Model/QRNLogObject.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Utility/QRNUtilities.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Components/Injection/Module.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/Battery.h"
#include "Platform/Services/Device.h"
#include "Platform/Services/DeviceProfile.h"
#include "Platform/Services/KeychainAccess.h"
#include "Platform/Services/Location.h"
#include "Platform/Services/Machine.h"
#include "Platform/Services/Memory.h"
#include "Platform/Services/NetworkInterfaces.h"
#include "Platform/Services/ProviderSlot.h"
#include "Platform/Services/Reachability.h"
#include "Platform/Services/Storage.h"
#include "Platform/Services/Telephony.h"
#include "Platform/Services/VendorIdentifier.h"
#include "Platform/Services/ViewControllerHooks.h"
#include "Platform/Services/WiFi.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace conditionstest {

// The live session of the tests: keeps every object it is given.
class RecordingSession : public qrn::QRNCurrentSession {
public:
    // Keeps conditions and logs alike, unfiltered and in order of arrival. The objects are shared,
    // not copied.
    void logObject(std::shared_ptr<qrn::QRNDataObject> object) override { objects.push_back(std::move(object)); }

    // The "data" of each condition record, in order.
    std::vector<base::Value> conditionData() const {
        // Built anew on each call from the objects' present content. The cast gives null for
        // records of other kinds, so logs leave no gap in the list.
        std::vector<base::Value> data;
        for (const auto& object : objects)
            if (auto record = std::dynamic_pointer_cast<qrn::QRNConditionObject>(object))
                data.push_back(record->dictionaryRepresentation()["data"]);
        return data;
    }
    std::vector<std::shared_ptr<qrn::QRNLogObject>> logRecords() const {
        std::vector<std::shared_ptr<qrn::QRNLogObject>> logs;
        for (const auto& object : objects)
            if (auto log = std::dynamic_pointer_cast<qrn::QRNLogObject>(object)) logs.push_back(log);
        return logs;
    }

    // Never emptied by the fixture, not even by restart(), so a test that restarts sees the
    // earlier records as well.
    std::vector<std::shared_ptr<qrn::QRNDataObject>> objects;
};

// The condition handler, which the groups report to, with the settings and the session it reads.
inline void bindConditionHandler(di::Module& module, const std::shared_ptr<qrn::QRNInternalSettings>& settings,
                                 const std::shared_ptr<qrn::QRNCurrentSession>& session) {
    // A singleton, so that the test and whatever else asks this injector for the handler meet the
    // same one.
    module.registerSingleton<qrn::QRNConditionHandler>();
    module.bindClassToProtocol<qrn::QRNConditionHandler, qrn::QRNConditionsGroupDelegate>();
    // One settings object under two keys, the protocol and the class: a value the test changes is
    // seen by whoever asked for either.
    module.bindToProtocol<qrn::QRNPrivateSetting>(settings);
    module.bindToClass<qrn::QRNInternalSettings>(settings);
    // Bound under the base class, which is what production code asks for; that puts the recording
    // session in place of the real one.
    module.bindToClass<qrn::QRNCurrentSession>(session);
}

// The three fields must be set before an injector is made from the module, because configure()
// binds whatever they hold then. The fixture's constructor and restart() both do so.
class ConditionsModule : public di::Module {
public:
    std::shared_ptr<qrn::QRNInternalSettings> settings;
    std::shared_ptr<RecordingSession> session;
    std::shared_ptr<sys::FakeReachability> reachability;

    void configure() override {
        bindConditionHandler(*this, settings, session);
        // The existing shared centre and device are bound, not new ones: the tests change the
        // device through Device::currentDevice(), and the groups have to be listening to that same
        // object.
        bindToClass<base::NotificationCenter>(
            base::NotificationCenter::defaultCenter().sharedAs<base::NotificationCenter>());
        bindToClass<sys::Device>(sys::Device::currentDevice());
        bindToClass<sys::Reachability>(reachability);
    }
};

// A screen of the app as the UI layer's view-controller class will run it: its appearance methods
// go through the platform's hook slots first.
class ScreenController : public base::Object {
public:
    virtual bool isNavigationController() const { return false; }
    // Needs a controller owned by a shared_ptr, since the hook is given shared_from_this(); create
    // screens with std::make_shared.
    void appearance(sys::ViewControllerAppearance which) {
        sys::ViewControllerHooks::runAppearanceHook({which, shared_from_this(), isNavigationController(), true});
    }
    // One whole visit to a screen, in the order the four records of a reported screen are
    // expected.
    void appearAndDisappear() {
        for (auto which : {sys::ViewControllerAppearance::WillAppear, sys::ViewControllerAppearance::DidAppear,
                           sys::ViewControllerAppearance::WillDisappear, sys::ViewControllerAppearance::DidDisappear})
            appearance(which);
    }
};
// The class name is itself test data: it is the text expected in the view-controller records, so
// renaming the class changes the expectations.
class InboxViewController : public ScreenController {};
class MainNavigationController : public ScreenController {
public:
    bool isNavigationController() const override { return true; }
};

// For literals known to be valid JSON only, as the parse result is dereferenced without a check.
inline base::Value json(const char* text) { return *base::parseJSON(text); }

class ConditionsTest : public ::testing::Test {
protected:
    // The members declared below are already constructed when this body runs, so the fakes exist
    // before they are installed.
    ConditionsTest() {
        setenv("QRN_DEBUG", "YES", 1);
        sys::setBatteryProvider(battery);
        sys::setMemoryStatisticsProvider(memory);
        sys::setStorageProvider(storage);
        sys::setMachineProvider(machine);
        sys::setNetworkInterfaceProvider(interfaces);
        sys::setWiFiProvider(wifi);
        sys::setTelephonyProvider(telephony);
        sys::setLocationProvider(location);
        sys::setVendorIdentifierProvider(vendor);
        sys::setKeychainAccess(keychain);
        // Drops a profile left by an earlier test, so that screen tests start from the default
        // one.
        sys::resetCurrentDeviceProfile();

        battery->setReading(sys::BatteryState::Charging, 0.5f);
        // In order active, inactive, wired and free, in bytes: 200 + 100 + 50 + 674 MB make the
        // total of 1024 MB that the system tests expect.
        memory->setStatistics(sys::MemoryStatistics{200ull << 20, 100ull << 20, 50ull << 20, 674ull << 20});
        // Total first, then free: 16 of 64 GB is the "25.00%" of the storage condition.
        storage->setSpace(sys::StorageSpace{64ull << 30, 16ull << 30});
        machine->setHostName("test-device");
        machine->setHardwareModel("Board 9000");
        vendor->setIdentifier("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
        // Off by default; a test that wants carrier data switches it on itself.
        telephony->setAvailable(false);

        // Mode 0 reports coordinates exactly, while mode 1 cuts them to three decimals.
        settings->setMode(0);
        settings->setSendPrivateDataInConditions(true);
        // Launches are counted under this version code, so the build tests' stored "42" must match
        // it.
        settings->setApplicationVersionCode("42");
        module->settings = settings;
        module->session = session;
        module->reachability = reachability;
    }

    ~ConditionsTest() override {
        // Released while the fakes are still installed, so that the groups do not outlive the
        // providers they read. Left to member destruction, this would happen only after the slots
        // had been emptied.
        handler_.reset();
        injector_.reset();
        // The device is shared between tests and gathering the battery conditions turns monitoring
        // on, so it is turned off again here.
        sys::Device::currentDevice()->setBatteryMonitoringEnabled(false);
        sys::setBatteryProvider(nullptr);
        sys::setMemoryStatisticsProvider(nullptr);
        sys::setStorageProvider(nullptr);
        sys::setMachineProvider(nullptr);
        sys::setNetworkInterfaceProvider(nullptr);
        sys::setWiFiProvider(nullptr);
        sys::setTelephonyProvider(nullptr);
        sys::setLocationProvider(nullptr);
        sys::setVendorIdentifierProvider(nullptr);
        sys::setKeychainAccess(nullptr);
        sys::resetCurrentDeviceProfile();
        unsetenv("QRN_DEBUG");
    }

    std::shared_ptr<di::Injector> injector() {
        if (!injector_) injector_ = di::createInjector(module);
        return injector_;
    }
    // The handler of the injector, made (and woken) on first use.
    std::shared_ptr<qrn::QRNConditionHandler> handler() {
        if (!handler_) handler_ = injector()->getObject<qrn::QRNConditionHandler>();
        return handler_;
    }
    // A new injector from the same module kind, as at the next start in the same home.
    void restart() {
        // Only clears and prepares: the new injector is made by the next call of injector() or
        // handler(). Settings, session and home directory carry over, so stored files and earlier
        // records are still there.
        handler_.reset();
        injector_.reset();
        auto next = std::make_shared<ConditionsModule>();
        next->settings = settings;
        next->session = session;
        next->reachability = reachability;
        module = next;
    }

    // Declared first and so destroyed last: the temporary home and the virtual clock outlast all
    // the objects below.
    testsupport::TempHome home;
    base::VirtualClock clock;
    qrntest::EditionStrings strings;

    std::shared_ptr<sys::FakeBatteryProvider> battery = std::make_shared<sys::FakeBatteryProvider>();
    std::shared_ptr<sys::FakeMemoryStatisticsProvider> memory = std::make_shared<sys::FakeMemoryStatisticsProvider>();
    std::shared_ptr<sys::FakeStorageProvider> storage = std::make_shared<sys::FakeStorageProvider>();
    std::shared_ptr<sys::FakeMachineProvider> machine = std::make_shared<sys::FakeMachineProvider>();
    std::shared_ptr<sys::FakeNetworkInterfaceProvider> interfaces =
        std::make_shared<sys::FakeNetworkInterfaceProvider>();
    std::shared_ptr<sys::FakeWiFiProvider> wifi = std::make_shared<sys::FakeWiFiProvider>();
    std::shared_ptr<sys::FakeTelephonyProvider> telephony = std::make_shared<sys::FakeTelephonyProvider>();
    std::shared_ptr<sys::FakeLocationProvider> location = std::make_shared<sys::FakeLocationProvider>();
    std::shared_ptr<sys::FakeVendorIdentifierProvider> vendor = std::make_shared<sys::FakeVendorIdentifierProvider>();
    std::shared_ptr<sys::FakeKeychainAccess> keychain = std::make_shared<sys::FakeKeychainAccess>();
    std::shared_ptr<sys::FakeReachability> reachability = std::make_shared<sys::FakeReachability>();

    std::shared_ptr<qrn::QRNInternalSettings> settings = std::make_shared<qrn::QRNInternalSettings>();
    std::shared_ptr<RecordingSession> session = std::make_shared<RecordingSession>();
    std::shared_ptr<ConditionsModule> module = std::make_shared<ConditionsModule>();

private:
    std::shared_ptr<di::Injector> injector_;
    std::shared_ptr<qrn::QRNConditionHandler> handler_;
};

}  // namespace conditionstest
