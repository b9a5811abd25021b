#pragma once
// A table view's separator settings only; rows, sections and cells come later.

#include "Platform/UIKit/View.h"

#include <optional>

namespace ui {

class TableView : public View {
public:
    explicit TableView(const gfx::Rect& frame = {});
    static std::shared_ptr<TableView> make(const gfx::Rect& frame = {});

    // Where separators start and end across the width; 15 points at the left by default.
    gfx::EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(gfx::EdgeInsets inset) { separatorInset_ = inset; }
    gfx::Color separatorColor() const { return separatorColor_; }
    // None restores the default grey.
    void setSeparatorColor(std::optional<gfx::Color> color);

private:
    gfx::EdgeInsets separatorInset_{0, 15, 0, 0};
    gfx::Color separatorColor_;
};

}  // namespace ui
