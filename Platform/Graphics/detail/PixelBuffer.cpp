/*
 * Compares an image's stride times height with the huge page size: below it cairo allocates the
 * pixels, from it upward they get an anonymous mapping. That mapping travels with the surface as
 * user data, so cairo unmaps it when the last reference goes. If mapping or attaching fails,
 * cairo's own allocation is the fallback.
 */
#include "Platform/Graphics/detail/PixelBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>

namespace gfx::detail {

namespace {

// The kernel's huge page (2 MB on x86-64); the sysfs value where it says otherwise.
std::size_t hugePageSize() {
    static const std::size_t size = [] {
        std::size_t bytes = 0;
        std::ifstream in("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size");
        // A missing file, a value under 4096 or one that is no power of two gives 2 MB; the mask
        // in mapAligned needs a power of two.
        if (!(in >> bytes) || bytes < 4096 || (bytes & (bytes - 1)) != 0) bytes = std::size_t{2} << 20;
        return bytes;
    }();
    return size;
}

struct Mapping {
    void* base;
    std::size_t length;
};

const cairo_user_data_key_t MappingKey{};

void unmap(void* data) {
    auto* mapping = static_cast<Mapping*>(data);
    munmap(mapping->base, mapping->length);
    delete mapping;
}

// `length` bytes starting on a huge-page boundary, advised to be backed by huge pages; none when
// the address space says no.
void* mapAligned(std::size_t length, std::size_t alignment) {
    // One alignment extra guarantees an aligned start with room behind it. For 4 MB aligned to 2
    // MB, a reservation of 6 MB at 5 MB keeps 6 to 10 MB and returns 1 MB at each end.
    std::size_t reserved = length + alignment;
    void* raw = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    auto start = reinterpret_cast<std::uintptr_t>(raw);
    std::uintptr_t aligned = (start + alignment - 1) & ~(std::uintptr_t{alignment} - 1);
    if (aligned > start) munmap(raw, aligned - start);
    std::size_t tail = start + reserved - (aligned + length);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + length), tail);
    // Only advice: without huge pages the mapping is an ordinary one.
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

cairo_surface_t* newImageSurface(cairo_format_t format, int width, int height) {
    int stride = cairo_format_stride_for_width(format, width);
    // Tested before the casts to size_t, which would turn a negative value into a huge one.
    if (width <= 0 || height <= 0 || stride <= 0) return cairo_image_surface_create(format, width, height);
    std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    std::size_t huge = hugePageSize();
    if (bytes < huge) return cairo_image_surface_create(format, width, height);
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Whole pages, because munmap needs a page-aligned address for the tail: 2,800,000 bytes
    // become 2,801,664 with 4096-byte pages.
    std::size_t length = (bytes + page - 1) & ~(page - 1);
    void* pixels = mapAligned(length, huge);
    if (!pixels) return cairo_image_surface_create(format, width, height);
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), format, width, height, stride);
    auto* mapping = new Mapping{pixels, length};
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &MappingKey, mapping, unmap) != CAIRO_STATUS_SUCCESS) {
        // The user data was not attached here, so destroying the surface does not unmap; the
        // mapping is released by hand afterwards.
        cairo_surface_destroy(surface);
        unmap(mapping);
        return cairo_image_surface_create(format, width, height);
    }
    return surface;
}

}  // namespace gfx::detail
