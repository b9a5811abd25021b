#pragma once
// A connection to a session bus: the one at `address`, or the session's own (GIO's shared
// connection) when the address is empty.

#include <gio/gio.h>

#include <string>

namespace sys {

// None when the bus cannot be reached; `error`, when given, then says why (the caller frees it).
GDBusConnection* connectToSessionBus(const std::string& address, GError** error = nullptr);

}  // namespace sys
