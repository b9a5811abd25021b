#pragma once
// The app's main interface, registered in code: on a phone a navigation controller over the list,
// whose "Cell" prototype pushes the detail screen by the "showDetail" segue; on a pad a split view
// of two navigation controllers, the list's and the detail screen's. The information dictionary
// names the storyboard of each idiom.

namespace mirelo {

inline constexpr const char* PhoneStoryboardName = "MainStoryboard_iPhone";
inline constexpr const char* PadStoryboardName = "MainStoryboard_iPad";
inline constexpr const char* CellIdentifier = "Cell";
inline constexpr const char* ShowDetailSegue = "showDetail";
// The detail screen's description label, found by this tag.
inline constexpr long DetailDescriptionLabelTag = 1;

// Registers both storyboards; registering again replaces them.
void registerMainStoryboards();

}  // namespace mirelo
