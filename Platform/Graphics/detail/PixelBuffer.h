#pragma once
// Image surfaces whose pixels are ours to place. A large picture (a frame, a full-screen page)
// is mapped on its own and asks the kernel for huge pages: touching 4 MB of new pixels then takes
// a few page faults instead of a thousand, which is most of the cost of a first frame on a
// virtual machine. Smaller ones are cairo's usual surfaces. Either way the pixels start zeroed.

#include <cairo.h>

namespace gfx::detail {

// A new image surface (check its status, as with cairo_image_surface_create).
cairo_surface_t* newImageSurface(cairo_format_t format, int width, int height);

}  // namespace gfx::detail
