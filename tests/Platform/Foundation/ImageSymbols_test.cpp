/*
 * Compares the symbol lookup made from the images' own tables with the dynamic loader's dladdr,
 * which serves as the reference. Loaded segments are listed first, then addresses in them are put
 * to both lookups, and the file name, base, symbol name and symbol address must agree. The last
 * test does this from several threads while the program's table is being loaded ahead.
 */
#include "Platform/Foundation/ImageSymbols.h"

#include <gtest/gtest.h>
#include <link.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Covers start up to but not including end; image is empty for the main program.
struct Segment {
    std::string image;
    uintptr_t start = 0;
    uintptr_t end = 0;
};

// The loaded segments of this program, libc and the C++ library: code, and data with symbols
// that have no code.
std::vector<Segment> segmentsToSample() {
    std::vector<Segment> segments;
    // The C interface takes a plain function pointer, so the lambda captures nothing and the
    // vector comes in through the void pointer. Returning 0 keeps the walk going; any other value
    // would end it.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            // The loader reports the main program with an empty name, so an empty name is wanted
            // and not skipped.
            const bool wanted = name.empty() || name.find("libc.so") != std::string::npos ||
                                name.find("libstdc++") != std::string::npos;
            if (!wanted) return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& header = info->dlpi_phdr[i];
                if (header.p_type != PT_LOAD) continue;
                // Header addresses are relative to where the image was loaded, so the load base is
                // added. The memory size is used, not the file size, to take in zero-filled data
                // as well.
                const uintptr_t start = info->dlpi_addr + header.p_vaddr;
                static_cast<std::vector<Segment>*>(out)->push_back({name, start, start + header.p_memsz});
            }
            return 0;
        },
        &segments);
    return segments;
}

std::string describe(const Dl_info& info) {
    return std::string(info.dli_fname ? info.dli_fname : "(none)") + " base " +
           std::to_string(reinterpret_cast<uintptr_t>(info.dli_fbase)) + " " +
           (info.dli_sname ? info.dli_sname : "(no symbol)") + " at " +
           std::to_string(reinterpret_cast<uintptr_t>(info.dli_saddr));
}

bool same(const Dl_info& a, const Dl_info& b) {
    // Equal names may be stored in different places, so the text is compared; a null matches only
    // another null.
    auto sameText = [](const char* x, const char* y) { return x == y || (x && y && std::strcmp(x, y) == 0); };
    return sameText(a.dli_fname, b.dli_fname) && a.dli_fbase == b.dli_fbase && sameText(a.dli_sname, b.dli_sname) &&
           a.dli_saddr == b.dli_saddr;
}

// Addresses across every sampled segment (a stride that lands inside functions, on their first
// bytes and in the gaps between them), and each found symbol's first byte and the bytes around it.
TEST(ImageSymbols, TheTableNamesEveryAddressAsTheLoaderDoes) {
    const auto segments = segmentsToSample();
    ASSERT_GE(segments.size(), 3u);
    int compared = 0, named = 0, mismatches = 0;
    for (const Segment& segment : segments) {
        // Gives roughly 1500 samples a segment, whatever its size. A segment of 2097152 bytes
        // gives 1398, made odd as 1399, so the samples do not keep to aligned addresses.
        const uintptr_t stride = std::max<uintptr_t>(1, (segment.end - segment.start) / 1500) | 1;
        for (uintptr_t address = segment.start; address < segment.end; address += stride) {
            std::vector<uintptr_t> probes{address};
            Dl_info expected{};
            // This first lookup serves to find where the symbol starts. The byte before it belongs
            // to a neighbour or a gap, which is where an off-by-one in the table search would
            // show.
            if (dladdr(reinterpret_cast<void*>(address), &expected) != 0 && expected.dli_saddr) {
                const auto start = reinterpret_cast<uintptr_t>(expected.dli_saddr);
                probes.insert(probes.end(), {start - 1, start, start + 1});
            }
            for (uintptr_t probe : probes) {
                Dl_info wanted{};
                const bool loaderFound = dladdr(reinterpret_cast<void*>(probe), &wanted) != 0;
                Dl_info got{};
                const bool tableFound = base::detail::symbolAtAddressFromTable(reinterpret_cast<void*>(probe), got);
                ++compared;
                // Where the loader finds no image the table must find none either, and there are
                // no fields to compare.
                if (!loaderFound) {
                    EXPECT_FALSE(tableFound) << std::hex << probe;
                    continue;
                }
                ASSERT_TRUE(tableFound) << segment.image << " " << std::hex << probe;
                named += wanted.dli_sname != nullptr;
                // Every mismatch is counted but only the first ten are described, so a broad
                // failure does not flood the output.
                if (!same(wanted, got) && ++mismatches <= 10)
                    ADD_FAILURE() << std::hex << probe << ": the loader says " << describe(wanted) << ", the table "
                                  << describe(got);
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << compared;
    // Two lookups that both find no symbol also agree, so at least a quarter of the probes must
    // have had a name for the agreement to mean something.
    EXPECT_GT(named, compared / 4) << "too few addresses had a symbol to show anything";
}

TEST(ImageSymbols, AnAddressInNoImageIsNotFound) {
    std::vector<char> heap(64);
    // Null and a heap block lie in no loaded image, so both lookups have to say no.
    for (const void* address : {static_cast<const void*>(nullptr), static_cast<const void*>(heap.data())}) {
        Dl_info info{};
        EXPECT_FALSE(base::symbolAtAddress(address, info));
        EXPECT_FALSE(base::detail::symbolAtAddressFromTable(address, info));
    }
}

// The program's table sorted on a worker while threads name its addresses: each answer is the
// loader's, whether the table was ready or still being made.
TEST(ImageSymbols, NamesFoundWhileTheProgramsTableLoadsAheadAreTheLoaders) {
    // Nothing here waits for the loading to finish, so the threads below may ask before, during or
    // after it.
    base::loadProgramSymbolsAhead();
    std::vector<const void*> addresses;
    for (const Segment& segment : segmentsToSample()) {
        if (!segment.image.empty()) continue;
        for (uintptr_t address = segment.start; address < segment.end; address += (segment.end - segment.start) / 64)
            addresses.push_back(reinterpret_cast<const void*>(address));
    }
    ASSERT_FALSE(addresses.empty());
    // One counter for each thread, so they need no lock; they are read after the joins. The index
    // is captured by value because the loop changes it while the threads run.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> namers;
    for (size_t t = 0; t < mismatches.size(); ++t) {
        namers.emplace_back([&, t] {
            for (const void* address : addresses) {
                Dl_info wanted{}, got{};
                const bool loaderFound = dladdr(address, &wanted) != 0;
                // The fields are compared only when the loader found an image, as otherwise they
                // hold nothing to compare.
                if (base::symbolAtAddress(address, got) != loaderFound || (loaderFound && !same(wanted, got)))
                    ++mismatches[t];
            }
        });
    }
    for (auto& namer : namers) namer.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
