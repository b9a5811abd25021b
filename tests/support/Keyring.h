/*
 * Starts a private message bus and a keyring daemon on it, points the process at that bus, and
 * reads back over D-Bus what the daemon holds. Construction goes in a fixed order: folders and
 * bus, daemon, environment variable, then a wait until the service's name has an owner; `ready`
 * tells whether all of it worked, so a test looks at it before anything else. The queries find the
 * bus by its address rather than through the environment, and answer false or an empty list when a
 * call fails. Destruction ends the daemon and puts the earlier bus address back before the bus
 * itself goes.
 */
#pragma once
// For tests of the keychain's Secret Service: a private session bus with a keyring daemon of its
// own on it (gnome-keyring-daemon, its secrets part only), its keyring unlocked with a test
// password and kept in a folder of the test's. The process's session bus is this one while the
// object lives. Header only: the tests that include it link GIO.

#include "tests/support/SessionBus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace testsupport {

class PrivateKeyring {
public:
    // The keyring daemon's program, or none when it is not installed.
    static std::optional<std::string> daemonPath() {
        // The first folder with a file this process may execute wins, so /usr/bin goes before
        // /usr/local/bin.
        for (const char* folder : {"/usr/bin", "/usr/local/bin"}) {
            std::string path = std::string(folder) + "/gnome-keyring-daemon";
            if (::access(path.c_str(), X_OK) == 0) return path;
        }
        return std::nullopt;
    }

    // The comma expression makes the folder before `bus_` is built, since the bus is given that
    // folder. A missing program, a bus that is not ready, or a failed pipe or spawn ends the
    // constructor early with `ready` still false.
    explicit PrivateKeyring(const std::string& folder)
        : folder_((std::filesystem::create_directories(folder), folder)), bus_(folder_) {
        const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        // Copied into a string, because the setenv further down may invalidate the pointer getenv
        // gave.
        if (previous) previousAddress_ = previous;
        auto program = daemonPath();
        if (!bus_.ready || !program) return;
        // The runtime directory has to be its owner's alone, and create_directories follows the
        // umask, so the mode is set explicitly.
        for (const char* sub : {"/run", "/data", "/config", "/home"}) {
            std::filesystem::create_directories(folder + sub);
            ::chmod((folder + sub).c_str(), 0700);
        }
        // The daemon gets these six variables and nothing of the test's own environment, so its
        // home, data and configuration all lead into the test's folder and not to the user's
        // keyrings.
        std::vector<std::string> environment = {"DBUS_SESSION_BUS_ADDRESS=" + bus_.address,
                                                "XDG_RUNTIME_DIR=" + folder + "/run",
                                                "XDG_DATA_HOME=" + folder + "/data",
                                                "XDG_CONFIG_HOME=" + folder + "/config",
                                                "HOME=" + folder + "/home",
                                                "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        // These pointers lead into the strings of `environment`, which must stay unchanged until
        // the spawn.
        for (auto& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        int input[2];
        if (::pipe(input) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        // The child must not keep a copy of the write end: with one open, its standard input would
        // never reach end of file after the parent closes its own.
        posix_spawn_file_actions_addclose(&actions, input[1]);
        const char* argv[] = {program->c_str(), "--foreground", "--unlock", "--components=secrets", nullptr};
        // posix_spawn returns its error and leaves the pid unspecified when it fails, so the pid
        // is put back to 0, which means no daemon here.
        if (posix_spawn(&pid_, program->c_str(), &actions, nullptr, const_cast<char**>(argv), envp.data()) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        // The keyring's password, on standard input as the daemon reads it.
        const std::string password = "test password";
        (void)::write(input[1], password.data(), password.size());
        ::close(input[1]);
        if (pid_ <= 0) return;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address.c_str(), 1);
        // A spawned process is not yet a service. The keyring counts as ready once the bus reports
        // an owner for the secrets name.
        ready = eventually([this] { return serviceOwned(); });
    }
    ~PrivateKeyring() {
        stop();
        // A variable that was unset before is removed again, since an empty address is not the
        // same as none.
        if (previousAddress_) {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", previousAddress_->c_str(), 1);
        } else {
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
    }
    // A copy would hold the same pid and stop the same daemon a second time.
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    // The daemon goes; the bus stays, with nothing on it owning the service's name.
    void stop() {
        // Waiting reaps the process, so it is gone on return. With `pid_` at 0 a second call does
        // nothing, which lets the destructor follow a test that has already called this.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }
    // The question goes to the bus and not to the daemon, so it gets an answer after stop() too
    // and does not start a service by asking.
    bool serviceOwned() const {
        GDBusConnection* connection = connectTo(bus_.address);
        if (!connection) return false;
        GVariant* reply = g_dbus_connection_call_sync(
            connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
            g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000,
            nullptr, nullptr);
        // GLib writes a gboolean, which is as wide as an int; a C++ bool would be too small for
        // it.
        gboolean owned = FALSE;
        if (reply) {
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
        }
        g_object_unref(connection);
        return owned;
    }
    const std::string& address() const { return bus_.address; }

    // Locks the default collection, as a desktop does when the screen locks; true when it is locked.
    bool lockDefaultCollection() const {
        GDBusConnection* connection = connectTo(bus_.address);
        if (!connection) return false;
        // Lock takes object paths, so the alias "default" is first turned into the path of its
        // collection.
        GVariant* alias =
            g_dbus_connection_call_sync(connection, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                        "org.freedesktop.Secret.Service", "ReadAlias", g_variant_new("(s)", "default"),
                                        G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        bool locked = false;
        if (alias) {
            const gchar* collection = nullptr;
            // "&o" borrows the path from `alias`, which is therefore released only after the Lock
            // call.
            g_variant_get(alias, "(&o)", &collection);
            const gchar* objects[] = {collection};
            GVariant* reply = g_dbus_connection_call_sync(
                connection, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
                "Lock", g_variant_new("(@ao)", g_variant_new_objv(objects, 1)), G_VARIANT_TYPE("(aoo)"),
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            if (reply) {
                GVariantIter* done = nullptr;
                g_variant_get(reply, "(aoo)", &done, nullptr);
                // The reply lists the objects locked at once, followed by a prompt's path, skipped
                // here. One object was asked for, so a count of 1 means locked, and 0 means that
                // the service wants a prompt first.
                locked = g_variant_iter_n_children(done) == 1;
                g_variant_iter_free(done);
                g_variant_unref(reply);
            }
            g_variant_unref(alias);
        }
        g_object_unref(connection);
        return locked;
    }

    // An item as the service holds it, read over the bus in a plain session of the test's own.
    struct Stored {
        std::string label;
        std::map<std::string, std::string> attributes;
        std::string secret;
    };
    // Gives the unlocked items that match the attributes. A failed connection, session or search
    // gives an empty list, just as no match does.
    std::vector<Stored> itemsWith(const std::map<std::string, std::string>& attributes) const {
        std::vector<Stored> found;
        GDBusConnection* connection = connectTo(bus_.address);
        if (!connection) return found;
        // The call takes over the floating `parameters`, so callers do not release them. A reply
        // of another type than `reply` comes back as null, like an error.
        auto call = [&](const char* path, const char* interface, const char* method, GVariant* parameters,
                        const char* reply) {
            return g_dbus_connection_call_sync(connection, "org.freedesktop.secrets", path, interface, method,
                                               parameters, G_VARIANT_TYPE(reply), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                               nullptr);
        };
        // "plain" means that secrets cross the bus unencrypted. The session belongs to this
        // connection, which must stay open until the last GetSecret.
        GVariant* session = call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "OpenSession",
                                 g_variant_new("(sv)", "plain", g_variant_new_string("")), "(vo)");
        GVariantBuilder wanted;
        g_variant_builder_init(&wanted, G_VARIANT_TYPE("a{ss}"));
        for (const auto& [key, value] : attributes) g_variant_builder_add(&wanted, "{ss}", key.c_str(), value.c_str());
        // Passing the builder to g_variant_new ends it and frees what it holds, so it needs no
        // clearing.
        GVariant* search = call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "SearchItems",
                                g_variant_new("(a{ss})", &wanted), "(aoao)");
        if (session && search) {
            const gchar* sessionPath = nullptr;
            GVariant* output = nullptr;
            // `output` is a reference to release, but `sessionPath` is borrowed from `session`,
            // which has to outlive the loop.
            g_variant_get(session, "(v&o)", &output, &sessionPath);
            GVariantIter* unlocked = nullptr;
            GVariantIter* locked = nullptr;
            g_variant_get(search, "(aoao)", &unlocked, &locked);
            const gchar* item = nullptr;
            // Locked matches come in the second list and are left out, as their secrets cannot be
            // read.
            while (g_variant_iter_next(unlocked, "&o", &item)) {
                Stored stored;
                // Unpacks the variant into a reference the caller releases. A failed call gives
                // null, and the item is still listed with that field empty.
                auto property = [&](const char* name) {
                    GVariant* answer = call(item, "org.freedesktop.DBus.Properties", "Get",
                                            g_variant_new("(ss)", "org.freedesktop.Secret.Item", name), "(v)");
                    GVariant* value = nullptr;
                    if (answer) {
                        g_variant_get(answer, "(v)", &value);
                        g_variant_unref(answer);
                    }
                    return value;
                };
                if (GVariant* label = property("Label")) {
                    stored.label = g_variant_get_string(label, nullptr);
                    g_variant_unref(label);
                }
                if (GVariant* all = property("Attributes")) {
                    GVariantIter pairs;
                    g_variant_iter_init(&pairs, all);
                    const gchar *key, *value;
                    while (g_variant_iter_next(&pairs, "{&s&s}", &key, &value)) stored.attributes[key] = value;
                    g_variant_unref(all);
                }
                GVariant* secret = call(item, "org.freedesktop.Secret.Item", "GetSecret",
                                        g_variant_new("(o)", sessionPath), "((oayays))");
                if (secret) {
                    GVariant* bytes = nullptr;
                    // The secret is a structure of session, parameters, value and content type;
                    // only the third, the value, is taken.
                    g_variant_get(secret, "((o@ay@ays))", nullptr, nullptr, &bytes, nullptr);
                    gsize length = 0;
                    // `data` points into `bytes`, so it is copied before the release, by length,
                    // which keeps NUL bytes inside a secret.
                    const char* data = static_cast<const char*>(g_variant_get_fixed_array(bytes, &length, 1));
                    stored.secret.assign(data, length);
                    g_variant_unref(bytes);
                    g_variant_unref(secret);
                }
                found.push_back(std::move(stored));
            }
            g_variant_iter_free(unlocked);
            g_variant_iter_free(locked);
            g_variant_unref(output);
        }
        if (session) g_variant_unref(session);
        if (search) g_variant_unref(search);
        g_object_unref(connection);
        return found;
    }

    // Set once by the constructor; stop() does not clear it.
    bool ready = false;

private:
    // Declared before `bus_`, because members are built in this order and the bus is built from
    // the folder.
    std::string folder_;
    PrivateBus bus_;
    pid_t pid_ = 0;
    std::optional<std::string> previousAddress_;
};

}  // namespace testsupport
