// doruvez: the older edition's demo host, in a window or headless through the runner.
#include "Doruvez/MainStoryboard.h"
#include "Doruvez/demoAppDelegate.h"
#include "Platform/Host/Run.h"

int main(int argc, char** argv) {
    doruvez::registerMainStoryboard();
    host::ProgramInfo info;
    info.summary =
        "the demo app of the in-app QA kit's older edition: shake it (F8) to report, "
        "its info button raises an exception for the kit to catch.";
    return host::runApplication(argc, argv, std::make_shared<doruvez::demoAppDelegate>(), info);
}
