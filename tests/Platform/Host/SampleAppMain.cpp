// The hosts' sample app as a program: in a window, or headless with the runner's options.
#include "Platform/Host/Run.h"
#include "tests/Platform/Host/SampleApp.h"

int main(int argc, char** argv) { return host::runApplication(argc, argv, std::make_shared<sample::SampleApp>()); }
