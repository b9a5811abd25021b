#pragma once
// A scroll view: a window onto content larger than itself. The content offset is the bounds
// origin, so subviews placed in content coordinates move as it changes. A pan drags the content,
// clamped to the content size plus insets; there is no deceleration, bouncing or paging, and the
// scroll indicators are settings only (nothing draws them). Main thread only.

#include "Platform/Foundation/Timer.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/ScrollViewDelegate.h"
#include "Platform/UIKit/View.h"

#include <memory>

namespace ui {

class ScrollView;

class ScrollView : public View {
protected:
    // Only make() and subclasses build one: the pan recogniser joins once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit ScrollView(Private, const gfx::Rect& frame = {});
    ~ScrollView() override;
    static std::shared_ptr<ScrollView> make(const gfx::Rect& frame = {});

    gfx::Size contentSize() const { return contentSize_; }
    void setContentSize(gfx::Size size) { contentSize_ = size; }
    gfx::EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(gfx::EdgeInsets inset) { contentInset_ = inset; }

    gfx::Point contentOffset() const { return bounds().origin; }
    // Not clamped: code may place the content anywhere; only dragging keeps to the content.
    void setContentOffset(gfx::Point offset);
    // Animated: moves over 0.3 s, telling the delegate at each step.
    void setContentOffset(gfx::Point offset, bool animated);
    // The least scrolling (within the content) that brings the rectangle, in content
    // coordinates, into view; nothing when it is already visible.
    void scrollRectToVisible(const gfx::Rect& rect, bool animated);
    // The offsets dragging can reach: from minus the top/left inset to the content's end plus
    // the bottom/right inset less the bounds (never below the start).
    gfx::Point minimumContentOffset() const;
    gfx::Point maximumContentOffset() const;

    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    bool isDragging() const { return dragging_; }

    // Kept for the apps that set them; nothing else reads them.
    bool bounces() const { return bounces_; }
    void setBounces(bool on) { bounces_ = on; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
    void setShowsHorizontalScrollIndicator(bool on) { showsHorizontalIndicator_ = on; }
    bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
    void setShowsVerticalScrollIndicator(bool on) { showsVerticalIndicator_ = on; }

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }

    // A change of the bounds origin is a scroll: the delegate hears of it and layout follows.
    void setBounds(const gfx::Rect& bounds) override;
    void didMoveToSuperview() override;
    void didMoveToWindow() override;

protected:
    // Attaches the pan recogniser; make() and moving into a superview call it.
    void installPan();
    // The least offset a drag may reach (by default the minimum content offset).
    virtual gfx::Point dragMinimumOffset() const { return minimumContentOffset(); }
    // After the delegate has heard that the drag ended.
    virtual void didEndDragging() {}

private:
    void handlePan(GestureRecognizer& recognizer);
    void stopAnimatedScroll();
    gfx::Point clamped(gfx::Point offset) const;

    gfx::Size contentSize_;
    gfx::EdgeInsets contentInset_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    bool panInstalled_ = false;
    bool scrollEnabled_ = true;
    bool dragging_ = false;
    bool bounces_ = true;
    bool alwaysBounceHorizontal_ = false;
    bool alwaysBounceVertical_ = false;
    bool showsHorizontalIndicator_ = true;
    bool showsVerticalIndicator_ = true;
    gfx::Point dragStart_;
    std::shared_ptr<base::Timer> scrollTimer_;
};

}  // namespace ui
