// doruvez: the older edition's demo host, in a window or headless through the runner.
#include "Doruvez/MainStoryboard.h"
#include "Doruvez/demoAppDelegate.h"
#include "Platform/Host/Run.h"

int main(int argc, char** argv) {
    doruvez::registerMainStoryboard();
    return host::runApplication(argc, argv, std::make_shared<doruvez::demoAppDelegate>());
}
