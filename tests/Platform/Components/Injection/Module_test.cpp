// Bindings and scopes: which class answers each protocol or class per module, bound objects,
// singletons per injector, lookups by name, unknown keys.

#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Engine, Vehicle, Radio and NoSuchProtocol have no link to base::Object, so each needs a binding
// before a request can be answered. NoSuchProtocol gets none in any module here.
class Engine {
public:
    virtual ~Engine() = default;
    virtual std::string kind() const = 0;
};

class Vehicle {
public:
    virtual ~Vehicle() = default;
    virtual int wheels() const = 0;
};

class Radio {
public:
    virtual ~Radio() = default;
};

class NoSuchProtocol {
public:
    virtual ~NoSuchProtocol() = default;
};

class PetrolEngine : public base::Object, public Engine {
public:
    std::string kind() const override { return "petrol"; }
};
class ElectricEngine : public base::Object, public Engine {
public:
    std::string kind() const override { return "electric"; }
};
class HybridEngine : public base::Object, public Engine {
public:
    std::string kind() const override { return "hybrid"; }
};

class Car : public base::Object, public Vehicle {
public:
    int wheels() const override { return 4; }
};
class SportsCar : public Car {};

class FmRadio : public base::Object, public Radio {};

// A base::Object with a pure virtual method, so no instance can be made. Asking for it must give
// null, not an error.
class AbstractPart : public base::Object {
public:
    virtual void fit() = 0;
};

// Known to the container only through its registration, never named by a typed call.
class Workshop : public base::Object {};
DI_REGISTER(Workshop);

class CityModule : public di::Module {
public:
    // The singleton is registered for FmRadio, the class that gets built, not for Radio. A request
    // by either key therefore ends at the same object.
    void configure() override {
        Module::configure();
        bindClassToProtocol<ElectricEngine, Engine>();
        bindClassToProtocol<Car, Vehicle>();
        bindClassToProtocol<FmRadio, Radio>();
        registerSingleton<FmRadio>();
    }
};

// A start mode that changes some of the city's answers.
class RallyModule : public CityModule {
public:
    // The city's bindings have to come first, since a later binding for the same key replaces an
    // earlier one. In the reverse order Engine would be answered by ElectricEngine again.
    void configure() override {
        CityModule::configure();
        bindClassToProtocol<PetrolEngine, Engine>();
        bindClassToClass<SportsCar, Car>();
    }
};

// Kept at file level so that tests can compare an answer with the very object that was bound. The
// car is held as a Car but is a SportsCar, and className() reports the latter.
std::shared_ptr<HybridEngine> showroomEngine = std::make_shared<HybridEngine>();
std::shared_ptr<Car> showroomCar = std::make_shared<SportsCar>();

class ShowroomModule : public di::Module {
public:
    void configure() override {
        bindToProtocol<Engine>(showroomEngine);
        bindToClass<Car>(showroomCar);
    }
};

// Turns a missing answer into "none", so rows that expect nothing can be compared in the same way
// as the others.
std::string classOf(const base::ObjectPtr& object) { return object ? object->className() : "none"; }

// Holds a function that makes the module, not a module, so every row starts with bindings of its
// own.
struct BindingCase {
    const char* module;
    std::function<std::shared_ptr<di::Module>()> make;
    di::Key asked;
    std::string answer;
};

TEST(InjectionModule, AnswersEachKeyPerModule) {
    auto bare = [] { return std::make_shared<di::Module>(); };
    auto city = [] { return std::make_shared<CityModule>(); };
    auto rally = [] { return std::make_shared<RallyModule>(); };
    auto showroom = [] { return std::make_shared<ShowroomModule>(); };
    di::registerClass<Car>();
    const std::vector<BindingCase> cases = {
        {"bare", bare, di::key<Engine>(), "none"},
        {"bare", bare, di::key<Car>(), "Car"},
        {"bare", bare, di::key<Vehicle>(), "none"},
        {"city", city, di::key<Engine>(), "ElectricEngine"},
        {"city", city, di::key<Vehicle>(), "Car"},
        {"city", city, di::key<Car>(), "Car"},
        {"city", city, di::key<Radio>(), "FmRadio"},
        {"city", city, di::key<NoSuchProtocol>(), "none"},
        // The later binding of the subclass module replaces the city's.
        {"rally", rally, di::key<Engine>(), "PetrolEngine"},
        {"rally", rally, di::key<Car>(), "SportsCar"},
        // Vehicle is bound to Car, and a request for Car answers a SportsCar.
        {"rally", rally, di::key<Vehicle>(), "SportsCar"},
        {"rally", rally, di::key<Radio>(), "FmRadio"},
        {"showroom", showroom, di::key<Engine>(), "HybridEngine"},
        {"showroom", showroom, di::key<Car>(), "SportsCar"},
        {"showroom", showroom, di::key<AbstractPart>(), "none"},
    };
    // A new injector for each row keeps singletons and fixed bindings of one row out of the next.
    for (const auto& c : cases) {
        auto injector = di::createInjector(c.make());
        EXPECT_EQ(classOf(injector->getObject(c.asked)), c.answer) << c.module << " asked for " << c.asked.name();
    }
}

TEST(InjectionModule, TypedRequestsCastToTheProtocolAsked) {
    auto injector = di::createInjector(std::make_shared<RallyModule>());
    auto engine = injector->getObject<Engine>();
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->kind(), "petrol");
    // Vehicle leads to Car and Car to SportsCar, which inherits wheels() from Car and so still
    // answers 4.
    auto vehicle = injector->getObject<Vehicle>();
    ASSERT_TRUE(vehicle);
    EXPECT_EQ(vehicle->wheels(), 4);
    EXPECT_FALSE(injector->getObject<NoSuchProtocol>());
    EXPECT_FALSE(injector->getObject<AbstractPart>());
}

TEST(InjectionModule, ClassBindingsGiveANewObjectEachTime) {
    auto injector = di::createInjector(std::make_shared<CityModule>());
    // Both answers stay alive until the comparison is done, so a second object can't reuse the
    // address of the first and look like the same one.
    EXPECT_NE(injector->getObject<Engine>(), injector->getObject<Engine>());
    EXPECT_NE(injector->getObject<Car>(), injector->getObject<Car>());
}

TEST(InjectionModule, BoundObjectsAreAnsweredThemselves) {
    auto injector = di::createInjector(std::make_shared<ShowroomModule>());
    EXPECT_EQ(injector->getObject<Engine>(), std::static_pointer_cast<Engine>(showroomEngine));
    EXPECT_EQ(injector->getObject<Engine>(), injector->getObject<Engine>());
    EXPECT_EQ(injector->getObject<Car>(), showroomCar);
    // Arguments are for building; a bound object is answered as it is.
    EXPECT_EQ(injector->getObject<Car>(std::string("ignored")), showroomCar);
}

// Both injectors share one module, yet their radios differ. The singleton therefore lives in the
// injector, and the module only says that the class is to have one.
TEST(InjectionModule, SingletonsAreOnePerInjector) {
    auto module = std::make_shared<CityModule>();
    auto first = di::createInjector(module);
    auto second = di::createInjector(module);
    auto radio = first->getObject<Radio>();
    ASSERT_TRUE(radio);
    EXPECT_EQ(first->getObject<Radio>(), radio);
    // The scope belongs to the class, whichever key leads to it.
    EXPECT_EQ(std::static_pointer_cast<Radio>(first->getObject<FmRadio>()), radio);
    EXPECT_NE(second->getObject<Radio>(), radio);
    EXPECT_NE(di::createInjector(std::make_shared<CityModule>())->getObject<Radio>(), radio);
}

TEST(InjectionModule, InjectorOwnsItsSingletonsAndCallersOwnTheRest) {
    auto injector = di::createInjector(std::make_shared<CityModule>());
    // The temporary strong pointer is gone at the end of the statement. The radio survives because
    // the injector holds it as a singleton, while the car has no other owner and is destroyed at
    // once.
    std::weak_ptr<FmRadio> radio = injector->getObject<FmRadio>();
    std::weak_ptr<Car> car = injector->getObject<Car>();
    EXPECT_FALSE(radio.expired());
    EXPECT_TRUE(car.expired());
    injector.reset();
    EXPECT_TRUE(radio.expired());
}

TEST(InjectionModule, LooksUpProtocolsAndClassesByName) {
    auto injector = di::createInjector(std::make_shared<RallyModule>());
    EXPECT_EQ(classOf(injector->getObject("Engine")), "PetrolEngine");
    EXPECT_EQ(classOf(injector->getObject("Radio")), "FmRadio");
    // Looking up by name and by key must reach the same singleton, not just an object of the same
    // class.
    EXPECT_EQ(injector->getObject("Radio"), injector->getObject(di::key<Radio>()));
    EXPECT_EQ(classOf(injector->getObject("Workshop")), "Workshop");
    ASSERT_TRUE(di::classNamed("Workshop"));
    // An unknown class name and a protocol without a binding give the same result, null.
    EXPECT_EQ(classOf(injector->getObject("NoSuchClass")), "none");
    EXPECT_EQ(classOf(injector->getObject("NoSuchProtocol")), "none");
}

class ModuleLogCapture : public ::testing::Test {
protected:
    // The hook writes to this fixture's lines, so TearDown has to clear it before the fixture goes
    // away.
    void SetUp() override {
        base::setLogHook([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override { base::setLogHook({}); }
    std::vector<std::string> lines;
};

using InjectionModuleLog = ModuleLogCapture;

// Making an injector fixes its module's bindings. The later binding to PetrolEngine is dropped
// with a log line, and a second injector made from the same module still gives an electric engine.
TEST_F(InjectionModuleLog, BindingsAreFixedOnceAnInjectorIsMade) {
    auto module = std::make_shared<CityModule>();
    auto injector = di::createInjector(module);
    module->bindClassToProtocol<PetrolEngine, Engine>();
    EXPECT_EQ(injector->getObject<Engine>()->kind(), "electric");
    EXPECT_EQ(di::createInjector(module)->getObject<Engine>()->kind(), "electric");
    // Exactly one line is expected, so making a second injector from a module already in use must
    // log nothing.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("binding Engine ignored"), std::string::npos) << lines[0];
}

// Without a module there are no bindings, but concrete classes can still be built: Car is answered
// and Engine is not.
TEST(InjectionModule, AnEmptyModuleIsMadeWhenNoneIsGiven) {
    auto injector = di::createInjector(nullptr);
    ASSERT_TRUE(injector->module());
    EXPECT_EQ(classOf(injector->getObject<Car>()), "Car");
    EXPECT_FALSE(injector->getObject<Engine>());
}

}  // namespace
