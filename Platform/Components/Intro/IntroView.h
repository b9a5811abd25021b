#pragma once
// A paged intro shown over a view: full-size pages with a background image, paged by horizontal
// swipes, with page dots and a skip button. It fades in over the duration it is shown with; when
// the user swipes past the last page or taps skip it fades out, removes itself and sends its
// delegate the finish callback, once. Main thread only (ui::View's setters, which it changes its views through, check
// it).

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/View.h"

#include <memory>
#include <vector>

namespace intro {

inline constexpr double PageDuration = 0.3;
inline constexpr double FadeOutDuration = 0.3;

class IntroPage : public base::Object {
public:
    // None leaves the page plain (black).
    gfx::ImagePtr bgImage;
};
using IntroPagePtr = std::shared_ptr<IntroPage>;

class IntroView;

class IntroDelegate {
public:
    virtual ~IntroDelegate() = default;
    virtual void introDidFinish(IntroView& intro) { (void)intro; }
};

// The dots under the pages: one per page, the current one in its own colour.
class PageControl : public ui::View {
public:
    PageControl();
    long numberOfPages() const { return pages_; }
    void setNumberOfPages(long n);
    long currentPage() const { return current_; }
    void setCurrentPage(long page);
    gfx::Color pageIndicatorTintColor() const { return dot_; }
    void setPageIndicatorTintColor(gfx::Color color);
    gfx::Color currentPageIndicatorTintColor() const { return currentDot_; }
    void setCurrentPageIndicatorTintColor(gfx::Color color);
    // The centre of a dot in the control's bounds.
    gfx::Point dotCenter(long page) const;
    void drawRect(const gfx::Rect& rect) override;

private:
    long pages_ = 0;
    long current_ = 0;
    gfx::Color dot_ = gfx::Color::withWhite(1, 0.35);
    gfx::Color currentDot_ = gfx::Color::whiteColor();
};

class IntroView : public ui::View {
    struct Private {
        explicit Private() = default;
    };

public:
    IntroView(Private, const gfx::Rect& frame, std::vector<IntroPagePtr> pages);
    static std::shared_ptr<IntroView> make(const gfx::Rect& frame, std::vector<IntroPagePtr> pages);

    const std::vector<IntroPagePtr>& pages() const { return pages_; }
    std::shared_ptr<IntroDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<IntroDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<PageControl>& pageControl() const { return pageControl_; }
    const std::shared_ptr<ui::Button>& skipButton() const { return skipButton_; }
    const std::vector<std::shared_ptr<ui::ImageView>>& pageViews() const { return pageViews_; }

    // Adds the intro to the view and fades it in. False (one log line) for a missing or
    // zero-sized view, an intro of no area or without pages, or one already shown.
    bool showInView(const ui::ViewPtr& view, double duration);
    long currentPage() const { return current_; }
    // Pages to it (an index outside the pages: nothing, one log line).
    void scrollToPage(long page, bool animated);
    // Leaves the intro as skip does.
    void finish();
    bool isFinished() const { return finished_; }

    void layoutSubviews() override;

private:
    void build();
    void handlePan(ui::PanGestureRecognizer& pan);
    void placePages(double dragOffset);

    std::vector<IntroPagePtr> pages_;
    std::weak_ptr<IntroDelegate> delegate_;
    ui::ViewPtr strip_;
    std::vector<std::shared_ptr<ui::ImageView>> pageViews_;
    std::shared_ptr<PageControl> pageControl_;
    std::shared_ptr<ui::Button> skipButton_;
    std::shared_ptr<ui::PanGestureRecognizer> pan_;
    long current_ = 0;
    bool shown_ = false;
    bool finished_ = false;
};

}  // namespace intro
