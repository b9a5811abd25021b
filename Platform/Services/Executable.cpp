/*
 * Derives facts about the running program and system. The build id comes from walking the ELF
 * notes of the first object the loader reports, and it and the machine name are computed once, on
 * first use, then returned as copies. The version conversion is a plain calculation with no shared
 * state.
 */
#include "Platform/Services/Executable.h"

#include "Platform/Foundation/Text.h"

#include <elf.h>
#include <link.h>
#include <sys/utsname.h>

#include <cmath>
#include <cstring>

namespace sys {

namespace {

std::string buildIdHex(const unsigned char* bytes, std::size_t count) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

// Rounds up to a multiple of the alignment: with 4, a value of 5 becomes 8 and 8 stays 8.
std::size_t noteAlignUp(std::size_t value, std::size_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

std::string buildIdFromAlignedNotes(const void* notes, std::size_t size, std::size_t alignment) {
    const auto* bytes = static_cast<const unsigned char*>(notes);
    std::size_t offset = 0;
    while (bytes && offset + sizeof(ElfW(Nhdr)) <= size) {
        ElfW(Nhdr) header;
        std::memcpy(&header, bytes + offset, sizeof header);
        std::size_t nameOffset = offset + sizeof header;
        // Name and descriptor are each padded to the alignment. With alignment 4, a note at offset
        // 0 with a 4-byte name and a 20-byte descriptor has its descriptor at 12 + 4 = 16 and the
        // next note at 36.
        std::size_t descOffset = nameOffset + noteAlignUp(header.n_namesz, alignment);
        std::size_t next = descOffset + noteAlignUp(header.n_descsz, alignment);
        // descOffset is compared first, so that size - descOffset cannot wrap below zero.
        if (descOffset > size || header.n_descsz > size - descOffset) break;  // a cut note ends the walk
        // The name's length of 4 counts its terminating null, which the comparison includes.
        if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 &&
            std::memcmp(bytes + nameOffset, "GNU", 4) == 0) {
            return buildIdHex(bytes + descOffset, header.n_descsz);
        }
        offset = next;
    }
    return {};
}

int findMainBuildId(struct dl_phdr_info* info, size_t, void* data) {
    auto* result = static_cast<std::string*>(data);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_NOTE) continue;
        // Segments aligned to 8 pad their notes to 8; every other alignment value is read as 4.
        std::size_t alignment = segment.p_align == 8 ? 8 : 4;
        *result = buildIdFromAlignedNotes(reinterpret_cast<const void*>(info->dlpi_addr + segment.p_vaddr),
                                          segment.p_memsz, alignment);
        // A program may have several note segments, so the search goes on until one yields an id.
        if (!result->empty()) break;
    }
    return 1;  // the first object the loader reports is the main executable
}

}  // namespace

std::string executableBuildId() {
    static const std::string& uuid = *new std::string([] {
        std::string found;
        dl_iterate_phdr(findMainBuildId, &found);
        return found;
    }());  // never destroyed: threads read it while the process quits
    return uuid;
}

std::string buildIdFromNotes(const void* notes, std::size_t size) { return buildIdFromAlignedNotes(notes, size, 4); }

std::string architectureName() {
    static const std::string& name = *new std::string([] {
        struct utsname system {};
        if (uname(&system) != 0) return std::string();
        std::string machine = system.machine;
        // Only this name is translated; others pass unchanged, and a failed uname leaves an empty
        // name cached.
        return machine == "aarch64" ? std::string("arm64") : machine;
    }());  // never destroyed, as the build id
    return name;
}

unsigned int versionNumber(const std::string& text) {
    float sum = 0;
    std::size_t start = 0;
    for (int i = 0; i < 3 && start <= text.size(); ++i) {
        std::size_t end = text.find('.', start);
        if (end == std::string::npos) end = text.size();
        int component = base::intValue(std::string_view(text).substr(start, end - start));
        // The exponents run 4, 2, 0, so "7.1.2" gives 70000 + 100 + 2 = 70102. For "7.1" the start
        // moves past the end after two parts and the loop stops at 70100.
        sum += static_cast<float>(component) * std::pow(10.0f, static_cast<float>(4 - 2 * i));
        start = end + 1;
    }
    // A negative sum becomes 0, since converting a negative float to unsigned is undefined.
    return sum > 0 ? static_cast<unsigned int>(sum) : 0;
}

}  // namespace sys
