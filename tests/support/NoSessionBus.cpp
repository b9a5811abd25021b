// No test reaches the user's own session bus (and the keyring on it): every test process starts
// with a session bus address that leads nowhere. A test that wants a bus starts its own and names it.
#include <cstdlib>

namespace {

[[maybe_unused]] const bool NoUserBus = [] {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvenda-tests-have-no-session-bus", 1);
    return true;
}();

}  // namespace
