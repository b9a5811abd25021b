/*
 * Runs the defaults store against real files under a temporary home, comparing what its objects
 * report with what the suite's JSON file holds. Values pass from a setter into memory shared by
 * the suite's objects and then to disk, where a rename completes the write. Tests replace that
 * rename through a hook to make writes fail or to count them. Others change the file directly and
 * call synchronize to bring memory and disk together again. The remaining tests cover type
 * conversion, registered values, file naming and concurrent changes.
 */
#include "Platform/Foundation/UserDefaults.h"

#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

class UserDefaultsTest : public testsupport::TempHomeTest {
protected:
    // Computed while the fixture is being constructed, so home has to be usable before SetUp runs.
    std::string preferences = home.pathFor("Library/Preferences");

    // What the suite's file holds, or none when there is no readable dictionary.
    std::optional<base::Value> onDisk(const std::string& suite) {
        // Goes through FileManager rather than UserDefaults, so a test sees the bytes on disk even
        // when memory holds something newer.
        auto bytes = base::FileManager::defaultManager()->contentsAtPath(base::UserDefaults::pathForSuite(suite));
        if (!bytes) return std::nullopt;
        return base::parseJSON(*bytes);
    }
    // The hook and the bundle path are set through static functions and outlive the test body. One
    // hook captures locals of its test by reference, so it must be gone before a later test writes
    // anything.
    void TearDown() override {
        base::FileManager::setRenameHookForTesting(nullptr);
        base::Bundle::setMainBundlePath("");
    }
};

TEST_F(UserDefaultsTest, ValuesAreStoredInTheSuiteFileAndSharedByItsObjects) {
    auto defaults = base::UserDefaults::suite("user@example.com");
    // Setters take the value first and the key second. With setString both are text, so swapped
    // arguments would still compile.
    defaults->setString("hash", "QRNWelcomeMessageDefaultsKey");
    defaults->setInteger(42, "count");
    defaults->setDouble(2.5, "ratio");
    defaults->setBool(true, "requirePassword");
    defaults->setObject(base::Value::object({{"a", {1, 2}}}), "tree");

    auto other = base::UserDefaults::suite("user@example.com");
    EXPECT_NE(other, defaults) << "a new object per call";
    EXPECT_EQ(other->stringForKey("QRNWelcomeMessageDefaultsKey"), "hash");
    EXPECT_EQ(other->integerForKey("count"), 42);
    EXPECT_EQ(other->doubleForKey("ratio"), 2.5);
    EXPECT_TRUE(other->boolForKey("requirePassword"));
    EXPECT_EQ(other->objectForKey("tree"), base::Value::object({{"a", {1, 2}}}));
    EXPECT_EQ(base::UserDefaults::suite("someone-else")->objectForKey("count"), std::nullopt);

    auto file = onDisk("user@example.com");
    ASSERT_TRUE(file);
    EXPECT_EQ((*file)["count"], 42);
    EXPECT_EQ((*file)["requirePassword"], true);

    // Changes must travel both ways: these removals are made through the second object and then
    // looked up through the first.
    other->removeObjectForKey("count");
    other->setObject(nullptr, "ratio");  // null removes
    EXPECT_EQ(defaults->objectForKey("count"), std::nullopt);
    EXPECT_EQ(defaults->objectForKey("ratio"), std::nullopt);
    EXPECT_FALSE(onDisk("user@example.com")->contains("count"));
}

TEST_F(UserDefaultsTest, TypedReadsConvertAsThePlatformDoes) {
    auto defaults = base::UserDefaults::suite("types");
    // Each row gives a stored value and what the four typed reads make of it. Integers drop the
    // fraction, so 3.9 reads as 3. Text is parsed from its numeric start: " 7.5x" skips the space,
    // stops at the x and gives 7 and 7.5. "YES" is true as a flag yet 0 as a number. Booleans and
    // arrays have no text form, hence nullopt.
    struct Case {
        base::Value stored;
        long long integer;
        double number;
        bool flag;
        std::optional<std::string> text;
    } cases[] = {
        {12, 12, 12, true, "12"},
        {3.9, 3, 3.9, true, "3.9"},
        {true, 1, 1, true, std::nullopt},
        {false, 0, 0, false, std::nullopt},
        {"12", 12, 12, true, "12"},
        {" 7.5x", 7, 7.5, true, " 7.5x"},
        {"YES", 0, 0, true, "YES"},
        {"no", 0, 0, false, "no"},
        {"", 0, 0, false, ""},
        {base::Value::array({1}), 0, 0, false, std::nullopt},
    };
    // All rows reuse one key, so each pass also replaces a value of another type. The trace shows
    // which stored value failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.dump());
        defaults->setObject(c.stored, "key");
        EXPECT_EQ(defaults->integerForKey("key"), c.integer);
        EXPECT_DOUBLE_EQ(defaults->doubleForKey("key"), c.number);
        EXPECT_EQ(defaults->boolForKey("key"), c.flag);
        EXPECT_EQ(defaults->stringForKey("key"), c.text);
    }
    // Integer and flag reads give 0 and false for an absent key, the same as for a stored 0 or
    // false. Only the optional results tell the two apart.
    EXPECT_EQ(defaults->integerForKey("missing"), 0);
    EXPECT_FALSE(defaults->boolForKey("missing"));
    EXPECT_EQ(defaults->stringForKey("missing"), std::nullopt);
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAreSeenButNeverStored) {
    auto defaults = base::UserDefaults::suite("settings");
    defaults->registerDefaults({{"requirePassword", true}, {"initialLoad", false}});
    // Read through a second object, which shows that registered values belong to the suite and not
    // to the object that registered them.
    EXPECT_TRUE(base::UserDefaults::suite("settings")->boolForKey("requirePassword"));
    EXPECT_FALSE(fs::exists(base::UserDefaults::pathForSuite("settings"))) << "registering writes nothing";

    defaults->setBool(false, "requirePassword");
    EXPECT_FALSE(defaults->boolForKey("requirePassword")) << "a stored value is above the registered one";
    defaults->setInteger(1, "other");
    auto file = onDisk("settings");
    ASSERT_TRUE(file);
    // The whole file is compared, so the registered initialLoad would be noticed if a write
    // carried it along. requirePassword is there only because it was set explicitly.
    EXPECT_EQ(*file, base::Value::object({{"requirePassword", false}, {"other", 1}}));

    defaults->removeObjectForKey("requirePassword");
    EXPECT_TRUE(defaults->boolForKey("requirePassword")) << "the registered value shows again";
    // Dropping the domain discards stored values such as other, but the registered layer beneath
    // stays.
    defaults->removePersistentDomain("settings");
    EXPECT_TRUE(defaults->boolForKey("requirePassword"));
    EXPECT_EQ(defaults->objectForKey("other"), std::nullopt);
}

TEST_F(UserDefaultsTest, SuiteNamesAreEncodedAndStayInsidePreferences) {
    // A leading dot becomes %2E while later dots stay, and each slash becomes %2F. So "../x" gives
    // "%2E.%2Fx.json", one file name with no path step left in it. Letters, digits, hyphens and
    // underscores pass unchanged, and other text is encoded byte by byte in UTF-8, which turns é
    // into %C3%A9.
    struct Case {
        std::string suite, file;
    } cases[] = {
        {"../x", "%2E.%2Fx.json"},
        {"../../../etc/passwd", "%2E.%2F..%2F..%2Fetc%2Fpasswd.json"},
        {".hidden", "%2Ehidden.json"},
        {"a/b", "a%2Fb.json"},
        {"user@example.com", "user%40example.com.json"},
        {"com.example.app_1-2", "com.example.app_1-2.json"},
        {"é", "%C3%A9.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suite);
        std::string path = base::UserDefaults::pathForSuite(c.suite);
        EXPECT_EQ(path, preferences + "/" + c.file);
        base::UserDefaults::suite(c.suite)->setBool(true, "written");
        EXPECT_TRUE(fs::is_regular_file(path));
    }
    // Nothing was written anywhere but the preferences folder.
    for (const auto& entry : fs::recursive_directory_iterator(home.path())) {
        if (entry.is_regular_file()) {
            // Comparing the direct parent also catches a file that landed in a subfolder of the
            // preferences.
            EXPECT_EQ(entry.path().parent_path(), preferences) << entry.path();
        }
    }
}

TEST_F(UserDefaultsTest, ADamagedOrHalfCutFileReadsAsEmpty) {
    auto defaults = base::UserDefaults::suite("cut");
    defaults->setString("a long enough value to cut", "key");
    defaults->setInteger(7, "number");
    std::string path = base::UserDefaults::pathForSuite("cut");
    std::string whole = *base::FileManager::defaultManager()->contentsAtPath(path);
    // The cases include JSON cut in the middle, valid JSON whose top level is an array instead of
    // a dictionary, and bytes that are not UTF-8. The last one passes its length of 3 because
    // construction from a plain literal would stop at the zero byte.
    for (std::string damaged :
         {whole.substr(0, whole.size() / 2), std::string(), std::string("[1,2]"), std::string("\xff\xfe\x00", 3)}) {
        SCOPED_TRACE(damaged);
        // The temporary stream closes at the end of this statement, so the damaged bytes are in
        // the file before synchronize reads it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
        // An unreadable file counts as an empty suite and not as a failure, so synchronize still
        // returns true and the values held in memory are dropped.
        EXPECT_TRUE(defaults->synchronize());
        EXPECT_EQ(defaults->objectForKey("key"), std::nullopt);
        EXPECT_EQ(defaults->integerForKey("number"), 0);
    }
    defaults->setInteger(8, "number");
    EXPECT_EQ(*onDisk("cut"), base::Value::object({{"number", 8}})) << "the next change writes a sound file";
}

TEST_F(UserDefaultsTest, AnInterruptedWriteLeavesTheOldFileWholeAndSynchronizeRetries) {
    auto defaults = base::UserDefaults::suite("interrupted");
    defaults->setString("first", "key");
    // Installed after the first write, so there is an old file to preserve. Returning false makes
    // the rename step fail.
    base::FileManager::setRenameHookForTesting([](const std::string&, const std::string&) { return false; });
    defaults->setString("second", "key");
    EXPECT_EQ(defaults->stringForKey("key"), "second") << "the change stays in memory";
    EXPECT_EQ(*onDisk("interrupted"), base::Value::object({{"key", "first"}}));
    // The retry fails too, but the pending change must survive it. Neither this call nor the next
    // may replace "second" with the older "first" from disk.
    EXPECT_FALSE(defaults->synchronize());
    base::FileManager::setRenameHookForTesting(nullptr);
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(*onDisk("interrupted"), base::Value::object({{"key", "second"}}));
}

TEST_F(UserDefaultsTest, AValueSetAgainAsItIsStoredIsNotWrittenAgain) {
    auto defaults = base::UserDefaults::suite("again");
    int writes = 0;
    bool failing = false;
    // Each write reaches the rename once, so counting calls counts writes, including those made to
    // fail.
    base::FileManager::setRenameHookForTesting([&](const std::string&, const std::string&) {
        ++writes;
        return !failing;
    });
    defaults->setInteger(5, "n");
    defaults->setObject(base::Value::object({{"a", {1, 2}}}), "tree");
    ASSERT_EQ(writes, 2);
    struct Step {
        const char* what;
        base::Value value;
        const char* key;
        int writes;  // the writes it makes
    };
    // Order matters, since each step compares with what the earlier ones left. 5.0 equals 5 as a
    // number but is stored as another type, so it costs one write and the file then shows "5.0".
    // Trees are compared by content: a freshly built equal one writes nothing.
    const Step steps[] = {
        {"the same integer", 5, "n", 0},
        {"the same tree", base::Value::object({{"a", {1, 2}}}), "tree", 0},
        {"the same number as a double", 5.0, "n", 1},
        {"a changed tree", base::Value::object({{"a", {1, 3}}}), "tree", 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = writes;
        defaults->setObject(step.value, step.key);
        EXPECT_EQ(writes - before, step.writes);
    }
    EXPECT_EQ((*onDisk("again"))["n"].dump(), "5.0");
    // A value whose write failed is written again, though memory already holds it.
    failing = true;
    defaults->setInteger(6, "n");
    failing = false;
    // Taken after the failed attempt, which has already raised the counter, so the difference
    // covers only the repeated set.
    const int before = writes;
    defaults->setInteger(6, "n");
    EXPECT_EQ(writes - before, 1);
    EXPECT_EQ((*onDisk("again"))["n"], 6);
}

TEST_F(UserDefaultsTest, SynchronizeReadsWhatOthersWrote) {
    auto defaults = base::UserDefaults::suite("shared");
    defaults->setInteger(1, "n");
    // Writes the file behind the store's back. Reads keep answering 1 from memory until
    // synchronize, which has no pending change to save here and takes the 2 from disk.
    ASSERT_TRUE(
        base::FileManager::defaultManager()->writeAtomically(base::UserDefaults::pathForSuite("shared"), R"({"n":2})"));
    EXPECT_EQ(defaults->integerForKey("n"), 1);
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(defaults->integerForKey("n"), 2);
}

TEST_F(UserDefaultsTest, RemovePersistentDomainRemovesTheFileAndTheValues) {
    base::UserDefaults::suite("gone")->setBool(true, "x");
    base::UserDefaults::standard()->setBool(true, "kept");
    // The argument picks the suite to remove, not the object called: the standard suite drops
    // "gone" and keeps its own values.
    base::UserDefaults::standard()->removePersistentDomain("gone");
    EXPECT_FALSE(fs::exists(base::UserDefaults::pathForSuite("gone")));
    EXPECT_EQ(base::UserDefaults::suite("gone")->objectForKey("x"), std::nullopt);
    EXPECT_TRUE(base::UserDefaults::standard()->boolForKey("kept"));
}

TEST_F(UserDefaultsTest, TheStandardSuiteIsNamedByTheBundleIdentifierElseTheAppName) {
    // With no bundle identifier available yet, the app name serves as the suite name.
    EXPECT_EQ(base::UserDefaults::standardSuiteName(), base::AppHome::appName());
    base::UserDefaults::standard()->setBool(true, "byName");
    EXPECT_TRUE(fs::exists(preferences + "/" + base::AppHome::appName() + ".json"));

    std::string bundle = home.pathFor("App.bundle");
    fs::create_directories(bundle);
    std::ofstream(bundle + "/Info.json") << R"({"CFBundleIdentifier":"com.example.myvko"})";
    // The suite name follows the main bundle at once. From here standard() uses another file,
    // which is why byName, stored under the app name, is no longer found.
    base::Bundle::setMainBundlePath(bundle);
    EXPECT_EQ(base::UserDefaults::standardSuiteName(), "com.example.myvko");
    EXPECT_EQ(base::UserDefaults::suite("")->suiteName(), "com.example.myvko");
    base::UserDefaults::standard()->setBool(true, "byIdentifier");
    EXPECT_EQ(*onDisk("com.example.myvko"), base::Value::object({{"byIdentifier", true}}));
    EXPECT_FALSE(base::UserDefaults::standard()->boolForKey("byName"));
}

TEST_F(UserDefaultsTest, TextThatIsNotUTF8IsRefusedAndBlocksNothing) {
    auto defaults = base::UserDefaults::suite("utf8");
    defaults->setString("good", "key");
    // The bytes 0xFF and 0xFE never occur in valid UTF-8. A bad value leaves the earlier "good" in
    // place, and a bad key adds nothing.
    defaults->setString("\xff", "key");
    defaults->setString("x", "\xfe");
    EXPECT_EQ(defaults->stringForKey("key"), "good");
    // A later valid change must still reach the disk, which shows that the refused text did not
    // linger in memory and spoil the next write.
    defaults->setInteger(3, "later");
    EXPECT_EQ(*onDisk("utf8"), base::Value::object({{"key", "good"}, {"later", 3}}));
}

TEST_F(UserDefaultsTest, ChangesFromManyThreadsAllLand) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while threads run. Each thread opens
        // its own object for the same suite.
        threads.emplace_back([t] {
            auto defaults = base::UserDefaults::suite("threads");
            for (int i = 0; i < 10; ++i) defaults->setInteger(i, "k" + std::to_string(t) + "-" + std::to_string(i));
        });
    }
    for (auto& thread : threads) thread.join();
    auto file = onDisk("threads");
    ASSERT_TRUE(file);
    // Four threads with ten distinct keys each make 40 entries. A change overwritten by another
    // thread's write would leave fewer.
    EXPECT_EQ(file->size(), 40u);
}

}  // namespace
