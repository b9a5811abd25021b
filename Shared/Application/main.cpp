// The console app's entry: the app font and the storyboard "Main" in place, then the runner with
// the delegate class named "AppDelegate".
#include "Platform/Host/Run.h"
#include "Shared/Application/AppDelegate.h"
#include "Shared/Application/MainStoryboard.h"
#include "Shared/Application/UIFont+System.h"

int main(int argc, char** argv) {
    vko::installAppFont();
    vko::registerMainStoryboard();
    return host::runApplication(argc, argv, vko::makeApplicationDelegate("AppDelegate"));
}
