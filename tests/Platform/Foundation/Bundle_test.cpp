/*
 * Checks what is read from a bundle folder (information, resources and localized texts) and how
 * the main bundle's folder is chosen. The fixture writes small bundles into a temporary home, and
 * afterwards clears the main bundle path and its environment variable, which outlive a test.
 * Missing or damaged files are expected to read as empty or absent.
 */
#include "Platform/Foundation/Bundle.h"

#include "Platform/Foundation/Environment.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class BundleTest : public testsupport::TempHomeTest {
protected:
    // The base class is built first, so `home` is ready for this initialiser.
    std::string folder = home.pathFor("App.bundle");

    // Makes the parent folders and replaces a file that is already there. The unnamed stream
    // closes at the end of its statement, so the contents can be read as soon as this returns.
    void make(const std::string& relative, const std::string& contents) {
        fs::path path = fs::path(folder) / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
    }
    void TearDown() override {
        base::Bundle::setMainBundlePath("");
        base::unsetEnvironmentVariable("ORVENDA_BUNDLE");
    }
};

TEST_F(BundleTest, ReadsTheInformationDictionary) {
    make("Info.json", R"({"CFBundleIdentifier":"com.example.app","CFBundleVersion":"12","W2RSettingsMode":2})");
    auto bundle = base::Bundle::bundleWithPath(folder);
    // Stops the test here on null, since the lines below dereference the bundle.
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->bundleIdentifier(), "com.example.app");
    EXPECT_EQ(*bundle->objectForInfoDictionaryKey("W2RSettingsMode"), 2);
    // An absent key gives null, so a caller has to check before dereferencing as the line above
    // does.
    EXPECT_EQ(bundle->objectForInfoDictionaryKey("Missing"), nullptr);
    EXPECT_EQ(bundle->infoDictionary().size(), 3u);
}

TEST_F(BundleTest, MissingOrDamagedInformationReadsAsEmpty) {
    // Without a value in `info` no Info.json is written. The last two cases are sound dictionaries
    // in which just the identifier is unusable.
    struct Case {
        const char* what;
        std::optional<std::string> info;
    } cases[] = {
        {"no file", std::nullopt},
        {"half a document", R"({"CFBundleIdentifier":"com.exa)"},
        {"not a dictionary", R"(["CFBundleIdentifier"])"},
        {"identifier not a text", R"({"CFBundleIdentifier":7})"},
        {"empty identifier", R"({"CFBundleIdentifier":""})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away the previous case's Info.json, which a case without a file would otherwise
        // read.
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (c.info) make("Info.json", *c.info);
        base::Bundle bundle(folder);
        // Even a JSON array ends up as an empty object, so keys can be looked up without checking
        // the type first.
        EXPECT_TRUE(bundle.infoDictionary().is_object());
        EXPECT_EQ(bundle.bundleIdentifier(), std::nullopt);
    }
}

TEST_F(BundleTest, FindsResourcesByNameExtensionAndSubdirectory) {
    make("Main.storyboard.json", "{}");
    make("feeds/demo.xml", "<feed/>");
    make("README", "text");
    // A folder whose name matches a resource, for the case that shows folders are not returned.
    fs::create_directories(fs::path(folder) / "folder.xml");
    fs::path root(folder);
    base::Bundle bundle(folder);
    // The extension may come with or without its dot, and subdirectories are not searched unless
    // named: demo.xml is found just with "feeds". Names with ".." are refused even where they lead
    // back to a file that exists, as "../App.bundle/README" does.
    struct Case {
        std::string name, extension, subdirectory;
        std::optional<std::string> want;
    } cases[] = {
        {"Main.storyboard", "json", "", (root / "Main.storyboard.json").string()},
        {"Main.storyboard", ".json", "", (root / "Main.storyboard.json").string()},
        {"README", "", "", (root / "README").string()},
        {"demo", "xml", "feeds", (root / "feeds/demo.xml").string()},
        {"demo", "xml", "", std::nullopt},
        {"missing", "png", "", std::nullopt},
        {"folder", "xml", "", std::nullopt},
        {"", "json", "", std::nullopt},
        {"../App.bundle/README", "", "", std::nullopt},
        {"README", "", "../App.bundle", std::nullopt},
        {"passwd", "", "/etc", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bundle.pathForResource(c.name, c.extension, c.subdirectory), c.want)
            << c.name << "." << c.extension << " in " << c.subdirectory;
    // This differs from the constructor, which accepts a folder that doesn't exist.
    EXPECT_EQ(base::Bundle::bundleWithPath(home.pathFor("none")), nullptr);
}

TEST_F(BundleTest, LocalizedStringsComeFromTheTableElseTheValueElseTheKey) {
    make("Localizable.json", R"({"Done":"Fertig","Count":3})");
    make("Alarm.json", R"({"Done":"Stop"})");
    base::Bundle bundle(folder);
    // Without a table name, Localizable is used. "Cancel" is in neither table, so it yields
    // "Abbrechen" when that is passed as the value, and the key itself when the value is empty.
    struct Case {
        std::string key, value;
        std::optional<std::string> table;
        std::string want;
    } cases[] = {
        {"Done", "", std::nullopt, "Fertig"},
        {"Done", "", "Alarm", "Stop"},
        {"Done", "", "Missing", "Done"},
        {"Cancel", "", std::nullopt, "Cancel"},
        {"Cancel", "Abbrechen", std::nullopt, "Abbrechen"},
        {"Count", "", std::nullopt, "Count"},  // not a text
        {"Done", "", "../Localizable", "Done"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bundle.localizedStringForKey(c.key, c.value, c.table), c.want)
            << c.key << " " << c.table.value_or("-");
    // The same bundle object answered "Fertig" from this file above, so a table once read must not
    // be kept after the file changes.
    make("Localizable.json", "{\"Done");
    EXPECT_EQ(bundle.localizedStringForKey("Done"), "Done") << "a damaged table reads as empty";
}

TEST_F(BundleTest, MainBundleIsTheSetFolderThenTheEnvironmentThenBesideTheExecutable) {
    // The identifiers "set" and "env" tell which of the two folders was picked.
    make("Info.json", R"({"CFBundleIdentifier":"set"})");
    std::string other = home.pathFor("Other.bundle");
    fs::create_directories(other);
    std::ofstream(other + "/Info.json") << R"({"CFBundleIdentifier":"env"})";

    // readlink adds no terminating zero; the zeroed buffer, with one byte held back, supplies it.
    char exe[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    EXPECT_EQ(base::Bundle::mainBundle()->bundlePath(), std::string(exe) + ".bundle");
    EXPECT_EQ(base::Bundle::mainBundle()->bundleIdentifier(), std::nullopt) << "a missing folder is an empty bundle";
    EXPECT_EQ(base::Bundle::mainBundle()->pathForResource("Info", "json"), std::nullopt);

    base::setEnvironmentVariable("ORVENDA_BUNDLE", other);
    EXPECT_EQ(base::Bundle::mainBundle()->bundleIdentifier(), "env");
    base::Bundle::setMainBundlePath(folder);
    EXPECT_EQ(base::Bundle::mainBundle()->bundleIdentifier(), "set");
    EXPECT_EQ(base::Bundle::mainBundle(), base::Bundle::mainBundle()) << "one object while the folder stays";
    // Falling back to the environment shows that the choice is made again on a later call, not
    // fixed at first use.
    base::Bundle::setMainBundlePath("");
    EXPECT_EQ(base::Bundle::mainBundle()->bundleIdentifier(), "env");
}

}  // namespace
