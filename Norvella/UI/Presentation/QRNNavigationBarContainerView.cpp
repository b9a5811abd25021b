/*
 * Stacks a navigation bar, a separator line and a content view, and places them by the bar's alpha
 * and the floating flag. make adds the subviews once the container is constructed.
 * setNavigationBarVisible changes the bar's alpha and forces a layout; layoutSubviews reads the
 * alpha back and gives the bar's room to the content or takes it away.
 */
#include "Norvella/UI/Presentation/QRNNavigationBarContainerView.h"

#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/Utility/QRNUtilities+UI.h"

#include <cmath>

namespace qrn {

std::shared_ptr<QRNNavigationBarContainerView> QRNNavigationBarContainerView::make(const ui::ViewPtr& contentView) {
    auto container = std::make_shared<QRNNavigationBarContainerView>(Private{});
    auto bar = std::make_shared<ui::NavigationBar>();
    if (auto theme = QRNThemeManager::currentTheme()) theme->themeNavigationBar(*bar);
    bar->setClipsToBounds(false);
    container->navigationBar_ = bar;
    container->addSubview(bar);
    container->separatorImageView_ = std::make_shared<ui::ImageView>();
    container->addSubview(container->separatorImageView_);
    container->setContentView(contentView);
    return container;
}

void QRNNavigationBarContainerView::setContentView(const ui::ViewPtr& view) {
    if (view == contentView_) return;
    if (contentView_) contentView_->removeFromSuperview();
    contentView_ = view;
    addSubview(view);
    // addSubview has put the new content on top, where it would cover a floating bar.
    bringSubviewToFront(navigationBar_);
}

void QRNNavigationBarContainerView::setNavigationBarVisible(bool visible, bool animated) {
    if (!navigationBar_ || (navigationBar_->alpha() != 0) == visible) return;
    auto step = [this, visible] {
        navigationBar_->setAlpha(visible ? 1 : 0);
        setNeedsLayout();
        // Forces the layout inside the step, so that the new frames are set within the animation
        // block and move along with the fade.
        layoutIfNeeded();
    };
    if (!animated) {
        step();
        return;
    }
    auto theme = QRNThemeManager::currentTheme();
    // The animation holds the container until it ends.
    auto keep = sharedAs<QRNNavigationBarContainerView>();
    ui::View::animateWithDuration(theme ? theme->overlayVisibilityAnimationDuration() : 0, [keep, step] { step(); });
}

void QRNNavigationBarContainerView::layoutSubviews() {
    auto size = bounds().size;
    double barHeight = 0;
    // A floating bar keeps its height even at alpha 0, since the content does not depend on it.
    if (navigationBar_ && (navigationBar_->alpha() != 0 || floatingNavigationBar_))
        barHeight = QRNIsPortrait() || QRNDeviceIsIPad() ? 45 : 30;
    if (navigationBar_) navigationBar_->setFrame(gfx::Rect(0, 0, size.width, barHeight));
    if (separatorImageView_) {
        auto frame = separatorImageView_->frame();
        separatorImageView_->setFrame(gfx::Rect(frame.origin.x, std::trunc(barHeight), size.width, frame.size.height));
    }
    double contentTop = 0;
    if (!floatingNavigationBar_ && separatorImageView_) {
        auto line = separatorImageView_->frame();
        contentTop = std::trunc(line.origin.y + line.size.height);
    }
    if (contentView_) contentView_->setFrame(gfx::Rect(0, contentTop, size.width, size.height - contentTop));
}

}  // namespace qrn
