/*
 * Looks up one face by name for both weights, and hands that name to the platform as well.
 */
#include "Shared/Application/UIFont+System.h"

namespace vko {

gfx::FontPtr systemFontOfSize(double size) { return gfx::Font::named(AppFontName, size); }

gfx::FontPtr boldSystemFontOfSize(double size) { return gfx::Font::named(AppFontName, size); }

void installAppFont() { gfx::Font::setSystemFontNames(AppFontName, AppFontName); }

}  // namespace vko
