/*
 * Picks a colour by exact, case-sensitive match, so "Running" or an empty state falls through to
 * orange.
 */
#include "Shared/Views/Lists/StateColours.h"

#include "Shared/Application/UIColor+Tarno.h"

namespace vko {

gfx::Color partitionStateColor(const std::string& state) {
    if (state == "running") return successGreen();
    if (state == "not activated") return failedRed();
    if (state == "error") return errorRed();
    return gfx::Color::orangeColor();
}

}  // namespace vko
