#pragma once
// The desktop host's kept frame beside a fresh drawing of the same moment: a desktop host on SDL's
// display-less driver, made beside a headless host of the same device (which keeps the virtual
// clock and the input), draws after each frame's time as the real window does; each frame is
// compared with a full snapshot. Made before the scene's windows (it starts the app afresh).

#include "Platform/Graphics/Image.h"
#include "Platform/Host/DesktopHost.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Services/DeviceProfile.h"
#include "Platform/UIKit/Rendering.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace testsupport {

// How many pixels differ between two opaque images of one size, and the box around them.
struct FrameDifference {
    long pixels = 0;
    int minX = 0, minY = 0, maxX = -1, maxY = -1;
    std::string description() const {
        if (pixels == 0) return "none";
        return std::to_string(pixels) + " pixels in " + std::to_string(minX) + "," + std::to_string(minY) + " - " +
               std::to_string(maxX) + "," + std::to_string(maxY);
    }
};

inline FrameDifference frameDifference(const gfx::ImagePtr& a, const gfx::ImagePtr& b) {
    FrameDifference d;
    if (!a || !b || a->pixelWidth() != b->pixelWidth() || a->pixelHeight() != b->pixelHeight()) {
        d.pixels = -1;
        return d;
    }
    cairo_surface_t* sa = a->surface();
    cairo_surface_t* sb = b->surface();
    cairo_surface_flush(sa);
    cairo_surface_flush(sb);
    const std::size_t rowBytes = static_cast<std::size_t>(a->pixelWidth()) * 4;
    for (int y = 0; y < a->pixelHeight(); ++y) {
        auto* ra = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(sa) +
                                                          y * cairo_image_surface_get_stride(sa));
        auto* rb = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(sb) +
                                                          y * cairo_image_surface_get_stride(sb));
        if (std::memcmp(ra, rb, rowBytes) == 0) continue;
        for (int x = 0; x < a->pixelWidth(); ++x) {
            // An opaque image's unused byte carries nothing.
            if (((ra[x] ^ rb[x]) & 0xFFFFFF) == 0) continue;
            if (d.pixels++ == 0) {
                d.minX = d.maxX = x;
                d.minY = d.maxY = y;
            }
            d.minX = std::min(d.minX, x);
            d.maxX = std::max(d.maxX, x);
            d.minY = std::min(d.minY, y);
            d.maxY = std::max(d.maxY, y);
        }
    }
    return d;
}

class DesktopFrames {
public:
    explicit DesktopFrames(const sys::DeviceProfile& profile) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        host::DesktopOptions options;
        options.profile = profile;
        desktop_ = std::make_unique<host::DesktopHost>(options);
        base::ErrorPtr error;
        opened_ = desktop_->open(&error);
        if (!opened_) failure_ = error ? error->description() : "the window did not open";
    }
    bool opened() const { return opened_; }
    const std::string& failure() const { return failure_; }
    host::DesktopHost& desktop() { return *desktop_; }

    // Lets the seconds pass on the headless host's clock a frame at a time, the desktop drawing
    // what changed after each; every sixth frame shown, and the last, must equal a fresh
    // snapshot of its moment (a stale pixel stays until something draws over it). The first
    // frame that differs fails the test with the moment's name.
    bool play(host::HeadlessHost& host, double seconds, const std::string& what) {
        const int frames = std::max(1, static_cast<int>(std::ceil(seconds * 60 - 1e-9)));
        for (int frame = 1; frame <= frames; ++frame) {
            host.advance(seconds / frames);
            if (frame % 6 != 0 && frame != frames) {
                draw();
                continue;
            }
            if (!matches(what + " at frame " + std::to_string(frame) + " of " + std::to_string(frames))) return false;
        }
        return true;
    }
    // Draws what changed now, as the window does when the run loop has run out of work.
    void draw() {
        if (!desktop_->lastFrame()) desktop_->renderFrame();
        desktop_->renderIfChanged();
    }
    // Draws what changed now and compares the frame shown with a fresh snapshot.
    bool matches(const std::string& what) {
        draw();
        ++compared_;
        FrameDifference difference = frameDifference(desktop_->lastFrame(), ui::snapshotScreen());
        EXPECT_EQ(difference.pixels, 0) << what << ": " << difference.description();
        return difference.pixels == 0;
    }
    int compared() const { return compared_; }
    // Writes the frame shown as "<folder>/<name>.png", for a person to look at.
    void saveFrame(const std::string& folder, const std::string& name) {
        ASSERT_TRUE(desktop_->lastFrame()) << name;
        std::filesystem::create_directories(folder);
        auto png = desktop_->lastFrame()->pngData();
        std::ofstream(folder + "/" + name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }

private:
    std::unique_ptr<host::DesktopHost> desktop_;
    bool opened_ = false;
    std::string failure_;
    int compared_ = 0;
};

}  // namespace testsupport
