// Building objects: declared properties (joined with the base class's), initializers with
// arguments, the after-injection hook, cycles, the object factory and the default injector.

#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Isn't a base::Object, so a request for Lamp can't be met by building Lamp itself. A binding such
// as HouseModule's has to name the class that answers.
class Lamp {
public:
    virtual ~Lamp() = default;
    virtual int watts() const = 0;
};

// The wattage identifies the class behind a Lamp pointer: 60 for the bound Bulb, 500 for a
// Floodlight asked for by its own key.
class Bulb : public base::Object, public Lamp {
public:
    int watts() const override { return 60; }
};
class Floodlight : public Bulb {
public:
    int watts() const override { return 500; }
};

class Stove : public base::Object {};
class Clock : public base::Object {};

class Room : public base::Object {
public:
    // The order here is the order that names() reports. Each entry's key follows from the member's
    // type, so a shared_ptr<Lamp> member asks for di::key<Lamp>().
    static di::Requirements injectionRequires() {
        return {di::property("lamp", &Room::lamp), di::property("factory", &Room::factory)};
    }
    // Takes a snapshot of the lamp at the moment of the call. Looking at lamp after getObject
    // returns couldn't tell whether it was set before the hook or after it.
    void awakeFromInjection() {
        ++awakenings;
        lampWhenAwoken = lamp != nullptr;
    }
    std::shared_ptr<Lamp> lamp;
    std::shared_ptr<di::ObjectFactory> factory;
    int awakenings = 0;
    bool lampWhenAwoken = false;
};

class Kitchen : public Room {
public:
    // inherit<Room> puts Room's entries first and appends the new one. The stove is injected
    // through a setter, while Room's entries point at data members; di::property takes both forms.
    static di::Requirements injectionRequires() {
        return di::Requirements::inherit<Room>({di::property("stove", &Kitchen::setStove)});
    }
    // Calls Room's hook explicitly. Without that call awakenings would stay 0 and lampWhenAwoken
    // false for a Kitchen or a Pantry.
    void awakeFromInjection() {
        Room::awakeFromInjection();
        stoveWhenAwoken = stove_ != nullptr;
    }
    void setStove(std::shared_ptr<Stove> stove) { stove_ = std::move(stove); }
    const std::shared_ptr<Stove>& stove() const { return stove_; }
    bool stoveWhenAwoken = false;

private:
    std::shared_ptr<Stove> stove_;
};

// Declares nothing of its own: it needs what a kitchen needs.
class Pantry : public Kitchen {};

// Asks for a floodlight as its lamp, and a clock besides.
class Studio : public Room {
public:
    // The lamp entry still writes to Room::lamp but asks for the key of Floodlight. Since its name
    // matches an inherited entry, Room's two entries and these two give three names, not four.
    static di::Requirements injectionRequires() {
        return di::Requirements::inherit<Room>(
            {di::property("clock", &Studio::clock), di::property<Floodlight>("lamp", &Room::lamp)});
    }
    std::shared_ptr<Clock> clock;
};

class HouseModule : public di::Module {
public:
    // Answers only requests made with the Lamp key. A Studio asks with the Floodlight key, so its
    // lamp has 500 watts and not the Bulb's 60.
    void configure() override { bindClassToProtocol<Bulb, Lamp>(); }
};

TEST(InjectionRequires, JoinsTheBaseClassList) {
    struct Case {
        const char* name;
        di::Requirements requirements;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"Room", Room::injectionRequires(), {"lamp", "factory"}},
        {"Kitchen", Kitchen::injectionRequires(), {"lamp", "factory", "stove"}},
        {"Pantry", Pantry::injectionRequires(), {"lamp", "factory", "stove"}},
        // A property of the base's name replaces the base's entry in place.
        {"Studio", Studio::injectionRequires(), {"lamp", "factory", "clock"}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.requirements.names(), c.names) << c.name;
    // The names look the same whether an entry was replaced or kept, so the keys are compared too.
    // Room's own list must still ask for Lamp after Studio has built its list from it.
    EXPECT_EQ(Studio::injectionRequires().find("lamp")->key, di::key<Floodlight>());
    EXPECT_EQ(Room::injectionRequires().find("lamp")->key, di::key<Lamp>());
}

// Pantry declares no list and no hook, so both come from Kitchen by ordinary name lookup. The lamp
// goes through the module's binding, while Stove, Clock and Floodlight are concrete classes that
// are built without one.
TEST(InjectionRequires, FillsEveryDeclaredPropertyBeforeAwaking) {
    auto injector = di::createInjector(std::make_shared<HouseModule>());
    auto pantry = injector->getObject<Pantry>();
    ASSERT_TRUE(pantry);
    ASSERT_TRUE(pantry->lamp);
    EXPECT_EQ(pantry->lamp->watts(), 60);
    EXPECT_TRUE(pantry->stove());
    // The injected factory leads back to the very injector that built the pantry, not to a new or
    // default one.
    EXPECT_EQ(pantry->factory->injector(), injector);
    EXPECT_EQ(pantry->awakenings, 1);
    EXPECT_TRUE(pantry->lampWhenAwoken);
    EXPECT_TRUE(pantry->stoveWhenAwoken);

    auto studio = injector->getObject<Studio>();
    ASSERT_TRUE(studio && studio->lamp);
    EXPECT_EQ(studio->lamp->watts(), 500);
    EXPECT_TRUE(studio->clock);
}

// An unanswered property is no failure of the whole build: the room is still returned and its hook
// still runs once, with lamp null. The factory is filled even without a module, as it comes from
// the injector and needs no binding.
TEST(InjectionRequires, LeavesAPropertyEmptyWhenNothingAnswers) {
    auto injector = di::createInjector(nullptr);
    auto room = injector->getObject<Room>();
    ASSERT_TRUE(room);
    EXPECT_FALSE(room->lamp);
    EXPECT_TRUE(room->factory);
    EXPECT_EQ(room->awakenings, 1);
    EXPECT_FALSE(room->lampWhenAwoken);
}

class Welcome {
public:
    virtual ~Welcome() = default;
    virtual std::string text() const = 0;
};

// injectionInitializer lists the constructor's parameter types in order. The two must be changed
// together, because request arguments are checked against that list by position and then handed to
// the constructor.
class Greeting : public base::Object, public Welcome {
public:
    using injectionInitializer = di::Initializer<std::string, std::shared_ptr<Lamp>, std::optional<std::string>>;
    Greeting(std::string text, std::shared_ptr<Lamp> lamp, std::optional<std::string> signature)
        : text_(std::move(text)), lamp(std::move(lamp)), signature(std::move(signature)) {}
    // Stove is deliberately no constructor parameter, so a set stove shows that property injection
    // also runs for objects built with arguments.
    static di::Requirements injectionRequires() { return {di::property("stove", &Greeting::stove)}; }
    std::string text() const override { return text_; }

    std::string text_;
    std::shared_ptr<Lamp> lamp;
    std::optional<std::string> signature;
    std::shared_ptr<Stove> stove;
};

class GreetingModule : public di::Module {
public:
    void configure() override { bindClassToProtocol<Greeting, Welcome>(); }
};

// Collects the log lines written during one test. The fixture is created anew for each test, so
// lines don't carry over from one to the next.
class LogCapture : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook holds a pointer to this fixture, so it must not outlive it. TearDown replaces
        // it with an empty one before the fixture is destroyed.
        base::setLogHook([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override { base::setLogHook({}); }
    // Matches a part of a line, so the tests depend on the wording they quote and not on whatever
    // else the line holds.
    bool logged(const std::string& part) const {
        for (const auto& line : lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
};

using InjectionInitializer = LogCapture;

TEST_F(InjectionInitializer, BuildsWithTheRequestArguments) {
    auto injector = di::createInjector(std::make_shared<GreetingModule>());
    auto lamp = std::make_shared<Bulb>();
    struct Case {
        const char* name;
        di::Arguments args;
        bool built;
        std::string text;
        bool hasLamp;
        std::optional<std::string> signature;
    };
    // Missing trailing arguments become empty values: {"Hi"} gives the text "Hi", a null lamp and
    // no signature, and {} gives an empty text as well. Too many arguments or one of the wrong
    // type give no object at all.
    const std::vector<Case> cases = {
        {"all arguments", {"Hello", lamp, std::string("Ann")}, true, "Hello", true, "Ann"},
        {"optional given as empty", {"Hello", lamp, std::optional<std::string>()}, true, "Hello", true, std::nullopt},
        {"missing trailing ones are empty", {"Hi"}, true, "Hi", false, std::nullopt},
        {"null object", {"Hi", nullptr, nullptr}, true, "Hi", false, std::nullopt},
        {"no arguments", {}, true, "", false, std::nullopt},
        {"too many", {"Hi", lamp, std::string("Ann"), 1}, false, "", false, std::nullopt},
        {"a number for the text", {42}, false, "", false, std::nullopt},
        {"an object that is no lamp", {"Hi", std::make_shared<Stove>()}, false, "", false, std::nullopt},
    };
    for (const auto& c : cases) {
        // A request by key returns the general object type, hence the cast. A refused request
        // yields null, which the cast passes on as null.
        auto greeting = std::dynamic_pointer_cast<Greeting>(injector->getObject(di::key<Greeting>(), c.args));
        ASSERT_EQ(greeting != nullptr, c.built) << c.name;
        // A refused row ends here, so its text, hasLamp and signature values are placeholders that
        // nothing compares.
        if (!greeting) continue;
        EXPECT_EQ(greeting->text(), c.text) << c.name;
        EXPECT_EQ(greeting->lamp != nullptr, c.hasLamp) << c.name;
        EXPECT_EQ(greeting->signature, c.signature) << c.name;
        EXPECT_TRUE(greeting->stove) << c.name << ": properties are filled after the initializer";
    }
    // The lines gathered over all rows are searched after the loop. Argument positions count from
    // 0: {42} is refused at argument 0, and the Stove after "Hi" at argument 1.
    EXPECT_TRUE(logged("Greeting takes 3 arguments, 4 given")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(logged("argument 0 for Greeting is int, not"));
    EXPECT_TRUE(logged("argument 1 for Greeting is Stove"));
}

TEST_F(InjectionInitializer, ArgumentsFollowTheBindingAndTypedCalls) {
    auto injector = di::createInjector(std::make_shared<GreetingModule>());
    auto lamp = std::make_shared<Floodlight>();
    // The request names Welcome, yet the arguments reach Greeting's constructor through the
    // binding. The lamp is passed as a shared_ptr<Lamp>, and its 500 watts below show that this
    // very object arrived.
    auto welcome = injector->getObject<Welcome>("Welcome", std::shared_ptr<Lamp>(lamp));
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->text(), "Welcome");
    EXPECT_EQ(std::dynamic_pointer_cast<Greeting>(welcome)->lamp->watts(), 500);
}

// Stove declares no injectionInitializer, which counts as taking zero arguments. One argument is
// therefore refused with a log line, while the same class without arguments is built as usual.
TEST_F(InjectionInitializer, AClassWithoutInitializerTakesNoArguments) {
    auto injector = di::createInjector(nullptr);
    EXPECT_FALSE(injector->getObject<Stove>(std::string("x")));
    EXPECT_TRUE(logged("Stove takes 0 arguments, 1 given"));
    EXPECT_TRUE(injector->getObject<Stove>());
}

// Singletons that need each other.
class Wife;
class Husband : public base::Object {
public:
    // Only declared here, because Wife is still incomplete. The definition follows Wife's, where
    // both types are known.
    static di::Requirements injectionRequires();
    void awakeFromInjection() { awoken = true; }
    std::shared_ptr<Wife> wife;
    bool awoken = false;
};
class Wife : public base::Object {
public:
    static di::Requirements injectionRequires() { return {di::property("husband", &Wife::husband)}; }
    std::shared_ptr<Husband> husband;
};
di::Requirements Husband::injectionRequires() { return {di::property("wife", &Husband::wife)}; }

class CoupleModule : public di::Module {
public:
    // The singleton scope lets the cycle close: when Wife asks for a Husband while one is still
    // being filled, she gets that same object and not a second one.
    void configure() override {
        registerSingleton<Husband>();
        registerSingleton<Wife>();
    }
};

TEST(InjectionCycle, SingletonsRequiringEachOtherGetEachOther) {
    auto injector = di::createInjector(std::make_shared<CoupleModule>());
    auto husband = injector->getObject<Husband>();
    ASSERT_TRUE(husband);
    ASSERT_TRUE(husband->wife);
    EXPECT_EQ(husband->wife->husband, husband);
    EXPECT_EQ(injector->getObject<Wife>(), husband->wife);
    EXPECT_TRUE(husband->awoken);
    // Each of the two keeps the other's reference count above zero, so releasing the injector and
    // the local pointer wouldn't free them. Clearing one side breaks the ring.
    husband->wife->husband.reset();  // the two hold each other
}

// Non-singletons that need each other can't both be complete: the inner one is left without.
class Egg;
class Chicken : public base::Object {
public:
    static di::Requirements injectionRequires();
    std::shared_ptr<Egg> egg;
};
class Egg : public base::Object {
public:
    static di::Requirements injectionRequires() { return {di::property("chicken", &Egg::chicken)}; }
    std::shared_ptr<Chicken> chicken;
};
di::Requirements Chicken::injectionRequires() { return {di::property("egg", &Chicken::egg)}; }

using InjectionCycleLog = LogCapture;

// The chicken asks for an egg, and that egg asks for a chicken while the first is still under
// construction. The inner request is answered with null and a log line, so the egg stays without a
// chicken and the outer chicken is completed.
TEST_F(InjectionCycleLog, NonSingletonsRequiringEachOtherStop) {
    auto injector = di::createInjector(nullptr);
    auto chicken = injector->getObject<Chicken>();
    ASSERT_TRUE(chicken);
    ASSERT_TRUE(chicken->egg);
    EXPECT_FALSE(chicken->egg->chicken);
    EXPECT_TRUE(logged("Chicken requires itself through its properties"));
    // Nothing is left marked as under construction.
    EXPECT_TRUE(injector->getObject<Egg>()->chicken);
}

class Gallery : public base::Object {};

class GalleryModule : public di::Module {
public:
    // As a singleton, a Gallery has one identity per injector, so comparing pointers tells which
    // injector answered.
    void configure() override { registerSingleton<Gallery>(); }
};

TEST(InjectionObjectFactory, BuildsThroughTheInjectorThatMadeIt) {
    auto first = di::createInjector(std::make_shared<GalleryModule>());
    auto second = di::createInjector(std::make_shared<GalleryModule>());
    auto room = first->getObject<Room>();
    ASSERT_TRUE(room && room->factory);
    EXPECT_EQ(room->factory, first->objectFactory());
    // The typed call, the index by key and the lookup by name must all end at the first injector's
    // gallery. The second injector has an equal module but a gallery of its own.
    EXPECT_EQ(room->factory->getObject<Gallery>(), first->getObject<Gallery>());
    EXPECT_NE(room->factory->getObject<Gallery>(), second->getObject<Gallery>());
    EXPECT_EQ((*room->factory)[di::key<Gallery>()], first->getObject<Gallery>());
    EXPECT_EQ(room->factory->getObject("Gallery"), first->getObject<Gallery>());
    // The factory is itself an injectable object of the injector.
    EXPECT_EQ(first->getObject<di::ObjectFactory>(), first->objectFactory());
}

TEST(InjectionObjectFactory, AnswersNoneOnceItsInjectorIsGone) {
    auto injector = di::createInjector(std::make_shared<GalleryModule>());
    auto factory = injector->objectFactory();
    // Drops the last strong reference to the injector while the factory is still held. The factory
    // doesn't keep its injector alive, so from here it has none to ask and answers null to typed
    // and keyed requests alike.
    injector.reset();
    EXPECT_FALSE(factory->injector());
    EXPECT_FALSE(factory->getObject<Gallery>());
    EXPECT_FALSE(factory->getObject(di::key<Gallery>()));
}

TEST(InjectionDefaultInjector, IsReplaceable) {
    // The default injector is shared by the whole process. It is saved here and put back at the
    // end, so that other tests find it as it was.
    auto previous = di::defaultInjector();
    auto first = di::createInjector(std::make_shared<GalleryModule>());
    auto second = di::createInjector(std::make_shared<GalleryModule>());
    di::setDefaultInjector(first);
    EXPECT_EQ(di::defaultInjector(), first);
    auto firstGallery = di::defaultInjector()->getObject<Gallery>();

    // Watches the injector without owning it. Once first is reset, the default slot holds the only
    // strong reference, so expiry after the next call shows that replacing the default releases
    // the old one.
    std::weak_ptr<di::Injector> released = first;
    first.reset();
    di::setDefaultInjector(second);
    EXPECT_EQ(di::defaultInjector(), second);
    EXPECT_TRUE(released.expired());
    // firstGallery still owns the old gallery here, so the new one can't be given the same address
    // and the comparison is meaningful.
    EXPECT_NE(di::defaultInjector()->getObject<Gallery>(), firstGallery);

    di::setDefaultInjector(nullptr);
    EXPECT_FALSE(di::defaultInjector());
    di::setDefaultInjector(previous);
}

TEST(InjectionThreads, ASingletonIsBuiltOnceUnderConcurrentRequests) {
    auto injector = di::createInjector(std::make_shared<GalleryModule>());
    // Sized before the threads start and not resized afterwards. Each thread writes only its own
    // slot, so the answers need no lock.
    std::vector<std::shared_ptr<Gallery>> answers(8);
    std::vector<std::thread> threads;
    // Holds the threads back until all eight exist. Without it the early ones could be done before
    // the last is started, and the requests would hardly overlap.
    std::atomic<bool> go{false};
    for (size_t i = 0; i < answers.size(); ++i)
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            answers[i] = injector->getObject<Gallery>();
        });
    go = true;
    for (auto& t : threads) t.join();
    // Reads the slots only after every thread is joined. Eight null answers would also be equal,
    // so the first is checked for being set as well.
    for (const auto& answer : answers) EXPECT_EQ(answer, answers.front());
    EXPECT_TRUE(answers.front());
}

// The counter is static because it has to outlive the failed object: the first construction
// throws, and the second, with attempts at 2, succeeds.
class Fragile : public base::Object {
public:
    static inline int attempts = 0;
    Fragile() {
        if (++attempts == 1) throw std::runtime_error("first build fails");
    }
};

class FragileModule : public di::Module {
public:
    void configure() override { registerSingleton<Fragile>(); }
};

// The constructor's exception passes through getObject to the caller. The next request must try
// again instead of returning a half-made or remembered result, and the object it builds is then
// kept as the singleton.
TEST(InjectionSingleton, AFailedBuildIsNotKept) {
    auto injector = di::createInjector(std::make_shared<FragileModule>());
    EXPECT_THROW(injector->getObject<Fragile>(), std::runtime_error);
    auto built = injector->getObject<Fragile>();
    ASSERT_TRUE(built);
    EXPECT_EQ(injector->getObject<Fragile>(), built);
}

}  // namespace
