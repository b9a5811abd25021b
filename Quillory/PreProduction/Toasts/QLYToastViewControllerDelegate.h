#pragma once
// What the toast controller tells its owner as a toast shows, hides or is tapped.

namespace qly {

class QLYToastView;
class QLYToastViewController;

// Every operation is optional.
class QLYToastViewControllerDelegate {
public:
    virtual ~QLYToastViewControllerDelegate() = default;
    virtual void willShowToastView(QLYToastViewController& controller, QLYToastView& toast) {
        (void)controller, (void)toast;
    }
    virtual void didShowToastView(QLYToastViewController& controller, QLYToastView& toast) {
        (void)controller, (void)toast;
    }
    virtual void willHideToast(QLYToastViewController& controller, QLYToastView& toast) {
        (void)controller, (void)toast;
    }
    // After the automatic hide or the close button; a toast dismissed by a tap gets none.
    virtual void didHideToast(QLYToastViewController& controller, QLYToastView& toast) {
        (void)controller, (void)toast;
    }
    virtual void didSelectToast(QLYToastViewController& controller, QLYToastView& toast) {
        (void)controller, (void)toast;
    }
};

}  // namespace qly
