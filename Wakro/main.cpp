// The alarm clock: in a window, or headless with the runner's options. Its alarm rings once the
// app is closed through the notification agent, which the host makes sure runs when it is armed.
#include "Platform/Host/Run.h"
#include "Wakro/ZKAppDelegate.h"

int main(int argc, char** argv) {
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
