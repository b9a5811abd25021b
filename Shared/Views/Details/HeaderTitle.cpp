/*
 * Passes the title to the screen's own setTitle; the subtitle is not shown.
 */
#include "Shared/Views/Details/HeaderTitle.h"

namespace vko {

void installHeaderTitle(ui::ViewController&) {}

void showHeaderTitle(ui::ViewController& screen, const std::string& title, const std::string&) { screen.setTitle(title); }

}  // namespace vko
