/*
 * Checks which folder becomes the app's home, where the app name comes from, and that the standard
 * folders exist once asked for. The root, the app name and the environment belong to the whole
 * process, so a test that changes one has to put it back. TempHome does that for the root and
 * ScopedVariable for a variable, while the app name is reset by hand.
 */
#include "Platform/Foundation/AppHome.h"

#include "Platform/Foundation/Environment.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for one test, then puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(std::string name, std::optional<std::string> value)
        : name_(std::move(name)), old_(base::environmentVariable(name_)) {
        // An empty string leaves the variable set but empty, while nullopt removes it; the cases
        // below use both.
        value ? base::setEnvironmentVariable(name_, *value) : base::unsetEnvironmentVariable(name_);
    }
    ~ScopedVariable() { old_ ? base::setEnvironmentVariable(name_, *old_) : base::unsetEnvironmentVariable(name_); }

private:
    // Has to stay declared before old_: members are initialised in this order, and old_ reads the
    // environment through name_.
    std::string name_;
    // Empty when the variable was not set, so that the destructor removes it again instead of
    // leaving an empty one.
    std::optional<std::string> old_;
};

TEST(AppHome, ChoosesSetFolderThenEnvironmentThenPerUserDataFolder) {
    testsupport::TempHome scratch;  // a place for the candidate folders; also saves and restores the root
    const std::string set = scratch.pathFor("set"), env = scratch.pathFor("env"), xdg = scratch.pathFor("xdg"),
                      user = scratch.pathFor("user");
    // Fixes the last part of the per-user paths, which would otherwise be the executable's name.
    base::AppHome::setAppName("demo");
    // A set root or ORVENDA_HOME is used as it stands, while the per-user bases get
    // "/orvenda/demo" added.
    struct Case {
        const char* what;
        std::string root;
        std::optional<std::string> orvendaHome, xdgDataHome;
        std::string want;
    } cases[] = {
        {"set folder wins", set, env, xdg, set},
        {"environment next", "", env, xdg, env},
        {"empty environment is no choice", "", "", xdg, xdg + "/orvenda/demo"},
        {"XDG data folder", "", std::nullopt, xdg, xdg + "/orvenda/demo"},
        {"relative XDG folder is ignored", "", std::nullopt, "relative/data", user + "/.local/share/orvenda/demo"},
        {"home's data folder last", "", std::nullopt, std::nullopt, user + "/.local/share/orvenda/demo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // HOME points into the scratch folder, so the cases that fall through to it make no
        // folders in the real home. All three variables are put back at the end of the round.
        ScopedVariable home("HOME", user), orvenda("ORVENDA_HOME", c.orvendaHome), data("XDG_DATA_HOME", c.xdgDataHome);
        base::AppHome::setRoot(c.root);
        EXPECT_EQ(base::AppHome::root(), c.want);
        EXPECT_TRUE(fs::is_directory(c.want));
    }
    base::AppHome::setRoot(scratch.path());
    // The next test expects the executable's name, which an empty name brings back.
    base::AppHome::setAppName("");
}

TEST(AppHome, AppNameIsTheExecutableUnlessSet) {
    EXPECT_EQ(base::AppHome::appName(), "platform_foundation_tests");
    base::AppHome::setAppName("myvko");
    EXPECT_EQ(base::AppHome::appName(), "myvko");
    base::AppHome::setAppName("");
    EXPECT_EQ(base::AppHome::appName(), "platform_foundation_tests");
}

TEST(AppHome, StandardFoldersAreMadeOnDemandInsideTheHome) {
    testsupport::TempHome home;
    // Filling this array calls the five functions, so their folders have to exist by the time the
    // loop looks.
    struct Case {
        std::string got, want;
    } cases[] = {
        {base::documentsDirectory(), home.pathFor("Documents")},
        {base::libraryDirectory(), home.pathFor("Library")},
        {base::cachesDirectory(), home.pathFor("Library/Caches")},
        {base::temporaryDirectory(), home.pathFor("tmp")},
        {base::homeDirectory(), home.path()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.want);
        EXPECT_TRUE(fs::is_directory(c.want)) << c.want;
    }
}

TEST(AppHome, ANewHomeFolderIsPrivateToTheUser) {
    testsupport::TempHome scratch;
    base::AppHome::setRoot(scratch.pathFor("fresh/home"));
    std::string root = base::AppHome::root();
    // The mask drops the set-id and sticky bits; what remains must be exactly 0700, with nothing
    // for group or others.
    EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all);
    base::AppHome::setRoot(scratch.path());
}

TEST(TempHome, SetsAFreshHomeAndRemovesItAfterwards) {
    base::AppHome::setRoot("/before");
    std::string path;
    {
        testsupport::TempHome home;
        path = home.path();
        EXPECT_EQ(base::AppHome::root(), path);
        // The two homes unwind like a stack: other puts back home's root, then home puts back
        // "/before".
        testsupport::TempHome other;
        EXPECT_NE(other.path(), path);
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(base::AppHome::explicitRoot(), "/before");
    base::AppHome::setRoot("");
}

}  // namespace
