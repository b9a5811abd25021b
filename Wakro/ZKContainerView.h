#pragma once
// The band around the ringtone strip: every point inside it goes to the strip, so a drag anywhere
// on the band moves the strip.

#include "Platform/UIKit/ScrollView.h"
#include "Platform/UIKit/View.h"

#include <memory>

namespace zk {

class ZKContainerView : public ui::View {
public:
    using ui::View::View;
    // As the layout makes it: white at 0.3 behind the strip.
    static std::shared_ptr<ZKContainerView> fromLayout(const gfx::Rect& frame);

    const std::shared_ptr<ui::ScrollView>& scrollview() const { return scrollview_; }
    void setScrollview(std::shared_ptr<ui::ScrollView> scrollview) { scrollview_ = std::move(scrollview); }
    ui::ViewPtr hitTest(gfx::Point point, const ui::Event* event) override;

private:
    std::shared_ptr<ui::ScrollView> scrollview_;
};

}  // namespace zk
