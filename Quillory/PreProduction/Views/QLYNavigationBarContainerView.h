#pragma once
// A themed QLYNavigationBar above a content view, with an (empty) separator image between them;
// or, when floating, the bar lying over content that fills the whole view. The bar is 45 points
// high in portrait and on a pad, 30 on a phone in landscape, and 0 while hidden (unless floating).
// Main thread only (ui::View's setters, which it changes its views through, check it).

#include "Quillory/PreProduction/Views/QLYNavigationBar.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/View.h"

#include <memory>

namespace qly {

class QLYNavigationBarContainerView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QLYNavigationBarContainerView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}
    // initWithContentView:withEnabledNavigationBarShadow:
    static std::shared_ptr<QLYNavigationBarContainerView> make(const ui::ViewPtr& contentView, bool shadowEnabled);

    const std::shared_ptr<QLYNavigationBar>& navigationBar() const { return navigationBar_; }
    const ui::ViewPtr& contentView() const { return contentView_; }
    // Takes the place of the current content, below the bar.
    void setContentView(const ui::ViewPtr& view);
    bool floatingNavigationBar() const { return floatingNavigationBar_; }
    void setFloatingNavigationBar(bool floating) { floatingNavigationBar_ = floating; }
    const std::shared_ptr<ui::ImageView>& navigationBarSeparatorImageView() const { return separatorImageView_; }
    // The separator shows the image at the image's size.
    void setNavigationBarSeparatorImage(gfx::ImagePtr image);

    // The bar counts as visible while its alpha is not 0; asking for the state it has does
    // nothing. Animated, the change takes the theme's overlay visibility duration.
    void setNavigationBarVisible(bool visible, bool animated);

    void layoutSubviews() override;

private:
    std::shared_ptr<QLYNavigationBar> navigationBar_;
    std::shared_ptr<ui::ImageView> separatorImageView_;
    ui::ViewPtr contentView_;
    bool floatingNavigationBar_ = false;
};

}  // namespace qly
