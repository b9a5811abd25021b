/*
 * Slides a row's content sideways to uncover buttons lying beneath it. The signed offset_ drives
 * everything: positive uncovers the left buttons, negative the right, and zero is closed. A drag
 * writes it directly while the finger moves; showing, hiding and releasing go through setOffset(),
 * which can animate. Both routes clamp the value and end in applyOffset(), which moves the content
 * and lays out both sides. Button touches and released expansions meet in tapButton(), where the
 * delegate decides whether the row closes.
 */
#include "Platform/Components/SwipeCell/SwipeTableCell.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace swipe {

namespace {
constexpr double MinimumButtonWidth = 60;
constexpr double ButtonPadding = 15;
const char* sideName(Side side) { return side == Side::Left ? "left" : "right"; }
}  // namespace

SwipeButton::SwipeButton(Private, const gfx::Rect& frame) : Button(frame, ui::ButtonType::Custom) {}

std::shared_ptr<SwipeButton> SwipeButton::make(const std::string& title, gfx::Color background) {
    auto button = std::make_shared<SwipeButton>(Private{});
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(gfx::Color::whiteColor(), ui::ControlStateNormal);
    button->titleLabel()->setFont(gfx::Font::systemFont(15));
    button->setBackgroundColor(background);
    return button;
}

std::shared_ptr<SwipeButton> SwipeButton::make(gfx::ImagePtr image, gfx::Color background) {
    auto button = std::make_shared<SwipeButton>(Private{});
    button->setImage(std::move(image), ui::ControlStateNormal);
    button->setBackgroundColor(background);
    return button;
}

// Takes the wider of title and image, not their sum. Content 40 wide gives 40 + 2 * 15 = 70;
// content 20 wide would give 50 and is raised to 60.
double SwipeButton::preferredWidth() const {
    double content = 0;
    if (auto title = currentTitle(); title && !title->empty()) {
        content = gfx::sizeOfText(*title, titleLabel()->font()).width;
    }
    if (auto image = currentImage()) content = std::max(content, image->size().width);
    return std::max(MinimumButtonWidth, std::ceil(content) + 2 * ButtonPadding);
}

SwipeTableCell::SwipeTableCell(Private, ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(TableViewCell::Private{}, style, std::move(reuseIdentifier)) {}

std::shared_ptr<SwipeTableCell> SwipeTableCell::make(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    auto cell = std::make_shared<SwipeTableCell>(Private{}, style, std::move(reuseIdentifier));
    // Done after construction because shared_from_this() needs a shared owner, which doesn't exist
    // inside the constructor.
    cell->installRecognizers();
    return cell;
}

void SwipeTableCell::installRecognizers() {
    // Makes repeated calls harmless; make(), setButtons() and didMoveToSuperview() all call this.
    if (pan_) return;
    auto self = std::static_pointer_cast<SwipeTableCell>(shared_from_this());
    pan_ = std::make_shared<ui::PanGestureRecognizer>();
    pan_->setMaximumNumberOfTouches(1);
    pan_->addTarget(self, &SwipeTableCell::handlePan);
    addGestureRecognizer(pan_);
    // Only while open (see gestureRecognizerShouldBegin): a tap on the row closes it.
    tap_ = std::make_shared<ui::TapGestureRecognizer>();
    auto weak = weakAs<SwipeTableCell>();
    // The cell owns the recognizer, so a strong capture here would form a cycle and keep the cell
    // alive.
    tap_->addTarget(self, [weak](ui::GestureRecognizer&) {
        if (auto cell = weak.lock()) cell->hideSwipe(true);
    });
    addGestureRecognizer(tap_);
}

void SwipeTableCell::didMoveToSuperview() {
    TableViewCell::didMoveToSuperview();
    installRecognizers();
}

void SwipeTableCell::setButtons(Side side, std::vector<SwipeButtonPtr> buttons) {
    installRecognizers();
    auto& state = sideOf(side);
    if (state.container) state.container->removeFromSuperview();
    state.buttons = std::move(buttons);
    state.container = std::make_shared<ui::View>();
    state.container->setClipsToBounds(true);
    auto weak = weakAs<SwipeTableCell>();
    for (size_t i = 0; i < state.buttons.size(); ++i) {
        const auto& button = state.buttons[i];
        // A null entry takes no space but keeps its place in the list, so the indexes of the
        // others still match what the delegate and expansion.buttonIndex use.
        if (!button) continue;
        // Clears earlier actions, or a button passed in again would also report its old side and
        // index.
        button->removeTarget(nullptr);
        long index = static_cast<long>(i);
        button->addTarget(
            nullptr,
            [weak, side, index](ui::Control&, const ui::Event*) {
                if (auto cell = weak.lock()) cell->tapButton(side, index);
            },
            ui::ControlEventTouchUpInside);
        state.container->addSubview(button);
    }
    // Beneath the content view, so a closed row covers the buttons.
    insertSubviewBelowSubview(state.container, contentView());
    // The open offset was measured for the old buttons, so a side that is showing is closed at
    // once.
    if ((side == Side::Left && offset_ > 0) || (side == Side::Right && offset_ < 0)) hideSwipe(false);
    setNeedsLayout();
}

double SwipeTableCell::buttonsWidth(Side side) const {
    double width = 0;
    for (const auto& button : sideOf(side).buttons) {
        if (button) width += button->preferredWidth();
    }
    return width;
}

// An index outside the list or one naming a null entry turns expansion off.
bool SwipeTableCell::expansionAllowed(Side side) const {
    const auto& state = sideOf(side);
    return state.expansion.buttonIndex >= 0 && state.expansion.buttonIndex < static_cast<long>(state.buttons.size()) &&
           state.buttons[static_cast<size_t>(state.expansion.buttonIndex)];
}

double SwipeTableCell::clampOffset(double offset) const {
    // NaN or infinity would otherwise reach the frames; the row closes instead.
    if (!std::isfinite(offset)) return 0;
    double width = bounds().width();
    double leftMax = left_.buttons.empty() ? 0 : (expansionAllowed(Side::Left) ? width : buttonsWidth(Side::Left));
    double rightMax = right_.buttons.empty() ? 0 : (expansionAllowed(Side::Right) ? width : buttonsWidth(Side::Right));
    // On a 320-wide row with 130 of left buttons and none on the right, 200 becomes 130 and -50
    // becomes 0. With left expansion allowed, the left limit is 320.
    return std::clamp(offset, -rightMax, leftMax);
}

void SwipeTableCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // Runs after the base class has laid out, so the content keeps its swiped position.
    applyOffset();
}

void SwipeTableCell::applyOffset() {
    gfx::Rect content = contentView()->frame();
    content.origin.x = offset_;
    contentView()->setFrame(content);
    // An open row needs a solid content, or the buttons would show through it.
    auto content_bg = contentView()->backgroundColor();
    // The flag makes sure the original background is saved once; a second pass would save the
    // replacement as the original.
    if (offset_ != 0 && !gaveContentBackground_ && (!content_bg || content_bg->alpha < 1)) {
        auto own = backgroundColor();
        contentBackground_ = content_bg;
        // The row's own colour is used only if opaque, otherwise white.
        contentView()->setBackgroundColor(own && own->alpha >= 1 ? *own : gfx::Color::whiteColor());
        gaveContentBackground_ = true;
    }
    layoutSide(Side::Left);
    layoutSide(Side::Right);
}

void SwipeTableCell::layoutSide(Side side) {
    auto& state = sideOf(side);
    if (!state.container) return;
    gfx::Rect area = bounds();
    double total = buttonsWidth(side);
    double revealed = side == Side::Left ? std::max(0.0, offset_) : std::max(0.0, -offset_);
    // At least the full button width, so the buttons stand still while the content uncovers them;
    // it grows once the drag goes further.
    double shown = std::max(total, revealed);
    double x = side == Side::Left ? 0 : area.width() - shown;
    if (state.settings.transition == Transition::Border && revealed < total) {
        // The buttons ride on the row's edge until they are fully out.
        x = side == Side::Left ? revealed - total : area.width() - revealed;
    }
    state.container->setFrame({x, 0, shown, area.height()});
    state.container->setHidden(revealed == 0);
    // Expansion belongs to the side being revealed; the other side has nothing revealed and keeps
    // its normal layout.
    bool expand = revealed > 0 && expanding_ && ((side == Side::Left) == (offset_ > 0));
    double cursor = 0;
    for (size_t i = 0; i < state.buttons.size(); ++i) {
        const auto& button = state.buttons[i];
        if (!button) continue;
        double width = button->preferredWidth();
        if (expand) {
            bool isExpansion = static_cast<long>(i) == state.expansion.buttonIndex;
            // While expanded, the chosen button fills the whole strip and the others are hidden.
            button->setHidden(!isExpansion);
            if (isExpansion) button->setFrame({0, 0, shown, area.height()});
            continue;
        }
        // Brings back buttons hidden by an earlier expansion.
        button->setHidden(false);
        // In order from left to right; right-side buttons end at the row's right edge.
        double bx = side == Side::Left ? cursor : (shown - total) + cursor;
        // Extra drag width is left in front of the right-hand buttons: with 200 shown and 130 of
        // buttons, the first starts at 70.
        button->setFrame({bx, 0, width, area.height()});
        cursor += width;
    }
}

void SwipeTableCell::setOffset(double offset, bool animated) {
    offset = clampOffset(offset);
    // Captured strongly by both blocks, which keeps the cell alive until the animation has
    // finished.
    auto self = std::static_pointer_cast<SwipeTableCell>(shared_from_this());
    auto apply = [self, offset] {
        self->offset_ = offset;
        self->applyOffset();
    };
    auto done = [self](bool) {
        // The original background returns only after the slide, so the buttons don't show through
        // on the way. If the row was reopened meanwhile, offset_ is no longer 0 and the solid one
        // stays.
        if (self->offset_ == 0 && self->gaveContentBackground_) {
            self->contentView()->setBackgroundColor(self->contentBackground_);
            self->gaveContentBackground_ = false;
        }
    };
    if (animated) {
        ui::View::animateWithDuration(
            AnimationDuration, 0, ui::ViewAnimationOptionCurveEaseOut | ui::ViewAnimationOptionBeginFromCurrentState,
            apply, done);
    } else {
        apply();
        done(true);
    }
}

void SwipeTableCell::showSwipe(Side side, bool animated) {
    if (sideOf(side).buttons.empty()) {
        base::log(base::format("Swipe cell: no %s buttons to show", sideName(side)));
        return;
    }
    // Cleared before the layout, so all buttons of the side are shown rather than the expanded one
    // alone.
    expanding_ = false;
    setOffset(side == Side::Left ? buttonsWidth(side) : -buttonsWidth(side), animated);
}

void SwipeTableCell::hideSwipe(bool animated) {
    expanding_ = false;
    setOffset(0, animated);
}

void SwipeTableCell::tapButton(Side side, long index) {
    const auto& buttons = sideOf(side).buttons;
    if (index < 0 || index >= static_cast<long>(buttons.size())) {
        base::log(base::format("Swipe cell: no %s button %ld of %lu", sideName(side), index,
                               static_cast<unsigned long>(buttons.size())));
        return;
    }
    auto delegate = delegate_.lock();
    // The delegate runs first and may replace the buttons, so the list reference must not be read
    // after this call. Without a delegate the row stays open.
    bool close = delegate && delegate->tappedButtonAtIndex(*this, index, side);
    if (close) hideSwipe(true);
}

bool SwipeTableCell::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) {
    // On a closed row the tap recognizer stays out of the way.
    if (&recognizer == tap_.get()) return isOpen();
    if (&recognizer != pan_.get()) return TableViewCell::gestureRecognizerShouldBegin(recognizer);
    if (bounds().isEmpty()) return false;
    gfx::Point move = pan_->translationInView(this);
    // Vertical drags belong to the table.
    if (std::fabs(move.x) < std::fabs(move.y)) return false;
    // An open row accepts a sideways drag in either direction; a closed one only towards a side
    // that has buttons.
    if (isOpen()) return true;
    return move.x > 0 ? !left_.buttons.empty() : !right_.buttons.empty();
}

void SwipeTableCell::handlePan(ui::PanGestureRecognizer& pan) {
    switch (pan.state()) {
        // The drag continues from the offset the row already has. Falling through applies the
        // first movement straight away.
        case ui::GestureRecognizerState::Began: panStart_ = offset_; [[fallthrough]];
        case ui::GestureRecognizerState::Changed: {
            // The translation counts from the start of the drag, so it is added to panStart_;
            // adding it to offset_ would count earlier movement again.
            double offset = clampOffset(panStart_ + pan.translationInView(this).x);
            Side side = offset > 0 ? Side::Left : Side::Right;
            expanding_ =
                offset != 0 && expansionAllowed(side) && std::fabs(offset) > buttonsWidth(side) * ExpansionThreshold;
            // Set without setOffset(), so dragging back through zero doesn't restore the
            // background in mid-drag.
            offset_ = offset;
            applyOffset();
            break;
        }
        case ui::GestureRecognizerState::Ended: {
            Side side = offset_ > 0 ? Side::Left : Side::Right;
            if (offset_ != 0 && expanding_) {
                // Released while expanded: the expansion button is triggered, shown at full width.
                long index = sideOf(side).expansion.buttonIndex;
                // The order matters: the row first settles at its button width, then the delegate
                // is asked, so a close it requests comes last and wins.
                expanding_ = false;
                setOffset(side == Side::Left ? buttonsWidth(side) : -buttonsWidth(side), true);
                tapButton(side, index);
                break;
            }
            double total = buttonsWidth(side);
            double velocity = pan.velocityInView(this).x;
            // With 140 of buttons, a release at 80 opens whatever the speed. At 30 it opens only
            // when moving outwards faster than 600, and otherwise closes.
            bool open =
                offset_ != 0 && (std::fabs(offset_) > total / 2 || (offset_ > 0 ? velocity > 600 : velocity < -600));
            if (open) {
                showSwipe(side, true);
            } else {
                hideSwipe(true);
            }
            break;
        }
        case ui::GestureRecognizerState::Cancelled:
        // An interrupted drag closes the row even if it was open before.
        case ui::GestureRecognizerState::Failed: hideSwipe(true); break;
        default: break;
    }
}

void SwipeTableCell::prepareForReuse() {
    TableViewCell::prepareForReuse();
    // Without animation, the offset and the original background are both back before the cell is
    // used for another row.
    hideSwipe(false);
}

}  // namespace swipe
