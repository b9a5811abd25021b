// The app over a home an earlier run left damaged or busy: a defaults or keychain file cut short,
// a store that is no database, a store another connection holds locked. Each is set aside (or left
// alone), the gate stays while a passcode may exist, the demo is not added twice, and the user is
// told once.
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/Keychain.h"
#include "Platform/UIKit/NavigationController.h"
#include "Shared/Application/DamagedFiles.h"
#include "Shared/Views/Settings/LoginViewController.h"
#include "Shared/Views/Settings/Passcode.h"
#include "Shared/Views/VKOs/VKOListViewController.h"
#include "tests/Shared/Application/AppTesting.h"
#include "tests/Shared/Controllers/REST/ConsoleTesting.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

// JSON cut off inside a string value, so no parser can accept it. It is also what damage() writes
// by default, and the tests compare the set-aside file with it byte for byte.
constexpr const char* HalfDocument = "{\"items\": [{\"service\": \"Lo";
constexpr const char* Kept = "The damaged files were kept beside the new ones.";
// The messages of one launch are joined by newlines in a fixed order: what was damaged, then
// GateStays where the passcode itself may be lost, then Kept. The expected texts below are built
// in that order.
constexpr const char* KeychainDamaged =
    "The saved passwords and the passcode were damaged: enter the appliances' passwords again.";
constexpr const char* GateStays =
    "The passcode is still asked for. If it is lost, tap Reset Passcode: that clears all of myVKO's data and opens "
    "it without a passcode.";

// A test first lays down a home with earlierRun(), then harms one of its files, then calls
// launch(). The harm must come before the launch, because the checks are about what the launch
// finds and says.
class DamagedHome : public app_testing::AppTest {
protected:
    // The home as an earlier run left it: two appliances (one the demo), a passcode and its setting.
    void earlierRun(const std::string& passcode, bool required) {
        // The password given here is what the tests later look up in the keychain under the
        // appliance's address, to tell whether the keychain outlived the damage.
        console_testing::insertVKO("Lab VKO", "127.255.0.7", false, "operator", std::string("pw"));
        console_testing::insertVKO(vko::DemoVKOName, vko::DemoVKOAddress, true);
        // The ASSERT macros leave a function with a bare return, so this helper has to stay void.
        // A failure here ends the helper, not the test that called it.
        ASSERT_TRUE(vko::managedObjectContext()->save());
        // Dropped only after the save, so that the launch under test has to read the appliances
        // from the disk and not from a context left over from this set-up.
        vko::resetManagedObjectContextForTesting();
        vko::setStoredPasscode(passcode);
        defaults()->setBool(true, vko::InitialLoadKey);
        defaults()->setBool(true, vko::ShowedPreviewKey);
        vko::setRequirePassword(required);
        // Brings the settings to their file now: the tests damage or replace that file next, and a
        // later write would undo the damage.
        ASSERT_TRUE(defaults()->synchronize());
    }
    static std::string defaultsPath() {
        return base::UserDefaults::pathForSuite(base::UserDefaults::standardSuiteName());
    }
    // Truncation replaces the whole file, so no valid part of it is left. The temporary stream is
    // closed at the end of the statement, and the bytes are in the file before the caller goes on
    // to launch.
    static void damage(const std::string& path, const std::string& bytes = HalfDocument) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // The optional is kept as it is, because an empty optional does not equal an empty string: the
    // case of the store cut to nothing passes only if a file was really read.
    static std::optional<std::string> contentsOf(const std::string& path) {
        return base::FileManager::defaultManager()->contentsAtPath(path);
    }
    // A new launch of the app over the same home, as a new process would make it.
    void relaunch() {
        // The window and the context of the last start go first. Otherwise the new launch could be
        // judged by an alert or a list that belongs to the start before it.
        vko::AppDelegate::forgetWindowForTesting();
        vko::resetManagedObjectContextForTesting();
        launch();
    }
    // The alert shown over the window's root or over what the root presents.
    std::shared_ptr<ui::AlertController> shownAlert() const {
        // Follows the chain of presented controllers from the root and returns the first alert on
        // it. With no root, or no alert in the chain, the result is null, which the tests read as
        // nothing being told.
        for (auto controller = root(); controller; controller = controller->presentedViewController()) {
            if (auto alert = std::dynamic_pointer_cast<ui::AlertController>(controller)) return alert;
        }
        return nullptr;
    }
    // The list as the running app's shared handler gives it, where namesOnDisk() is used for the
    // saved state. A record without a name still counts, as an empty string.
    std::vector<std::string> listedNames() const {
        std::vector<std::string> names;
        for (const auto& record : vko::RESTHandler::sharedInstance()->vkoList())
            names.push_back(record->name().value_or(""));
        return names;
    }
};

TEST_F(DamagedHome, DamagedSettingsKeepThePasscodeAndItsGateAndAddNoSecondDemo) {
    // The gate is stored as off here, so a true from requirePassword() after the launch cannot be
    // a leftover of the old setting. It has to follow from the passcode that is still in the
    // keychain.
    earlierRun("4711", false);
    damage(defaultsPath());
    launch();
    EXPECT_EQ(contentsOf(defaultsPath() + ".unreadable-1"), HalfDocument) << "set aside as it was";
    EXPECT_EQ(vko::storedPasscode(), "4711");
    EXPECT_TRUE(vko::requirePassword()) << "lost settings do not say the gate was off";
    auto gate = rootAs<vko::LoginViewController>();
    ASSERT_TRUE(gate);
    // GateStays is not part of this message: the passcode is still readable, so the user can log
    // in with it and needs no word about a reset.
    auto alert = expectAlert(gate, vko::LaunchProblemsTitle,
                             std::string("The settings were damaged and start afresh.\n") + Kept, {"OK"});
    ASSERT_TRUE(alert);
    host->advance(1);
    saveGalleryPicture("damaged-settings-gate-phone");
    // The alert lies over the gate and is taken away without animation, so the login that follows
    // acts on a bare gate.
    gate->dismissViewControllerAnimated(false, nullptr);
    gate->passwordTextField->setText("4711");
    gate->performLogin();
    host->advance(2);
    ASSERT_TRUE(rootAs<ui::TabBarController>());
    // The mark of the initial load was lost with the settings, so it could not hold the demo back.
    // The demo of the earlier run is still in the store, and a second one would show here as a
    // third name.
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"Lab VKO", vko::DemoVKOName})) << "the demo once per home";
    EXPECT_EQ(namesOnDisk(), (std::vector<std::string>{"Lab VKO", vko::DemoVKOName}));
    EXPECT_TRUE(defaults()->boolForKey(vko::InitialLoadKey));
    EXPECT_FALSE(shownAlert()) << "told once";
    EXPECT_EQ(sys::Keychain::passwordForService(vko::AppliancePasswordService, "127.255.0.7"), "pw");
}

TEST_F(DamagedHome, ADamagedKeychainIsSetAsideNotOverwrittenAndTheGateStaysUntilAReset) {
    // The requirement is stored as on this time: with the keychain unreadable, the settings are
    // what still speaks for a passcode.
    earlierRun("4711", true);
    const std::string keychain = sys::Keychain::storePath();
    damage(keychain);
    launch();
    auto gate = rootAs<vko::LoginViewController>();
    ASSERT_TRUE(gate) << "a passcode may be in the damaged file";
    expectAlert(gate, vko::LaunchProblemsTitle, std::string(KeychainDamaged) + "\n" + GateStays + "\n" + Kept, {"OK"});
    gate->dismissViewControllerAnimated(false, nullptr);
    EXPECT_FALSE(sys::Keychain::passwordForService(vko::AppliancePasswordService, "127.255.0.7"));
    // Saving is the moment at which the old bytes could be lost, so the set-aside copy is compared
    // after the write and not before it.
    ASSERT_TRUE(sys::Keychain::setPassword("new", "Other"));
    EXPECT_EQ(contentsOf(keychain + ".unreadable-1"), HalfDocument) << "a write goes to a new file";

    // The next start still asks, with nothing more to tell.
    relaunch();
    gate = rootAs<vko::LoginViewController>();
    ASSERT_TRUE(gate);
    EXPECT_FALSE(shownAlert());
    // The reset is the way past it, and takes the set-aside passwords with everything else.
    gate->resetApplicationData();
    host->advance(2);
    EXPECT_TRUE(rootAs<ui::TabBarController>());
    EXPECT_FALSE(vko::requirePassword());
    // The set-aside file may hold readable passwords, so a reset that left it behind would not
    // have cleared everything.
    EXPECT_FALSE(base::FileManager::defaultManager()->fileExistsAtPath(keychain + ".unreadable-1"));
}

// A folder where the settings or the keychain file belongs: nothing could be saved there.
struct FolderCase {
    const char* name;
    bool keychain;  // else the settings
    std::string message;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of
    // the raw bytes of the struct.
    friend void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }
};

class DamagedHomeFolder : public DamagedHome, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(DamagedHomeFolder, IsSetAsideAndSaidAndWhatIsSavedThenLands) {
    // With both a passcode and its setting stored, the gate is due in either case: whichever file
    // is lost, the other one still calls for it.
    earlierRun("4711", true);
    const std::string path = GetParam().keychain ? sys::Keychain::storePath() : defaultsPath();
    std::filesystem::remove(path);
    // The inner folder makes the obstacle a folder with contents. Finding it again under the
    // set-aside name shows that the folder was moved whole and not emptied or made anew.
    std::filesystem::create_directories(path + "/inside");
    launch();
    auto gate = rootAs<vko::LoginViewController>();
    ASSERT_TRUE(gate);
    expectAlert(gate, vko::LaunchProblemsTitle, GetParam().message, {"OK"});
    EXPECT_TRUE(std::filesystem::is_directory(path + ".unreadable-1/inside")) << "set aside as it was";
    // Both files are written in both cases, so the one that was left alone is shown to work too.
    EXPECT_TRUE(sys::Keychain::setPassword("new", "Other"));
    EXPECT_EQ(sys::Keychain::passwordForService("Other"), "new");
    defaults()->setBool(true, "saved");
    EXPECT_TRUE(defaults()->synchronize());
}

// The last argument makes the test names from the case names, which therefore have to be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Folders, DamagedHomeFolder,
    ::testing::Values(FolderCase{"Settings", false,
                                 std::string("The settings were damaged and start afresh.\n") + Kept},
                      FolderCase{"Keychain", true, std::string(KeychainDamaged) + "\n" + GateStays + "\n" + Kept}),
    [](const auto& info) { return std::string(info.param.name); });

// A store that is no store of the app: not a database, or a file cut to nothing.
struct StoreCase {
    const char* name;
    std::string bytes;
    // Null means that no gallery picture is saved for the case.
    const char* picture;
    friend void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.name; }
};

class DamagedHomeStore : public DamagedHome, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(DamagedHomeStore, IsSetAsideNotOverwrittenAndSaidOnce) {
    // With the initial load marked as done, the launch adds no demo, and the list can be expected
    // to be empty.
    defaults()->setBool(true, vko::InitialLoadKey);
    defaults()->setBool(true, vko::ShowedPreviewKey);
    const std::string store = home.pathFor("Documents/Orvenda.sqlite");
    // An output stream creates a file but not the folder for it, so the folder has to be there
    // before damage() runs.
    base::FileManager::defaultManager()->createDirectoryAtPath(home.pathFor("Documents"), true);
    // The client made at set-up may have opened the store: it is closed before it is damaged.
    vko::resetManagedObjectContextForTesting();
    damage(store, GetParam().bytes);
    sys::DeviceProfile pad;
    pad.idiom = sys::UserInterfaceIdiom::Pad;
    pad.screenWidth = 768;
    pad.screenHeight = 1024;
    launch(pad);
    host->advance(1);
    EXPECT_TRUE(listedNames().empty());
    EXPECT_EQ(contentsOf(store + ".unreadable-1"), GetParam().bytes) << "set aside as it was";
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), vko::LaunchProblemsTitle);
    EXPECT_EQ(alert->message(),
              std::string("The list of appliances was damaged and starts empty: add the appliances again.\n") + Kept);
    EXPECT_TRUE(std::find(sdk->lines.begin(), sdk->lines.end(),
                          std::string(vko::LaunchProblemsTitle) + ": " + alert->message().value_or("")) !=
                sdk->lines.end())
        << "logged once the log is the SDK's";
    if (GetParam().picture) saveGalleryPicture(GetParam().picture);

    relaunch();
    host->advance(1);
    EXPECT_FALSE(shownAlert()) << "the new store is sound";
    // An unchanged first copy and no second one show that the relaunch set nothing aside again.
    EXPECT_EQ(contentsOf(store + ".unreadable-1"), GetParam().bytes);
    EXPECT_FALSE(base::FileManager::defaultManager()->fileExistsAtPath(store + ".unreadable-2"));
}

// SQLite opens a file of zero bytes as a new, empty database without an error. The Empty case
// therefore checks that the app itself tells a store cut to nothing from a sound one.
INSTANTIATE_TEST_SUITE_P(
    Stores, DamagedHomeStore,
    ::testing::Values(StoreCase{"NotADatabase",
                                "not a database, not at all, and long enough to be read as a header of one",
                                "damaged-store-pad"},
                      StoreCase{"Empty", "", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DamagedHome, ABusyStoreIsWaitedForThenNothingIsOpenedAndTheUserIsTold) {
    // No passcode and no requirement, so the launch goes straight to the tab bar that the test
    // reaches into below.
    earlierRun("", false);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(home.pathFor("Documents/Orvenda.sqlite").c_str(), &holder), SQLITE_OK);
    // EXCLUSIVE takes the lock at once and not at the first write, so the store is already held
    // when launch() begins.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto start = std::chrono::steady_clock::now();
    launch();
    std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
    host->advance(1);
    // Only a lower bound is checked, in real time on a clock that cannot be set back: the launch
    // has to have waited the full time before it gave up.
    EXPECT_GE(waited.count(), vko::StoreLockWait);
    EXPECT_FALSE(vko::managedObjectContext()) << "no store in memory whose changes the exit would lose";
    EXPECT_TRUE(listedNames().empty());
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(),
              "The list of appliances is in use by another program and was not opened, so that no change is "
              "lost: quit that program and start myVKO again.");
    // The list's own deletion or the demo's addition cannot reach a store that is not open.
    auto list = std::static_pointer_cast<vko::VKOListViewController>(
        std::static_pointer_cast<ui::NavigationController>(rootAs<ui::TabBarController>()->viewControllers()[0])
            ->viewControllers()[0]);
    list->addTestVKO();
    EXPECT_TRUE(listedNames().empty());
    // The lock has to be gone before namesOnDisk() reads the store.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(namesOnDisk(), (std::vector<std::string>{"Lab VKO", vko::DemoVKOName})) << "the store as it was";
}

}  // namespace
