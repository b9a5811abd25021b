/*
 * Decides whether a start of a program may open its window. A separate thread connects to the
 * session bus, exports an object with a Raise method and requests a name built from program and
 * home; the outcome returns to the main thread through a promise. If the name is taken, its owner
 * is asked to raise its window. Unless that call succeeds, a file lock in the home has the last
 * word, even over a name just won. Incoming Raise calls hop to the main queue, where the handler
 * runs.
 */
#include "Platform/Host/SingleWindow.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Services/SessionBusConnection.h"

#include <gio/gio.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <thread>

namespace host {

namespace {

constexpr const char* ObjectPath = "/com/orvenda/Window";
constexpr const char* Interface = "com.orvenda.Window";
constexpr const char* Introspection =
    "<node><interface name='com.orvenda.Window'><method name='Raise'/></interface></node>";

// A bus name element holds letters, digits, "_" and "-", and does not start with a digit.
std::string nameElement(const std::string& text) {
    // "my-app" becomes "my_app", "2048" becomes "p2048" and an empty text becomes "p", so the
    // result can stand between two dots of a bus name.
    std::string element;
    for (char c : text) element += std::isalnum(static_cast<unsigned char>(c)) || c == '_' ? c : '_';
    if (element.empty() || std::isdigit(static_cast<unsigned char>(element[0]))) element = "p" + element;
    return element;
}

GDBusConnection* connect(const std::string& address) { return sys::connectToSessionBus(address); }

}  // namespace

// The connection, served on its own thread so that a later start's call is answered while the
// main thread waits for input.
struct SingleWindow::Bus {
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    GDBusConnection* connection = nullptr;
    GDBusNodeInfo* info = nullptr;
    std::thread thread;

    // Quits the loop and joins before releasing anything: the thread fills in and uses the
    // connection, node info and context through a raw pointer to this object. The connection stays
    // null when no bus was reached.
    ~Bus() {
        g_main_loop_quit(loop);
        if (thread.joinable()) thread.join();
        if (connection) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        if (info) g_dbus_node_info_unref(info);
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }
};

SingleWindow::SingleWindow(std::string program, std::string home, std::string busAddress)
    : program_(std::move(program)),
      home_(std::move(home)),
      busAddress_(std::move(busAddress)),
      raise_(std::make_shared<std::function<void()>>()) {}

SingleWindow::~SingleWindow() {
    // The bus thread has ended before closing the descriptor gives up the lock.
    bus_.reset();
    if (lock_ >= 0) close(lock_);
}

std::string SingleWindow::busNameFor(const std::string& program, const std::string& home) {
    std::error_code error;
    // Links and relative parts are resolved, so two spellings of one home give one name; if that
    // fails, the home's text is hashed as it came. The "h" in front of the hash keeps that element
    // from starting with a digit.
    auto path = std::filesystem::weakly_canonical(home, error);
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(error ? home : path.string()));
    return "com.orvenda." + nameElement(program) + ".Window.h" + hash;
}

// Assigns into the shared function object, so a handler set after claim() is still the one a Raise
// call finds.
void SingleWindow::setRaiseHandler(std::function<void()> handler) { *raise_ = std::move(handler); }

SingleWindow::Claim SingleWindow::claim() {
    std::string name = busNameFor(program_, home_);
    bus_ = std::make_unique<Bus>();
    Bus* bus = bus_.get();
    std::promise<Claim> answered;
    auto answer = answered.get_future();
    std::weak_ptr<std::function<void()>> raise = raise_;
    bus_->thread = std::thread([bus, name, address = busAddress_, raise, &answered] {
        base::useCLocaleOnCurrentThread();
        // Callbacks registered from here on are delivered to this context, the one the loop runs.
        g_main_context_push_thread_default(bus->context);
        bus->connection = connect(address);
        std::optional<Claim> claim;
        if (bus->connection) {
            static const GDBusInterfaceVTable vtable = {
                [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                   GDBusMethodInvocation* invocation, gpointer data) {
                    auto handler = static_cast<std::weak_ptr<std::function<void()>>*>(data)->lock();
                    // The reply does not wait for the handler: to the caller, success means that
                    // the request was queued.
                    base::dispatch::async(base::dispatch::mainQueue(), [handler] {
                        if (handler && *handler) (*handler)();
                    });
                    base::RunLoop::main().wakeUp();
                    g_dbus_method_invocation_return_value(invocation, nullptr);
                },
                nullptr,
                nullptr,
                {}};
            bus->info = g_dbus_node_info_new_for_xml(Introspection, nullptr);
            // Registered before the name is requested, so a start that finds the name taken also
            // finds an object there to answer Raise. The registration owns its heap copy of the
            // weak pointer and deletes it through the last function.
            g_dbus_connection_register_object(
                bus->connection, ObjectPath, bus->info->interfaces[0], &vtable,
                new std::weak_ptr<std::function<void()>>(raise),
                [](gpointer data) { delete static_cast<std::weak_ptr<std::function<void()>>*>(data); }, nullptr);
            GVariant* reply = g_dbus_connection_call_sync(
                bus->connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", name.c_str(), 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            guint32 result = 0;
            if (reply) {
                g_variant_get(reply, "(u)", &result);
                g_variant_unref(reply);
            }
            // 1 means this connection now owns the name, 3 that another one does. A failed or
            // timed-out request leaves 0, and the claim stays empty.
            if (result == 1) {
                claim = Claim::First;
            } else if (result == 3) {
                // Another start owns it: its window comes to the front.
                GVariant* raised =
                    g_dbus_connection_call_sync(bus->connection, name.c_str(), ObjectPath, Interface, "Raise", nullptr,
                                                nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
                if (raised) {
                    g_variant_unref(raised);
                    claim = Claim::RaisedOther;
                }
            }
        }
        // Without a bus (or an answer) the home's lock decides.
        answered.set_value(claim.value_or(Claim::HeldByAnother));
        if (claim == Claim::First) g_main_loop_run(bus->loop);
        g_main_context_pop_thread_default(bus->context);
    });
    Claim claim = answer.get();
    if (claim == Claim::RaisedOther) return claim;
    std::filesystem::create_directories(home_ + "/Library");
    // Close-on-exec matters because a flock lasts while a copy of its descriptor is open: a child
    // program that inherited one would keep the home locked.
    lock_ = open((home_ + "/Library/.window-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_ >= 0 && flock(lock_, LOCK_EX | LOCK_NB) != 0) return Claim::HeldByAnother;
    return Claim::First;
}

}  // namespace host
