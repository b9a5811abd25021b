// The alarm clock: in a window, or headless with the runner's options. Arming in a window makes
// sure the notification agent runs (started by the session bus, else by the app), so that the
// alarm rings once the app is closed; a headless run (a tour, a test) starts one only when
// ORVENDA_NOTIFICATION_AGENT names it, so that runs leave no agents behind.
#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Host/Run.h"
#include "Platform/Services/NotificationAgent.h"
#include "Wakro/ZKAppDelegate.h"
#include "Wakro/ZKWakroModel.h"

#include <filesystem>

int main(int argc, char** argv) {
    zk::ZKWakroModel::setAgentStarter([] {
        if (host::runsHeadless() && base::environmentVariable("ORVENDA_NOTIFICATION_AGENT").value_or("").empty()) {
            base::log(
                "wakro: headless, so no notification agent rings the alarm once the run ends "
                "(ORVENDA_NOTIFICATION_AGENT names one to start)");
            return;
        }
        sys::NotificationAgentOptions agent;
        agent.listPath = sys::pendingNotificationsPath(base::homeDirectory());
        agent.bundlePath = base::Bundle::mainBundle()->bundlePath();
        std::error_code error;
        // The agent starts this very program on this home when the user picks the alarm.
        auto self = std::filesystem::read_symlink("/proc/self/exe", error);
        agent.appCommand = {error ? std::string("wakro") : self.string(), "--home", base::homeDirectory()};
        // The agent the session bus starts by name serves the app's own home only.
        if (base::AppHome::explicitRoot().empty()) agent.busName = sys::notificationAgentBusName(agent.appName);
        sys::startNotificationAgentIfNeeded(agent, sys::notificationAgentProgram());
    });
    host::ProgramInfo info;
    info.summary =
        "an alarm clock: set the time, arm it, and it rings at that time, also once the app is closed "
        "(orvenda-notification-agent, which arming starts, rings it then).";
    info.environment = {
        {"ORVENDA_LAUNCH_NOTIFICATION", "set by the notification agent: the alarm that started the app"},
        {"ORVENDA_NOTIFICATION_AGENT",
         "the notification agent program to start (a headless run starts one only when this is set)"}};
    return host::runApplication(argc, argv, std::make_shared<zk::ZKAppDelegate>(), info);
}
