#pragma once
// The state colour of a partition or virtual I/O server, by exact comparison of its state text.

#include "Platform/Graphics/Color.h"

#include <string>

namespace vko {

// "running" green, "not activated" the inactive grey, "error" dark red, anything else orange.
gfx::Color partitionStateColor(const std::string& state);

}  // namespace vko
