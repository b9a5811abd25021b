// Placeholder entry of the console app until its start-up lands: says what the build holds.
#include "Platform/Foundation/Log.h"

#include <cstdio>

int main(int, char** argv) {
    base::setProcessName(argv[0]);
    std::puts("myVKO: the console app is not built yet.");
    std::puts("This build holds the platform layer (foundation, services, graphics, UI kit, headless and");
    std::puts("desktop hosts), the feedback SDK's core and UI groundwork, and this app's appliance data");
    std::puts("core (REST client, store, demo data). Run scripts/test to see them tested.");
    return 0;
}
