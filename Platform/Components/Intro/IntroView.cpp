/*
 * Shows full-size pages side by side on a strip that the user swipes through, with page dots and a
 * Skip button on top, and tells a delegate when it ends. make builds the subviews, showInView
 * attaches and fades in the view, and handlePan moves the strip during a drag, then settles on a
 * page or finishes. current_ decides where placePages puts the strip, and finished_ makes ending a
 * one-time step.
 */
#include "Platform/Components/Intro/IntroView.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/ImageContext.h"

#include <algorithm>
#include <cmath>

namespace intro {

namespace {
constexpr double DotSize = 7;
constexpr double DotSpacing = 9;
}  // namespace

PageControl::PageControl() { setUserInteractionEnabled(false); }

void PageControl::setNumberOfPages(long n) {
    pages_ = std::max(0L, n);
    setNeedsDisplay();
}
void PageControl::setCurrentPage(long page) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow; with no pages the result is 0.
    current_ = std::clamp(page, 0L, std::max(0L, pages_ - 1));
    setNeedsDisplay();
}
void PageControl::setPageIndicatorTintColor(gfx::Color color) {
    dot_ = color;
    setNeedsDisplay();
}
void PageControl::setCurrentPageIndicatorTintColor(gfx::Color color) {
    currentDot_ = color;
    setNeedsDisplay();
}

// Centres the row of dots in the bounds. Three pages take 3 * 7 + 2 * 9 = 39 points, so the
// centres lie at -16, 0 and +16 from the middle.
gfx::Point PageControl::dotCenter(long page) const {
    double width = static_cast<double>(pages_) * DotSize + static_cast<double>(std::max(0L, pages_ - 1)) * DotSpacing;
    double x = bounds().midX() - width / 2 + DotSize / 2 + static_cast<double>(page) * (DotSize + DotSpacing);
    return {x, bounds().midY()};
}

void PageControl::drawRect(const gfx::Rect& rect) {
    (void)rect;
    auto context = gfx::currentContext();
    if (!context) return;
    for (long i = 0; i < pages_; ++i) {
        gfx::Point c = dotCenter(i);
        context->setFillColor(i == current_ ? currentDot_ : dot_);
        context->fillEllipseInRect({c.x - DotSize / 2, c.y - DotSize / 2, DotSize, DotSize});
    }
}

IntroView::IntroView(Private, const gfx::Rect& frame, std::vector<IntroPagePtr> pages)
    : View(frame), pages_(std::move(pages)) {
    setBackgroundColor(gfx::Color::blackColor());
    setClipsToBounds(true);
}

std::shared_ptr<IntroView> IntroView::make(const gfx::Rect& frame, std::vector<IntroPagePtr> pages) {
    // build needs shared_from_this, which works only once a shared_ptr owns the view, so it can't
    // run in the constructor.
    auto view = std::make_shared<IntroView>(Private{}, frame, std::move(pages));
    view->build();
    return view;
}

void IntroView::build() {
    strip_ = std::make_shared<ui::View>();
    addSubview(strip_);
    // The first page is on screen in the next frame: its picture decodes while the rest is built.
    if (!pages_.empty() && pages_.front()) gfx::Image::decodeAhead(pages_.front()->bgImage);
    for (const auto& page : pages_) {
        // A null page still gets an image view, so indexes in pageViews_ match those in pages_.
        auto imageView = std::make_shared<ui::ImageView>(page ? page->bgImage : nullptr);
        imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
        imageView->setClipsToBounds(true);
        strip_->addSubview(imageView);
        pageViews_.push_back(imageView);
    }
    pageControl_ = std::make_shared<PageControl>();
    pageControl_->setNumberOfPages(static_cast<long>(pages_.size()));
    addSubview(pageControl_);

    auto self = std::static_pointer_cast<IntroView>(shared_from_this());
    // The view owns the button and the button its handler; a strong pointer in the handler would
    // keep the view alive forever.
    auto weak = weakAs<IntroView>();
    skipButton_ = std::make_shared<ui::Button>();
    skipButton_->setTitle("Skip", ui::ControlStateNormal);
    skipButton_->setTitleColor(gfx::Color::whiteColor(), ui::ControlStateNormal);
    skipButton_->titleLabel()->setFont(gfx::Font::systemFont(16));
    skipButton_->addTarget(
        nullptr,
        [weak](ui::Control&, const ui::Event*) {
            if (auto intro = weak.lock()) intro->finish();
        },
        ui::ControlEventTouchUpInside);
    addSubview(skipButton_);

    pan_ = std::make_shared<ui::PanGestureRecognizer>();
    pan_->setMaximumNumberOfTouches(1);
    pan_->addTarget(self, &IntroView::handlePan);
    addGestureRecognizer(pan_);
}

void IntroView::layoutSubviews() {
    gfx::Rect area = bounds();
    // With three pages in a 320-wide view the strip is 960 wide and the last page starts at 640.
    strip_->setFrame({0, 0, area.width() * static_cast<double>(pages_.size()), area.height()});
    for (size_t i = 0; i < pageViews_.size(); ++i) {
        pageViews_[i]->setFrame({area.width() * static_cast<double>(i), 0, area.width(), area.height()});
    }
    pageControl_->setFrame({0, area.height() - 44, area.width(), 20});
    skipButton_->setFrame({area.width() - 80, area.height() - 54, 70, 40});
    // Setting the strip's frame above put it back at the first page, so the current page's offset
    // is applied again, for instance after a resize.
    placePages(0);
}

void IntroView::placePages(double dragOffset) {
    gfx::Rect f = strip_->frame();
    // On page 1 of a 320-wide view, a drag of -50 puts the strip at -370.
    f.origin.x = -bounds().width() * static_cast<double>(current_) + dragOffset;
    strip_->setFrame(f);
}

bool IntroView::showInView(const ui::ViewPtr& view, double duration) {
    if (!view || view->bounds().isEmpty() || bounds().isEmpty()) {
        base::log("Intro: no view to show it in, or no area to show it");
        return false;
    }
    if (pages_.empty()) {
        base::log("Intro: no pages to show");
        return false;
    }
    if (shown_) {
        base::log("Intro: already shown");
        return false;
    }
    // Set only after the checks pass, so a refused call can be tried again.
    shown_ = true;
    view->addSubview(std::static_pointer_cast<ui::View>(shared_from_this()));
    // Asks for layout before the fade starts, so the animation block has only the alpha to change.
    layoutIfNeeded();
    // A negative, infinite or NaN duration becomes 0.
    double fade = std::isfinite(duration) && duration > 0 ? duration : 0;
    setAlpha(0);
    auto weak = weakAs<IntroView>();
    ui::View::animateWithDuration(fade, [weak] {
        if (auto self = weak.lock()) self->setAlpha(1);
    });
    return true;
}

void IntroView::scrollToPage(long page, bool animated) {
    if (page < 0 || page >= static_cast<long>(pages_.size())) {
        base::log(base::format("Intro: no page %ld of %lu", page, static_cast<unsigned long>(pages_.size())));
        return;
    }
    // Changes at once, not when the animation ends, so a layout or a new drag meanwhile works from
    // the target page.
    current_ = page;
    pageControl_->setCurrentPage(page);
    auto weak = weakAs<IntroView>();
    auto move = [weak] {
        if (auto self = weak.lock()) self->placePages(0);
    };
    if (animated) {
        ui::View::animateWithDuration(PageDuration, 0, ui::ViewAnimationOptionCurveEaseOut, move, {});
    } else {
        move();
    }
}

void IntroView::finish() {
    // Skip and a last swipe can both arrive here; only the first call after showing starts the
    // fade, so the delegate is told once.
    if (finished_ || !shown_) return;
    finished_ = true;
    // Held strongly by both blocks: leaving the superview may drop the last other reference, and
    // the delegate is still handed the view after that.
    auto self = std::static_pointer_cast<IntroView>(shared_from_this());
    ui::View::animateWithDuration(
        FadeOutDuration, 0, ui::ViewAnimationOptionCurveEaseIn, [self] { self->setAlpha(0); },
        [self](bool) {
            self->removeFromSuperview();
            if (auto delegate = self->delegate_.lock()) delegate->introDidFinish(*self);
        });
}

void IntroView::handlePan(ui::PanGestureRecognizer& pan) {
    if (finished_) return;
    double width = bounds().width();
    double dx = pan.translationInView(this).x;
    switch (pan.state()) {
        case ui::GestureRecognizerState::Began:
        case ui::GestureRecognizerState::Changed:
            // Before the first page the strip only gives a little.
            if (current_ == 0 && dx > 0) dx /= 3;
            // A rightward drag of 90 on the first page moves the strip by 30; elsewhere it follows
            // the finger one to one.
            placePages(dx);
            break;
        case ui::GestureRecognizerState::Ended: {
            double velocity = pan.velocityInView(this).x;
            // Distance or speed is enough. In a 400-wide view a drag of -120 passes the quarter
            // width of 100, and a drag of -20 still turns the page at a velocity of -600.
            bool forward = dx < -width / 4 || velocity < -500;
            bool back = dx > width / 4 || velocity > 500;
            // Swiping on from the last page ends the intro.
            if (forward && current_ + 1 >= static_cast<long>(pages_.size())) {
                finish();
            } else if (forward) {
                scrollToPage(current_ + 1, true);
            } else if (back && current_ > 0) {
                scrollToPage(current_ - 1, true);
            } else {
                // Too short a drag, or a swipe back on the first page, slides the strip back to
                // the current page.
                scrollToPage(current_, true);
            }
            break;
        }
        // Any other state, such as a cancelled gesture, must also undo the drag offset, or the
        // strip would stay between two pages.
        default: scrollToPage(current_, true); break;
    }
}

}  // namespace intro
