#pragma once
// The screen drawn frame after frame into one kept image, as the desktop host shows it: each
// update draws again only where a layer of a visible window changed, moved, appeared or went,
// where it was and where it is (with the reach of any shadow cast over it, within the layers
// that clip it), and leaves the other pixels as they are. The pixels come out as a full
// snapshotScreen() would draw them. Main thread only.

#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Image.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace base {
class Object;
}

namespace ui {

class Layer;

class FrameRenderer {
public:
    // Lays out the windows and draws what changed since the last update; answers the areas
    // drawn, in pixels (whole numbers, within the frame), none when nothing changed.
    std::vector<gfx::Rect> update();
    // The next update draws the whole screen.
    void invalidate() { full_ = true; }
    // The pixels drawn so far; the context keeps drawing into the same pixels.
    const gfx::ContextPtr& context() const { return context_; }
    // The pixels as an image (later updates leave it as it is).
    gfx::ImagePtr frame() const;
    // How many updates drew something.
    int framesDrawn() const { return framesDrawn_; }

private:
    struct Record {
        // What the layer itself could draw into, and what it with its sublayers covered on screen.
        gfx::Rect extent;
        gfx::Rect reached;
        std::uint64_t changes = 0;
        std::uint64_t pass = 0;
        std::weak_ptr<const base::Object> owner;
    };
    // The pixels, on screen, of a drawing that an area cutting through it would get wrong (a
    // layer's own content, a group with a shadow, shadow included, or under a rounded clip or a
    // mask), where it was when last drawn and where it is: drawn whole if at all.
    struct Whole {
        gfx::Rect before;
        gfx::Rect now;
    };
    gfx::Rect visit(const Layer& layer, const gfx::AffineTransform& toPixels, bool forced, const gfx::Rect& clip);
    void damage(const gfx::Rect& pixels);

    gfx::ContextPtr context_;
    std::unordered_map<const Layer*, Record> records_;
    std::vector<const Layer*> windows_;
    std::vector<gfx::Rect> damage_;
    std::vector<Whole> wholes_;
    std::uint64_t pass_ = 0;
    int framesDrawn_ = 0;
    bool full_ = true;
};

}  // namespace ui
