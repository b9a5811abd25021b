// mirelo: the list app, in a window or headless through the runner.
#include "Mirelo/MainStoryboard.h"
#include "Mirelo/rovikAppDelegate.h"
#include "Platform/Host/Run.h"

int main(int argc, char** argv) {
    mirelo::registerMainStoryboards();
    host::ProgramInfo info;
    info.summary = "a list of dated entries: add one, open it for its details, swipe or edit to delete.";
    return host::runApplication(argc, argv, std::make_shared<mirelo::rovikAppDelegate>(), info);
}
