/*
 * Turns a list of actions into a panel and routes taps back to them. Actions are collected first;
 * loadView then fixes their order on screen, builds the panel and hands it a handler that maps a
 * button position to its action. Layout sizes and places the panel in the view's current bounds. A
 * tap dismisses the controller and runs the action from the dismissal's completion, so a handler
 * can present something else.
 */
#include "Platform/UIKit/AlertController.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Services/DeviceProfile.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/Screen.h"

#include <algorithm>

namespace ui {

namespace {
constexpr double AlertSheetMargin = 8;
constexpr double PadSheetWidth = 272;
}  // namespace

AlertAction::AlertAction(std::string title, AlertActionStyle style, Handler handler)
    : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

void AlertAction::run() {
    if (!handler_) return;
    // The handler may drop the last outside reference to this action, so it is held until the call
    // returns.
    auto keep = shared_from_this();
    handler_(*this);
}

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message,
                                 AlertControllerStyle style)
    : alertTitle_(std::move(title)), message_(std::move(message)), style_(style) {
    // The presenter's view stays visible beneath, which the translucent or clear background set in
    // loadView relies on.
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    if (alertTitle_) setTitle(*alertTitle_);
}

void AlertController::addAction(const std::shared_ptr<AlertAction>& action) {
    if (!action) return;
    if (action->style() == AlertActionStyle::Cancel &&
        std::any_of(actions_.begin(), actions_.end(), [](auto& a) { return a->style() == AlertActionStyle::Cancel; })) {
        base::log("AlertController can only have one action with a style of cancel");
        return;
    }
    actions_.push_back(action);
}

// The actions are read once, here: one added after the view has loaded gets no button.
void AlertController::loadView() {
    auto view = std::make_shared<View>(Screen::mainScreen()->bounds());
    view->setBackgroundColor(gfx::Color::withWhite(0, 0.4));
    bool pad = sys::currentDeviceProfile().idiom == sys::UserInterfaceIdiom::Pad;
    bool sheet = style_ == AlertControllerStyle::ActionSheet;
    // An alert's cancel action sits on the left of two, else at the end; a sheet's goes last
    // (and on a pad is left out, as a tap outside stands for it).
    std::vector<std::shared_ptr<AlertAction>> order;
    std::shared_ptr<AlertAction> cancel;
    for (auto& a : actions_) {
        if (a->style() == AlertActionStyle::Cancel)
            cancel = a;
        else
            order.push_back(a);
    }
    if (cancel && !(sheet && pad)) {
        // Actions OK, Cancel show as Cancel, OK; with A, Cancel, B the column reads A, B, Cancel.
        if (!sheet && actions_.size() == 2)
            order.insert(order.begin(), cancel);
        else
            order.push_back(cancel);
    }
    std::vector<AlertButtonSpec> specs;
    // The cast relies on AlertActionStyle and AlertButtonRole using the same numbers for the same
    // meanings.
    for (auto& a : order) specs.push_back({a->title(), static_cast<AlertButtonRole>(a->style())});
    double width = !sheet ? AlertPanel::AlertWidth
                   : pad  ? PadSheetWidth
                          : view->bounds().size.width - 2 * AlertSheetMargin;
    panel_ = AlertPanel::make(sheet ? AlertPanel::Kind::Sheet : AlertPanel::Kind::Alert, alertTitle_, message_,
                              std::move(specs), width);
    auto weak = weakAs<AlertController>();
    // Held weakly, as the controller owns the panel and a strong capture would form a cycle. The
    // copied order keeps positions matched to the buttons built here.
    panel_->setButtonHandler([weak, order](size_t position) {
        if (auto self = weak.lock()) self->tapped(order[position]);
    });
    view->addSubview(panel_);
    if (sheet && pad) {
        view->setBackgroundColor(gfx::Color::clearColor());
        auto tap = std::make_shared<TapGestureRecognizer>();
        tap->addTarget(nullptr, [weak, cancel](GestureRecognizer& r) {
            auto self = weak.lock();
            // A tap within the panel is left to its buttons; only one outside dismisses, and
            // without a cancel action it does so silently.
            if (!self || self->panel_->pointInside(r.locationInView(self->panel_.get()), nullptr)) return;
            auto keep = self;
            self->dismissViewControllerAnimated(false, [cancel] {
                if (cancel) cancel->run();
            });
        });
        view->addGestureRecognizer(tap);
    }
    setView(view);
}

void AlertController::viewWillLayoutSubviews() {
    gfx::Rect b = view()->bounds();
    bool pad = sys::currentDeviceProfile().idiom == sys::UserInterfaceIdiom::Pad;
    double width = panel_->bounds().size.width;
    // A phone sheet follows the view's width, so it refits when the bounds change; other panels
    // keep the width they were made with.
    if (style_ == AlertControllerStyle::ActionSheet && !pad) width = b.size.width - 2 * AlertSheetMargin;
    gfx::Size size = panel_->sizeThatFits({width, b.size.height});
    if (style_ == AlertControllerStyle::ActionSheet && !pad) {
        // In a 320 x 480 view a sheet 200 high lands at x 8, y 272, 304 wide.
        panel_->setFrame(
            gfx::Rect(AlertSheetMargin, b.maxY() - size.height - AlertSheetMargin, size.width, size.height));
    } else {
        panel_->setFrame(gfx::Rect(b.midX() - size.width / 2, b.midY() - size.height / 2, size.width, size.height));
    }
}

void AlertController::tapped(const std::shared_ptr<AlertAction>& action) {
    // A disabled action leaves the controller on screen.
    if (!action->isEnabled()) return;
    auto keep = shared_from_this();
    dismissViewControllerAnimated(false, [action] { action->run(); });
}

}  // namespace ui
