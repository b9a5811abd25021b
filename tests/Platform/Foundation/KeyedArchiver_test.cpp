/*
 * Archives small object graphs as JSON documents and reads them back, from memory and from files.
 * Each test class writes its fields under keys in encodeWithCoder and picks them up by the same
 * keys in initWithCoder; the registry, filled once before the tests, ties each class to the name
 * stored under "$class". Damage to the document or a class that cannot be made fails the whole
 * read, while a field of the wrong type reads as nothing. Values that are not objects have their
 * own pair of calls and their own reserved name.
 */
#include "Platform/Foundation/KeyedArchiver.h"

#include "Platform/Foundation/FileManager.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

class Address : public base::Object, public base::Archivable {
public:
    std::string city;
    void encodeWithCoder(base::Coder& coder) const override { coder.encodeString(city, "city"); }
    bool initWithCoder(base::Coder& coder) override {
        city = coder.decodeStringForKey("city").value_or("");
        return true;
    }
};

// Holds one field of every kind the coder is tested with, including objects of its own class, so a
// graph can nest, hold lists or form a cycle.
class Person : public base::Object, public base::Archivable {
public:
    std::string name;
    long long age = 0;
    double score = 0;
    bool active = false;
    base::Value extra;
    std::shared_ptr<Address> address;
    std::shared_ptr<Person> partner;
    std::vector<std::shared_ptr<Person>> children;

    void encodeWithCoder(base::Coder& coder) const override {
        coder.encodeString(name, "name");
        coder.encodeInteger(age, "age");
        coder.encodeDouble(score, "score");
        coder.encodeBool(active, "active");
        coder.encodeValue(extra, "extra");
        coder.encodeObject(address, "address");
        coder.encodeObject(partner, "partner");
        coder.encodeObjects(children, "children");
    }
    // Every field has a fallback and the answer is always true, so a missing or mistyped field
    // never makes the object itself fail.
    bool initWithCoder(base::Coder& coder) override {
        name = coder.decodeStringForKey("name").value_or("");
        age = coder.decodeIntegerForKey("age");
        score = coder.decodeDoubleForKey("score");
        active = coder.decodeBoolForKey("active");
        // A missing value becomes a null value, so after reading, the two look the same.
        extra = coder.decodeValueForKey("extra").value_or(nullptr);
        address = coder.decodeObjectOfClass<Address>("address");
        partner = coder.decodeObjectOfClass<Person>("partner");
        children = coder.decodeObjectsOfClass<Person>("children");
        return true;
    }
};

// Refuses to be read back without a name; throws when told to.
class Picky : public base::Object, public base::Archivable {
public:
    std::string name;
    void encodeWithCoder(base::Coder& coder) const override { coder.encodeString(name, "name"); }
    bool initWithCoder(base::Coder& coder) override {
        name = coder.decodeStringForKey("name").value_or("");
        // Refusing by returning false and failing by exception are separate ways out of the
        // unarchiver; both must end as no object.
        if (name == "throw") throw std::runtime_error("bad field");
        return !name.empty();
    }
};

// Encodes and decodes without complaint but is left out of the registry below, so the missing
// registration is the only reason it cannot be archived.
class NotRegistered : public base::Object, public base::Archivable {
public:
    void encodeWithCoder(base::Coder&) const override {}
    bool initWithCoder(base::Coder&) override { return true; }
};

class KeyedArchiverTest : public testsupport::TempHomeTest {
protected:
    // The registry is shared by the whole process, so registering once for the suite is enough.
    // These names are the ones the handwritten documents below must use.
    static void SetUpTestSuite() {
        auto& registry = base::ArchiverRegistry::shared();
        registry.registerClass<Address>("Address");
        registry.registerClass<Person>("Person");
        registry.registerClass<Picky>("Picky");
    }
    void TearDown() override { base::FileManager::setRenameHookForTesting(nullptr); }

    // Initialised after the base class, so home already exists. No file is made yet, and some
    // tests depend on that.
    std::string path = home.pathFor("archive");

    // Builds a new graph on every call, so a test may change its copy and still compare with a
    // fresh one. Byron has no address and nobody has a partner, which covers absent objects too.
    static std::shared_ptr<Person> family() {
        auto root = std::make_shared<Person>();
        root->name = "Ada";
        root->age = 36;
        root->score = 2.5;
        root->active = true;
        // 18446744073709551615 is the largest 64-bit unsigned number; passing it through a signed
        // integer or a double would change it.
        root->extra = {{"tags", {"a", "b"}}, {"big", 18446744073709551615ull}, {"none", nullptr}};
        root->address = std::make_shared<Address>();
        root->address->city = "Zürich";
        for (const char* name : {"Byron", "Anne"}) {
            auto child = std::make_shared<Person>();
            child->name = name;
            child->age = 3;
            root->children.push_back(child);
        }
        root->children[1]->address = std::make_shared<Address>();
        root->children[1]->address->city = "Bern";
        return root;
    }
    void write(const std::string& bytes) {
        ASSERT_TRUE(base::FileManager::defaultManager()->createFileAtPath(path, bytes));
    }
};

TEST_F(KeyedArchiverTest, NestedObjectsRoundTripThroughAFile) {
    ASSERT_TRUE(base::KeyedArchiver::archiveRootObject(family(), path));
    auto back = base::KeyedUnarchiver::unarchiveObjectOfClassWithFile<Person>(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "Ada");
    EXPECT_EQ(back->age, 36);
    EXPECT_EQ(back->score, 2.5);
    EXPECT_TRUE(back->active);
    EXPECT_EQ(back->extra, family()->extra);
    // Read out as unsigned as well, so the exact number is checked and not just the equality of
    // two values.
    EXPECT_EQ(back->extra["big"].get<unsigned long long>(), 18446744073709551615ull);
    ASSERT_TRUE(back->address);
    EXPECT_EQ(back->address->city, "Zürich");
    EXPECT_EQ(back->partner, nullptr);
    ASSERT_EQ(back->children.size(), 2u);
    EXPECT_EQ(back->children[0]->name, "Byron");
    EXPECT_EQ(back->children[0]->address, nullptr);
    EXPECT_EQ(back->children[1]->address->city, "Bern");
}

TEST_F(KeyedArchiverTest, TheDocumentDescribesItself) {
    auto address = std::make_shared<Address>();
    address->city = "Basel";
    // The class name is written beside the object's own fields, so a document can be read back
    // without being told which class to expect.
    EXPECT_EQ(base::KeyedArchiver::archivedDataWithRootObject(address), R"({"$class":"Address","city":"Basel"})");
    auto back = base::KeyedUnarchiver::unarchiveObjectWithData(R"({"$class":"Address","city":"Chur"})");
    ASSERT_TRUE(base::isKindOf<Address>(back));
    EXPECT_EQ(std::static_pointer_cast<Address>(back)->city, "Chur");
}

TEST_F(KeyedArchiverTest, DamagedOrUnknownArchivesReadAsNone) {
    std::string whole = *base::KeyedArchiver::archivedDataWithRootObject(family());
    // Each row spoils one thing in the document. An unregistered class deep inside a child or a
    // list counts as much as one at the root: the whole archive reads as none, not just that
    // branch.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut in half", whole.substr(0, whole.size() / 2)},
        {"last byte cut", whole.substr(0, whole.size() - 1)},
        {"empty file", ""},
        {"not JSON", "\x01\x02garbage"},
        {"not a dictionary", R"(["Person"])"},
        {"no class", R"({"name":"Ada"})"},
        {"class not a text", R"({"$class":3})"},
        {"unknown class", R"({"$class":"Stranger","name":"x"})"},
        {"unknown nested class", R"({"$class":"Person","address":{"$class":"Stranger"}})"},
        {"unknown class in a list", R"({"$class":"Person","children":[{"$class":"Person"},{"$class":"Stranger"}]})"},
        {"nested object without a class", R"({"$class":"Person","address":{"city":"x"}})"},
        {"a class that refuses", R"({"$class":"Picky"})"},
        {"a class that throws", R"({"$class":"Picky","name":"throw"})"},
        {"a plain value archive", R"({"$class":"Value","value":1})"},
    };
    for (const auto& c : cases) {
        // Names the row in any failure below, since the loop's lines are the same for all of them.
        SCOPED_TRACE(c.what);
        write(c.bytes);
        EXPECT_EQ(base::KeyedUnarchiver::unarchiveObjectWithFile(path), nullptr);
        EXPECT_EQ(base::KeyedUnarchiver::unarchiveObjectWithData(c.bytes), nullptr);
    }
    // A missing file and a folder in place of a file are also answered with null, not an
    // exception.
    EXPECT_EQ(base::KeyedUnarchiver::unarchiveObjectWithFile(home.pathFor("missing")), nullptr);
    EXPECT_EQ(base::KeyedUnarchiver::unarchiveObjectWithFile(home.path()), nullptr);
}

TEST_F(KeyedArchiverTest, MissingOrMistypedFieldsReadAsNothing) {
    // Nothing has been written at this path yet, so this is the missing-file case of the typed
    // read.
    auto back = base::KeyedUnarchiver::unarchiveObjectOfClassWithFile<Person>(path);
    EXPECT_EQ(back, nullptr);
    // No type is converted from text: "36" gives the age 0, not 36, and "yes" gives false. A
    // dictionary where a list belongs gives no children.
    back = std::dynamic_pointer_cast<Person>(base::KeyedUnarchiver::unarchiveObjectWithData(
        R"({"$class":"Person","name":5,"age":"36","score":"x","active":"yes","address":"Bern","children":{"a":1}})"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "");
    EXPECT_EQ(back->age, 0);
    EXPECT_EQ(back->score, 0);
    EXPECT_FALSE(back->active);
    EXPECT_EQ(back->address, nullptr);
    EXPECT_TRUE(back->children.empty());
    // A field of the wrong class is none, the rest of the archive still reads.
    back = std::dynamic_pointer_cast<Person>(base::KeyedUnarchiver::unarchiveObjectWithData(
        R"({"$class":"Person","address":{"$class":"Person","name":"x"},"age":7.9})"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->address, nullptr);
    // A number with a fraction is still a number, so 7.9 is cut to 7 and not rounded to 8 or
    // dropped.
    EXPECT_EQ(back->age, 7);
}

TEST_F(KeyedArchiverTest, WhatCannotBeArchivedFailsAndWritesNothing) {
    auto loop = family();
    // The root owns the child and the child now owns the root, so following the fields would never
    // end.
    loop->children[0]->partner = loop;  // contains itself
    auto badText = std::make_shared<Address>();
    // Neither 0xff nor 0xfe can occur in UTF-8, and JSON text has to be valid Unicode.
    badText->city = "\xff\xfe";
    auto notANumber = std::make_shared<Person>();
    // JSON has no way to write infinity, so the number must make the archive fail and not be
    // stored as something else.
    notANumber->score = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        base::ObjectPtr object;
    } cases[] = {
        {"a cycle", loop},
        {"an unregistered class", std::make_shared<NotRegistered>()},
        {"text that is not UTF-8", badText},
        {"an infinite number", notANumber},
        {"no object", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(base::KeyedArchiver::archivedDataWithRootObject(c.object), std::nullopt);
        EXPECT_FALSE(base::KeyedArchiver::archiveRootObject(c.object, path));
        // No earlier archive exists here, so this shows that encoding fails before any file is
        // created, not even an empty one.
        EXPECT_FALSE(fs::exists(path));
    }
    loop->children[0]->partner.reset();  // the cycle would otherwise outlive the test as a leak
}

TEST_F(KeyedArchiverTest, AnInterruptedWriteLeavesTheOldArchiveWhole) {
    ASSERT_TRUE(base::KeyedArchiver::archiveRootObject(family(), path));
    auto changed = family();
    changed->name = "Changed";
    // The encoding succeeds this time and only the final rename is refused, so the earlier archive
    // with "Ada" must still be in place and complete.
    base::FileManager::setRenameHookForTesting([](const std::string&, const std::string&) { return false; });
    EXPECT_FALSE(base::KeyedArchiver::archiveRootObject(changed, path));
    base::FileManager::setRenameHookForTesting(nullptr);
    auto back = base::KeyedUnarchiver::unarchiveObjectOfClassWithFile<Person>(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "Ada");
    EXPECT_EQ(back->children.size(), 2u);
}

TEST_F(KeyedArchiverTest, VeryDeepDocumentsAreRefusedNotFollowed) {
    std::string deep;
    // A reader that calls itself for each nested object could run out of stack at this depth. The
    // text is valid JSON with every brace closed, so depth is the only ground for refusing it.
    const int levels = 100000;
    for (int i = 0; i < levels; ++i) deep += R"({"$class":"Person","partner":)";
    deep += "null";
    for (int i = 0; i < levels; ++i) deep += "}";
    EXPECT_EQ(base::KeyedUnarchiver::unarchiveObjectWithData(deep), nullptr);

    std::string fine;
    // Fifty levels must still be read, which keeps a depth limit from being set so low that
    // ordinary graphs fail.
    for (int i = 0; i < 50; ++i) fine += R"({"$class":"Person","partner":)";
    fine += "null" + std::string(50, '}');
    EXPECT_NE(base::KeyedUnarchiver::unarchiveObjectWithData(fine), nullptr);
}

TEST_F(KeyedArchiverTest, PlainValuesAsTheRoot) {
    base::Value offsets = base::Value::array({0ull, 4097ull, 18446744073709551615ull});
    struct Case {
        // The null value matters: it must come back as a value that is null, which differs from
        // the nullopt of a failed read.
        base::Value value;
    } cases[] = {{"session-key"}, {offsets}, {base::Value::object({{"a", 1.5}})}, {nullptr}};
    for (const auto& c : cases) {
        ASSERT_TRUE(base::KeyedArchiver::archiveRootValue(c.value, path));
        EXPECT_EQ(base::KeyedUnarchiver::unarchiveValueWithFile(path), c.value);
    }
    std::string whole = *base::KeyedArchiver::archivedDataWithRootValue(offsets);
    // Half of the document is not valid JSON, so no part of the list may come back.
    write(whole.substr(0, whole.size() / 2));
    EXPECT_EQ(base::KeyedUnarchiver::unarchiveValueWithFile(path), std::nullopt);
    write(*base::KeyedArchiver::archivedDataWithRootObject(family()));
    EXPECT_EQ(base::KeyedUnarchiver::unarchiveValueWithFile(path), std::nullopt) << "an object archive is no value";
    EXPECT_EQ(base::KeyedUnarchiver::unarchiveValueWithFile(home.pathFor("missing")), std::nullopt);
    // This name marks plain values in a document, so a class registered under it could not be told
    // from one. Registration answers false and does not replace the meaning.
    EXPECT_FALSE(base::ArchiverRegistry::shared().registerClass<Address>("Value")) << "reserved";
}

}  // namespace
