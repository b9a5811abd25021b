// doruvez: the older edition's demo host, in a window or headless through the runner.
#include "Doruvez/MainStoryboard.h"
#include "Doruvez/demoAppDelegate.h"
#include "Platform/Host/Run.h"

// The storyboard is registered before the run starts, so its name can already be resolved when the
// interface is loaded. The value runApplication returns becomes the exit code of the process.
int main(int argc, char** argv) {
    doruvez::registerMainStoryboard();
    host::ProgramInfo info;
    info.summary =
        "the demo app of the in-app QA kit's older edition, which it carries but does not start: its info "
        "button raises an exception for the kit's handler to catch. A shake (F8) and the kit's two-finger "
        "slide up both bottom corners (a drag with the right button) open the kit's report screens only "
        "in a host that starts the kit, so here they do nothing.";
    return host::runApplication(argc, argv, std::make_shared<doruvez::demoAppDelegate>(), info);
}
