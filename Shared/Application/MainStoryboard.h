#pragma once
// The storyboard "Main", registered in code: the passcode screen as the initial scene, the main
// view (a tab bar holding the appliance list in a navigation controller), the settings and
// passcode-form scenes and the three about screens, and the segue "showMainView".

namespace vko {

inline constexpr const char* MainStoryboardName = "Main";
inline constexpr const char* MainViewScene = "mainView";

void registerMainStoryboard();

}  // namespace vko
