/*
 * Shows a list of buttons in an overlay window and reports the chosen one to the delegate. On a
 * pad the sheet sits beside an anchor rectangle without its cancel button, and a tap outside
 * stands for cancel; elsewhere it rises from the bottom edge. Both show methods lead to present,
 * and every choice goes through clicked, which tells the delegate first and then dismisses.
 * Indexes given to callers are positions in the full button list, cancel included.
 */
#include "Platform/UIKit/ActionSheet.h"

#include "Platform/Services/DeviceProfile.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/Window.h"

#include <algorithm>

namespace ui {

namespace {
constexpr double SheetMargin = 8;

bool onPad() { return sys::currentDeviceProfile().idiom == sys::UserInterfaceIdiom::Pad; }
}  // namespace

ActionSheet::ActionSheet(std::optional<std::string> title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
    // The order fixes the indexes: destructive first, then the others, cancel last.
    // addButtonWithTitle depends on cancel being at the end.
    if (destructiveButtonTitle) buttons_.push_back({*destructiveButtonTitle, AlertButtonRole::Destructive});
    for (auto& other : otherButtonTitles) buttons_.push_back({std::move(other), AlertButtonRole::Default});
    if (cancelButtonTitle) buttons_.push_back({*cancelButtonTitle, AlertButtonRole::Cancel});
}

long ActionSheet::addButtonWithTitle(std::string title) {
    auto at = buttons_.end();
    // A new button goes in front of cancel. Adding to Delete, Save, Cancel returns 2 and moves
    // cancel from 2 to 3, so a cancel index read earlier no longer holds.
    if (!buttons_.empty() && buttons_.back().role == AlertButtonRole::Cancel) --at;
    at = buttons_.insert(at, {std::move(title), AlertButtonRole::Default});
    return at - buttons_.begin();
}

long ActionSheet::cancelButtonIndex() const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].role == AlertButtonRole::Cancel) return static_cast<long>(i);
    }
    return -1;
}

long ActionSheet::destructiveButtonIndex() const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].role == AlertButtonRole::Destructive) return static_cast<long>(i);
    }
    return -1;
}

std::optional<std::string> ActionSheet::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return std::nullopt;
    return buttons_[static_cast<size_t>(index)].title;
}

void ActionSheet::showInView(const ViewPtr& view) { present(std::nullopt, view, true); }

void ActionSheet::showFromRect(const gfx::Rect& rect, const ViewPtr& view, bool animated) {
    present(rect, view, animated);
}

void ActionSheet::present(std::optional<gfx::Rect> anchor, const ViewPtr& view, bool animated) {
    // A sheet that still has its window is already up, and a second show is ignored.
    if (window_) return;
    bool pad = onPad();
    std::vector<AlertButtonSpec> shown;
    std::vector<long> indexes;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (pad && buttons_[i].role == AlertButtonRole::Cancel) continue;
        shown.push_back(buttons_[i]);
        // The panel reports a position among the shown buttons; this list turns it back into an
        // index of the full list.
        indexes.push_back(static_cast<long>(i));
    }
    window_ = AlertPanel::makeOverlayWindow(!pad);
    gfx::Rect b = window_->bounds();
    double width = pad ? PadWidth : b.size.width - 2 * SheetMargin;
    panel_ = AlertPanel::make(AlertPanel::Kind::Sheet, title_, std::nullopt, std::move(shown), width);
    auto weak = weakAs<ActionSheet>();
    panel_->setButtonHandler([weak, indexes](size_t position) {
        if (auto self = weak.lock()) self->clicked(indexes[position]);
    });
    gfx::Size size = panel_->sizeThatFits({width, b.size.height});
    gfx::Rect frame;
    if (pad) {
        // Anchored in screen coordinates at the rectangle, else in the middle of the view.
        gfx::Rect area = view ? view->convertRectToView(anchor ? *anchor : view->bounds(), nullptr) : b;
        if (view && view->window()) area = view->window()->convertRectToView(area, window_.get());
        // Centred on the area but kept a margin away from the sides. On a screen 768 wide, a panel
        // of 272 centred at 20 would start at -116 and is moved to 8. The inner max keeps the
        // upper bound from falling below the lower one, which std::clamp does not allow.
        double x = std::clamp(area.midX() - size.width / 2, SheetMargin,
                              std::max(SheetMargin, b.maxX() - size.width - SheetMargin));
        double y = anchor ? area.maxY() + SheetMargin : area.midY() - size.height / 2;
        // Goes above the rectangle when there is no room below. With a screen 1024 high, a
        // rectangle from 900 to 940 and a sheet of 200, y would be 948 and the end 1148, so y
        // becomes 692.
        if (anchor && y + size.height > b.maxY()) y = std::max(SheetMargin, area.minY() - SheetMargin - size.height);
        frame = gfx::Rect(x, y, size.width, size.height);
        // Over an undimmed screen the panel needs an edge of its own.
        panel_->layer()->setBorderWidth(1);
        panel_->layer()->setBorderColor(gfx::Color::withWhite(0.75));
        auto backdrop = std::make_shared<View>(b);
        backdrop->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
        auto tap = std::make_shared<TapGestureRecognizer>();
        tap->addTarget(nullptr, [weak](GestureRecognizer&) {
            if (auto self = weak.lock()) self->clicked(self->cancelButtonIndex());
        });
        backdrop->addGestureRecognizer(tap);
        // Added before the panel so that it lies underneath and catches only taps beside it.
        // Without a cancel button such a tap reports index -1.
        window_->addSubview(backdrop);
        animated = false;
    } else {
        frame = gfx::Rect(SheetMargin, b.maxY() - size.height - SheetMargin, size.width, size.height);
        panel_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleTopMargin);
    }
    // The slide starts with the panel's top at the screen's bottom edge: at height 480, a sheet of
    // 200 rests at 272 and starts 208 lower, at 480.
    panel_->setFrame(animated ? frame.offsetBy(0, b.maxY() - frame.minY()) : frame);
    window_->addSubview(panel_);
    window_->setHidden(false);
    // The button handler and the backdrop's tap hold the sheet only weakly, so a shared reference
    // is handed over here for the time it is shown.
    AlertPanel::keepWhileShown(shared_from_this());
    if (animated) {
        auto panel = panel_;
        View::animateWithDuration(
            RiseDuration, 0, ViewAnimationOptionCurveEaseOut, [panel, frame] { panel->setFrame(frame); }, nullptr);
    }
}

void ActionSheet::clicked(long index) {
    // The delegate may drop the last other reference to the sheet during its callback, and the
    // dismissal still needs the object.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->clickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void ActionSheet::dismissWithClickedButtonIndex(long index, bool) { dismissAlert(*this, window_, panel_, index); }

}  // namespace ui
