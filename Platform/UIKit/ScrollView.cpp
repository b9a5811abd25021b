/*
 * Scrolls by moving the bounds origin. Direct offsets, the animation timer and the pan all end in
 * setBounds, the one place that requests layout and tells the delegate. At most one animation
 * timer is kept, and setting an offset or starting a drag stops it first. The pan recogniser is
 * created with the view but attached by installPan once a shared pointer owns the view.
 */
#include "Platform/UIKit/ScrollView.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ThreadChecks.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr double ScrollAnimationDuration = 0.3;
// About 18 ticks per animation. Positions come from the clock, not from counting ticks, so late
// ticks make the motion coarser but hardly longer.
constexpr double ScrollAnimationStep = 1.0 / 60;
}  // namespace

ScrollView::ScrollView(Private, const gfx::Rect& frame) : View(frame), pan_(std::make_shared<PanGestureRecognizer>()) {
    setClipsToBounds(true);
}

ScrollView::~ScrollView() {
    // The callback holds the view weakly, so the repeating timer could outlive it; invalidating
    // stops it at once.
    if (scrollTimer_) scrollTimer_->invalidate();
}

std::shared_ptr<ScrollView> ScrollView::make(const gfx::Rect& frame) {
    auto view = std::make_shared<ScrollView>(Private{}, frame);
    view->installPan();
    return view;
}

// The recogniser needs the view's shared pointer, which the constructor does not have yet.
void ScrollView::installPan() {
    // Attaches once at most. With no shared owner yet it returns with the flag still down, so a
    // later move into a superview or window can try again.
    if (panInstalled_ || weak_from_this().expired()) return;
    panInstalled_ = true;
    pan_->setEnabled(scrollEnabled_);
    // Weak because the view owns the recogniser: a strong capture in its target would form a cycle
    // and keep both alive.
    auto weak = weakAs<View>();
    pan_->addTarget(nullptr, [weak](GestureRecognizer& r) {
        if (auto view = weak.lock()) static_cast<ScrollView&>(*view).handlePan(r);
    });
    addGestureRecognizer(pan_);
}

void ScrollView::didMoveToSuperview() {
    base::assertMainThread();
    installPan();
    View::didMoveToSuperview();
}

void ScrollView::didMoveToWindow() {
    base::assertMainThread();
    installPan();
    View::didMoveToWindow();
}

void ScrollView::setScrollEnabled(bool enabled) {
    base::assertMainThread();
    scrollEnabled_ = enabled;
    pan_->setEnabled(enabled);
}

void ScrollView::setBounds(const gfx::Rect& bounds) {
    base::assertMainThread();
    // Read before the base call overwrites it. A change of size alone is not a scroll and does not
    // reach the delegate from here.
    gfx::Point old = this->bounds().origin;
    View::setBounds(bounds);
    if (old.x != bounds.origin.x || old.y != bounds.origin.y) {
        setNeedsLayout();
        if (auto d = delegate()) d->scrollViewDidScroll(*this);
    }
}

void ScrollView::setContentOffset(gfx::Point offset) {
    base::assertMainThread();
    // Otherwise the next tick of a running animation would overwrite this offset.
    stopAnimatedScroll();
    setBounds(gfx::Rect(offset, bounds().size));
}

void ScrollView::setContentOffset(gfx::Point offset, bool animated) {
    base::assertMainThread();
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    stopAnimatedScroll();
    gfx::Point from = contentOffset();
    // Already there: no timer starts and the delegate hears nothing, though an earlier animation
    // has been stopped by now.
    if (from.x == offset.x && from.y == offset.y) return;
    double start = base::Clock::now();
    auto weak = weakAs<View>();
    scrollTimer_ = base::Timer::scheduled(ScrollAnimationStep, true, [weak, from, offset, start](base::Timer& timer) {
        auto view = weak.lock();
        if (!view) {
            timer.invalidate();
            return;
        }
        auto& self = static_cast<ScrollView&>(*view);
        double t = std::clamp((base::Clock::now() - start) / ScrollAnimationDuration, 0.0, 1.0);
        // Eases in and out: at t = 0.25 the factor is about 0.16, at 0.5 it is 0.5, and at 1 it is
        // 1. The last tick uses the exact target, free of rounding.
        double eased = t * t * (3 - 2 * t);
        gfx::Point p =
            t >= 1 ? offset : gfx::Point{from.x + (offset.x - from.x) * eased, from.y + (offset.y - from.y) * eased};
        // The finished timer is dropped before setBounds, so a delegate that starts another
        // animated scroll from its callback keeps the new timer.
        if (t >= 1) {
            timer.invalidate();
            self.scrollTimer_.reset();
        }
        self.setBounds(gfx::Rect(p, self.bounds().size));
    });
}

void ScrollView::stopAnimatedScroll() {
    if (!scrollTimer_) return;
    scrollTimer_->invalidate();
    scrollTimer_.reset();
}

gfx::Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// Content 1000 high in bounds of 480 without insets gives 520; content 300 high gives 0, not -180.
// Staying at or above the minimum also meets std::clamp's requirement in clamped() that low not
// exceed high.
gfx::Point ScrollView::maximumContentOffset() const {
    base::assertMainThread();
    gfx::Point low = minimumContentOffset();
    gfx::Size size = bounds().size;
    return {std::max(low.x, contentSize_.width + contentInset_.right - size.width),
            std::max(low.y, contentSize_.height + contentInset_.bottom - size.height)};
}

gfx::Point ScrollView::clamped(gfx::Point offset) const {
    gfx::Point low = minimumContentOffset();
    gfx::Point high = maximumContentOffset();
    return {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
}

void ScrollView::scrollRectToVisible(const gfx::Rect& rect, bool animated) {
    base::assertMainThread();
    gfx::Rect visible = bounds();
    gfx::Point target = visible.origin;
    // Along each axis: the nearer edge first; a rectangle larger than the view shows its start.
    if (rect.maxX() > visible.maxX()) target.x = rect.maxX() - visible.width();
    if (rect.minX() < target.x) target.x = rect.minX();
    // With bounds 480 high at offset 0, a rectangle from 600 to 650 gives 170. One from 600 to
    // 1200 first gives 720, then the next line brings it back to 600.
    if (rect.maxY() > visible.maxY()) target.y = rect.maxY() - visible.height();
    if (rect.minY() < target.y) target.y = rect.minY();
    target = clamped(target);
    if (target.x == visible.origin.x && target.y == visible.origin.y) return;
    setContentOffset(target, animated);
}

void ScrollView::handlePan(GestureRecognizer& recognizer) {
    auto& pan = static_cast<PanGestureRecognizer&>(recognizer);
    switch (pan.state()) {
        case GestureRecognizerState::Began: {
            stopAnimatedScroll();
            dragging_ = true;
            // Recorded once per drag; each later position is this offset less the pan's
            // translation, so rounding does not build up. Falling through applies the movement
            // made before recognition.
            dragStart_ = contentOffset();
            if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
            [[fallthrough]];
        }
        case GestureRecognizerState::Changed: {
            gfx::Point t = pan.translationInView(this);
            gfx::Point target = clamped({dragStart_.x - t.x, dragStart_.y - t.y});
            // A subclass may allow dragging below the content minimum. With a minimum of 0 and a
            // limit of -60, a pull of 40 from offset 0 gives -40 and a pull of 100 stops at -60.
            // By default both limits agree and the clamped target stands.
            gfx::Point low = dragMinimumOffset();
            if (dragStart_.x - t.x < target.x) target.x = std::max(low.x, dragStart_.x - t.x);
            if (dragStart_.y - t.y < target.y) target.y = std::max(low.y, dragStart_.y - t.y);
            gfx::Point now = contentOffset();
            if (target.x != now.x || target.y != now.y) setBounds(gfx::Rect(target, bounds().size));
            break;
        }
        case GestureRecognizerState::Ended:
        case GestureRecognizerState::Cancelled:
        case GestureRecognizerState::Failed: {
            // A pan that fails without having begun ends here, with no delegate call.
            if (!dragging_) break;
            dragging_ = false;
            // The delegate may release the last other reference, and didEndDragging still runs on
            // this view afterwards.
            auto keep = shared_from_this();
            if (auto d = delegate()) d->scrollViewDidEndDragging(*this, false);
            didEndDragging();
            break;
        }
        default: break;
    }
}

}  // namespace ui
