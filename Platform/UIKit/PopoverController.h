#pragma once
// A popover (pad): a controller's view in a bordered panel anchored below a bar button item or a
// rectangle, above the app in a window of its own. A tap outside the panel dismisses it and tells
// the delegate; dismissing in code does not. A shown popover keeps itself alive.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UIKit/ViewController.h"

#include <memory>

namespace ui {

class PopoverController;
class BarButtonItem;
class Window;

enum PopoverArrowDirection : unsigned {
    PopoverArrowDirectionUp = 1u << 0,
    PopoverArrowDirectionDown = 1u << 1,
    PopoverArrowDirectionLeft = 1u << 2,
    PopoverArrowDirectionRight = 1u << 3,
    PopoverArrowDirectionAny = 0xF,
};

class PopoverControllerDelegate {
public:
    virtual ~PopoverControllerDelegate() = default;
    virtual bool shouldDismissPopover(PopoverController& popover) {
        (void)popover;
        return true;
    }
    virtual void didDismissPopover(PopoverController& popover) { (void)popover; }
};

class PopoverController : public base::Object {
public:
    static constexpr gfx::Size DefaultContentSize{320, 1100};

    explicit PopoverController(ViewControllerPtr content);

    const ViewControllerPtr& contentViewController() const { return content_; }
    void setContentViewController(ViewControllerPtr content);
    // By default the content's size for a popover, else the default (each kept within the screen).
    gfx::Size popoverContentSize() const;
    void setPopoverContentSize(gfx::Size size) { size_ = size; }
    std::shared_ptr<PopoverControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PopoverControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    void presentPopoverFromRect(const gfx::Rect& rect, const ViewPtr& view, unsigned arrowDirections, bool animated);
    void presentPopoverFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, unsigned arrowDirections,
                                         bool animated);
    void dismissPopoverAnimated(bool animated);
    bool isPopoverVisible() const { return window_ != nullptr; }
    // The panel holding the content while shown.
    ViewPtr panel() const { return panel_; }

private:
    void present(gfx::Rect anchorOnScreen);
    void tappedOutside();

    ViewControllerPtr content_;
    std::optional<gfx::Size> size_;
    std::weak_ptr<PopoverControllerDelegate> delegate_;
    std::shared_ptr<Window> window_;
    ViewPtr panel_;
};

}  // namespace ui
