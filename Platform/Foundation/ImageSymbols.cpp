#include "Platform/Foundation/ImageSymbols.h"

#include "Platform/Foundation/Dispatch.h"

#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>  // program_invocation_name
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace base {

namespace {

// Below this many symbols dladdr's own reading is cheap enough, and a table not worth its memory.
constexpr std::size_t LeastSymbolsForATable = 2048;

// One image's exported symbols, in the order dladdr prefers them: by address, then by their
// place in the image's symbol table (dladdr keeps the first of several at one address).
class ImageTable {
public:
    // Reads the image's dynamic section; an image without a GNU hash section has no table.
    ImageTable(uintptr_t base, uintptr_t mapStart, uintptr_t mapEnd, const ElfW(Dyn) * dynamic)
        : base_(base), mapStart_(mapStart), mapEnd_(mapEnd), dynamic_(dynamic) {
        build();
    }

    bool isFor(uintptr_t base, const ElfW(Dyn) * dynamic) const { return base == base_ && dynamic == dynamic_; }
    bool usable() const { return usable_; }
    std::size_t symbolCount() const { return entries_.size(); }

    // The symbol dladdr names for the address: of those that hold it, the one at the highest
    // address, the first in the table among equals.
    const ElfW(Sym) * symbolAt(uintptr_t address) const {
        if (address < base_) return nullptr;
        const uintptr_t at = address - base_;
        auto above = std::upper_bound(entries_.begin(), entries_.end(), at,
                                      [](uintptr_t a, const Entry& e) { return a < e.value; });
        const ElfW(Sym)* best = nullptr;
        for (auto i = above - entries_.begin() - 1; i >= 0; --i) {
            const ElfW(Sym)& symbol = symbols_[entries_[static_cast<std::size_t>(i)].index];
            if (best && symbol.st_value != best->st_value) break;
            if (holds(symbol, at)) {
                best = &symbol;
                continue;
            }
            // Nothing further down reaches this address: a symbol holds only its own address
            // when it has no size, and its range otherwise.
            if (!best && symbol.st_value < at && entries_[static_cast<std::size_t>(i)].reach <= at) break;
        }
        return best;
    }

    const char* nameOf(const ElfW(Sym) & symbol) const { return strings_ + symbol.st_name; }

private:
    struct Entry {
        uint32_t value;  // the symbol's, kept here so that sorting and searching stay in the table
        uint32_t index;
        uint32_t reach;  // the furthest end of a sized symbol among this entry and those before it
    };

    // As dladdr: a symbol without a size, or undefined here, holds only its own address.
    static bool holds(const ElfW(Sym) & symbol, uintptr_t at) {
        if (at < symbol.st_value) return false;
        if ((symbol.st_shndx == SHN_UNDEF || symbol.st_size == 0) && at == symbol.st_value) return true;
        return at - symbol.st_value < symbol.st_size;
    }

    // The loader has usually made a dynamic entry's address absolute already; where it has not,
    // the entry is still relative to the image.
    uintptr_t absolute(ElfW(Addr) pointer) const {
        return pointer >= mapStart_ && pointer < mapEnd_ ? pointer : pointer + base_;
    }

    void build() {
        const uint32_t* gnuHash = nullptr;
        std::size_t stringsSize = 0;
        for (const ElfW(Dyn)* entry = dynamic_; entry && entry->d_tag != DT_NULL; ++entry) {
            switch (entry->d_tag) {
                case DT_SYMTAB: symbols_ = reinterpret_cast<const ElfW(Sym)*>(absolute(entry->d_un.d_ptr)); break;
                case DT_STRTAB: strings_ = reinterpret_cast<const char*>(absolute(entry->d_un.d_ptr)); break;
                case DT_STRSZ: stringsSize = entry->d_un.d_val; break;
                case DT_GNU_HASH: gnuHash = reinterpret_cast<const uint32_t*>(absolute(entry->d_un.d_ptr)); break;
                default: break;
            }
        }
        if (!symbols_ || !strings_ || !gnuHash) return;
        // The GNU hash section: bucket count, first hashed symbol, bloom words, shift, the bloom
        // filter, the buckets, then one chain word per hashed symbol (the last of a chain odd).
        const uint32_t bucketCount = gnuHash[0];
        const uint32_t firstHashed = gnuHash[1];
        const uint32_t bloomWords = gnuHash[2];
        const auto* buckets =
            reinterpret_cast<const uint32_t*>(reinterpret_cast<const ElfW(Addr)*>(gnuHash + 4) + bloomWords);
        const uint32_t* chains = buckets + bucketCount;
        uint32_t last = 0;
        for (uint32_t bucket = 0; bucket < bucketCount; ++bucket) last = std::max(last, buckets[bucket]);
        if (last < firstHashed) return;  // no hashed symbols: nothing a table would find
        while ((chains[last - firstHashed] & 1u) == 0) ++last;
        const uint32_t end = last + 1;
        // dladdr looks at the hashed symbols only, and of those at these.
        for (uint32_t index = firstHashed; index < end; ++index) {
            const ElfW(Sym)& symbol = symbols_[index];
            if ((symbol.st_shndx == SHN_UNDEF && symbol.st_value == 0) || symbol.st_shndx == SHN_ABS ||
                ELF64_ST_TYPE(symbol.st_info) == STT_TLS || symbol.st_name >= stringsSize)
                continue;
            // Offsets that do not fit the table's words are left to dladdr.
            if (symbol.st_value + symbol.st_size > std::numeric_limits<uint32_t>::max()) {
                entries_.clear();
                return;
            }
            entries_.push_back(Entry{static_cast<uint32_t>(symbol.st_value), index, 0});
        }
        std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.value != b.value ? a.value < b.value : a.index < b.index;
        });
        uint32_t reach = 0;
        for (Entry& entry : entries_) {
            const ElfW(Sym)& symbol = symbols_[entry.index];
            if (symbol.st_size > 0) reach = std::max(reach, static_cast<uint32_t>(symbol.st_value + symbol.st_size));
            entry.reach = reach;
        }
        usable_ = true;
    }

    const uintptr_t base_;  // what the image's own addresses are offset by
    const uintptr_t mapStart_;
    const uintptr_t mapEnd_;
    const ElfW(Dyn) * const dynamic_;
    const ElfW(Sym) * symbols_ = nullptr;
    const char* strings_ = nullptr;
    std::vector<Entry> entries_;
    bool usable_ = false;
};

struct Tables {
    std::mutex mutex;
    std::vector<std::unique_ptr<ImageTable>> images;
    unsigned long long unloads = 0;  // the loader's count of unloaded images when these were made
};

Tables& tables() {
    static auto* shared = new Tables;  // used by threads that log until the process ends
    return *shared;
}

struct Search {
    uintptr_t address = 0;
    bool anySize = false;
    Dl_info* info = nullptr;
    bool named = false;  // `info` filled from a table
};

// An image's place in memory as the loader reports it.
struct ImageBounds {
    uintptr_t mapStart = UINTPTR_MAX;  // the loader's own bounds: from the first segment's page to the last byte
    uintptr_t mapEnd = 0;
    const ElfW(Dyn) * dynamic = nullptr;
    bool holdsAddress = false;
};

ImageBounds boundsOf(const dl_phdr_info& image, uintptr_t address) {
    static const uintptr_t pageMask = ~(static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE)) - 1);
    ImageBounds bounds;
    for (ElfW(Half) i = 0; i < image.dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = image.dlpi_phdr[i];
        if (segment.p_type == PT_DYNAMIC)
            bounds.dynamic = reinterpret_cast<const ElfW(Dyn)*>(image.dlpi_addr + segment.p_vaddr);
        if (segment.p_type != PT_LOAD) continue;
        const uintptr_t start = image.dlpi_addr + segment.p_vaddr;
        bounds.holdsAddress = bounds.holdsAddress || (address >= start && address - start < segment.p_memsz);
        bounds.mapStart = std::min(bounds.mapStart, start & pageMask);
        bounds.mapEnd = std::max(bounds.mapEnd, start + segment.p_memsz);
    }
    return bounds;
}

// The tables as of the loader's count of unloaded images: those of an older count may be of
// images gone since. Called with the tables' mutex held.
void forgetUnloaded(Tables& shared, unsigned long long unloads) {
    if (unloads == shared.unloads) return;
    shared.images.clear();
    shared.unloads = unloads;
}

// Called for each loaded image while the loader holds its lock, so that no image goes away while
// its table is read (as dladdr holds it); stops at the image that holds the address.
int searchImage(dl_phdr_info* image, size_t, void* data) {
    auto& search = *static_cast<Search*>(data);
    const ImageBounds bounds = boundsOf(*image, search.address);
    const bool inside = bounds.holdsAddress;
    const uintptr_t mapStart = bounds.mapStart, mapEnd = bounds.mapEnd;
    const ElfW(Dyn)* dynamic = bounds.dynamic;
    if (!inside) return 0;
    if (!dynamic) return 1;
    Tables& shared = tables();
    std::lock_guard lock(shared.mutex);
    forgetUnloaded(shared, image->dlpi_subs);
    ImageTable* table = nullptr;
    for (auto& known : shared.images) {
        if (known->isFor(image->dlpi_addr, dynamic)) table = known.get();
    }
    if (!table) {
        shared.images.push_back(std::make_unique<ImageTable>(image->dlpi_addr, mapStart, mapEnd, dynamic));
        table = shared.images.back().get();
    }
    if (!table->usable() || (!search.anySize && table->symbolCount() < LeastSymbolsForATable)) return 1;
    Dl_info& info = *search.info;
    const bool program = !image->dlpi_name || image->dlpi_name[0] == '\0';
    info.dli_fname = program ? program_invocation_name : image->dlpi_name;
    info.dli_fbase = reinterpret_cast<void*>(mapStart);
    info.dli_sname = nullptr;
    info.dli_saddr = nullptr;
    if (const ElfW(Sym)* symbol = table->symbolAt(search.address)) {
        info.dli_sname = table->nameOf(*symbol);
        info.dli_saddr = reinterpret_cast<void*>(image->dlpi_addr + symbol->st_value);
    }
    search.named = true;
    return 1;
}

// Whether a table named the address (the image that holds it has one, and is large enough
// unless `anySize`).
bool lookUp(const void* address, Dl_info& info, bool anySize) {
    Search search{reinterpret_cast<uintptr_t>(address), anySize, &info};
    dl_iterate_phdr(searchImage, &search);
    return search.named;
}

}  // namespace

bool symbolAtAddress(const void* address, Dl_info& info) {
    return lookUp(address, info, false) || dladdr(address, &info) != 0;
}

void loadProgramSymbolsAhead() {
    dispatch::async(dispatch::globalQueue(dispatch::Priority::High), [] {
        // The program is never unloaded, so its table is sorted outside the loader's lock, which
        // every call stack and build id read meanwhile would wait for.
        struct Program {
            uintptr_t base = 0;
            ImageBounds bounds;
            unsigned long long unloads = 0;
        } program;
        dl_iterate_phdr(
            [](dl_phdr_info* image, size_t, void* data) {
                auto& found = *static_cast<Program*>(data);
                found.base = image->dlpi_addr;
                found.bounds = boundsOf(*image, 0);
                found.unloads = image->dlpi_subs;
                return 1;  // the loader lists the program first
            },
            &program);
        if (!program.bounds.dynamic) return;
        auto table = std::make_unique<ImageTable>(program.base, program.bounds.mapStart, program.bounds.mapEnd,
                                                  program.bounds.dynamic);
        Tables& shared = tables();
        std::lock_guard lock(shared.mutex);
        forgetUnloaded(shared, program.unloads);
        for (const auto& known : shared.images) {
            if (known->isFor(program.base, program.bounds.dynamic)) return;  // a search made it first
        }
        shared.images.push_back(std::move(table));
    });
}

namespace detail {

bool symbolAtAddressFromTable(const void* address, Dl_info& info) { return lookUp(address, info, true); }

}  // namespace detail

}  // namespace base
