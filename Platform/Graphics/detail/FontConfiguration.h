#pragma once
// The system's font configuration (fontconfig's files and caches), loaded ahead on a thread of its
// own: reading it takes several milliseconds, which a program's first text would otherwise wait for.

#include <functional>

namespace gfx::detail {

// Starts the load (the first call; later ones do nothing). `first`, for tests, runs on the loading
// thread before the load.
void startLoadingFontConfiguration(std::function<void()> first = nullptr);
// Returns once a load that was started has ended (at once when none was); every use of the
// configuration calls it first, so that no second load runs beside the first.
void awaitFontConfiguration();
// Whether a started load is still under way.
bool isLoadingFontConfiguration();

}  // namespace gfx::detail
