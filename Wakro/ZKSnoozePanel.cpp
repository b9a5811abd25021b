// The main screen's snooze panel: zoomed in when the alarm rings, ringing again every half minute
// until a snooze length is chosen, which arms the alarm for then.
#include "Wakro/ZKViewController.h"

#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/Label.h"
#include "Wakro/ZKPadPlaces.h"
#include "Wakro/ZKPlayStopView.h"
#include "Wakro/ZKSnoozeView.h"

namespace zk {

namespace {

constexpr double RingInterval = 30.0;
constexpr double ZoomDuration = 0.4;

}  // namespace

void ZKViewController::createSnoozeView() {
    snoozeState_ = false;
    snoozeView_ = ZKSnoozeView::make(snoozeViewFrame);
    auto self = std::static_pointer_cast<ZKViewController>(shared_from_this());
    // The entries are null on a screen without a snooze layout. Touching down enlarges a button,
    // and releasing inside it makes the choice.
    for (const auto& button : snoozeView_->buttons()) {
        if (!button) continue;
        button->addTarget(self, &ZKViewController::snooze, ui::ControlEventTouchUpInside);
        button->addTarget(self, &ZKViewController::snoozePress, ui::ControlEventTouchDown);
    }
    snoozeView_->setBackgroundColor(onColor_);
    snoozeView_->setHidden(true);
    view()->addSubview(snoozeView_);
}

void ZKViewController::callSnoozeView() {
    // A second delivery while the panel is up (the other notification of the pair) changes nothing.
    if (snoozeState_) return;
    // From here snoozeState_ marks the panel as up. snooze() and displayOffStatus() clear it, and
    // completion blocks that run later test it before they act.
    wakroModel->cancelAlarm();
    snoozeState_ = true;
    // The pad may have turned since the panel was last placed. The frame is set before the
    // transform below, because a view's frame is not meaningful while it is scaled.
    if (ipad) {
        snoozeView_->setFrame(padPlaces(landscape_).snoozePanel);
        snoozeView_->setNeedsLayout();
    }
    // The starting look, three times the size and transparent, is set outside the block so that
    // the zoom has something to animate from.
    snoozeView_->setTransform(scale(3));
    snoozeView_->setAlpha(0);
    snoozeView_->setHidden(false);
    auto weak = weakAs<ZKViewController>();
    ui::View::animateWithDuration(
        ZoomDuration, 0, ui::ViewAnimationOptionBeginFromCurrentState,
        [this] {
            snoozeView_->setTransform(gfx::AffineTransform());
            snoozeView_->setAlpha(1);
        },
        [weak](bool) {
            auto self = weak.lock();
            // Disarmed before the zoom ended: nothing rings.
            if (!self || !self->snoozeState_) return;
            // Replaces a preview's player, if there was one. With 0 loops the sound plays once
            // through, and the timer repeats it.
            self->audioPlayer_ = std::make_shared<sys::AudioPlayer>(self->wakroModel->getSoundPath().value_or(""));
            self->audioPlayer_->setNumberOfLoops(0);
            if (self->snoozeSoundTimer_) self->snoozeSoundTimer_->invalidate();
            self->snoozeSoundTimer_ = base::Timer::scheduledWithWeakTarget(
                RingInterval, true, self, [](ZKViewController& screen, base::Timer&) { screen.playSoundForSnooze(); });
            // The timer first fires after 30 seconds, so the first ring is started by hand.
            self->playSoundForSnooze();
        });
}

void ZKViewController::playSoundForSnooze() {
    if (audioPlayer_) audioPlayer_->play();
    ++ringCount_;
}

void ZKViewController::snoozePress(ui::Control& sender) {
    ui::View::animateWithDuration(PressDuration, [&sender] { sender.setTransform(scale(1.2)); });
}

void ZKViewController::snooze(ui::Control& sender) {
    auto weak = weakAs<ZKViewController>();
    // The tag is the snooze length in seconds, 600 for "+10". It is read now because the
    // completion block carries the number and a weak pointer, not the button.
    long seconds = sender.tag();
    ui::View::animateWithDuration(
        PressDuration, [&sender] { sender.setTransform(gfx::AffineTransform()); },
        [weak, seconds](bool) {
            auto self = weak.lock();
            // If two buttons are tapped in quick succession, the first block to finish clears
            // snoozeState_ and the second one returns here, so the alarm is put off once.
            if (!self || !self->snoozeState_) return;
            // The new time has to be in the model before it is scheduled and before
            // displayAlarmTime() reads it back.
            self->wakroModel->changeSnoozeAlarmTime(static_cast<int32_t>(seconds));
            self->wakroModel->scheduleALarm();
            if (self->audioPlayer_) self->audioPlayer_->stop();
            if (self->snoozeSoundTimer_) self->snoozeSoundTimer_->invalidate();
            self->displayAlarmTime();
            self->removeSnoozeView();
            self->snoozeState_ = false;
        });
}

// Reverses the zoom of callSnoozeView(). It leaves snoozeState_, the timer and the sound alone;
// both callers deal with those themselves.
void ZKViewController::removeSnoozeView() {
    std::weak_ptr<ZKSnoozeView> panel = snoozeView_;
    ui::View::animateWithDuration(
        ZoomDuration, 0, ui::ViewAnimationOptionBeginFromCurrentState,
        [this] {
            snoozeView_->setTransform(scale(3));
            snoozeView_->setAlpha(0);
        },
        [panel](bool) {
            auto view = panel.lock();
            if (!view) return;
            // Hidden once the fade has ended, and then put back to normal size so that the next
            // frame is set on an unscaled view.
            view->setHidden(true);
            view->setTransform(gfx::AffineTransform());
        });
}

}  // namespace zk
