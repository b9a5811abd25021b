/*
 * Shows and hides windows, fits the root controller's view to the interface orientation, and hands
 * touch events to gesture recognisers and views. A window registers with the application when
 * first shown or made key. Controllers hear of showing and hiding through paired appearance
 * transitions around the change. A touch event goes to the recognisers first, then to the views,
 * and the recognisers are offered a reset last; those of a touch are chosen when it begins and
 * stored on the touch.
 */
#include "Platform/UIKit/Window.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Event.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/ViewController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

namespace {

// Reaches controllers through the tree of views, outer before inner, so a controller whose view is
// not in the tree is not visited. The subviews are copied because a visit may add or remove some.
template <typename F>
void forEachController(View& root, const F& visit) {
    if (auto controller = root.viewController()) visit(*controller);
    auto subviews = root.subviews();
    for (const auto& sub : subviews) forEachController(*sub, visit);
}

}  // namespace

// Hides the layer directly: setHidden() needs shared_from_this, which fails in a constructor, and
// would start appearance transitions.
Window::Window(const gfx::Rect& frame) : View(frame) { layer()->setHidden(true); }

// The screen loses whatever it showed of the window.
Window::~Window() { noteDisplayChange(); }

void Window::registerWithApplication() {
    if (registered_) return;
    registered_ = true;
    Application::shared().registerWindow(std::static_pointer_cast<Window>(shared_from_this()));
}

void Window::setWindowLevel(WindowLevel level) {
    level_ = level;
    requestDisplay();
}

// A window shown again takes a new order number. The change of visibility lies between the begin
// and end of the transitions and, when showing, so does the layout, so controllers end their
// transition with their views laid out. The notifications go out last, and `self` keeps the window
// alive through the calls.
void Window::setHidden(bool hidden) {
    if (hidden == isHidden()) return;
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    Application& app = Application::shared();
    if (!hidden) {
        registerWithApplication();
        order_ = app.nextOrder_++;
        forEachController(*this, [](ViewController& c) { c.beginAppearanceTransition(true, false); });
        View::setHidden(false);
        layoutIfNeeded();
        forEachController(*this, [](ViewController& c) { c.endAppearanceTransition(); });
        base::NotificationCenter::defaultCenter().post(WindowDidBecomeVisibleNotification, self);
    } else {
        forEachController(*this, [](ViewController& c) { c.beginAppearanceTransition(false, false); });
        View::setHidden(true);
        forEachController(*this, [](ViewController& c) { c.endAppearanceTransition(); });
        // The window is already hidden at this point, in spite of the method's name.
        app.windowWillHide(*this);
        base::NotificationCenter::defaultCenter().post(WindowDidBecomeHiddenNotification, self);
    }
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

void Window::makeKeyWindow() {
    registerWithApplication();
    Application::shared().setKeyWindow(this);
}

void Window::makeKeyAndVisible() {
    setHidden(false);
    makeKeyWindow();
}

void Window::becomeKeyWindow() {}
void Window::resignKeyWindow() {}

// The old view is taken out only if it is still in this window, since it may have been moved
// elsewhere. The new controller's view is loaded here if need be. A null controller leaves the
// window without a root view.
void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == root_) return;
    auto keep = shared_from_this();
    auto old = root_;
    if (old && old->isViewLoaded() && old->view_->superview().get() == this) old->view_->removeFromSuperview();
    root_ = std::move(controller);
    if (!root_) return;
    ViewPtr view = root_->view();
    // A view that was turned before may still carry a rotation, and setting a frame is only
    // meaningful without one.
    view->setTransform(gfx::AffineTransform::identity());
    view->setFrame(bounds());
    view->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    addSubview(view);
    InterfaceOrientation o = Application::shared().statusBarOrientation();
    if (o != InterfaceOrientation::Portrait && o != InterfaceOrientation::Unknown) applyInterfaceOrientation(o);
}

std::shared_ptr<Screen> Window::screen() const { return screen_ ? screen_ : Screen::mainScreen(); }

void Window::setScreen(std::shared_ptr<Screen> screen) { screen_ = std::move(screen); }

ResponderPtr Window::nextResponder() const { return Application::sharedPtr(); }

void Window::applyInterfaceOrientation(InterfaceOrientation orientation) {
    auto screen = this->screen();
    if (screen->boundsFollowInterfaceOrientation()) {
        // The screen has turned: a window that covered it covers it again.
        gfx::Rect now = screen->bounds();
        gfx::Size size = frame().size;
        // The frame still has its size from before the turn, so both ways round count: a 320 by
        // 480 window on a screen now 480 by 320 covers it again, while a smaller window keeps its
        // frame.
        bool fullScreen = (size.width == now.size.width && size.height == now.size.height) ||
                          (size.width == now.size.height && size.height == now.size.width);
        if (fullScreen) setFrame(now);
        if (root_ && root_->isViewLoaded()) {
            root_->view_->setTransform(gfx::AffineTransform::identity());
            root_->view_->setFrame(bounds());
        }
        return;
    }
    if (!root_ || !root_->isViewLoaded()) return;
    // The window keeps its portrait frame; the root view turns inside it.
    double angle = 0;
    switch (orientation) {
        case InterfaceOrientation::PortraitUpsideDown: angle = std::numbers::pi; break;
        case InterfaceOrientation::LandscapeLeft: angle = -std::numbers::pi / 2; break;
        case InterfaceOrientation::LandscapeRight: angle = std::numbers::pi / 2; break;
        default: angle = 0; break;
    }
    gfx::Rect b = bounds();
    bool landscape = isLandscape(orientation);
    ViewPtr view = root_->view_;
    view->setTransform(gfx::AffineTransform::identity());
    // In a 320 by 480 window, landscape gives bounds of 480 by 320 about the centre (160, 240),
    // and the quarter turn makes them cover the window. Bounds and centre stay valid under a
    // rotation, which a frame does not.
    view->setBounds(
        gfx::Rect(0, 0, landscape ? b.size.height : b.size.width, landscape ? b.size.width : b.size.height));
    view->setCenter({b.midX(), b.midY()});
    view->setTransform(gfx::AffineTransform::makeRotation(angle));
}

// ---- touch delivery ----

namespace {

// Collects from the touched view outwards, the window's own recognisers last; a touch without a
// view gets none.
std::vector<GestureRecognizerPtr> recognizersFor(const Touch& touch, const View* window) {
    std::vector<GestureRecognizerPtr> found;
    for (ViewPtr v = touch.view(); v; v = v->superview()) {
        for (const auto& recognizer : v->gestureRecognizers()) {
            if (recognizer->acceptsTouch(touch)) found.push_back(recognizer);
        }
        if (v.get() == window) break;
    }
    return found;
}

}  // namespace

void Window::updateRecognizers(const Event& event) {
    TouchSet mine = event.touchesForWindow(this);
    for (const auto& touch : mine) {
        // The list is fixed when the touch begins, so a recogniser added to a view later takes no
        // part in that touch.
        if (touch->phase() == TouchPhase::Began) touch->setGestureRecognizers(recognizersFor(*touch, this));
    }
    // Each recogniser gets its changed touches, one call per phase, in the order of the touches.
    std::vector<GestureRecognizerPtr> involved;
    for (const auto& touch : mine) {
        for (const auto& r : touch->gestureRecognizers()) {
            if (std::find(involved.begin(), involved.end(), r) == involved.end()) involved.push_back(r);
        }
    }
    // If one finger lands while another moves, a recogniser following both gets two calls: first
    // the landed touch as began, then the other as moved. Touches in phases not listed here are
    // not passed on.
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled}) {
        for (const auto& recognizer : involved) {
            TouchSet touches;
            for (const auto& touch : mine) {
                if (touch->phase() != phase) continue;
                const auto& rs = touch->gestureRecognizers();
                if (std::find(rs.begin(), rs.end(), recognizer) != rs.end()) touches.push_back(touch);
            }
            if (!touches.empty()) recognizer->handleTouches(touches, event, phase);
        }
    }
}

void Window::deliverTouchesToViews(const Event& event) {
    TouchSet mine = event.touchesForWindow(this);
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled}) {
        // Touches of one view go together.
        std::vector<std::pair<ViewPtr, TouchSet>> byView;
        for (const auto& touch : mine) {
            // The recognisers have already run, so a touch cancelled in its view by then is left
            // out, even in the ended and cancelled phases.
            if (touch->phase() != phase || touch->isCancelledInView()) continue;
            ViewPtr view = touch->view();
            if (!view) continue;
            auto it = std::find_if(byView.begin(), byView.end(), [&](const auto& p) { return p.first == view; });
            if (it == byView.end()) {
                byView.push_back({view, {touch}});
            } else {
                it->second.push_back(touch);
            }
        }
        for (auto& [view, touches] : byView) {
            switch (phase) {
                case TouchPhase::Began:
                    for (const auto& t : touches) t->setDeliveredToView();
                    view->touchesBegan(touches, &event);
                    break;
                case TouchPhase::Moved: view->touchesMoved(touches, &event); break;
                case TouchPhase::Ended: view->touchesEnded(touches, &event); break;
                case TouchPhase::Cancelled: view->touchesCancelled(touches, &event); break;
                default: break;
            }
        }
    }
}

void Window::sendEvent(const Event& event) {
    if (event.type() != EventType::Touches) return;
    auto keep = shared_from_this();
    updateRecognizers(event);
    deliverTouchesToViews(event);
    // Gathered again, each once, from the touches. The reset waits until the views have had the
    // event, so the recognisers keep their state while the views are called.
    std::vector<GestureRecognizerPtr> involved;
    for (const auto& touch : event.touchesForWindow(this)) {
        for (const auto& r : touch->gestureRecognizers()) {
            if (std::find(involved.begin(), involved.end(), r) == involved.end()) involved.push_back(r);
        }
    }
    for (const auto& recognizer : involved) recognizer->resetIfFinished();
}

}  // namespace ui
