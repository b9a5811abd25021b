// PNG out of cairo image surfaces for pictures that are looked at rather than kept or sent (the
// hosts' snapshots): every row takes the "up" filter and zlib works at level 3, which writes
// about three times faster than cairo's own writer (it tries every filter on every row) for files
// 5 to 20% larger. The pixels are cairo's writer's to the byte: straight (not premultiplied)
// RGBA, or RGB for opaque surfaces.
//
// A screen's picture is compressed in bands of rows side by side on the global queues, each band
// a deflate stream of its own ended on a byte boundary, which joined make one zlib stream (its
// checksum combined from the bands'). The calling thread takes bands too, so the picture is
// written even when no worker comes.

#include "Platform/Foundation/Dispatch.h"

#include <cairo.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace gfx::detail {

namespace {

constexpr int CompressionLevel = 3;
// Bands smaller than this are not worth a thread's wake-up.
constexpr std::size_t LeastBandBytes = 256 * 1024;
constexpr std::size_t MostBands = 8;
constexpr std::uint8_t UpFilter = 2;

// One row of cairo words (alpha, red, green, blue from the high byte) as PNG bytes.
void convertRow(const std::uint32_t* words, int width, bool alpha, std::uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t word = words[x];
        const std::uint32_t a = word >> 24, r = (word >> 16) & 0xff, g = (word >> 8) & 0xff, b = word & 0xff;
        if (!alpha) {
            out[0] = static_cast<std::uint8_t>(r);
            out[1] = static_cast<std::uint8_t>(g);
            out[2] = static_cast<std::uint8_t>(b);
            out += 3;
            continue;
        }
        if (a == 0) {
            out[0] = out[1] = out[2] = out[3] = 0;
        } else if (a == 255) {
            out[0] = static_cast<std::uint8_t>(r);
            out[1] = static_cast<std::uint8_t>(g);
            out[2] = static_cast<std::uint8_t>(b);
            out[3] = 255;
        } else {
            out[0] = static_cast<std::uint8_t>((r * 255 + a / 2) / a);
            out[1] = static_cast<std::uint8_t>((g * 255 + a / 2) / a);
            out[2] = static_cast<std::uint8_t>((b * 255 + a / 2) / a);
            out[3] = static_cast<std::uint8_t>(a);
        }
        out += 4;
    }
}

struct Picture {
    const unsigned char* pixels;
    int width;
    int height;
    int stride;
    bool alpha;
    std::size_t rowBytes() const { return static_cast<std::size_t>(width) * (alpha ? 4 : 3); }
    const std::uint32_t* row(int y) const {
        return reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
    }
};

struct Band {
    int firstRow = 0;
    int endRow = 0;
    bool last = false;
    // Left uninitialised: of zlib's bound for the band, most is never written, nor its pages touched.
    std::unique_ptr<std::uint8_t[]> deflated;
    std::size_t deflatedSize = 0;
    uLong adler = 1;  // of the band's filtered rows
    uLong length = 0;
    bool ok = false;
};

// The band's rows, filtered, as a raw deflate stream: ended with an empty stored block unless it
// is the picture's last band, whose final block ends the whole stream.
void compressBand(const Picture& picture, Band& band) {
    const std::size_t rowBytes = picture.rowBytes();
    std::vector<std::uint8_t> previous(rowBytes, 0), current(rowBytes), filtered(rowBytes + 1);
    if (band.firstRow > 0) convertRow(picture.row(band.firstRow - 1), picture.width, picture.alpha, previous.data());
    z_stream stream{};
    if (deflateInit2(&stream, CompressionLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    const uLong bound = deflateBound(&stream, static_cast<uLong>((rowBytes + 1) * (band.endRow - band.firstRow))) + 16;
    // zlib counts its output in 32 bits: a larger band is left to the usual writer.
    if (bound > UINT32_MAX) {
        deflateEnd(&stream);
        return;
    }
    band.deflated.reset(new (std::nothrow) std::uint8_t[bound]);
    if (!band.deflated) {
        deflateEnd(&stream);
        return;
    }
    stream.next_out = band.deflated.get();
    stream.avail_out = static_cast<uInt>(bound);
    filtered[0] = UpFilter;
    bool ok = true;
    for (int y = band.firstRow; y < band.endRow && ok; ++y) {
        convertRow(picture.row(y), picture.width, picture.alpha, current.data());
        for (std::size_t i = 0; i < rowBytes; ++i)
            filtered[i + 1] = static_cast<std::uint8_t>(current[i] - previous[i]);
        current.swap(previous);
        band.adler = adler32(band.adler, filtered.data(), static_cast<uInt>(filtered.size()));
        band.length += static_cast<uLong>(filtered.size());
        stream.next_in = filtered.data();
        stream.avail_in = static_cast<uInt>(filtered.size());
        ok = deflate(&stream, Z_NO_FLUSH) == Z_OK && stream.avail_in == 0;
    }
    if (ok) {
        const int end = deflate(&stream, band.last ? Z_FINISH : Z_SYNC_FLUSH);
        ok = band.last ? end == Z_STREAM_END : end == Z_OK;
    }
    band.deflatedSize = bound - stream.avail_out;
    deflateEnd(&stream);
    band.ok = ok;
}

// Bands taken in turn by whichever thread comes first, the caller among them.
struct Job {
    Picture picture;
    std::vector<Band> bands;
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable done;
    std::size_t finished = 0;

    void work() {
        for (std::size_t i = next.fetch_add(1); i < bands.size(); i = next.fetch_add(1)) {
            compressBand(picture, bands[i]);
            std::lock_guard lock(mutex);
            if (++finished == bands.size()) done.notify_all();
        }
    }
};

void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// One chunk whose data are the given pieces one after another.
void appendChunk(std::vector<std::uint8_t>& out, const char* type,
                 std::initializer_list<std::pair<const std::uint8_t*, std::size_t>> pieces) {
    std::size_t length = 0;
    for (const auto& piece : pieces) length += piece.second;
    appendBigEndian(out, static_cast<std::uint32_t>(length));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    for (const auto& piece : pieces) out.insert(out.end(), piece.first, piece.first + piece.second);
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    appendBigEndian(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

// None for surfaces of other formats, or on an error: the caller writes those the usual way.
std::vector<std::uint8_t> encodeQuickPNG(cairo_surface_t* surface) {
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    if ((format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) || width <= 0 || height <= 0 || !pixels)
        return {};
    auto job = std::make_shared<Job>();
    job->picture = {pixels, width, height, cairo_image_surface_get_stride(surface), format == CAIRO_FORMAT_ARGB32};
    const std::size_t filteredBytes = (job->picture.rowBytes() + 1) * static_cast<std::size_t>(height);
    const std::size_t mostBands = std::min<std::size_t>(MostBands, std::max(1u, std::thread::hardware_concurrency()));
    const std::size_t bands = std::min(std::clamp<std::size_t>(filteredBytes / LeastBandBytes, 1, mostBands),
                                       static_cast<std::size_t>(height));
    job->bands.resize(bands);
    for (std::size_t i = 0; i < bands; ++i) {
        job->bands[i].firstRow = static_cast<int>(static_cast<std::size_t>(height) * i / bands);
        job->bands[i].endRow = static_cast<int>(static_cast<std::size_t>(height) * (i + 1) / bands);
        job->bands[i].last = i + 1 == bands;
    }
    for (std::size_t i = 1; i < bands; ++i)
        base::dispatch::async(base::dispatch::globalQueue(base::dispatch::Priority::High), [job] { job->work(); });
    job->work();
    {
        std::unique_lock lock(job->mutex);
        job->done.wait(lock, [&] { return job->finished == job->bands.size(); });
    }

    uLong adler = 1;
    for (const Band& band : job->bands) {
        if (!band.ok) return {};
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.length));
    }
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    appendBigEndian(header, static_cast<std::uint32_t>(width));
    appendBigEndian(header, static_cast<std::uint32_t>(height));
    // Bits per sample, RGBA or RGB, then deflate, adaptive filters and no interlace.
    header.insert(header.end(), {8, static_cast<std::uint8_t>(job->picture.alpha ? 6 : 2), 0, 0, 0});
    appendChunk(out, "IHDR", {{header.data(), header.size()}});
    // The zlib stream's header says "fast" for its level; its checksum ends the last chunk.
    const std::uint8_t zlibHeader[2] = {0x78, 0x5e};
    std::vector<std::uint8_t> checksum;
    appendBigEndian(checksum, static_cast<std::uint32_t>(adler));
    for (std::size_t i = 0; i < bands; ++i) {
        const Band& band = job->bands[i];
        const bool first = i == 0, last = i + 1 == bands;
        appendChunk(out, "IDAT",
                    {{zlibHeader, first ? sizeof zlibHeader : 0},
                     {band.deflated.get(), band.deflatedSize},
                     {checksum.data(), last ? checksum.size() : 0}});
    }
    appendChunk(out, "IEND", {});
    return out;
}

}  // namespace gfx::detail
