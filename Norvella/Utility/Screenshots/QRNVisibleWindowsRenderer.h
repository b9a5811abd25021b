#pragma once
// Draws every visible window of the host app into one image (encoded bytes, as screenshots keep
// them). The drawing comes with the screenshot work; until then there is no image to give.

#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>

namespace qrn {

class QRNVisibleWindowsRenderer : public base::Object {
public:
    // Main thread only. None while nothing can be drawn.
    virtual std::optional<std::string> renderVisibleWindowsIntoImage() { return std::nullopt; }
};

}  // namespace qrn
