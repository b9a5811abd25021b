// The keychain over a real Secret Service (a keyring daemon on a private bus), and without one.
#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Services/Keychain.h"
#include "Platform/Services/KeychainAccess.h"
#include "tests/support/Keyring.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using sys::Keychain;

// A part of the warning shared by its variants, used to pick its lines out of the captured console
// output.
constexpr const char* Unencrypted = "secrets are stored unencrypted";

// A fresh folder of the test's, removed afterwards.
struct TempFolder {
    // mkdtemp replaces the X characters inside the string's own buffer. If it fails the path stays
    // empty, and the destructor then has nothing to remove.
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "orvenda-keyring-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() {
        // The overload with an error code reports a failed removal without throwing, which matters
        // in a destructor.
        std::error_code error;
        if (!path.empty()) fs::remove_all(path, error);
    }
    std::string pathFor(const std::string& relative) const { return path + "/" + relative; }
    std::string path;
};

// Runs a keyring daemon on a private bus for each test, so the keychain talks to a real service
// without touching the user's own secrets.
class KeychainSecretService : public testsupport::TempHomeTest {
protected:
    void SetUp() override {
        // Skipping in SetUp leaves out the test body, but TearDown still runs, with a keyring
        // pointer that is null.
        if (!testsupport::PrivateKeyring::daemonPath())
            GTEST_SKIP() << "gnome-keyring-daemon is not installed (scripts/bootstrap installs gnome-keyring)";
        keyring = std::make_unique<testsupport::PrivateKeyring>(fixture.pathFor("keyring"));
        ASSERT_TRUE(keyring->ready) << "the keyring daemon did not come up on the private bus";
    }
    // Ends the keyring while the fixture's folder, in which it keeps its files, still exists. On a
    // null pointer this does nothing.
    void TearDown() override { keyring.reset(); }
    // The items carry the home's resolved path as an attribute. Resolving it here too makes the
    // lookup match when the temporary folder is reached through a symbolic link.
    static std::string canonicalHome(const testsupport::TempHome& of) { return fs::canonical(of.path()).string(); }
    // Asks the keyring directly and not through Keychain, so a test sees what was really stored
    // and not what this run remembers.
    std::vector<testsupport::PrivateKeyring::Stored> itemsOf(const testsupport::TempHome& of) const {
        return keyring->itemsWith({{"home", canonicalHome(of)}});
    }
    // An earlier run's file, written as the file store writes it.
    static void writeFile(const std::string& text) {
        // The store path follows the current home, so the root must be set to the wanted home
        // before this is called. The stream closes before the access rights are narrowed to the
        // owner.
        fs::create_directories(fs::path(Keychain::storePath()).parent_path());
        std::ofstream(Keychain::storePath()) << text;
        ::chmod(Keychain::storePath().c_str(), 0600);
    }

    // Declared ahead of the keyring, so it is destroyed after it.
    TempFolder fixture;  // the keyring's folders, apart from the app's home
    std::unique_ptr<testsupport::PrivateKeyring> keyring;
};

TEST_F(KeychainSecretService, ItemsLiveInTheServiceLabelledAndEachHomeSeesOnlyItsOwn) {
    // The application's name becomes the first part of the labels checked below.
    base::AppHome::setAppName("myvko");
    ASSERT_TRUE(Keychain::setPassword("4711", "Login", "Admin"));
    ASSERT_TRUE(Keychain::setPassword("device-id", "QRNUniqueKeychainAttributeServiceIdentifier"));
    ASSERT_TRUE(Keychain::setPassword("pw", "AppliancePassword", "127.0.0.7"));
    EXPECT_FALSE(fs::exists(Keychain::storePath())) << "a secret went to the file";

    // A label is the application, the service and, in brackets, the account. With an empty account
    // the brackets are left out, as in the second row.
    struct Want {
        std::string label, service, account, secret;
    } wanted[] = {
        {"myvko: Login (Admin)", "Login", "Admin", "4711"},
        {"myvko: QRNUniqueKeychainAttributeServiceIdentifier", "QRNUniqueKeychainAttributeServiceIdentifier", "",
         "device-id"},
        {"myvko: AppliancePassword (127.0.0.7)", "AppliancePassword", "127.0.0.7", "pw"},
    };
    auto stored = itemsOf(home);
    // Together with the search for each wanted item, the exact count shows that nothing else was
    // stored under this home.
    ASSERT_EQ(stored.size(), std::size(wanted));
    for (const auto& want : wanted) {
        // Matches on service and account, because the order in which the service returns its items
        // is not fixed.
        auto found = std::find_if(stored.begin(), stored.end(), [&](const auto& item) {
            return item.attributes.at("service") == want.service && item.attributes.at("account") == want.account;
        });
        ASSERT_NE(found, stored.end()) << want.label;
        EXPECT_EQ(found->label, want.label);
        EXPECT_EQ(found->secret, want.secret);
    }

    {
        // Another home: none of the first one's items, and its own stay its own.
        testsupport::TempHome other;
        EXPECT_EQ(Keychain::passwordForService("Login", "Admin"), std::nullopt);
        ASSERT_TRUE(Keychain::setPassword("0000", "Login", "Admin"));
        // Deleting all items of a service succeeds even when this home has none. It must not reach
        // the first home's item, which is checked after the block.
        EXPECT_TRUE(Keychain::deleteAllPasswordsForService("AppliancePassword"));
        EXPECT_EQ(itemsOf(other).size(), 1u);
    }
    // The inner home moved the root while it lived, so it is set back by hand before the first
    // home's items are read.
    base::AppHome::setRoot(home.path());
    // Both homes used the same service and account. Getting "4711" and not "0000" shows that the
    // home is part of what identifies an item.
    EXPECT_EQ(Keychain::passwordForService("Login", "Admin"), "4711");
    EXPECT_EQ(Keychain::passwordForService("AppliancePassword", "127.0.0.7"), "pw");

    // Changes reach the service: a replaced password, a removed item, a removed service.
    ASSERT_TRUE(Keychain::setPassword("1234", "Login", "Admin"));
    EXPECT_TRUE(Keychain::deletePasswordForService("QRNUniqueKeychainAttributeServiceIdentifier"));
    // Deleting a single item that is already gone reports false, unlike deleting all items of a
    // service.
    EXPECT_FALSE(Keychain::deletePasswordForService("QRNUniqueKeychainAttributeServiceIdentifier"));
    EXPECT_TRUE(Keychain::deleteAllPasswordsForService("AppliancePassword"));
    // Three items were stored. Replacing the password keeps three, and the two removals leave one,
    // so a replacement that added a second item would show here.
    stored = itemsOf(home);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].secret, "1234");
    EXPECT_EQ(stored[0].label, "myvko: Login (Admin)");
}

TEST_F(KeychainSecretService, AChangeMadeSoonReachesTheServiceWithTheNextChange) {
    // The delayed change is readable at once, before anything is known about its arrival at the
    // service.
    ASSERT_TRUE(Keychain::setPasswordSoon("token-1", "ApplianceToken", "127.0.0.1"));
    EXPECT_EQ(Keychain::passwordForService("ApplianceToken", "127.0.0.1"), "token-1");
    ASSERT_TRUE(Keychain::setPassword("4711", "Login", "Admin"));
    // The keyring is asked after an ordinary change to a different item. That the token is there
    // too shows that the second write took the waiting one along.
    auto stored = keyring->itemsWith({{"home", canonicalHome(home)}, {"service", "ApplianceToken"}});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].secret, "token-1");
}

TEST_F(KeychainSecretService, AnEarlierFileMovesOverOnceWithNothingLost) {
    // The service already holds an item of another home, and an older passcode of this one: set
    // through the same home named another way (its path and "/."), which this run takes for
    // another store over the same items.
    {
        // An item with the same service and account under a different home. It must neither block
        // the move nor be changed or counted by it.
        testsupport::TempHome elsewhere;
        ASSERT_TRUE(Keychain::setPassword("theirs", "Login", "Admin"));
    }
    base::AppHome::setRoot(home.path() + "/.");
    ASSERT_TRUE(Keychain::setPassword("old", "Login", "Admin"));
    // Makes sure that the two spellings really give different store paths. If they were treated as
    // one store, it would already be settled and the file written below would not be picked up.
    ASSERT_EQ(Keychain::storePath(), home.path() + "/./Library/Keychains/keychain.json");
    base::AppHome::setRoot(home.path());
    // The root has to be back at the plain path first, since writeFile writes to the current store
    // path. The file repeats the Login item with another password, to force a choice between the
    // two.
    writeFile(R"({"items": [
        {"service": "Login", "account": "Admin", "password": "newer"},
        {"service": "QRNUniqueKeychainAttributeServiceIdentifier", "account": "", "password": "device-id"},
        {"service": "AppliancePassword", "account": "127.0.0.7", "password": "pä\u0000ss"}]})");
    // This first read of the store sets off the move. The value from the file replaces the "old"
    // one that the service held.
    EXPECT_EQ(Keychain::passwordForService("Login", "Admin"), "newer") << "the file's item is the newer";
    EXPECT_EQ(Keychain::passwordForService("QRNUniqueKeychainAttributeServiceIdentifier"), "device-id");
    // In the file the zero is a JSON escape. Decoded, the password has six bytes: one for p, two
    // for ä in UTF-8, the zero and two for the letters s. Text handling that stops at a zero would
    // lose the end.
    EXPECT_EQ(Keychain::passwordForService("AppliancePassword", "127.0.0.7"), std::string("pä\0ss", 6));
    EXPECT_FALSE(fs::exists(Keychain::storePath())) << "the file's secrets were left behind";
    auto stored = itemsOf(home);
    // The service held one item for this home and the file brought three. The count is three and
    // not four because the Login item was replaced, not added beside the old one.
    EXPECT_EQ(stored.size(), 3u);
    for (const auto& item : stored) {
        if (item.attributes.at("service") == "Login") EXPECT_EQ(item.secret, "newer");
    }
}

TEST_F(KeychainSecretService, ADamagedFileIsLeftWhereItIsAndTheServiceServes) {
    // The JSON breaks off inside a string, so no item can be read from it.
    writeFile(R"({"items": [{"service": "Lo)");
    EXPECT_EQ(Keychain::passwordForService("Login", "Admin"), std::nullopt);
    EXPECT_TRUE(fs::exists(Keychain::storePath())) << "a damaged file is not the store's to remove";
    // The damaged file does not keep the service from being used: the new item goes there, and the
    // file is still the same byte for byte afterwards.
    ASSERT_TRUE(Keychain::setPassword("4711", "Login", "Admin"));
    EXPECT_EQ(itemsOf(home).size(), 1u);
    EXPECT_EQ(*base::FileManager::defaultManager()->contentsAtPath(Keychain::storePath()),
              R"({"items": [{"service": "Lo)");
}

TEST_F(KeychainSecretService, AMissingItemIsNotFoundEvenWhereTheFilePathIsAFolder) {
    // Without a service a folder at this path makes the store unreadable. With one the path plays
    // no part, so the right answer to a missing item is "not found", not an I/O error.
    fs::create_directories(Keychain::storePath());
    std::string data;
    EXPECT_EQ(sys::SystemKeychainAccess().copyItemData("QRNUniqueKeychainAttributeServiceIdentifier", data),
              sys::KeychainItemNotFound);
    // Every call uses a new access object, so the item is found through the keychain and not
    // through anything the object remembers.
    EXPECT_EQ(sys::SystemKeychainAccess().addItem("QRNUniqueKeychainAttributeServiceIdentifier", "id"),
              sys::KeychainSuccess);
    EXPECT_EQ(sys::SystemKeychainAccess().copyItemData("QRNUniqueKeychainAttributeServiceIdentifier", data),
              sys::KeychainSuccess);
    EXPECT_EQ(data, "id");
}

// A locked keyring whose unlock no one can answer (no prompt on this bus) is a service that cannot
// be used: the file takes over at once, and says so.
TEST_F(KeychainSecretService, ALockedKeyringThatCannotBeUnlockedLeavesTheFileInCharge) {
    // This item is in the keyring before it is locked. The later read must not find it, which
    // shows that the file is being asked.
    ASSERT_TRUE(Keychain::setPassword("4711", "Login", "Admin"));
    ASSERT_TRUE(keyring->lockDefaultCollection());
    // The same home named another way is a store this run has not settled yet, as at a new start.
    base::AppHome::setRoot(home.path() + "/.");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Keychain::passwordForService("Login", "Admin"), std::nullopt);
    // The write succeeds although the keyring is locked, because the file takes it.
    EXPECT_TRUE(Keychain::setPassword("new", "Other"));
    const std::string console = ::testing::internal::GetCapturedStderr();
    base::AppHome::setRoot(home.path());
    EXPECT_NE(console.find("the Secret Service could not be used; secrets are stored unencrypted"), std::string::npos)
        << console;
    EXPECT_TRUE(fs::exists(Keychain::storePath())) << "a locked keyring was taken for an empty one";
    base::AppHome::setRoot(home.path() + "/.");
    // The file itself is readable, but the locked keyring may hold more. The store therefore calls
    // itself unreadable, so that a caller does not take a missing item as proof that there is
    // none.
    EXPECT_FALSE(Keychain::canBeRead()) << "the keyring's items may be there: a missing item is no answer";
    base::AppHome::setRoot(home.path());
}

// A program on the bus that owns the service's name but never answers (one that is stuck): the
// calls to it wait on a context that nothing runs.
class SilentSecretService {
public:
    explicit SilentSecretService(const std::string& address) : context_(g_main_context_new()) {
        // GDBus delivers calls on an object to the context that was the thread's default when the
        // object was registered. This context is pushed for the setup only, and no loop runs it
        // afterwards.
        g_main_context_push_thread_default(context_);
        connection_ = testsupport::connectTo(address);
        // Describes one method, ReadAlias, which is enough to register the interface under the
        // service's name.
        info_ = g_dbus_node_info_new_for_xml(
            "<node><interface name='org.freedesktop.Secret.Service'><method name='ReadAlias'>"
            "<arg type='s' direction='in'/><arg type='o' direction='out'/></method></interface></node>",
            nullptr);
        // The handler is empty, so even a call that was delivered would get no reply.
        static const GDBusInterfaceVTable vtable = {[](GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                                       const gchar*, GVariant*, GDBusMethodInvocation*, gpointer) {},
                                                    nullptr,
                                                    nullptr,
                                                    {}};
        if (connection_) {
            // The object is registered before the name is requested, so a client that finds the
            // name also finds the object behind it.
            g_dbus_connection_register_object(connection_, "/org/freedesktop/secrets", info_->interfaces[0], &vtable,
                                              nullptr, nullptr, nullptr);
            // This call waits for the bus's reply by itself, so it works although the pushed
            // context is not running.
            GVariant* reply = g_dbus_connection_call_sync(
                connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.secrets", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
                5000, nullptr, nullptr);
            if (reply) g_variant_unref(reply);
        }
        // Undoes the push on the same thread; otherwise later GLib calls of the test would also
        // land in the context that is never run.
        g_main_context_pop_thread_default(context_);
    }
    ~SilentSecretService() {
        // Closing the connection makes the bus release the name. The description and the context
        // are let go after it, since the registered object uses them.
        if (connection_) {
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
        g_dbus_node_info_unref(info_);
        g_main_context_unref(context_);
    }
    // The destructor releases raw pointers, so a copy would release them a second time.
    SilentSecretService(const SilentSecretService&) = delete;
    SilentSecretService& operator=(const SilentSecretService&) = delete;

private:
    GMainContext* context_;
    GDBusConnection* connection_ = nullptr;
    GDBusNodeInfo* info_ = nullptr;
};

// A service that does not answer is given up at the deadline: the file takes over.
TEST(KeychainWithoutSecretService, AServiceThatDoesNotAnswerIsGivenUpOnAtTheDeadline) {
    TempFolder fixture;
    testsupport::PrivateBus bus(fixture.path);
    ASSERT_TRUE(bus.ready);
    const std::string before = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str(), 1);
    {
        // The silent service has its name before the first keychain call, so that call meets an
        // owner that does not answer and not an empty bus.
        SilentSecretService silent(bus.address);
        testsupport::TempHome home;
        ::testing::internal::CaptureStderr();
        // Returns true only after the deadline has passed and the file has taken the item.
        EXPECT_TRUE(Keychain::setPassword("4711", "Login", "Admin"));
        const std::string console = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(console.find("no Secret Service on the session bus"), std::string::npos) << console;
        EXPECT_TRUE(fs::exists(Keychain::storePath()));
        // The read also comes from the file, as the service never held anything.
        EXPECT_EQ(Keychain::passwordForService("Login", "Admin"), "4711");
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", before.c_str(), 1);
}

// Without a service the file keeps the items, and says once that they lie in the clear. A bus
// that could start a keyring by name is not asked to.
TEST(KeychainWithoutSecretService, TheFileKeepsTheItemsAndSaysSoOnce) {
    TempFolder fixture;
    // A marker file: it comes into being only if the bus is asked to start the keyring.
    const std::string started = fixture.pathFor("started");
    const std::string services = fixture.pathFor("services");
    fs::create_directories(services);
    // A service file lets the bus start a program when its name is asked for. Here that program
    // just touches the marker, so an unwanted start leaves a trace.
    std::ofstream(services + "/org.freedesktop.secrets.service")
        << "[D-BUS Service]\nName=org.freedesktop.secrets\nExec=/usr/bin/touch " << started << "\n";
    testsupport::PrivateBus startable(fixture.path, services);
    ASSERT_TRUE(startable.ready);
    const std::string before = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Copied before the environment is changed, because the pointer from getenv may not survive a
    // later setenv. The variable may also be unset, and the optional keeps that apart from an
    // empty value.
    const std::optional<std::string> runtimeBefore = runtime ? std::optional<std::string>(runtime) : std::nullopt;
    // Three ways to have no service: an address where nothing listens, no address, and a working
    // bus on which no one owns the name. A case without an address means that the variable is
    // unset.
    struct Case {
        const char* name;
        std::optional<std::string> address;
    } cases[] = {
        {"no bus at that address", "unix:path=" + fixture.pathFor("nothing-here")},
        {"no address at all", std::nullopt},
        {"a bus whose keyring is not running", startable.address},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Unsetting the address is not enough, since D-Bus clients may then look for a bus in the
        // runtime folder. That folder is therefore pointed at a path that does not exist.
        if (c.address) {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", c.address->c_str(), 1);
        } else {
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
            ::setenv("XDG_RUNTIME_DIR", fixture.pathFor("no-runtime").c_str(), 1);
        }
        // A new home for each case is a new store, so the warning is due once again and can be
        // counted per case.
        testsupport::TempHome home;
        // Said on the console even while a hook takes the log's lines elsewhere.
        std::vector<std::string> hooked;
        // The hook refers to a local list, so it is taken out again before the list goes out of
        // scope.
        base::setLogHook([&](const std::string& line) { hooked.push_back(line); });
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(Keychain::setPassword("4711", "Login", "Admin"));
        // A second write to the same store, to show that the warning is not repeated.
        EXPECT_TRUE(Keychain::setPassword("pw", "AppliancePassword", "127.0.0.7"));
        EXPECT_EQ(Keychain::passwordForService("Login", "Admin"), "4711");
        const std::string console = ::testing::internal::GetCapturedStderr();
        base::setLogHook(nullptr);
        std::vector<std::string> said;
        std::istringstream lines(console);
        // Keeps just the lines of the warning, so other console output does not disturb the count.
        for (std::string line; std::getline(lines, line);)
            if (line.find(Unencrypted) != std::string::npos) said.push_back(line);
        // The streamed part is evaluated only when the check fails, that is when the list has a
        // first line to show.
        EXPECT_TRUE(hooked.empty()) << hooked.front();
        auto bytes = base::FileManager::defaultManager()->contentsAtPath(Keychain::storePath());
        ASSERT_TRUE(bytes);
        // The password stands in the file as plain text, which is what the warning tells the user.
        EXPECT_NE(bytes->find("4711"), std::string::npos);
        struct stat info {};
        ::stat(Keychain::storePath().c_str(), &info);
        // The mask drops the file type and keeps all the permission bits, so the owner's read and
        // write must be the only ones set.
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        // Ends the test here unless there is exactly one line, since the next check reads the
        // first.
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(Keychain::storePath()), std::string::npos) << said[0];
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", before.c_str(), 1);
    // Either the old value comes back or the variable is removed again, because an empty value
    // would not be the same as none.
    if (runtimeBefore) {
        ::setenv("XDG_RUNTIME_DIR", runtimeBefore->c_str(), 1);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    // Checked after all the cases, the last of which used the bus that was able to start the
    // keyring.
    EXPECT_FALSE(fs::exists(started)) << "the keyring was started by name";
}

}  // namespace
