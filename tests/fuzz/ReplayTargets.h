#pragma once
// The fuzz targets that the replay program of the ordinary build holds: each compiled under names
// of its own, listed by tests/fuzz/CMakeLists.txt.

#include <cstddef>
#include <cstdint>
#include <span>

namespace fuzzing {

struct ReplayTarget {
    const char* name;
    int (*testOneInput)(const std::uint8_t* data, std::size_t size);
    int (*initialize)(int* argc, char*** argv);  // null for a target without one
};

std::span<const ReplayTarget> replayTargets();

}  // namespace fuzzing
