#include "Platform/Services/SessionSecrets.h"

#include "Platform/Foundation/AppHome.h"
#include "Platform/Services/SecretLibrary.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <cstdlib>

namespace sys {

namespace {

constexpr const char* ServiceName = "org.freedesktop.secrets";

const SecretSchema* keychainSchema() {
    static const SecretSchema schema = {"org.orvenda.Keychain",
                                        SECRET_SCHEMA_NONE,
                                        {{"home", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

gint64 deadlineAfter(double seconds) { return g_get_monotonic_time() + static_cast<gint64>(seconds * G_USEC_PER_SEC); }

// One asynchronous call run to its end on the service's own context (so that no other loop has to
// run), cancelled at the deadline. A call that does not end soon after its cancellation is left
// behind: its answer, if one ever comes, finds no one waiting.
class Wait {
public:
    Wait(GMainContext* context, gint64 deadline) : context_(context), cancellable_(g_cancellable_new()) {
        g_main_context_push_thread_default(context_);
        pending_ = new Pending;
        gint64 left = std::max<gint64>(0, deadline - g_get_monotonic_time());
        cancel_ = g_timeout_source_new(static_cast<guint>(left / 1000));
        g_source_set_callback(
            cancel_,
            [](gpointer cancellable) {
                g_cancellable_cancel(G_CANCELLABLE(cancellable));
                return G_SOURCE_REMOVE;
            },
            cancellable_, nullptr);
        g_source_attach(cancel_, context_);
        giveUp_ = g_timeout_source_new(static_cast<guint>(left / 1000) + 1000);
        g_source_set_callback(
            giveUp_,
            [](gpointer pending) {
                static_cast<Pending*>(pending)->givenUp = true;
                return G_SOURCE_REMOVE;
            },
            pending_, nullptr);
        g_source_attach(giveUp_, context_);
    }
    ~Wait() {
        g_source_destroy(cancel_);
        g_source_unref(cancel_);
        g_source_destroy(giveUp_);
        g_source_unref(giveUp_);
        if (pending_->result) {
            g_object_unref(pending_->result);
            delete pending_;
        } else {
            pending_->abandoned = true;
        }
        g_main_context_pop_thread_default(context_);
        g_object_unref(cancellable_);
    }
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;

    GCancellable* cancellable() const { return cancellable_; }
    static void done(GObject*, GAsyncResult* result, gpointer data) {
        auto* pending = static_cast<Pending*>(data);
        if (pending->abandoned) {
            delete pending;
            return;
        }
        pending->result = G_ASYNC_RESULT(g_object_ref(result));
    }
    gpointer callbackData() const { return pending_; }
    // The call's result once it has ended; none when it was left behind.
    GAsyncResult* result() {
        while (!pending_->result && !pending_->givenUp) g_main_context_iteration(context_, TRUE);
        return pending_->result;
    }

private:
    struct Pending {
        GAsyncResult* result = nullptr;
        bool givenUp = false;
        bool abandoned = false;
    };
    GMainContext* context_;
    GCancellable* cancellable_;
    GSource* cancel_;
    GSource* giveUp_;
    Pending* pending_;
};

bool succeeded(GError* error) {
    if (!error) return true;
    g_error_free(error);
    return false;
}

// The session bus's address without starting one: the environment's, else the user's bus socket.
std::string sessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return {};
    std::string socket = std::string(runtime) + "/bus";
    struct stat info {};
    if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return {};
    gchar* escaped = g_dbus_address_escape_value(socket.c_str());
    std::string address = std::string("unix:path=") + escaped;
    g_free(escaped);
    return address;
}

// The session bus, as GIO shares it in the process (its address is the one sessionBusAddress
// found), kept open past its end: the loss of the bus must not end the process.
GDBusConnection* sessionBus(GMainContext* context, gint64 deadline) {
    Wait wait(context, deadline);
    g_bus_get(G_BUS_TYPE_SESSION, wait.cancellable(), Wait::done, wait.callbackData());
    GAsyncResult* result = wait.result();
    if (!result) return nullptr;
    GError* error = nullptr;
    GDBusConnection* connection = g_bus_get_finish(result, &error);
    succeeded(error);
    if (connection) g_dbus_connection_set_exit_on_close(connection, FALSE);
    return connection;
}

// A call to the bus or a peer on it, answered within the deadline.
GVariant* callOn(GMainContext* context, GDBusConnection* connection, const char* destination, const char* path,
                 const char* interface, const char* method, GVariant* parameters, const GVariantType* reply,
                 gint64 deadline) {
    Wait wait(context, deadline);
    gint64 left = std::max<gint64>(1, (deadline - g_get_monotonic_time()) / 1000);
    // No start by name: a keyring that is not running stays so.
    g_dbus_connection_call(connection, destination, path, interface, method, parameters, reply,
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, static_cast<gint>(left), wait.cancellable(), Wait::done,
                           wait.callbackData());
    GAsyncResult* result = wait.result();
    if (!result) return nullptr;
    GError* error = nullptr;
    GVariant* answer = g_dbus_connection_call_finish(connection, result, &error);
    succeeded(error);
    return answer;
}

bool serviceRuns(GMainContext* context, GDBusConnection* connection, gint64 deadline) {
    GVariant* owned =
        callOn(context, connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
               "NameHasOwner", g_variant_new("(s)", ServiceName), G_VARIANT_TYPE("(b)"), deadline);
    if (!owned) return false;
    gboolean has = FALSE;
    g_variant_get(owned, "(b)", &has);
    g_variant_unref(owned);
    if (!has) return false;
    // An owner that does not answer is as good as none: asked something the service itself answers
    // (the bus library would answer a ping for a program that is stuck).
    GVariant* alias =
        callOn(context, connection, ServiceName, "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
               "ReadAlias", g_variant_new("(s)", "default"), G_VARIANT_TYPE("(o)"), deadline);
    if (!alias) return false;
    g_variant_unref(alias);
    return true;
}

// Asked only once the service runs (see serviceRuns): the proxy's first call could otherwise start it.
SecretService* serviceProxy(GMainContext* context, gint64 deadline) {
    const auto& secret = detail::secretLibrary();
    if (!secret.loaded()) return nullptr;
    Wait wait(context, deadline);
    secret.serviceOpen(secret.serviceType(), nullptr, SECRET_SERVICE_NONE, wait.cancellable(), Wait::done,
                       wait.callbackData());
    GAsyncResult* result = wait.result();
    if (!result) return nullptr;
    GError* error = nullptr;
    SecretService* service = secret.serviceOpenFinish(result, &error);
    succeeded(error);
    return service;
}

GHashTable* attributesOf(const std::string& home, const std::string* service = nullptr,
                         const std::string* account = nullptr) {
    GHashTable* attributes = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(attributes, g_strdup("home"), g_strdup(home.c_str()));
    if (service) g_hash_table_insert(attributes, g_strdup("service"), g_strdup(service->c_str()));
    if (account) g_hash_table_insert(attributes, g_strdup("account"), g_strdup(account->c_str()));
    return attributes;
}

// What the user reads in their password manager: the program, the service and the account.
std::string labelOf(const std::string& service, const std::string& account) {
    std::string label = base::AppHome::appName() + ": " + service;
    if (!account.empty()) label += " (" + account + ")";
    return label;
}

// Lets the context run what the calls left queued on it (the bus's own letting go among it).
void drain(GMainContext* context) {
    g_main_context_push_thread_default(context);
    while (g_main_context_iteration(context, FALSE)) {}
    g_main_context_pop_thread_default(context);
}

std::mutex& cacheMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::shared_ptr<SessionSecrets>& cached() {
    static auto* secrets = new std::shared_ptr<SessionSecrets>;  // used while the process quits
    return *secrets;
}

}  // namespace

SessionSecrets::SessionSecrets(GMainContext* context, GDBusConnection* connection, SecretService* service,
                               std::string address)
    : context_(context), connection_(connection), service_(service), address_(std::move(address)) {}

// The connection is the process's shared one: once every hold on it goes, a later use reaches the
// bus the session names then.
SessionSecrets::~SessionSecrets() {
    g_object_unref(service_);
    drain(context_);
    g_object_unref(connection_);
    drain(context_);
    g_main_context_unref(context_);
}

std::shared_ptr<SessionSecrets> SessionSecrets::onSessionBus() {
    std::lock_guard lock(cacheMutex());
    std::string address = sessionBusAddress();
    auto& secrets = cached();
    if (secrets && secrets->address() == address && secrets->isConnected()) return secrets;
    secrets.reset();
    if (address.empty()) return nullptr;
    gint64 deadline = deadlineAfter(ConnectDeadline);
    GMainContext* context = g_main_context_new();
    GDBusConnection* connection = sessionBus(context, deadline);
    SecretService* service =
        connection && serviceRuns(context, connection, deadline) ? serviceProxy(context, deadline) : nullptr;
    if (!service) {
        if (connection) g_object_unref(connection);
        drain(context);
        g_main_context_unref(context);
        return nullptr;
    }
    secrets = std::make_shared<SessionSecrets>(context, connection, service, address);
    return secrets;
}

bool SessionSecrets::isConnected() const { return !g_dbus_connection_is_closed(connection_); }

std::optional<std::vector<SessionSecrets::Item>> SessionSecrets::itemsOfHome(const std::string& home) {
    std::lock_guard lock(mutex_);
    const auto& secret = detail::secretLibrary();
    GHashTable* attributes = attributesOf(home);
    GList* found = nullptr;
    {
        Wait wait(context_, deadlineAfter(CallDeadline));
        secret.serviceSearch(
            service_, keychainSchema(), attributes,
            static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS),
            wait.cancellable(), Wait::done, wait.callbackData());
        GAsyncResult* result = wait.result();
        GError* error = nullptr;
        if (result) found = secret.serviceSearchFinish(service_, result, &error);
        g_hash_table_unref(attributes);
        if (!result || !succeeded(error)) return std::nullopt;
    }
    std::optional<std::vector<Item>> items(std::in_place);
    for (GList* entry = found; entry; entry = entry->next) {
        auto* item = G_TYPE_CHECK_INSTANCE_CAST(entry->data, secret.itemType(), SecretItem);
        SecretValue* value = secret.itemSecret(item);
        GHashTable* stored = secret.itemAttributes(item);
        auto* service = stored ? static_cast<const char*>(g_hash_table_lookup(stored, "service")) : nullptr;
        auto* account = stored ? static_cast<const char*>(g_hash_table_lookup(stored, "account")) : nullptr;
        if (value && service && account) {
            gsize length = 0;
            const gchar* bytes = secret.valueGet(value, &length);
            items->push_back(Item{service, account, std::string(bytes, length)});
        } else if (!value) {
            // Still locked (the unlock was refused): the home's items are not all known.
            items.reset();
        }
        if (value) secret.valueUnref(value);
        if (stored) g_hash_table_unref(stored);
        if (!items) break;
    }
    g_list_free_full(found, g_object_unref);
    return items;
}

bool SessionSecrets::store(const std::string& home, const Item& item) {
    std::lock_guard lock(mutex_);
    const auto& secret = detail::secretLibrary();
    GHashTable* attributes = attributesOf(home, &item.service, &item.account);
    SecretValue* value = secret.valueNew(item.password.data(), static_cast<gssize>(item.password.size()), "text/plain");
    Wait wait(context_, deadlineAfter(CallDeadline));
    secret.serviceStore(service_, keychainSchema(), attributes, SECRET_COLLECTION_DEFAULT,
                        labelOf(item.service, item.account).c_str(), value, wait.cancellable(), Wait::done,
                        wait.callbackData());
    GAsyncResult* result = wait.result();
    GError* error = nullptr;
    bool stored = result && secret.serviceStoreFinish(service_, result, &error);
    succeeded(error);
    secret.valueUnref(value);
    g_hash_table_unref(attributes);
    return stored;
}

bool SessionSecrets::remove(const std::string& home, const std::string& service, const std::string& account) {
    std::lock_guard lock(mutex_);
    const auto& secret = detail::secretLibrary();
    GHashTable* attributes = attributesOf(home, &service, &account);
    Wait wait(context_, deadlineAfter(CallDeadline));
    secret.serviceClear(service_, keychainSchema(), attributes, wait.cancellable(), Wait::done, wait.callbackData());
    GAsyncResult* result = wait.result();
    GError* error = nullptr;
    // Nothing to remove answers false without an error.
    if (result) secret.serviceClearFinish(service_, result, &error);
    g_hash_table_unref(attributes);
    return result && succeeded(error);
}

}  // namespace sys
