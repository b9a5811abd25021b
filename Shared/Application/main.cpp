// Placeholder entry of the console app until its start-up lands: says what the build holds.
#include "Platform/Foundation/Log.h"

#include <cstdio>

int main(int, char** argv) {
    base::setProcessName(argv[0]);
    std::puts("myVKO: the console app is not built yet.");
    std::puts("This build holds the platform foundation (Platform/Foundation): values and JSON, text,");
    std::puts("formatting, errors and exceptions, the platform log, files, defaults, archives, keychain,");
    std::puts("bundle and the run-loop runtime. Run scripts/test to see it tested.");
    return 0;
}
