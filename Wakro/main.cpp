// The alarm clock: in a window, or headless with the runner's options.
#include "Platform/Host/Run.h"
#include "Wakro/ZKAppDelegate.h"

int main(int argc, char** argv) {
    host::ProgramInfo info;
    info.summary = "an alarm clock: set the time, arm it, and it rings at that time, also once the app is closed "
                   "(orvenda-notification-agent rings it then).";
    info.environment = {{"ORVENDA_LAUNCH_NOTIFICATION", "set by the notification agent: the alarm that started the app"}};
    return host::runApplication(argc, argv, std::make_shared<zk::ZKAppDelegate>(), info);
}
