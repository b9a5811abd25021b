/*
 * Stacks a bar, a separator image and a content view, with every position computed in
 * layoutSubviews. The setters change alpha, image size or the content view, and layout turns that
 * state into frames. Bar and separator have to exist before the setters run, which make() sees to.
 */
#include "Quillory/PreProduction/Views/QLYNavigationBarContainerView.h"

#include "Quillory/PreProduction/Theme/QLYThemeManager.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"

#include <cmath>

namespace qly {

std::shared_ptr<QLYNavigationBarContainerView> QLYNavigationBarContainerView::make(const ui::ViewPtr& contentView,
                                                                                   bool shadowEnabled) {
    auto container = std::make_shared<QLYNavigationBarContainerView>(Private{});
    auto theme = QLYThemeManager::currentTheme();
    auto bar = std::make_shared<QLYNavigationBar>(shadowEnabled);
    if (theme) theme->themeNavigationBar(*bar);
    // A layer shadow falls outside the bar's bounds, and clipping would cut it off.
    bar->setClipsToBounds(false);
    container->navigationBar_ = bar;
    container->addSubview(bar);
    container->separatorImageView_ = std::make_shared<ui::ImageView>();
    container->addSubview(container->separatorImageView_);
    // Needs navigationBar_ already set, since it brings the bar to the front.
    container->setContentView(contentView);
    if (theme) theme->themeNavigationBarContainerView(*container);
    return container;
}

void QLYNavigationBarContainerView::setContentView(const ui::ViewPtr& view) {
    if (view == contentView_) return;
    if (contentView_) contentView_->removeFromSuperview();
    contentView_ = view;
    if (view) addSubview(view);
    // The new content was added on top; raising the bar keeps a floating one, and its shadow,
    // above it.
    bringSubviewToFront(navigationBar_);
}

void QLYNavigationBarContainerView::setNavigationBarSeparatorImage(gfx::ImagePtr image) {
    // Read before the move below gives the image away. Without an image the size is empty. Layout
    // later keeps this height but replaces the width with the container's.
    gfx::Size size = image ? image->size() : gfx::Size{};
    separatorImageView_->setImage(std::move(image));
    gfx::Rect frame = separatorImageView_->frame();
    separatorImageView_->setFrame({frame.origin, size});
    setNeedsLayout();
}

void QLYNavigationBarContainerView::setNavigationBarVisible(bool visible, bool animated) {
    if ((navigationBar_->alpha() != 0) == visible) return;
    auto weakSelf = weakAs<QLYNavigationBarContainerView>();
    auto change = [weakSelf, visible] {
        auto self = weakSelf.lock();
        if (!self) return;
        self->navigationBar_->setAlpha(visible ? 1 : 0);
        self->setNeedsLayout();
        // Laying out inside the change lets the new frames animate together with the alpha.
        self->layoutIfNeeded();
    };
    if (!animated) {
        change();
        return;
    }
    auto theme = QLYThemeManager::currentTheme();
    ui::View::animateWithDuration(theme ? theme->overlayVisibilityAnimationDuration() : 0, change);
}

void QLYNavigationBarContainerView::layoutSubviews() {
    gfx::Size size = bounds().size;
    double barHeight = 0;
    if (navigationBar_->alpha() != 0 || floatingNavigationBar_)
        barHeight = QLYUtilities::isPortrait() || QLYUtilities::deviceIsIPad() ? 45 : 30;
    navigationBar_->setFrame({0, 0, size.width, barHeight});
    // In a 400 x 600 container with a 45-point bar and a 1-point line, the line sits at 45 and the
    // content at 46, 554 high. A floating bar gives the content 0 and 600.
    double barBottom = std::trunc(navigationBar_->frame().maxY());
    gfx::Rect line = separatorImageView_->frame();
    separatorImageView_->setFrame({line.origin.x, barBottom, size.width, line.size.height});
    double lineBottom = std::trunc(separatorImageView_->frame().maxY());
    double top = floatingNavigationBar_ ? 0 : lineBottom;
    if (contentView_) {
        contentView_->setFrame({0, top, size.width, size.height - top});
        contentView_->setNeedsLayout();
    }
}

}  // namespace qly
