#pragma once
// The demo host's main interface, registered in code: the demo screen alone. The information
// dictionary names it for both idioms.

namespace doruvez {

inline constexpr const char* MainStoryboardName = "MainStoryboard";
inline constexpr const char* InfoButtonLabel = "Info";

// Registers the storyboard; registering again replaces it.
void registerMainStoryboard();

}  // namespace doruvez
