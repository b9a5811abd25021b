#pragma once
// The session's Secret Service (org.freedesktop.secrets on the session bus), through libsecret: the
// keychain's items of each app home, kept apart by the home's path and labelled with the program,
// the service and the account, so that the user finds them in their password manager.
//
// Only a service that already runs is used: none is started by name, and every exchange with the
// bus is bounded in time, so a missing or silent service costs at most a moment. Thread-safe: calls
// take turns.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

typedef struct _GMainContext GMainContext;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _SecretService SecretService;

namespace sys {

class SessionSecrets {
public:
    struct Item {
        std::string service, account, password;
    };

    // How long one exchange may take: reaching the bus and finding the service, and each later
    // call (an unlock prompt the user leaves open counts against it).
    static constexpr double ConnectDeadline = 1.0;
    static constexpr double CallDeadline = 5.0;

    // The service on the session bus as the environment names it (DBUS_SESSION_BUS_ADDRESS, else
    // the user's bus socket in XDG_RUNTIME_DIR); none when there is no bus, nothing on it owns the
    // service's name, or it does not answer in time. The same object while its bus stays up.
    static std::shared_ptr<SessionSecrets> onSessionBus();

    // Every item of the home; none when the service could not be asked.
    std::optional<std::vector<Item>> itemsOfHome(const std::string& home);
    // Adds the item or replaces its password.
    bool store(const std::string& home, const Item& item);
    // Removes the item; true also when there was none.
    bool remove(const std::string& home, const std::string& service, const std::string& account);

    bool isConnected() const;

    SessionSecrets(GMainContext* context, GDBusConnection* connection, SecretService* service, std::string address);
    ~SessionSecrets();
    SessionSecrets(const SessionSecrets&) = delete;
    SessionSecrets& operator=(const SessionSecrets&) = delete;

    const std::string& address() const { return address_; }

private:
    mutable std::mutex mutex_;
    GMainContext* context_;
    GDBusConnection* connection_;
    SecretService* service_;
    std::string address_;
};

}  // namespace sys
