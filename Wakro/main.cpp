// The alarm clock: in a window, or headless with the runner's options.
#include "Platform/Host/Run.h"
#include "Wakro/ZKAppDelegate.h"

int main(int argc, char** argv) { return host::runApplication(argc, argv, std::make_shared<zk::ZKAppDelegate>()); }
