#pragma once
// The base of every screen controller in the SDK window: the brand logo as its navigation title,
// no back button, no rotation of its own, and the keyboard focus given back to its own field
// (makeFirstResponder) whenever the SDK window takes key status back. Main thread only (ui::ViewController's and
// ui::View's entries, which drive it, check it).

#include "Platform/Foundation/Object.h"
#include "Platform/UIKit/ViewController.h"

namespace qly {

class QLYBaseViewController : public ui::ViewController {
public:
    QLYBaseViewController();
    ~QLYBaseViewController() override;

    // Nothing here; a screen with a text field gives it the focus.
    virtual void makeFirstResponder() {}
    // Only the orientation the status bar has now.
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;

private:
    base::ObjectPtr firstResponderObserver_;
};

}  // namespace qly
