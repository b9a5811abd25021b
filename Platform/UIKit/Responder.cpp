/*
 * Moves first-responder status between responders and passes unhandled touches and motion events
 * up the chain. The status lives in the shared Application, so the methods here query and set it
 * there instead of keeping a flag. Touches climb by calling the next responder's virtual method
 * directly, whereas motion climbs through the deliver functions, which makes a motion-ended event
 * run the process-wide hook again at each responder it reaches.
 */
#include "Platform/UIKit/Responder.h"

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/Window.h"

#include <mutex>

namespace ui {

namespace {

struct HookSlot {
    std::mutex mutex;
    Responder::MotionHook hook;
};

HookSlot& motionHook() {
    // Allocated once and never deleted, so the mutex and hook stay usable even while other statics
    // are destroyed at exit.
    static auto* slot = new HookSlot;
    return *slot;
}

}  // namespace

bool Responder::isFirstResponder() const {
    auto first = Application::shared().firstResponder();
    return first.get() == this;
}

bool Responder::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    // Responders that are not views skip the window test.
    if (auto* view = dynamic_cast<View*>(this); view && !view->window()) return false;
    Application& app = Application::shared();
    if (auto current = app.firstResponder()) {
        if (!current->canResignFirstResponder()) return false;
        // Raised just around the resignation, so code that reads it during the call can tell a
        // hand-over from a plain resignation. It is lowered before the result is tested, so a
        // refusal does not leave it set.
        app.switchingResponder_ = true;
        bool resigned = current->resignFirstResponder();
        app.switchingResponder_ = false;
        if (!resigned) return false;
        // Resigning may have made something else first responder; this one takes over anyway.
    }
    app.setFirstResponder(std::static_pointer_cast<Responder>(shared_from_this()));
    return true;
}

bool Responder::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (!canResignFirstResponder()) return false;
    Application::shared().setFirstResponder(nullptr);
    return true;
}

void Responder::touchesBegan(const TouchSet& touches, const Event* event) {
    if (auto next = nextResponder()) next->touchesBegan(touches, event);
}
void Responder::touchesMoved(const TouchSet& touches, const Event* event) {
    if (auto next = nextResponder()) next->touchesMoved(touches, event);
}
void Responder::touchesEnded(const TouchSet& touches, const Event* event) {
    if (auto next = nextResponder()) next->touchesEnded(touches, event);
}
void Responder::touchesCancelled(const TouchSet& touches, const Event* event) {
    if (auto next = nextResponder()) next->touchesCancelled(touches, event);
}

void Responder::motionBegan(EventSubtype motion, const Event* event) {
    if (auto next = nextResponder()) next->deliverMotionBegan(motion, event);
}
void Responder::motionEnded(EventSubtype motion, const Event* event) {
    if (auto next = nextResponder()) next->deliverMotionEnded(motion, event);
}
void Responder::motionCancelled(EventSubtype motion, const Event* event) {
    if (auto next = nextResponder()) next->deliverMotionCancelled(motion, event);
}

void Responder::deliverMotionBegan(EventSubtype motion, const Event* event) { motionBegan(motion, event); }

void Responder::deliverMotionEnded(EventSubtype motion, const Event* event) {
    MotionHook hook;
    {
        std::lock_guard lock(motionHook().mutex);
        // Copied under the lock but called after its release: a hook that installs or removes a
        // hook would otherwise deadlock on this non-recursive mutex.
        hook = motionHook().hook;
    }
    // Holds the receiver: the hook may drop the last other reference (a window it dismisses).
    auto keep = shared_from_this();
    if (hook) hook(*this, motion, event);
    motionEnded(motion, event);
}

void Responder::deliverMotionCancelled(EventSubtype motion, const Event* event) { motionCancelled(motion, event); }

bool Responder::installMotionEndedHook(MotionHook hook) {
    if (!hook) return false;
    std::lock_guard lock(motionHook().mutex);
    if (motionHook().hook) return false;
    motionHook().hook = std::move(hook);
    return true;
}

void Responder::removeMotionEndedHook() {
    // Declared before the lock so that it is destroyed after the unlock; destructors of whatever
    // the hook captured then run without the mutex held.
    MotionHook removed;
    std::lock_guard lock(motionHook().mutex);
    removed = std::move(motionHook().hook);
    // A moved-from std::function has an unspecified value, so the slot is emptied explicitly for
    // the next install to succeed.
    motionHook().hook = nullptr;
}

bool Responder::isMotionEndedHookInstalled() {
    std::lock_guard lock(motionHook().mutex);
    return static_cast<bool>(motionHook().hook);
}

}  // namespace ui
