// The fuzz targets without libFuzzer: every file named on the command line, or found in a folder
// named there, goes through the target named first, once, in name order. The ordinary build links
// every target into this program, so that each keeps building and the suite replays its seed
// corpus. A target that finds a fault aborts, which fails the replay; the input's name was printed
// just before.

#include "tests/fuzz/ReplayTargets.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

int main(int argc, char** argv) {
    const fuzzing::ReplayTarget* target = nullptr;
    for (const auto& known : fuzzing::replayTargets())
        if (argc > 1 && std::string_view(argv[1]) == known.name) target = &known;
    if (argc < 3 || !target) {
        std::fprintf(stderr, "usage: %s TARGET INPUT_OR_FOLDER...\ntargets:", argv[0]);
        for (const auto& known : fuzzing::replayTargets()) std::fprintf(stderr, " %s", known.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    std::vector<std::filesystem::path> inputs;
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path given = argv[i];
        std::error_code error;
        if (std::filesystem::is_directory(given, error)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(given, error))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else if (std::filesystem::is_regular_file(given, error)) {
            inputs.push_back(given);
        }
        if (error) {
            std::fprintf(stderr, "replay: cannot read %s: %s\n", argv[i], error.message().c_str());
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 2;
    }
    std::sort(inputs.begin(), inputs.end());
    if (target->initialize) target->initialize(&argc, &argv);
    for (const auto& input : inputs) {
        std::ifstream file(input, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (!file.good() && !file.eof()) {
            std::fprintf(stderr, "replay: cannot read %s\n", input.c_str());
            return 2;
        }
        std::printf("replay: %s (%zu bytes)\n", input.c_str(), bytes.size());
        std::fflush(stdout);
        // A copy of exactly the input's size, as libFuzzer hands it: a read past its end is caught
        // in a sanitized build.
        const std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
        target->testOneInput(exact.data(), exact.size());
    }
    std::printf("replay: %zu inputs\n", inputs.size());
    return 0;
}
