#pragma once
// The two-line title of the console app's data screens: a title over a smaller subtitle (the time
// the appliance published the feed, "updating..." while it loads), in the navigation item's title
// view. Main thread only (ui::View's setters, which it changes its views through, check it).

#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/ViewController.h"

#include <string>

namespace vko {

inline constexpr const char* UpdatingSubtitle = "updating...";

// Makes the 200 x 44 title view with its two labels ("Title", "Subtitle") the controller's title
// view.
void setCustomNavigationBar(ui::ViewController& controller);
// Writes the texts into the two labels; a controller without that title view gets one first.
void setHeaderTitle(ui::ViewController& controller, const std::string& title, const std::string& subtitle);

// The two labels of the title view; none before setCustomNavigationBar.
std::shared_ptr<ui::Label> headerTitleLabel(ui::ViewController& controller);
std::shared_ptr<ui::Label> headerSubtitleLabel(ui::ViewController& controller);

}  // namespace vko
