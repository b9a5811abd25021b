#pragma once
// The app font: every request for the system font or the bold system font by size, anywhere in
// the process (the SDK's screens and the components' views included), answers "Avenir Book" at
// that size; there is no bold face. Other font requests are left alone.

#include "Platform/Graphics/Font.h"

namespace vko {

inline constexpr const char* AppFontName = "Avenir Book";

gfx::FontPtr systemFontOfSize(double size);
gfx::FontPtr boldSystemFontOfSize(double size);

// Makes the platform's system-font requests answer the app font; the program entry calls it
// before anything draws.
void installAppFont();

}  // namespace vko
