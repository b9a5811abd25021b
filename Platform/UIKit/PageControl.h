#pragma once
// A page indicator: one dot per page, the current one in its own colour, centred in the bounds. A
// tap on the left or right of the current dot moves one page that way and sends value-changed.

#include "Platform/UIKit/Control.h"

#include <optional>

namespace ui {

class PageControl : public Control {
public:
    static constexpr double DotDiameter = 7;
    static constexpr double DotSpacing = 9;

    explicit PageControl(const gfx::Rect& frame = {});

    long numberOfPages() const { return pages_; }
    void setNumberOfPages(long pages);
    // Kept within the pages.
    long currentPage() const { return current_; }
    void setCurrentPage(long page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool on);
    // None: a translucent white (the other dots) and white (the current dot).
    const std::optional<gfx::Color>& pageIndicatorTintColor() const { return dotColor_; }
    void setPageIndicatorTintColor(std::optional<gfx::Color> color);
    const std::optional<gfx::Color>& currentPageIndicatorTintColor() const { return currentColor_; }
    void setCurrentPageIndicatorTintColor(std::optional<gfx::Color> color);

    // The dots' rectangle for that many pages.
    gfx::Size sizeForNumberOfPages(long pages) const;
    gfx::Rect dotRect(long page) const;

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void endTrackingWithTouch(const Touch* touch, const Event* event) override;
    void drawRect(const gfx::Rect& rect) override;

private:
    long pages_ = 0;
    long current_ = 0;
    bool hidesForSinglePage_ = false;
    std::optional<gfx::Color> dotColor_;
    std::optional<gfx::Color> currentColor_;
};

}  // namespace ui
