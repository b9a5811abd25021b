// The keychain's file as found on disk: a damaged one answers no password, and the store still
// takes and keeps a new one.
#include "Platform/Services/Keychain.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::home();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = sys::Keychain::storePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << fuzzing::text(data, size);
    (void)sys::Keychain::passwordForService("service", "account");
    (void)sys::Keychain::passwordForService("service");
    if (!sys::Keychain::setPassword("secret", "fuzz", "tester")) return 0;  // a file in the way stays
    if (sys::Keychain::passwordForService("fuzz", "tester") != "secret") std::abort();
    sys::Keychain::deleteAllPasswordsForService("fuzz");
    return 0;
}
