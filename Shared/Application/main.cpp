// The console app's entry: the app font and the storyboard "Main" in place, then the runner with
// the delegate class named "AppDelegate".
#include "Platform/Foundation/ImageSymbols.h"
#include "Platform/Host/Run.h"
#include "Shared/Application/AppDelegate.h"
#include "Shared/Application/MainStoryboard.h"
#include "Shared/Application/UIFont+System.h"

int main(int argc, char** argv) {
    vko::installAppFont();
    vko::registerMainStoryboard();
    host::ProgramInfo info;
    info.summary =
        "the console for VKO appliances: their systems, partitions and events, with the in-app QA kit "
        "(shake it, F8, to give feedback).";
    info.environment = {{"ORVENDA_EXTRA_CA_FILE", "a PEM file of certificates trusted besides the system's"}};
    // The feedback kit logs its first records, with their call stacks, as it starts. Nothing needs
    // libcurl before the first frame (the kit's service has no address unless the build names
    // one), and loading it beside the launch held the loader's lock that new threads wait for.
    info.loadAhead = [] { base::loadProgramSymbolsAhead(); };
    return host::runApplication(argc, argv, vko::makeApplicationDelegate("AppDelegate"), info);
}
