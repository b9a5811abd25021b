#pragma once
// The view of the SDK screens that carry a bar: a themed navigation bar with a line below it
// above the content view, or, when floating, lying over content that fills the whole view. The
// bar is 45 points high in portrait and on a pad, 30 on a phone in landscape. Main thread only (ui::View's setters,
// which it changes its views through, check it).

#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/NavigationBar.h"
#include "Platform/UIKit/View.h"

#include <memory>

namespace qrn {

class QRNNavigationBarContainerView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNNavigationBarContainerView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}
    // initWithContentView: a bar styled by the current theme, the empty separator line, the content.
    static std::shared_ptr<QRNNavigationBarContainerView> make(const ui::ViewPtr& contentView);

    const std::shared_ptr<ui::NavigationBar>& navigationBar() const { return navigationBar_; }
    void setNavigationBar(std::shared_ptr<ui::NavigationBar> bar) { navigationBar_ = std::move(bar); }
    const ui::ViewPtr& contentView() const { return contentView_; }
    // Takes the place of the current content, below the bar.
    void setContentView(const ui::ViewPtr& view);
    bool floatingNavigationBar() const { return floatingNavigationBar_; }
    void setFloatingNavigationBar(bool floating) { floatingNavigationBar_ = floating; }
    const std::shared_ptr<ui::ImageView>& navigationBarSeparatorImageView() const { return separatorImageView_; }
    void setNavigationBarSeparatorImageView(std::shared_ptr<ui::ImageView> view) {
        separatorImageView_ = std::move(view);
    }

    // The bar counts as visible while its alpha is not 0; asking for the state it has does
    // nothing. Animated, the change takes the theme's overlay fade duration.
    void setNavigationBarVisible(bool visible, bool animated);

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::NavigationBar> navigationBar_;
    ui::ViewPtr contentView_;
    std::shared_ptr<ui::ImageView> separatorImageView_;
    bool floatingNavigationBar_ = false;
};

}  // namespace qrn
