/*
 * PrivateBus writes a config file, starts the daemon and waits until it takes a connection; its
 * address then goes to RecordingNotificationService, which claims the notification name there from
 * a thread of its own. Calls from programs on the bus arrive on that thread and are recorded under
 * a mutex, while the test reads copies of the records and emits signals as the user would cause
 * them.
 */
#pragma once
// For tests of desktop notifications: a private session bus (a dbus-daemon of its own) and a
// freedesktop notification service on it that records what it is asked to show and close, keeps
// which notifications are on screen, and can report that the user picked an action or closed one.
// Header only: the tests that include it link GIO.

#include "tests/support/XServer.h"

#include <gio/gio.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program; through it the daemon inherits the test's
// environment.
extern char** environ;

namespace testsupport {

// A private bus: a dbus-daemon of its own on a socket in the test's folder. It starts by name only
// the services of `serviceFolder` (none when empty), never the system's.
class PrivateBus {
public:
    // A daemon that cannot start or does not answer leaves `ready` false, so check it before using
    // `address`. The polling has the 20 second default limit of `eventually`.
    explicit PrivateBus(const std::string& folder, const std::string& serviceFolder = {}) {
        socket_ = folder + "/bus";
        address = "unix:path=" + socket_;
        std::string config = folder + "/bus.conf";
        // The unnamed stream closes at the end of this statement, so the config is complete on
        // disk before the daemon reads it.
        std::ofstream(config) << "<busconfig><type>session</type><listen>" << address
                              << "</listen><auth>EXTERNAL</auth>"
                              << (serviceFolder.empty() ? "" : "<servicedir>" + serviceFolder + "</servicedir>")
                              << "<policy context='default'><allow send_destination='*' eavesdrop='true'/>"
                                 "<allow eavesdrop='true'/><allow own='*'/></policy></busconfig>\n";
        std::string configOption = "--config-file=" + config;
        // With --nofork the daemon stays our direct child, so `pid_` is the process to signal and
        // reap later.
        const char* argv[] = {"dbus-daemon", configOption.c_str(), "--nofork", "--nopidfile", nullptr};
        // A failed spawn leaves the pid unspecified, so it is set back to 0, which the destructor
        // skips.
        if (posix_spawnp(&pid_, "dbus-daemon", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = 0;
        // The socket's file is there before the daemon takes connections: ready once one is taken.
        ready = pid_ > 0 && eventually([this] { return std::filesystem::exists(socket_) && answers(); });
    }
    ~PrivateBus() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Waits for the daemon to end, which also leaves no zombie behind.
            waitpid(pid_, nullptr, 0);
        }
    }
    std::string address;
    bool ready = false;

private:
    bool answers() const;

    std::string socket_;
    pid_t pid_ = 0;
};

// The message bus flag makes GIO send the Hello that a bus expects first. Errors are dropped and
// show only as a null result; otherwise the caller owns the reference.
inline GDBusConnection* connectTo(const std::string& address) {
    return g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

// Goes through a complete login and drops that connection at once; a failure just means another
// try at the next poll.
inline bool PrivateBus::answers() const {
    GDBusConnection* connection = connectTo(address);
    if (!connection) return false;
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    return true;
}

// The freedesktop notification service, recording what it is asked to show.
class RecordingNotificationService {
public:
    struct Shown {
        std::string appName, icon, summary, body;
        std::vector<std::string> actions;
        // The "desktop-entry" hint.
        std::string desktopEntry;
        // Kept as the caller sent it, even when the id was unknown and a new one was given; 0 asks
        // for a new notification.
        guint32 replaces = 0;
        // The id it answered: the replaced one's, or a new one.
        guint32 id = 0;
    };

    explicit RecordingNotificationService(const std::string& address) {
        context_ = g_main_context_new();
        loop_ = g_main_loop_new(context_, FALSE);
        std::promise<void> started;
        auto done = started.get_future();
        thread_ = std::thread([this, address, &started] {
            // GIO delivers an object's method calls to the context that is the thread's default at
            // registration, so this must come first for them to run on this thread's loop.
            g_main_context_push_thread_default(context_);
            connection_ = connectTo(address);
            if (connection_) {
                // GIO checks incoming arguments against these signatures before it calls the
                // handler, so the formats used to unpack them must match this text.
                static const char* xml =
                    "<node><interface name='org.freedesktop.Notifications'>"
                    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
                    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
                    "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
                    "<arg type='u' direction='out'/></method>"
                    "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
                    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
                    "<signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
                    "<signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
                    "</interface></node>";
                info_ = g_dbus_node_info_new_for_xml(xml, nullptr);
                // The handler must be a plain C function pointer, so the lambda captures nothing
                // and gets the service through `data`.
                static const GDBusInterfaceVTable vtable = {
                    [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
                        auto* self = static_cast<RecordingNotificationService*>(data);
                        if (std::string(method) == "GetCapabilities") {
                            g_dbus_method_invocation_return_value(invocation, g_variant_new_parsed("(['actions'],)"));
                            return;
                        }
                        if (std::string(method) == "CloseNotification") {
                            guint32 closing = 0;
                            g_variant_get(parameters, "(u)", &closing);
                            // The method reply is sent before the NotificationClosed signal that
                            // close() emits. Reason 3 marks a closing by call.
                            g_dbus_method_invocation_return_value(invocation, nullptr);
                            self->close(closing, 3);
                            return;
                        }
                        const gchar *app, *icon, *summary, *body;
                        guint32 replaces;
                        GVariantIter* actions;
                        GVariant* hints;
                        gint32 timeout;
                        // The & formats borrow strings that live only as long as `parameters`,
                        // while the iterator and the hints are ours to release. Shown copies the
                        // strings it keeps.
                        g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body,
                                      &actions, &hints, &timeout);
                        Shown shown{app, icon, summary, body, {}, {}, replaces, 0};
                        // Actions come as one flat list of key, label, key, label, and are stored
                        // that way: one button makes two entries.
                        const gchar* action;
                        while (g_variant_iter_next(actions, "&s", &action)) shown.actions.emplace_back(action);
                        g_variant_iter_free(actions);
                        const gchar* entry = nullptr;
                        // A hint that is missing or not a string fails the lookup and leaves
                        // desktopEntry empty.
                        if (g_variant_lookup(hints, "desktop-entry", "&s", &entry)) shown.desktopEntry = entry;
                        g_variant_unref(hints);
                        guint32 id;
                        {
                            std::lock_guard lock(self->mutex_);
                            // An id is reused only if it was given out before. With lastId_ at 2,
                            // replaces 1 answers 1, while replaces 0 or 7 answers 3. An id closed
                            // earlier is accepted too and is on screen again.
                            id = replaces != 0 && replaces <= self->lastId_ ? replaces : ++self->lastId_;
                            shown.id = id;
                            self->shown_.push_back(shown);
                            self->onScreen_.insert(id);
                        }
                        // Answered after recording, so a program that has its id is already found
                        // in shown().
                        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
                    },
                    nullptr,
                    nullptr,
                    {}};
                // Registered before the name is requested, so a caller that finds the name also
                // finds the object.
                g_dbus_connection_register_object(connection_, "/org/freedesktop/Notifications", info_->interfaces[0],
                                                  &vtable, this, nullptr, nullptr);
                // This can block before the loop runs because GIO reads replies on its own worker
                // thread. Notify calls arriving meanwhile wait in the context until the loop
                // starts.
                GVariant* reply = g_dbus_connection_call_sync(
                    connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                    g_variant_new("(su)", "org.freedesktop.Notifications", 4u), G_VARIANT_TYPE("(u)"),
                    G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
                if (reply) g_variant_unref(reply);
            }
            started.set_value();
            g_main_loop_run(loop_);
            g_main_context_pop_thread_default(context_);
        });
        // From here on the thread no longer changes connection_ and info_, so other threads read
        // them without the lock.
        done.wait();
    }
    ~RecordingNotificationService() {
        g_main_loop_quit(loop_);
        // The members are released only after the join, when no handler can still be using them.
        thread_.join();
        if (connection_) g_object_unref(connection_);
        if (info_) g_dbus_node_info_unref(info_);
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }
    std::vector<Shown> shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    // The ids of the notifications on screen: shown and neither closed by a call nor by the user.
    std::set<guint32> onScreen() const {
        std::lock_guard lock(mutex_);
        return onScreen_;
    }
    // Holds each id passed to CloseNotification in order of arrival, including repeats and ids
    // that were not on screen.
    std::vector<guint32> closedByCall() const {
        std::lock_guard lock(mutex_);
        return closedByCall_;
    }
    // The user closes a notification (NotificationClosed, reason 2).
    void closeByUser(guint32 id) {
        close(id, 2);
        // The signal is only queued by close(); the flush waits until it has been written to the
        // bus.
        g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
    }
    // The user picks one of the notification's actions ("default": the notification itself).
    void invokeAction(guint32 id, GDBusConnection* from = nullptr, const char* action = "default") {
        // With `from` the signal comes from a connection other than the service's own. The id is
        // not checked, and the notification stays in onScreen_.
        g_dbus_connection_emit_signal(from ? from : connection_, nullptr, "/org/freedesktop/Notifications",
                                      "org.freedesktop.Notifications", "ActionInvoked",
                                      g_variant_new("(us)", id, action), nullptr);
        g_dbus_connection_flush_sync(from ? from : connection_, nullptr, nullptr);
    }

private:
    // Runs on the service thread for a call and on the test's thread for closeByUser. An id that
    // is not on screen returns before the signal, so closing twice reports once. The signal is
    // emitted after the lock is released.
    void close(guint32 id, guint32 reason) {
        {
            std::lock_guard lock(mutex_);
            if (reason == 3) closedByCall_.push_back(id);
            if (onScreen_.erase(id) == 0) return;
        }
        g_dbus_connection_emit_signal(connection_, nullptr, "/org/freedesktop/Notifications",
                                      "org.freedesktop.Notifications", "NotificationClosed",
                                      g_variant_new("(uu)", id, reason), nullptr);
    }

    GMainContext* context_;
    GMainLoop* loop_;
    GDBusConnection* connection_ = nullptr;
    GDBusNodeInfo* info_ = nullptr;
    std::thread thread_;
    // Guards the records and lastId_ below, which the service thread and the test's threads share.
    mutable std::mutex mutex_;
    std::vector<Shown> shown_;
    std::set<guint32> onScreen_;
    std::vector<guint32> closedByCall_;
    // The first id given is 1, because 0 in a request means that nothing is replaced.
    guint32 lastId_ = 0;
};

}  // namespace testsupport
