#pragma once
// The double slide: two fingers put near the bottom corners of the screen and slid upwards. A
// two-finger pan that begins in the starting areas (two invisible 40 x 15 strips at the bottom
// corners as the user sees the screen, grown by 40 points) opens the issue menu and feeds it the
// finger positions; when the pan ends the menu closes, and when both sides were in bug state the
// delegate hears of the slide. The recognizer follows the app's key window (never the SDK's
// windows). Main thread only.

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/Types.h"
#include "Platform/UIKit/View.h"
#include "Quillory/PreProduction/IssueMenu/QLYDoubleSlideGestureHandlerDelegate.h"
#include "Quillory/PreProduction/IssueMenu/QLYIssueMenuViewController.h"

#include <memory>

namespace qly {

class QLYDoubleSlideGestureHandler;

class QLYDoubleSlideGestureHandler : public base::Object, public ui::GestureRecognizerDelegate {
    // Only make() builds one: it starts observing, and takes the pan, once it is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    static constexpr double HelperLength = 40;
    static constexpr double HelperThickness = 15;
    static constexpr double StartingAreaMargin = 40;

    // initWithStartingView: — the application's key window, in practice.
    static std::shared_ptr<QLYDoubleSlideGestureHandler> make(const ui::ViewPtr& startingView);
    explicit QLYDoubleSlideGestureHandler(Private, ui::ViewPtr startingView);
    ~QLYDoubleSlideGestureHandler() override;

    void start();
    void addRecognizerToView(const ui::ViewPtr& view);
    void configureHelperViewsForCurrentView();
    static gfx::Rect leftGestureHelperViewRectForOrientation(ui::InterfaceOrientation orientation,
                                                             const gfx::Rect& rect,
                                                             const gfx::AffineTransform& transform);
    static gfx::Rect rightGestureHelperViewRectForOrientation(ui::InterfaceOrientation orientation,
                                                              const gfx::Rect& rect,
                                                              const gfx::AffineTransform& transform);

    void didPanGesture(ui::PanGestureRecognizer& recognizer);
    // The point in the current view's coordinates.
    bool isInStartingArea(gfx::Point point) const;
    void openPanMenu();
    void closePanMenu();
    void disableIssueMenu();

    void windowDidBecomeKey(const base::Notification& notification);
    void deviceOrientationDidChange(const base::Notification& notification);

    bool shouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer& recognizer,
                                                            ui::GestureRecognizer& other) override;

    bool isStarted() const { return started_; }
    const std::shared_ptr<ui::PanGestureRecognizer>& panGestureRecognizer() const { return panGestureRecognizer_; }
    const ui::ViewPtr& currentView() const { return currentView_; }
    const ui::ViewPtr& leftHelperView() const { return leftHelperView_; }
    const ui::ViewPtr& rightHelperView() const { return rightHelperView_; }
    std::shared_ptr<QLYMenuPanGestureHandlerChangesDelegate> changesDelegate() const { return changesDelegate_.lock(); }
    void setChangesDelegate(std::weak_ptr<QLYMenuPanGestureHandlerChangesDelegate> delegate) {
        changesDelegate_ = std::move(delegate);
    }
    std::shared_ptr<QLYDoubleSlideGestureHandlerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QLYDoubleSlideGestureHandlerDelegate> delegate) { delegate_ = std::move(delegate); }

private:
    // Puts the recognizer on the current view unless a pan is under way: moving it then would
    // cancel the very pan it tracks, so it follows once that pan is over.
    void attachRecognizerToCurrentView();

    std::weak_ptr<ui::View> lastActiveView_;
    ui::ViewPtr leftHelperView_;
    ui::ViewPtr rightHelperView_;
    bool started_ = false;
    std::shared_ptr<ui::PanGestureRecognizer> panGestureRecognizer_;
    ui::ViewPtr currentView_;
    std::weak_ptr<QLYMenuPanGestureHandlerChangesDelegate> changesDelegate_;
    std::weak_ptr<QLYDoubleSlideGestureHandlerDelegate> delegate_;
    bool observing_ = false;
    bool fedThisSlide_ = false;
};

}  // namespace qly
