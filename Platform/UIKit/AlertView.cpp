/*
 * Shows an alert in its own window and reports the outcome to a delegate. Callers and the delegate
 * use indexes into titles_, while the panel reports positions on screen; show builds the order
 * that translates between them. A tap goes through clicked to the delegate and then to
 * dismissAlert, which clears window_ and panel_, so the alert can be shown again. window_ doubles
 * as the flag for being shown.
 */
#include "Platform/UIKit/AlertView.h"

#include "Platform/UIKit/Window.h"

#include <algorithm>

namespace ui {

AlertView::AlertView(std::optional<std::string> title, std::optional<std::string> message,
                     std::weak_ptr<AlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
    if (cancelButtonTitle) {
        cancelIndex_ = 0;
        titles_.push_back(*cancelButtonTitle);
    }
    for (auto& other : otherButtonTitles) titles_.push_back(std::move(other));
}

long AlertView::addButtonWithTitle(std::string title) {
    titles_.push_back(std::move(title));
    return numberOfButtons() - 1;
}

long AlertView::firstOtherButtonIndex() const {
    // With a cancel button at 0 the others start at 1; if it is the only button, 1 is out of range
    // and the answer is -1.
    long first = cancelIndex_ == 0 ? 1 : 0;
    return first < numberOfButtons() ? first : -1;
}

std::optional<std::string> AlertView::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return std::nullopt;
    return titles_[static_cast<size_t>(index)];
}

void AlertView::show() {
    // Showing an alert that is already up does nothing.
    if (window_) return;
    // Two buttons sit side by side with the cancel button on the left; in a column it goes last.
    std::vector<long> order;
    // Titles Cancel, A, B give the order 1, 2, 0, so a tap at position 2 reports index 0. Cancel,
    // OK gives 0, 1.
    for (long i = 0; i < numberOfButtons(); ++i) {
        if (i != cancelIndex_) order.push_back(i);
    }
    if (cancelIndex_ >= 0) {
        if (numberOfButtons() == 2)
            order.insert(order.begin(), cancelIndex_);
        else
            order.push_back(cancelIndex_);
    }
    std::vector<AlertButtonSpec> specs;
    for (long i : order) {
        specs.push_back(
            {titles_[static_cast<size_t>(i)], i == cancelIndex_ ? AlertButtonRole::Cancel : AlertButtonRole::Default});
    }
    window_ = AlertPanel::makeOverlayWindow(true);
    panel_ = AlertPanel::make(AlertPanel::Kind::Alert, title_, message_, std::move(specs), AlertPanel::AlertWidth);
    // The alert owns the panel, so a strong capture in the panel's handler would keep both alive
    // for good.
    auto weak = weakAs<AlertView>();
    panel_->setButtonHandler([weak, order](size_t position) {
        if (auto self = weak.lock()) self->clicked(order[position]);
    });
    gfx::Rect b = window_->bounds();
    gfx::Size size = panel_->sizeThatFits({AlertPanel::AlertWidth, b.size.height});
    panel_->setFrame(gfx::Rect(b.midX() - size.width / 2, b.midY() - size.height / 2, size.width, size.height));
    panel_->setAutoresizingMask(ViewAutoresizingFlexibleLeftMargin | ViewAutoresizingFlexibleRightMargin |
                                ViewAutoresizingFlexibleTopMargin | ViewAutoresizingFlexibleBottomMargin);
    window_->addSubview(panel_);
    window_->setHidden(false);
    // Balanced by letGo in dismissAlert; until then the caller may drop its own reference.
    AlertPanel::keepWhileShown(shared_from_this());
}

void AlertView::clicked(long index) {
    // The delegate may dismiss the alert and release it during the call, yet members are used
    // afterwards.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->clickedButtonAtIndex(*this, index);
    // If the delegate has already dismissed the alert, window_ is null and this does nothing, so
    // the dismissal isn't reported twice.
    dismissWithClickedButtonIndex(index, true);
}

// The animated flag is ignored: the window goes at once.
void AlertView::dismissWithClickedButtonIndex(long index, bool) { dismissAlert(*this, window_, panel_, index); }

}  // namespace ui
