// A defaults suite's file as found on disk: damaged or cut short, it reads as an empty suite, and
// the suite still takes and keeps new values.
#include "Platform/Foundation/UserDefaults.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <fstream>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::home();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string suite = "fuzz.defaults";
    std::ofstream(base::UserDefaults::pathForSuite(suite), std::ios::binary | std::ios::trunc)
        << fuzzing::text(data, size);
    base::UserDefaults defaults(suite);
    defaults.synchronize();
    for (const char* key : {"W2RServerURL", "key", "", "a"}) {
        (void)defaults.objectForKey(key);
        (void)defaults.stringForKey(key);
        (void)defaults.integerForKey(key);
        (void)defaults.doubleForKey(key);
        (void)defaults.boolForKey(key);
    }
    (void)defaults.description();
    defaults.setString("kept", "fuzz");
    if (!defaults.synchronize() || base::UserDefaults(suite).stringForKey("fuzz") != "kept") std::abort();
    defaults.removePersistentDomain(suite);
    return 0;
}
