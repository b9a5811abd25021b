#pragma once
// What the report's strip of screenshots tells the screen: one pressed or removed.

#include <cstdint>

namespace qrn {

class QRNScreenshotListViewDelegate {
public:
    virtual ~QRNScreenshotListViewDelegate() = default;
    virtual void onScreenshotPressedAtIndex(std::int32_t index) = 0;
    virtual void onScreenshotRemovedAtIndex(std::int32_t index) = 0;
};

}  // namespace qrn
