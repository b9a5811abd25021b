#pragma once
// The console-information and performance screens' navigation title: a title over a subtitle.
// Kept behind these two calls so that the screens need not know how the title view is made.

#include "Platform/UIKit/ViewController.h"

#include <string>

namespace vko {

// Puts the screen's title view in place.
void installHeaderTitle(ui::ViewController& screen);
void showHeaderTitle(ui::ViewController& screen, const std::string& title, const std::string& subtitle);

}  // namespace vko
