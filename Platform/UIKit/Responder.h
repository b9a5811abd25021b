#pragma once
// The responder chain: touches and motion events that a responder does not handle go on to its
// next responder (a view's controller or superview, a window's application). One responder of the
// application is the first responder: it receives motion events and typed text.

#include "Platform/Foundation/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class Event;
class Touch;
class Responder;
using TouchPtr = std::shared_ptr<Touch>;
// The touches of one delivery, in the order they began.
using TouchSet = std::vector<TouchPtr>;
using ResponderPtr = std::shared_ptr<Responder>;

enum class EventSubtype : int { None = 0, MotionShake = 1 };

class Responder : public base::Object {
public:
    ~Responder() override = default;

    // The next responder up the chain, or none.
    virtual ResponderPtr nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // Makes this the application's first responder when it can be one and the current one lets
    // go; a view must be in a window. Answers whether this is the first responder afterwards.
    virtual bool becomeFirstResponder();
    // Gives up first-responder status; answers false only when refusing to.
    virtual bool resignFirstResponder();
    // It stopped being the first responder although it did not resign: its editing was ended by
    // force, or its view left the window while it refused to resign.
    virtual void firstResponderTakenAway() {}
    bool isFirstResponder() const;

    // Touch handling; by default each passes the touches on to the next responder.
    virtual void touchesBegan(const TouchSet& touches, const Event* event);
    virtual void touchesMoved(const TouchSet& touches, const Event* event);
    virtual void touchesEnded(const TouchSet& touches, const Event* event);
    virtual void touchesCancelled(const TouchSet& touches, const Event* event);

    // Motion events (a shake); by default each passes the event on to the next responder.
    virtual void motionBegan(EventSubtype motion, const Event* event);
    virtual void motionEnded(EventSubtype motion, const Event* event);
    virtual void motionCancelled(EventSubtype motion, const Event* event);

    // Text input. A responder that takes text shows the keyboard while it is first responder.
    virtual bool acceptsTextInput() const { return false; }
    virtual void insertText(const std::string& text) { (void)text; }
    virtual void deleteBackward() {}

    // Delivery entry points used by the event system: they run the motion hook (below) and then
    // the virtual method. The default motion methods forward through these, so the hook sees
    // every responder the event passes.
    void deliverMotionBegan(EventSubtype motion, const Event* event);
    void deliverMotionEnded(EventSubtype motion, const Event* event);
    void deliverMotionCancelled(EventSubtype motion, const Event* event);

    // One process-wide slot for a hook that runs before each responder's motion-ended handling
    // (code that must see every shake, whatever the responders do with it). Installing fails
    // while a hook is in the slot.
    using MotionHook = std::function<void(Responder& receiver, EventSubtype motion, const Event* event)>;
    static bool installMotionEndedHook(MotionHook hook);
    static void removeMotionEndedHook();
    static bool isMotionEndedHookInstalled();

protected:
    Responder() = default;
};

}  // namespace ui
