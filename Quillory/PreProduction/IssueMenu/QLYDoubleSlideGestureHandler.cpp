/*
 * Opens the issue menu for a two-finger pan that begins at the helper strips and feeds it the
 * finger positions until the pan ends. The strips and the recogniser belong to currentView_; while
 * the menu is up that is the menu's view, and lastActiveView_ remembers where to return.
 * didPanGesture drives this through started_, while a new key window or a turn of the device
 * dismisses the menu from outside. A handler comes from make and takes up its view only with
 * start.
 */
#include "Quillory/PreProduction/IssueMenu/QLYDoubleSlideGestureHandler.h"

#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Services/Device.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Window.h"
#include "Quillory/PreProduction/IssueMenu/QLYIssueMenuWindowManager.h"
#include "Quillory/PreProduction/Windows/QLYWindow.h"

namespace qly {

namespace {

bool panIsUnderWay(const ui::GestureRecognizer& recognizer) {
    return recognizer.state() == ui::GestureRecognizerState::Began ||
           recognizer.state() == ui::GestureRecognizerState::Changed;
}

}  // namespace

// Observers, target and delegate are given a shared pointer to the handler, which does not exist
// until its constructor has returned; hence this second step. observing_ tells the destructor that
// there is something to undo.
std::shared_ptr<QLYDoubleSlideGestureHandler> QLYDoubleSlideGestureHandler::make(const ui::ViewPtr& startingView) {
    auto handler = std::make_shared<QLYDoubleSlideGestureHandler>(Private{}, startingView);
    auto& center = base::NotificationCenter::defaultCenter();
    center.addObserver(handler, &QLYDoubleSlideGestureHandler::deviceOrientationDidChange,
                       sys::DeviceOrientationDidChangeNotification);
    center.addObserver(handler, &QLYDoubleSlideGestureHandler::windowDidBecomeKey, ui::WindowDidBecomeKeyNotification);
    handler->observing_ = true;
    // The device tells of its turns only while someone asks for them.
    if (auto device = sys::Device::currentDevice()) device->beginGeneratingDeviceOrientationNotifications();
    handler->panGestureRecognizer_->addTarget(handler, &QLYDoubleSlideGestureHandler::didPanGesture);
    handler->panGestureRecognizer_->setDelegate(handler);
    return handler;
}

QLYDoubleSlideGestureHandler::QLYDoubleSlideGestureHandler(Private, ui::ViewPtr startingView)
    : leftHelperView_(std::make_shared<ui::View>()),
      rightHelperView_(std::make_shared<ui::View>()),
      panGestureRecognizer_(std::make_shared<ui::PanGestureRecognizer>()),
      currentView_(std::move(startingView)) {
    // The pan needs exactly two fingers. The two settings after that let the views underneath go
    // on receiving their touches, and the ends of them without delay, while the pan is recognised.
    panGestureRecognizer_->setMinimumNumberOfTouches(2);
    panGestureRecognizer_->setMaximumNumberOfTouches(2);
    panGestureRecognizer_->setCancelsTouchesInView(false);
    panGestureRecognizer_->setDelaysTouchesEnded(false);
}

// Balances make: each begin of the orientation notifications needs its end. The recogniser and
// strips are also held by the view they sit in, so they would stay there if not taken out.
QLYDoubleSlideGestureHandler::~QLYDoubleSlideGestureHandler() {
    if (observing_) {
        base::NotificationCenter::defaultCenter().removeObserver(this);
        if (auto device = sys::Device::currentDevice()) device->endGeneratingDeviceOrientationNotifications();
    }
    if (auto view = panGestureRecognizer_->view()) view->removeGestureRecognizer(panGestureRecognizer_);
    leftHelperView_->removeFromSuperview();
    rightHelperView_->removeFromSuperview();
}

void QLYDoubleSlideGestureHandler::start() { addRecognizerToView(currentView_); }

void QLYDoubleSlideGestureHandler::addRecognizerToView(const ui::ViewPtr& view) {
    base::assertMainThread();
    if (!view) return;
    currentView_ = view;
    configureHelperViewsForCurrentView();
    attachRecognizerToCurrentView();
}

void QLYDoubleSlideGestureHandler::attachRecognizerToCurrentView() {
    // Taking a recogniser off its view would cut off the pan in progress. When the menu opens in
    // mid-pan, the strips therefore move to the menu's view at once, while the recogniser stays
    // where it is until the pan is over.
    if (!currentView_ || panIsUnderWay(*panGestureRecognizer_)) return;
    auto holder = panGestureRecognizer_->view();
    if (holder == currentView_) return;
    if (holder) holder->removeGestureRecognizer(panGestureRecognizer_);
    currentView_->addGestureRecognizer(panGestureRecognizer_);
}

void QLYDoubleSlideGestureHandler::configureHelperViewsForCurrentView() {
    base::assertMainThread();
    if (!currentView_) return;
    for (const auto& helper : {leftHelperView_, rightHelperView_}) {
        // A strip already in the view is not added again and keeps its place among the subviews;
        // only its frame is worked out anew below.
        if (helper->superview() == currentView_) continue;
        helper->removeFromSuperview();
        currentView_->addSubview(helper);
    }
    ui::InterfaceOrientation orientation = ui::Application::shared().statusBarOrientation();
    gfx::Rect bounds = currentView_->bounds();
    gfx::AffineTransform transform = currentView_->transform();
    leftHelperView_->setFrame(leftGestureHelperViewRectForOrientation(orientation, bounds, transform));
    rightHelperView_->setFrame(rightGestureHelperViewRectForOrientation(orientation, bounds, transform));
}

// A view with a transform gets the portrait strip whatever the orientation, since its own
// coordinates turn with it. Otherwise the orientation picks the edge. Say the bounds are 320 by
// 568, the length 100 and the thickness 20: portrait gives {0, 548, 100, 20} on the bottom edge,
// LandscapeLeft {300, 468, 20, 100} on the right edge.
gfx::Rect QLYDoubleSlideGestureHandler::leftGestureHelperViewRectForOrientation(ui::InterfaceOrientation orientation,
                                                                                const gfx::Rect& rect,
                                                                                const gfx::AffineTransform& transform) {
    base::assertMainThread();
    const double w = rect.size.width, h = rect.size.height;
    if (!transform.isIdentity() || orientation == ui::InterfaceOrientation::Portrait)
        return {0, h - HelperThickness, HelperLength, HelperThickness};
    switch (orientation) {
        case ui::InterfaceOrientation::PortraitUpsideDown: return {w - HelperLength, 0, HelperLength, HelperThickness};
        case ui::InterfaceOrientation::LandscapeLeft:
            return {w - HelperThickness, h - HelperLength, HelperThickness, HelperLength};
        default: return {0, 0, HelperThickness, HelperLength};
    }
}

// The other end of the edge chosen for the left strip, so both must change together. With the same
// sizes portrait gives {220, 548, 100, 20} and LandscapeLeft {300, 0, 20, 100}.
gfx::Rect QLYDoubleSlideGestureHandler::rightGestureHelperViewRectForOrientation(
    ui::InterfaceOrientation orientation, const gfx::Rect& rect, const gfx::AffineTransform& transform) {
    base::assertMainThread();
    const double w = rect.size.width, h = rect.size.height;
    if (!transform.isIdentity() || orientation == ui::InterfaceOrientation::Portrait)
        return {w - HelperLength, h - HelperThickness, HelperLength, HelperThickness};
    switch (orientation) {
        case ui::InterfaceOrientation::PortraitUpsideDown: return {0, 0, HelperLength, HelperThickness};
        case ui::InterfaceOrientation::LandscapeLeft: return {w - HelperThickness, 0, HelperThickness, HelperLength};
        default: return {0, h - HelperLength, HelperThickness, HelperLength};
    }
}

// The point must be in currentView_'s coordinates, like the strips' frames. Each strip grows by
// the margin on all four sides: with a margin of 10, {0, 548, 100, 20} becomes {-10, 538, 120,
// 40}.
bool QLYDoubleSlideGestureHandler::isInStartingArea(gfx::Point point) const {
    base::assertMainThread();
    for (const auto& helper : {leftHelperView_, rightHelperView_}) {
        gfx::Rect area = helper->frame();
        area = {area.origin.x - StartingAreaMargin, area.origin.y - StartingAreaMargin,
                area.size.width + 2 * StartingAreaMargin, area.size.height + 2 * StartingAreaMargin};
        if (area.contains(point)) return true;
    }
    return false;
}

void QLYDoubleSlideGestureHandler::didPanGesture(ui::PanGestureRecognizer& recognizer) {
    base::assertMainThread();
    gfx::Point first, second;
    // Once a finger has lifted there may be no second location to ask for. The points then stay at
    // zero, which the Ended branch does not use.
    if (recognizer.numberOfTouches() == 2) {
        first = recognizer.locationOfTouch(0, currentView_.get());
        second = recognizer.locationOfTouch(1, currentView_.get());
    }
    // Kept alive across the delegate calls, which may drop this handler.
    auto self = shared_from_this();
    const ui::GestureRecognizerState state = recognizer.state();
    if (started_) {
        if (state == ui::GestureRecognizerState::Changed) {
            if (auto listener = changesDelegate()) {
                listener->panGestureHandlerChanged(*this, first, second);
                fedThisSlide_ = true;
            }
            return;
        }
        if (state == ui::GestureRecognizerState::Ended) closePanMenu();
        // A cancelled or failed pan leaves the menu to the next key-window or orientation change.
        started_ = false;
        // Makes up for the move put off during the pan. After a cancelled pan currentView_ can
        // still be the menu's view, and the recogniser then goes there.
        attachRecognizerToCurrentView();
        return;
    }
    // Only the Began state is tested, so a pan that starts elsewhere cannot open the menu by
    // sliding into the strips later.
    if (state == ui::GestureRecognizerState::Began && isInStartingArea(first) && isInStartingArea(second)) {
        started_ = true;
        fedThisSlide_ = false;
        openPanMenu();
    }
}

void QLYDoubleSlideGestureHandler::openPanMenu() {
    base::assertMainThread();
    // Saved before addRecognizerToView makes the menu's view the current one.
    lastActiveView_ = currentView_;
    QLYIssueMenuWindowManager::showIssueMenuController();
    auto controller = QLYIssueMenuWindowManager::issueMenuViewController();
    changesDelegate_ = controller;
    if (controller) addRecognizerToView(controller->view());
}

void QLYDoubleSlideGestureHandler::closePanMenu() {
    base::assertMainThread();
    // The menu is asked for its state before it is dismissed, and the delegate is told only
    // afterwards, when the menu is out of the way.
    auto controller = QLYIssueMenuWindowManager::issueMenuViewController();
    // The menu keeps the last slide's positions: only a slide that moved it can be in bug state.
    const bool inBugState = fedThisSlide_ && controller && controller->isInBugState();
    disableIssueMenu();
    if (inBugState)
        if (auto listener = delegate()) listener->doubleSlideGestureHandlerDidSlide(*this);
}

void QLYDoubleSlideGestureHandler::disableIssueMenu() {
    base::assertMainThread();
    QLYIssueMenuWindowManager::dismissWindow();
    // A view that has gone in the meantime is skipped, and currentView_ stays as it is until the
    // next key window. The reset keeps a later dismissal from returning to an old view.
    if (auto last = lastActiveView_.lock()) addRecognizerToView(last);
    lastActiveView_.reset();
}

void QLYDoubleSlideGestureHandler::windowDidBecomeKey(const base::Notification& notification) {
    base::assertMainThread();
    if (QLYIssueMenuWindowManager::isWindowDisplayed()) disableIssueMenu();
    auto window = std::dynamic_pointer_cast<ui::Window>(notification.object());
    // Comes after the dismissal, which may have gone back to the previous view, so that the new
    // key window wins. A QLYWindow does not take over the strips and recogniser.
    if (window && !std::dynamic_pointer_cast<QLYWindow>(window)) addRecognizerToView(window);
}

void QLYDoubleSlideGestureHandler::deviceOrientationDidChange(const base::Notification&) {
    base::assertMainThread();
    if (QLYIssueMenuWindowManager::isWindowDisplayed()) disableIssueMenu();
    // Needed even when no menu was up: the strips' edge depends on the orientation and the bounds.
    configureHelperViewsForCurrentView();
}

bool QLYDoubleSlideGestureHandler::shouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                                      ui::GestureRecognizer&) {
    base::assertMainThread();
    // This refuses only on the pan's side; the other recogniser's delegate can still allow both to
    // run together.
    return false;
}

}  // namespace qly
