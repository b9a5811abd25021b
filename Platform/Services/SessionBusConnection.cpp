/*
 * Picks between the shared session bus and a new connection to a given address, and settles who
 * owns the error.
 */
#include "Platform/Services/SessionBusConnection.h"

namespace sys {

GDBusConnection* connectToSessionBus(const std::string& address, GError** error) {
    GError* failure = nullptr;
    GDBusConnection* connection =
        address.empty() ? g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure)
                        : g_dbus_connection_new_for_address_sync(
                              address.c_str(),
                              static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                              nullptr, nullptr, &failure);
    // The error goes to exactly one owner: the caller if it passed a place for it, otherwise it is
    // freed here. On success the caller's pointer is left untouched.
    if (failure && error)
        *error = failure;
    else if (failure)
        g_error_free(failure);
    return connection;
}

}  // namespace sys
