/*
 * Builds the paged intro overlay from the bundle's pictures, one page for each name in
 * IntroPageImages and in that order, tints its page dots and skip button, and shows it over the
 * given view.
 */
#include "Shared/Views/Settings/IntroView.h"

#include "Platform/Foundation/ClassRegistry.h"
#include "Shared/Application/BundleImage.h"
#include "Shared/Application/UIColor+Tarno.h"

namespace vko {

BASE_REGISTER_CLASS(IntroView, "IntroView");

std::shared_ptr<intro::IntroView> IntroView::showIntroViewInView(const ui::ViewPtr& view,
                                                                 std::weak_ptr<intro::IntroDelegate> delegate) {
    if (!view) return nullptr;
    std::vector<intro::IntroPagePtr> pages;
    for (const char* name : IntroPageImages) {
        auto page = std::make_shared<intro::IntroPage>();
        page->bgImage = bundleImageNamed(name);
        pages.push_back(page);
    }
    auto overlay = intro::IntroView::make(view->bounds(), std::move(pages));
    // The delegate is set before the overlay is shown, so it is in place for whatever the user
    // does first.
    overlay->setDelegate(std::move(delegate));
    overlay->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    overlay->setAccessibilityLabel("Intro");
    overlay->pageControl()->setPageIndicatorTintColor(gfx::Color::lightGrayColor());
    overlay->pageControl()->setCurrentPageIndicatorTintColor(selectedBlue());
    overlay->skipButton()->setTitleColor(selectedBlue(), ui::ControlStateNormal);
    overlay->skipButton()->setAccessibilityLabel("Skip");
    // The caller gets the same null here as for a missing view and cannot tell the two apart.
    if (!overlay->showInView(view, IntroFadeDuration)) return nullptr;
    return overlay;
}

}  // namespace vko
