#pragma once
// Facts about the running program and system that both SDK editions report: the main
// executable's build id, the processor architecture and the system version as one number.

#include <cstddef>
#include <string>

namespace sys {

// The GNU build-id of the main executable: 32 lower-case hex digits for a 16-byte id, else the
// id's hex; empty when there is none. Cached.
std::string executableBuildId();
// The build id in a block of ELF notes (as the loader maps them), in executableBuildId's form;
// empty when no GNU build-id note is there.
std::string buildIdFromNotes(const void* notes, std::size_t size);
// "x86_64", "arm64", ...: the machine name of the running system. Cached.
std::string architectureName();
// A version text as major × 10000 + minor × 100 + patch; further parts are ignored ("8.0" is 80000).
unsigned int versionNumber(const std::string& text);

}  // namespace sys
