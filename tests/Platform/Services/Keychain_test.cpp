/*
 * Exercises a password store that keeps items by service and account in one JSON file under a
 * temporary home. The tests drive it through static calls and check it from two sides: what its
 * reads return, and what the file's raw bytes and permission bits show. A hook that runs just
 * before the written file is renamed into place lets a test look at that file, hold the write up
 * or make it fail. Changes that wait for the disk and changes made "soon" share the same items in
 * memory, so several tests tell apart what is readable from what is saved. A virtual clock decides
 * when the delay for unsaved changes has passed.
 */
#include "Platform/Services/Keychain.h"

#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/FileManager.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace {

namespace fs = std::filesystem;
using sys::Keychain;

class KeychainTest : public testsupport::TempHomeTest {
protected:
    // The hooks capture locals of the test by reference. Clearing the hook here covers a test that
    // leaves early through an ASSERT, so no later write calls into variables that are gone.
    void TearDown() override { base::FileManager::setRenameHookForTesting(nullptr); }
    // Goes to the file itself and not through the store, whose reads also see changes that are
    // still unsaved. It is a plain substring search, so a test needs a text that occurs nowhere
    // else in the file, such as "token-1". A missing file counts as not containing the text.
    static bool onDisk(const std::string& text) {
        auto bytes = base::FileManager::defaultManager()->contentsAtPath(Keychain::storePath());
        return bytes && bytes->find(text) != std::string::npos;
    }
    // A path that cannot be examined gives 0, which fails any comparison with 0600 or 0700. The
    // mask keeps the set-id and sticky bits beside the nine permission bits, so a stray one shows
    // up too.
    static unsigned modeOf(const std::string& path) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return 0;
        return info.st_mode & 07777;
    }
};

TEST_F(KeychainTest, ItemsByServiceAndAccount) {
    EXPECT_EQ(Keychain::passwordForService("Login", "Admin"), std::nullopt);
    EXPECT_TRUE(Keychain::setPassword("1234", "Login", "Admin"));
    // The account is left out here, and the table below reads the item back with an empty account:
    // the two mean the same item.
    EXPECT_TRUE(Keychain::setPassword("device-id", "QRNUniqueKeychainAttributeServiceIdentifier"));
    EXPECT_TRUE(Keychain::setPassword("secret", "Norvella", "ada@example.com"));
    EXPECT_TRUE(Keychain::setPassword("other", "Norvella", "bob@example.com"));
    // An empty password is still an item. Its read must give an empty string, not the nullopt that
    // stands for no item.
    EXPECT_TRUE(Keychain::setPassword("", "Login", "Empty"));

    // The rows that want nullopt guard the matching: "admin" differs from "Admin" by case alone,
    // an empty account is no wildcard for the service, and "Admin"/"Login" holds the right texts
    // in swapped places.
    struct Case {
        std::string service, account;
        std::optional<std::string> want;
    } cases[] = {
        {"Login", "Admin", "1234"},
        {"Login", "admin", std::nullopt},
        {"Login", "", std::nullopt},
        {"Login", "Empty", ""},
        {"QRNUniqueKeychainAttributeServiceIdentifier", "", "device-id"},
        {"QRNUniqueKeychainAttributeServiceIdentifier", "x", std::nullopt},
        {"Norvella", "ada@example.com", "secret"},
        {"Norvella", "bob@example.com", "other"},
        {"Admin", "Login", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Keychain::passwordForService(c.service, c.account), c.want) << c.service << "/" << c.account;

    EXPECT_TRUE(Keychain::setPassword("5678", "Login", "Admin"));
    EXPECT_EQ(Keychain::passwordForService("Login", "Admin"), "5678") << "set updates an existing item";
    EXPECT_TRUE(Keychain::deletePasswordForService("Login", "Admin"));
    EXPECT_EQ(Keychain::passwordForService("Login", "Admin"), std::nullopt);
    EXPECT_FALSE(Keychain::deletePasswordForService("Login", "Admin")) << "nothing left to remove";

    // Removes the service's items whatever their account. The item of another service has to
    // outlive it, which the last read shows.
    EXPECT_TRUE(Keychain::deleteAllPasswordsForService("Norvella"));
    EXPECT_EQ(Keychain::passwordForService("Norvella", "bob@example.com"), std::nullopt);
    EXPECT_EQ(Keychain::passwordForService("QRNUniqueKeychainAttributeServiceIdentifier"), "device-id");
}

// Changes made soon stay in memory until written: reads and changes among them find each item by
// its service and account, whatever was removed or added before it.
TEST_F(KeychainTest, ChangesMadeSoonFindTheirItemsAmongMany) {
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(Keychain::setPasswordSoon("p" + std::to_string(i), "Token", "host" + std::to_string(i)));
    // The steps aim at a lookup that remembers positions. Once host3 is gone, host7 moves from
    // position 7 to 6, and a set that still used 7 would overwrite host8. Removing host0 shifts
    // the rest again before host19, which by then is no longer last, is changed.
    struct Step {
        enum { Set, Remove } action;
        std::string service, account, password;
    } steps[] = {
        {Step::Remove, "Token", "host3", ""},    // the items after it move up
        {Step::Set, "Token", "host7", "seven"},  // one of those, changed
        {Step::Set, "Token", "host3", "again"},  // back, at the end
        {Step::Set, "ab", "c", "first"},         // two pairs whose texts run together alike
        {Step::Set, "a", "bc", "second"},       {Step::Remove, "Token", "host0", ""},
        {Step::Set, "Token", "host19", "last"},
    };
    // A plain model of what the store should hold, kept in step with it. Its key is the pair and
    // not the joined text, so "ab"/"c" and "a"/"bc" stay two entries.
    std::map<std::pair<std::string, std::string>, std::string> want;
    for (int i = 0; i < 20; ++i) want[{"Token", "host" + std::to_string(i)}] = "p" + std::to_string(i);
    for (const auto& step : steps) {
        if (step.action == Step::Set) {
            ASSERT_TRUE(Keychain::setPasswordSoon(step.password, step.service, step.account));
            want[{step.service, step.account}] = step.password;
        } else {
            ASSERT_TRUE(Keychain::deletePasswordSoon(step.service, step.account));
            want.erase({step.service, step.account});
        }
        // Reads the whole range of accounts after a step, not just the one it touched, so a change
        // that lands on a neighbour is caught at the step that caused it.
        for (int i = 0; i < 20; ++i) {
            const std::string account = "host" + std::to_string(i);
            auto kept = want.find({"Token", account});
            EXPECT_EQ(Keychain::passwordForService("Token", account),
                      kept == want.end() ? std::nullopt : std::optional<std::string>(kept->second))
                << account << " after " << step.service << "/" << step.account;
        }
    }
    EXPECT_EQ(Keychain::passwordForService("ab", "c"), "first");
    EXPECT_EQ(Keychain::passwordForService("a", "bc"), "second");
    // This pair was never set. A lookup by the beginning of the joined text "abc" would find
    // something here.
    EXPECT_EQ(Keychain::passwordForService("a", "b"), std::nullopt);
}

// Checks the permissions at two moments: on the file written aside, before it takes the store's
// name, and on the store afterwards. Looking only at the end would miss a file that was readable
// by others while it was being filled.
TEST_F(KeychainTest, TheFileIsTheUsersAloneFromItsFirstByte) {
    mode_t old = ::umask(0);  // the store must not rely on the umask
    std::vector<std::pair<unsigned, size_t>> asides;
    // The first argument is the path of the new file before the rename. Returning true lets the
    // rename go ahead, so the sets still succeed.
    base::FileManager::setRenameHookForTesting([&](const std::string& aside, const std::string&) {
        struct stat info {};
        ::stat(aside.c_str(), &info);
        asides.emplace_back(info.st_mode & 07777, static_cast<size_t>(info.st_size));
        return true;
    });
    EXPECT_TRUE(Keychain::setPassword("1234", "Login", "Admin"));
    EXPECT_EQ(Keychain::storePath(), home.pathFor("Library/Keychains/keychain.json"));
    EXPECT_EQ(modeOf(Keychain::storePath()), 0600u);
    EXPECT_EQ(modeOf(home.pathFor("Library/Keychains")), 0700u);

    ::chmod(Keychain::storePath().c_str(), 0644);  // someone widened it
    // The set must bring 0600 back, not carry over the 0644 that the existing file has.
    EXPECT_TRUE(Keychain::setPassword("5678", "Login", "Admin"));
    EXPECT_EQ(modeOf(Keychain::storePath()), 0600u);
    ::umask(old);
    // Two sets make two renames. The umask belongs to the whole process, so it is put back before
    // this check, which can end the test early.
    ASSERT_EQ(asides.size(), 2u);
    for (auto [mode, size] : asides) {
        EXPECT_EQ(mode, 0600u);
        EXPECT_GT(size, 0u);
    }
}

// A hook that returns false stands for a write that fails just before the new file replaces the
// old one. One failed set would change an item and the other would add one, and neither may show
// in later reads, so the change has to be undone in memory as well.
TEST_F(KeychainTest, AnInterruptedWriteLeavesTheOldStoreWhole) {
    ASSERT_TRUE(Keychain::setPassword("old", "Login", "Admin"));
    base::FileManager::setRenameHookForTesting([](const std::string&, const std::string&) { return false; });
    EXPECT_FALSE(Keychain::setPassword("new", "Login", "Admin"));
    EXPECT_FALSE(Keychain::setPassword("x", "Norvella", "ada@example.com"));
    base::FileManager::setRenameHookForTesting(nullptr);
    EXPECT_EQ(Keychain::passwordForService("Login", "Admin"), "old");
    EXPECT_EQ(Keychain::passwordForService("Norvella", "ada@example.com"), std::nullopt);
    EXPECT_EQ(modeOf(Keychain::storePath()), 0600u);
}

TEST_F(KeychainTest, ADamagedStoreReadsAsEmptyAndIsReplacedOnTheNextSet) {
    ASSERT_TRUE(Keychain::setPassword("old", "Login", "Admin"));
    std::string whole = *base::FileManager::defaultManager()->contentsAtPath(Keychain::storePath());
    // Half of the JSON text cannot be parsed. The stream is a temporary and closes at the end of
    // the statement, so the shortened file is complete before the next read.
    std::ofstream(Keychain::storePath(), std::ios::trunc) << whole.substr(0, whole.size() / 2);
    EXPECT_EQ(Keychain::passwordForService("Login", "Admin"), std::nullopt);
    // The damage must not block new items: this set succeeds, starts from an empty store and
    // leaves a file that can be read again.
    EXPECT_TRUE(Keychain::setPassword("new", "Login", "Admin"));
    EXPECT_EQ(Keychain::passwordForService("Login", "Admin"), "new");
    EXPECT_EQ(modeOf(Keychain::storePath()), 0600u);
}

// Reads keep the items of the file last seen; a file changed behind the store's back, to the same
// size within the same instant, is read anew.
TEST_F(KeychainTest, AStoreRewrittenBehindItsBackIsReadAnew) {
    ASSERT_TRUE(Keychain::setPassword("1234", "Login", "Admin"));
    ASSERT_EQ(Keychain::passwordForService("Login", "Admin"), "1234");
    std::string whole = *base::FileManager::defaultManager()->contentsAtPath(Keychain::storePath());
    // Both texts have four characters, so the file keeps its size and a comparison of sizes alone
    // would not notice the change.
    whole.replace(whole.find("1234"), 4, "5678");
    std::ofstream(Keychain::storePath(), std::ios::trunc) << whole;
    EXPECT_EQ(Keychain::passwordForService("Login", "Admin"), "5678");
    // This set touches another item. If it started from the items remembered before the outside
    // change, it would write "1234" back over "5678".
    EXPECT_TRUE(Keychain::setPassword("x", "Other", "One"));
    EXPECT_EQ(Keychain::passwordForService("Login", "Admin"), "5678") << "a set builds on the file as it is now";
    // A missing file reads as an empty store, even though its items were read a moment ago.
    std::filesystem::remove(Keychain::storePath());
    EXPECT_EQ(Keychain::passwordForService("Login", "Admin"), std::nullopt);
}

TEST_F(KeychainTest, TextThatIsNotUTF8IsRefusedAndTheStoreKept) {
    ASSERT_TRUE(Keychain::setPassword("kept", "Login", "Admin"));
    // The bytes FF and FE occur in no UTF-8 text, and C3 opens a two-byte character whose second
    // byte is absent. The first call tests the password and the second the account. Both are
    // refused before anything changes, so "kept" remains.
    EXPECT_FALSE(Keychain::setPassword("\xff\xfe", "Login", "Admin"));
    EXPECT_FALSE(Keychain::setPassword("x", "Login", "\xc3"));
    EXPECT_EQ(Keychain::passwordForService("Login", "Admin"), "kept");
}

// The four threads write forty different accounts, so no set may overwrite another. If two sets
// started from the same old items and saved in turn, the later file would lack the earlier one's
// item and a read below would fail.
TEST_F(KeychainTest, SetsFromManyThreadsAllLand) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 10; ++i)
                Keychain::setPassword("p", "AppliancePassword", std::to_string(t) + "." + std::to_string(i));
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(Keychain::passwordForService("AppliancePassword", std::to_string(t) + "." + std::to_string(i)),
                      "p");
}

// The hook holds the first write at its rename while six more sets pile up behind it. They must
// share one following write and return its result, whether it lands or fails.
TEST_F(KeychainTest, SetsMadeDuringAWriteGoTogetherInTheNextAndShareItsOutcome) {
    constexpr int Others = 6;
    // The rounds use different service names because the items of the first are still stored
    // during the second.
    for (bool nextWriteLands : {true, false}) {
        SCOPED_TRACE(nextWriteLands ? "the next write lands" : "the next write fails");
        const std::string service = nextWriteLands ? "Landed" : "Lost";
        std::atomic<int> renames{0};
        std::atomic<bool> othersSeen{false};
        // The first write waits until every other set is made in memory (reads see it), so all of
        // them are waiting for the one write after it.
        std::string firstFile;
        base::FileManager::setRenameHookForTesting([&](const std::string& from, const std::string&) {
            // The number tells the held write from the one after it, and its final value shows how
            // many writes took place.
            const int rename = ++renames;
            if (rename == 1) {
                firstFile = base::FileManager::defaultManager()->contentsAtPath(from).value_or("");
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                // These reads run inside the write, so the store has to answer them while a write
                // is under way. The real-time limit keeps the loop from spinning forever if a set
                // never shows up.
                for (bool all = false; !all && std::chrono::steady_clock::now() < until;) {
                    all = true;
                    for (int i = 0; i < Others; ++i)
                        all = all && Keychain::passwordForService(service, std::to_string(i)).has_value();
                    if (!all) std::this_thread::yield();
                }
                othersSeen.store(true);
                return true;
            }
            return nextWriteLands;
        });
        std::atomic<bool> firstResult{false};
        std::thread first([&] { firstResult.store(Keychain::setPassword("p", service, "first")); });
        while (renames.load() == 0) std::this_thread::yield();
        // These threads start only after the loop above has seen the first rename, so their sets
        // come too late for the file already written.
        std::vector<std::thread> others;
        // Each thread writes its own element. Separate ints allow that without a lock, whereas
        // vector<bool> packs its elements into shared words. The -1 marks a set that has not
        // returned.
        std::vector<int> results(Others, -1);
        for (int i = 0; i < Others; ++i)
            others.emplace_back(
                [&, i] { results[i] = Keychain::setPassword("p", service, std::to_string(i)) ? 1 : 0; });
        first.join();
        for (auto& thread : others) thread.join();
        base::FileManager::setRenameHookForTesting(nullptr);
        ASSERT_TRUE(othersSeen.load());
        EXPECT_TRUE(firstResult.load());
        // One rename belongs to the first set and one to the six others together. A write for each
        // set would give seven.
        EXPECT_EQ(renames.load(), 2) << "each set waited for a write of its own";
        EXPECT_EQ(results, std::vector<int>(Others, nextWriteLands ? 1 : 0));
        EXPECT_EQ(Keychain::passwordForService(service, "first"), "p");
        EXPECT_NE(firstFile.find("\"first\""), std::string::npos) << firstFile;
        // The quotes match the whole service name. Finding the same place from the front and from
        // the back means that the name occurs once, for the item "first" alone.
        const std::string serviceText = "\"" + service + "\"";
        EXPECT_EQ(firstFile.find(serviceText), firstFile.rfind(serviceText))
            << "a later set changed the batch being written: " << firstFile;
        // After a failed write the six items must be gone again, although the reads in the hook
        // could see them before.
        for (int i = 0; i < Others; ++i)
            EXPECT_EQ(Keychain::passwordForService(service, std::to_string(i)).has_value(), nextWriteLands) << i;
    }
}

// A change that need not wait for the disk is read at once, and reaches the file once the delay has
// passed, with the next change that waits for the disk, or when the process ends.
TEST_F(KeychainTest, ChangesMadeSoonReachTheDiskWithinTheDelayOrWithTheNextWrite) {
    ASSERT_TRUE(Keychain::setPassword("1234", "Login", "Admin"));
    {
        // The delay passes only when the test advances this clock, so the unsaved state checked
        // below cannot end early on a slow machine.
        base::VirtualClock clock;
        EXPECT_TRUE(Keychain::setPasswordSoon("token-1", "Token", "10.0.0.1"));
        EXPECT_EQ(Keychain::passwordForService("Token", "10.0.0.1"), "token-1");
        EXPECT_FALSE(onDisk("token-1")) << "the set waited for the disk";
        clock.advance(Keychain::MaximumUnsavedDelay);
        // The write may finish a little after the clock has moved, so the file is polled against
        // real time for up to ten seconds.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!onDisk("token-1") && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        EXPECT_TRUE(onDisk("token-1")) << "not written once the delay passed";
        EXPECT_EQ(modeOf(Keychain::storePath()), 0600u);

        EXPECT_TRUE(Keychain::deletePasswordSoon("Token", "10.0.0.1"));
        EXPECT_FALSE(Keychain::deletePasswordSoon("Token", "10.0.0.1")) << "nothing left to remove";
        EXPECT_EQ(Keychain::passwordForService("Token", "10.0.0.1"), std::nullopt);
        // The removal is known to reads but not yet to the file, which still holds the old text
        // until the next write.
        EXPECT_TRUE(onDisk("token-1"));
        // A set of an unrelated item that waits for the disk takes the pending removal with it,
        // without any advance of the clock.
        EXPECT_TRUE(Keychain::setPassword("5678", "Login", "Admin"));
        EXPECT_FALSE(onDisk("token-1")) << "the write that waited for the disk left the removal behind";
        EXPECT_TRUE(onDisk("5678"));
        // Bad text is refused at the call, not later when the write is due and nobody is left to
        // receive the result.
        EXPECT_FALSE(Keychain::setPasswordSoon("\xff", "Token", "10.0.0.1")) << "text that is not UTF-8";
    }
}

// Separates reading from changing in a home that does not exist yet: the read must leave the disk
// as it was, while the change must create what it needs.
TEST_F(KeychainTest, AReadMakesNoFolderAndAChangeSoonToANewHomeStillLands) {
    const std::string fresh = home.pathFor("not-yet/home");
    base::AppHome::setRoot(fresh);
    EXPECT_EQ(Keychain::passwordForService("Token", "10.0.0.3"), std::nullopt);
    // Looks at the outer of the two missing folders, so creating either of them would fail the
    // check.
    EXPECT_FALSE(fs::exists(home.pathFor("not-yet"))) << "a read made folders";
    {
        base::VirtualClock clock;
        ASSERT_TRUE(Keychain::setPasswordSoon("token-3", "Token", "10.0.0.3"));
        // The home exists with mode 0700 as soon as the call returns, before the delayed write is
        // due.
        EXPECT_EQ(modeOf(fresh), 0700u) << "the change's home is not the user's alone";
        clock.advance(Keychain::MaximumUnsavedDelay);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!onDisk("token-3") && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        EXPECT_TRUE(onDisk("token-3")) << "a change to a home without its Library was dropped";
    }
    // Goes back to the fixture's own home once the virtual clock is gone.
    base::AppHome::setRoot(home.path());
}

TEST_F(KeychainTest, AChangeMadeSoonIsOnDiskOnceTheProcessEnds) {
    // In this style the child starts the program afresh and does not continue from a fork, so it
    // has no threads or store state inherited from the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs the test again from its start, with a home of its own: it is sent to this one.
    constexpr const char* HomeVariable = "ORVENDA_TEST_KEYCHAIN_HOME";
    // The child runs this line too, with its own home. The false keeps the value it inherited,
    // otherwise it would store the item in its own home and the parent would find nothing.
    base::setEnvironmentVariable(HomeVariable, home.path(), false);
    // The child leaves through std::exit, which runs the handlers and static destructors in which
    // a pending change can still be saved. It skips the fixture's cleanup, so the child removes
    // its own temporary home first, after checking that it is not the parent's. No clock is
    // advanced here, so the end of the process has to bring the write about.
    EXPECT_EXIT(
        {
            const std::string parentHome = *base::environmentVariable(HomeVariable);
            if (home.path() != parentHome) std::filesystem::remove_all(home.path());
            base::AppHome::setRoot(parentHome);
            const bool set = Keychain::setPasswordSoon("token-2", "Token", "10.0.0.2");
            std::exit(set ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    base::unsetEnvironmentVariable(HomeVariable);
    // The parent never made this change itself, so the text can only have come from the child's
    // file.
    EXPECT_TRUE(onDisk("token-2"));
    EXPECT_EQ(modeOf(Keychain::storePath()), 0600u);
}

}  // namespace
