// The headless host's tours (the programs' --script files): any text parses into steps, each
// naming its line, or is refused with a message naming the line; the steps play on the hosts'
// sample app (a panel, buttons, a text field) on a virtual clock, and the screen draws after them.
#include "Platform/Host/Tour.h"
#include "tests/Platform/Host/SampleApp.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::home();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(fuzzing::text(data, size));
    std::string error;
    auto tour = host::parseTour(text, &error);
    if (!tour) {
        if (error.rfind("line ", 0) != 0) std::abort();
        return 0;
    }
    int line = 0;
    for (const auto& step : tour->steps) {
        if (step.line <= line || step.source.empty()) std::abort();
        line = step.line;
    }
    host::HostOptions options;
    options.profile.screenScale = 1;
    host::HeadlessHost host(options);
    if (!host.launch(std::make_shared<sample::SampleApp>())) std::abort();
    std::string failure;
    if (!host::playTour(host, *tour, {}, &failure) && failure.rfind("line ", 0) != 0) std::abort();
    if (!host.snapshot()) std::abort();
    return 0;
}
