/*
 * Covers version and bundle facts, digests, build ids, geometry, run-time method exchange and
 * timers that don't own their target. Much of this reads process-wide state, such as the clock,
 * the environment, the bundle information and the shared method table, so tests replace it for a
 * scope or clean up after themselves. The method table is the exception: classes registered there
 * and changes made to them last for the rest of the program. Timer tests move a virtual clock
 * forward by hand and do no real waiting.
 */
#include "Norvella/Utility/QRNGeometry.h"
#include "Norvella/Utility/QRNMethodTable.h"
#include "Norvella/Utility/QRNUtilities.h"
#include "Norvella/Utility/QRNWeakTimerFactory.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Environment.h"
#include "tests/Norvella/NorvellaTestSupport.h"

#include <elf.h>
#include "Platform/Services/Device.h"
#include "tests/Norvella/Utility/Categories/SystemVersionScope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

using qrn::QRNMethodTable;
using qrn::QRNUtilities;

using SystemVersion = categories_testing::SystemVersionScope;

TEST(QRNUtilities, SystemVersionNumber) {
    // Without a version scope the tests run as system 7.1.
    EXPECT_EQ(QRNUtilities::systemVersionText(), "7.1");
    EXPECT_EQ(QRNUtilities::systemVersion(), 70100u);
    struct Case {
        std::string text;
        unsigned number;
    };
    // The number is major * 10000 + minor * 100 + patch, so "10.3.1" gives 100000 + 300 + 1 =
    // 100301. Missing parts count as 0, a fourth part is ignored, and empty text gives 0. Two
    // digits for each lower part keep the numbers in version order, with 10.3.1 above 8.0.2.
    const std::vector<Case> cases = {
        {"7.0", 70000}, {"10.3.1", 100301}, {"8", 80000}, {"8.0.2", 80002}, {"7.1.2.9", 70102}, {"6.1", 60100}, {"", 0},
    };
    for (const auto& c : cases) {
        SystemVersion version(c.text);
        EXPECT_EQ(QRNUtilities::systemVersion(), c.number) << c.text;
        // One source: the SDK's checks and the device's own answer agree.
        EXPECT_EQ(QRNUtilities::systemVersionText(), sys::Device::currentDevice()->systemVersion()) << c.text;
    }
}

TEST(QRNUtilities, TimestampsAndEnvironment) {
    // The text has six decimals, and .25 is exact in binary, so no rounding shows.
    EXPECT_EQ(QRNUtilities::getUTCTimestamp(base::Date(1418300000.25)), "1418300000.250000");
    EXPECT_EQ(QRNUtilities::getUTCTimestamp(base::Date(0)), "0.000000");
    base::setNowProvider([] { return 12.5; });
    EXPECT_EQ(QRNUtilities::getUTCTimestamp(), "12.500000");
    // The provider is global; left in place, it would hand 12.5 to later tests as the current
    // time.
    base::setNowProvider(nullptr);

    QRNUtilities::setEnviromentVariableToStringValue("QRN_TEST_VARIABLE", "first");
    // A second call overwrites the value and does not keep the first.
    QRNUtilities::setEnviromentVariableToStringValue("QRN_TEST_VARIABLE", "second");
    EXPECT_EQ(base::environmentVariable("QRN_TEST_VARIABLE"), "second");
    QRNUtilities::setEnviromentVariableToBool("QRN_TEST_VARIABLE", true);
    EXPECT_EQ(base::environmentVariable("QRN_TEST_VARIABLE"), "YES");
    QRNUtilities::setEnviromentVariableToBool("QRN_TEST_VARIABLE", false);
    EXPECT_EQ(base::environmentVariable("QRN_TEST_VARIABLE"), "NO");
    base::unsetEnvironmentVariable("QRN_TEST_VARIABLE");
}

// The digest is 32 lower-case digits without dashes.
TEST(QRNUtilities, MD5HexDigest) {
    EXPECT_EQ(QRNUtilities::md5HexDigest(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(QRNUtilities::md5HexDigest("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The text counts up to its terminating zero.
    EXPECT_EQ(QRNUtilities::md5HexDigest(std::string("abc\0def", 7)), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(QRNUtilities, BundleVersions) {
    qrntest::LogCapture log;
    {
        // With both keys present, the code comes from CFBundleVersion and the name from the short
        // version. Each block limits the life of its bundle information, so the three cases don't
        // mix.
        qrntest::InfoPlist plist(base::Value{{"CFBundleVersion", "230"}, {"CFBundleShortVersionString", "2.3"}});
        EXPECT_EQ(QRNUtilities::applicationVersionCode(), "230");
        EXPECT_EQ(QRNUtilities::applicationVersionName(), "2.3");
    }
    {
        // Without a short version the name falls back to the bundle version.
        qrntest::InfoPlist plist(base::Value{{"CFBundleVersion", "230"}});
        EXPECT_EQ(QRNUtilities::applicationVersionName(), "230");
    }
    {
        // With neither key the answer is an empty optional, not an empty string.
        qrntest::InfoPlist plist(base::Value::object());
        EXPECT_EQ(QRNUtilities::applicationVersionCode(), std::nullopt);
        EXPECT_EQ(QRNUtilities::applicationVersionName(), std::nullopt);
    }
}

// ELF notes as the loader maps them: header, name padded to 4, descriptor padded to 4.
void appendNote(std::vector<unsigned char>& notes, const std::string& name, uint32_t type,
                const std::vector<unsigned char>& desc) {
    // The name length counts the terminating zero, so "GNU" gives 4, but neither length counts
    // padding. A reader therefore has to round both up to a multiple of 4 to find the next note.
    // Padding here goes by the size of the whole vector, which works because every note starts at
    // a multiple of 4.
    Elf64_Nhdr header{static_cast<Elf64_Word>(name.size() + 1), static_cast<Elf64_Word>(desc.size()), type};
    const auto* h = reinterpret_cast<const unsigned char*>(&header);
    notes.insert(notes.end(), h, h + sizeof header);
    notes.insert(notes.end(), name.begin(), name.end());
    notes.push_back(0);
    while (notes.size() % 4) notes.push_back(0);
    notes.insert(notes.end(), desc.begin(), desc.end());
    while (notes.size() % 4) notes.push_back(0);
}

TEST(QRNUtilities, BuildIdFromNotes) {
    // Two lengths are tried, 16 and 20 bytes, because the length of a build id is taken from its
    // note and is not fixed.
    std::vector<unsigned char> sixteen(16), twenty(20);
    for (size_t i = 0; i < sixteen.size(); ++i) sixteen[i] = static_cast<unsigned char>(0xA0 + i);
    for (size_t i = 0; i < twenty.size(); ++i) twenty[i] = static_cast<unsigned char>(i);

    std::vector<unsigned char> notes;
    // The reader has to step over this first note, 12 + 4 + 16 = 32 bytes, to reach the build id.
    appendNote(notes, "GNU", NT_GNU_ABI_TAG, {0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0});
    appendNote(notes, "GNU", NT_GNU_BUILD_ID, sixteen);
    EXPECT_EQ(qrn::QRNBuildIdFromNotes(notes.data(), notes.size()), "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");

    notes.clear();
    appendNote(notes, "GNU", NT_GNU_BUILD_ID, twenty);
    EXPECT_EQ(qrn::QRNBuildIdFromNotes(notes.data(), notes.size()), "000102030405060708090a0b0c0d0e0f10111213");

    notes.clear();
    appendNote(notes, "Go", NT_GNU_BUILD_ID, sixteen);  // another vendor's note of the same number
    // The type number alone is not enough: the name must be "GNU" as well.
    EXPECT_EQ(qrn::QRNBuildIdFromNotes(notes.data(), notes.size()), "");
    // The block now holds two notes of 32 bytes, 64 in all. Passing 60 leaves the last descriptor
    // four bytes short of the length its header gives.
    appendNote(notes, "GNU", NT_GNU_BUILD_ID, sixteen);
    // Cut inside the build id's descriptor: no id, and no read beyond the block.
    EXPECT_EQ(qrn::QRNBuildIdFromNotes(notes.data(), notes.size() - 4), "");
    EXPECT_EQ(qrn::QRNBuildIdFromNotes(nullptr, 0), "");
}

TEST(QRNUtilities, ExecutableUUIDAndArchitecture) {
    const std::string uuid = QRNUtilities::applicationImageUUID();
    // The test program is linked with a build id: an empty answer would mean it was not found.
    EXPECT_TRUE(std::regex_match(uuid, std::regex("([0-9a-f]{2}){16,}"))) << uuid;
    // Asking again gives the same id, since it belongs to the running program's image.
    EXPECT_EQ(QRNUtilities::applicationImageUUID(), uuid);
    const std::string architecture = QRNUtilities::architectureName();
    EXPECT_FALSE(architecture.empty());
    // The machine name "aarch64" must not come through unchanged.
    EXPECT_NE(architecture, "aarch64");
    EXPECT_FALSE(QRNUtilities::applicationRunsOnSimulator());
}

TEST(QRNGeometry, Functions) {
    // The arguments are top, left, bottom and right. Left and top become the origin (20, 10); the
    // width is 70 - 20 = 50 and the height 110 - 10 = 100.
    auto rect = qrn::QRNRectFromEdges(10, 20, 110, 70);
    EXPECT_EQ(rect.origin.x, 20);
    EXPECT_EQ(rect.origin.y, 10);
    EXPECT_EQ(rect.size.width, 50);
    EXPECT_EQ(rect.size.height, 100);
    qrn::QRNRect outer{{0, 0}, {101, 40}}, inner{{0, 0}, {50, 35}};
    // The offset is half the difference in width, (101 - 50) / 2. When the inner rectangle is the
    // wider one the sign turns negative and the size stays the same, so both directions round
    // symmetrically.
    EXPECT_EQ(qrn::QRNHorizontalCenteringOffset(outer, inner), 26);  // 25.5, halves away from zero
    EXPECT_EQ(qrn::QRNHorizontalCenteringOffset(inner, outer), -26);
    EXPECT_EQ(qrn::QRNVerticalCenteringOffset(outer, inner), 3);  // 2.5
    EXPECT_EQ(qrn::QRNDistanceBetweenPoints({0, 0}, {3, 4}), 5);
}

// Two small classes with exchangeable methods, registered once for the whole test program.
struct Greeter {
    std::string name;
};
using Greeting = std::string(Greeter&);

void registerGreeterClasses() {
    // The static runs the registration once, whichever of the tests comes first. Running it again
    // would add methods to classes that earlier tests have already changed.
    static bool done = [] {
        auto& table = QRNMethodTable::shared();
        table.registerClass("QRNTestBase", std::nullopt);
        table.registerClass("QRNTestDerived", "QRNTestBase");
        table.registerClass("QRNTestOther", "QRNTestBase");
        table.addMethod("QRNTestBase", "hello",
                        qrn::QRNMakeMethod<Greeting>([](Greeter&) { return std::string("hello"); }));
        table.addMethod("QRNTestDerived", "bye",
                        qrn::QRNMakeMethod<Greeting>([](Greeter&) { return std::string("bye"); }));
        table.addMethod("QRNTestOther", "wave",
                        qrn::QRNMakeMethod<Greeting>([](Greeter&) { return std::string("wave"); }));
        table.addMethod("QRNTestOther", "nod",
                        qrn::QRNMakeMethod<Greeting>([](Greeter&) { return std::string("nod"); }));
        return true;
    }();
    (void)done;
}

std::string call(const std::string& cls, const std::string& selector) {
    Greeter greeter;
    // The signature is given explicitly and has to be the one the methods were made with. The
    // class is passed by name, so the receiver carries no type of its own.
    return QRNMethodTable::shared().invoke<Greeting>(cls, selector, greeter);
}

TEST(QRNUtilitiesMethodExchange, ExchangeOnlyInsideTheClassNamed) {
    registerGreeterClasses();
    // The derived class only inherits "hello": it gets its own copy, the base keeps its behaviour.
    EXPECT_FALSE(QRNUtilities::swizzleMethodsFromClass("QRNTestDerived", "hello", "bye"));
    // The exchange did take place, although the call above answered false: false here says that
    // the method was inherited and had to be added first.
    EXPECT_EQ(call("QRNTestDerived", "hello"), "bye");
    EXPECT_EQ(call("QRNTestDerived", "bye"), "hello");
    EXPECT_EQ(call("QRNTestBase", "hello"), "hello");
    EXPECT_TRUE(QRNUtilities::methodImplementation("hello", "QRNTestDerived", "bye", "QRNTestDerived") == false);

    // Both methods its own: exchanged in place, the only case that answers true.
    EXPECT_TRUE(QRNUtilities::swizzleMethodsFromClass("QRNTestOther", "wave", "nod"));
    EXPECT_EQ(call("QRNTestOther", "wave"), "nod");
    EXPECT_EQ(call("QRNTestOther", "nod"), "wave");
    // Exchanging the same pair again undoes the first exchange, which leaves the class as it was
    // registered.
    EXPECT_TRUE(QRNUtilities::swizzleMethodsFromClass("QRNTestOther", "wave", "nod"));
    EXPECT_EQ(call("QRNTestOther", "wave"), "wave");

    // With one of the two selectors missing there is nothing to exchange, and the answer is false;
    // invoking a missing selector throws.
    EXPECT_FALSE(QRNUtilities::swizzleMethodsFromClass("QRNTestOther", "wave", "missing"));
    EXPECT_THROW(call("QRNTestBase", "missing"), base::Exception);
}

TEST(QRNUtilitiesMethodExchange, AddAndCompareImplementations) {
    registerGreeterClasses();
    // An inherited method is found through the superclass, so both lookups end at the same
    // implementation. A selector that can't be found makes the comparison false.
    EXPECT_TRUE(QRNUtilities::methodImplementation("hello", "QRNTestOther", "hello", "QRNTestBase"));
    EXPECT_FALSE(QRNUtilities::methodImplementation("hello", "QRNTestBase", "wave", "QRNTestOther"));
    EXPECT_FALSE(QRNUtilities::methodImplementation("hello", "QRNTestBase", "missing", "QRNTestOther"));
    // Adding to a class that implements the selector itself changes nothing.
    EXPECT_FALSE(QRNUtilities::addMethodFromClass("QRNTestBase", "hello", "QRNTestBase"));
    // The base class has no "wave" of its own, so it receives the implementation from the
    // subclass, and the comparison that follows finds both equal.
    EXPECT_TRUE(QRNUtilities::addMethodFromClass("QRNTestOther", "wave", "QRNTestBase"));
    EXPECT_TRUE(QRNUtilities::methodImplementation("wave", "QRNTestBase", "wave", "QRNTestOther"));
}

TEST(QRNUtilitiesMethodExchange, ReplaceKeepsTheOriginalAndRevertRestoresIt) {
    registerGreeterClasses();
    auto& table = QRNMethodTable::shared();
    // This test registers a class of its own, so its replacements can't disturb the classes the
    // other tests share.
    table.registerClass("QRNTestReplaced", std::nullopt);
    table.addMethod("QRNTestReplaced", "title",
                    qrn::QRNMakeMethod<Greeting>([](Greeter& g) { return "title " + g.name; }));

    // The old implementation moves to the selector with "__original_" in front, where it can still
    // be called; the new closure answers under the old name.
    QRNUtilities::replaceMethodWithSelector<Greeting>(
        "title", [](Greeter& g) { return "replaced " + g.name; }, "QRNTestReplaced");
    Greeter greeter{"x"};
    EXPECT_EQ(table.invoke<Greeting>("QRNTestReplaced", "title", greeter), "replaced x");
    EXPECT_EQ(table.invoke<Greeting>("QRNTestReplaced", "__original_title", greeter), "title x");

    // A second replacement keeps the first original under the derived name.
    QRNUtilities::replaceMethodWithSelector<Greeting>(
        "title", [](Greeter&) { return std::string("again"); }, "QRNTestReplaced");
    // Had the second replacement saved its predecessor, this would be "replaced x", and a revert
    // could no longer reach the true original.
    EXPECT_EQ(table.invoke<Greeting>("QRNTestReplaced", "__original_title", greeter), "title x");

    QRNUtilities::revertOriginalImplementationOfMethod("title", "QRNTestReplaced");
    EXPECT_EQ(table.invoke<Greeting>("QRNTestReplaced", "title", greeter), "title x");

    // A closure of another signature, or a selector the class lacks, replaces nothing.
    QRNUtilities::replaceMethodWithSelector<void(Greeter&)>(
        "title", [](Greeter&) {}, "QRNTestReplaced");
    // The stored method returns a string and the closure returns nothing, so the signatures differ
    // and the title stays as it was.
    EXPECT_EQ(table.invoke<Greeting>("QRNTestReplaced", "title", greeter), "title x");
    QRNUtilities::replaceMethodWithSelector<Greeting>(
        "none", [](Greeter&) { return std::string(); }, "QRNTestReplaced");
    // Replacing never adds: a selector that was absent before is still absent.
    EXPECT_FALSE(table.lookUp("QRNTestReplaced", "none"));
}

class Ticker : public base::Object {
public:
    void tick() { ++ticks; }
    int ticks = 0;
};

TEST(QRNWeakTimerFactory, TimerHoldsItsTargetWeakly) {
    base::VirtualClock clock;
    qrn::QRNWeakTimerFactory factory;
    auto ticker = std::make_shared<Ticker>();
    std::weak_ptr<Ticker> weak = ticker;
    // The interval is 2.0, so each of the two advances below brings exactly one firing.
    auto timer = factory.scheduledRepeatableTimerWithTimeInterval(2.0, ticker,
                                                                  qrn::QRNWeakTimerFactory::selector(&Ticker::tick));
    clock.advance(2.0);
    clock.advance(2.0);
    EXPECT_EQ(ticker->ticks, 2);
    EXPECT_TRUE(timer->isValid());

    // This was the only owning pointer. The timer learns that the target is gone only at its next
    // firing, so it takes one more advance before it becomes invalid.
    ticker.reset();
    EXPECT_TRUE(weak.expired());  // the timer did not keep it alive
    clock.advance(2.0);
    EXPECT_FALSE(timer->isValid());  // the next firing found no target and stopped the timer
}

TEST(QRNWeakTimerFactory, OneShotAndUserInfo) {
    base::VirtualClock clock;
    qrn::QRNWeakTimerFactory factory;
    auto ticker = std::make_shared<Ticker>();
    auto info = std::make_shared<base::Object>();
    // The final false asks for a single firing. Advancing by 5.0 with an interval of 1.0 would
    // give five ticks from a repeating timer; here there is one, after which the timer is no
    // longer valid.
    auto once = factory.scheduledTimerWithTimeInterval(1.0, ticker, qrn::QRNWeakTimerFactory::selector(&Ticker::tick),
                                                       info, false);
    EXPECT_EQ(once->userInfo(), info);
    EXPECT_FALSE(once->repeats());
    clock.advance(5.0);
    EXPECT_EQ(ticker->ticks, 1);
    EXPECT_FALSE(once->isValid());
}

TEST(QRNWeakTarget, FireSendsTheSelectorObject) {
    auto target = std::make_shared<Ticker>();
    auto argument = std::make_shared<base::Object>();
    base::ObjectPtr received;
    qrn::QRNWeakTarget weakTarget;
    weakTarget.setTarget(target);
    weakTarget.setSelectorObject(argument);
    // The selector is called with the living target and the selector object; storing the object
    // proves that the same pointer arrives.
    weakTarget.setSelector([&](base::Object&, const base::ObjectPtr& object) { received = object; });
    bool gone = false;
    // This block runs in place of the selector when the target no longer exists, and not on an
    // ordinary firing.
    weakTarget.setOnTargetNotExistBlock([&] { gone = true; });
    weakTarget.fire();
    EXPECT_EQ(received, argument);
    EXPECT_FALSE(gone);
    target.reset();
    // Cleared so that a leftover from the first firing can't pass for a second delivery.
    received.reset();
    weakTarget.fire();
    EXPECT_FALSE(received);
    EXPECT_TRUE(gone);
}

}  // namespace
