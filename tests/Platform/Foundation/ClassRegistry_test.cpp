/*
 * Checks the registry that finds classes by name and makes objects of them, filled by the macro at
 * start or by calls at run time. The tests take no entry out again, so they use different names.
 */
#include "Platform/Foundation/ClassRegistry.h"

#include <gtest/gtest.h>

namespace {

class Registered : public base::Object {};
class Replacement : public base::Object {};
// Has no default constructor, so registering it by type alone leaves nothing to make objects with.
class NeedsArguments : public base::Object {
public:
    explicit NeedsArguments(int) {}
};

BASE_REGISTER_CLASS(Registered, "RegisteredAtStart");

TEST(ClassRegistry, LooksUpClassesByNameAndMakesObjects) {
    auto entry = base::classNamed("RegisteredAtStart");
    ASSERT_TRUE(entry) << "registered by the static registrar before main";
    EXPECT_EQ(entry->name, "RegisteredAtStart");
    auto object = entry->newObject();
    EXPECT_TRUE(base::isKindOf<Registered>(object));
    // The first object is still held, so a new one can't have the same address.
    EXPECT_NE(entry->newObject(), object) << "a new object each time";

    EXPECT_EQ(base::classNamed("UIDictationPhrase"), std::nullopt);
    EXPECT_EQ(base::classNamed(""), std::nullopt);
}

TEST(ClassRegistry, RegisteringAgainReplacesAndAClassWithoutDefaultConstructionHasNoFactory) {
    base::registerClass<Registered>("Swapped");
    base::registerClass<Replacement>("Swapped");
    EXPECT_TRUE(base::isKindOf<Replacement>(base::classNamed("Swapped")->newObject()));

    base::registerClass<NeedsArguments>("NeedsArguments");
    auto entry = base::classNamed("NeedsArguments");
    ASSERT_TRUE(entry) << "present, for code that only checks the name";
    EXPECT_EQ(entry->newObject(), nullptr);

    // A factory of one's own supplies the argument, which makes such a class constructible by
    // name.
    base::ClassRegistry::shared().registerClass("Custom", [] { return std::make_shared<NeedsArguments>(3); });
    EXPECT_TRUE(base::isKindOf<NeedsArguments>(base::classNamed("Custom")->newObject()));
}

}  // namespace
