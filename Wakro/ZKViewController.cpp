/*
 * Runs the alarm clock's main screen: the running clock, the alarm time as four digits, the plus
 * and minus buttons, and the armed and unarmed looks. Loading sets sizes and colours and builds
 * the subviews; appearing starts the clock's timer and picks the look from the model's status. A
 * change of the alarm time goes to wakroModel first, and displayAlarmTime() then reads it back.
 * The sound player and the preview and snooze flags are shared with the ringtone strip and the
 * snooze panel, so arming here ends a preview and disarming closes a ringing panel.
 */
#include "Wakro/ZKViewController.h"

#include "Platform/Components/CyclingLabel/CyclingLabel.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/Label.h"
#include "Wakro/ZKPadPlaces.h"
#include "Wakro/ZKPlayStopView.h"
#include "Wakro/ZKSnoozeView.h"

namespace zk {

namespace {

constexpr double LookDuration = 0.25;

// Shifts a view from where it stands, so repeated calls add up. A null view is skipped.
void moveBy(const ui::ViewPtr& view, double dx, double dy) {
    if (!view) return;
    auto c = view->center();
    view->setCenter({c.x + dx, c.y + dy});
}

}  // namespace

ZKViewController::ZKViewController(std::string layoutName) : layoutName_(std::move(layoutName)) {}

std::shared_ptr<ZKViewController> ZKViewController::fromLayout(const std::string& layoutName) {
    return std::make_shared<ZKViewController>(layoutName);
}

// ---- life cycle ----

void ZKViewController::viewDidLoad() {
    defaults_ = base::UserDefaults::standard();
    playpause_ = false;
    tempIndex_ = 0;
    landscape_ = false;
    // These sizes, the strip's measures and the colours come before the create calls at the end,
    // which build labels, borders and the snooze panel from them.
    scrollFontSize_ = ipad ? 44 : 28;
    buttonBorderWidth_ = ipad ? 3 : 1.5;
    centerTranslationExt_ = ipad ? 60 : 28;
    centerTranslationInt_ = ipad ? 32 : 18;
    wakroModel = std::make_shared<ZKWakroModel>();
    scrollWidth_ = scrollSounds->frame().size.width;
    scrollHeight_ = scrollSounds->frame().size.height;
    onColor_ = gfx::Color(1.0, 150.0 / 255, 0, 1);
    offColor_ = gfx::Color(144.0 / 255, 160.0 / 255, 176.0 / 255, 1);
    titleColor_ = gfx::Color::whiteColor();
    formatAlarmTime_ = std::make_shared<base::DateFormatter>();
    formatAlarmTime_->setLocale(currentLocaleIdentifier());
    currentHourFormatter_ = std::make_shared<base::DateFormatter>();
    currentHourFormatter_->setDateStyle(base::DateFormatterStyle::None);
    // The medium time style includes seconds, which is why the clock's timer ticks once a second.
    currentHourFormatter_->setTimeStyle(base::DateFormatterStyle::Medium);
    // The platform's audio session has no category to choose: sounds always play.
    createScrollSound();
    createMainView();
    createSnoozeView();
}

void ZKViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    wakroModel->getCalendar();
    setCurrentHour();
    // The screen can appear more than once, and without this each appearance would leave another
    // timer ticking.
    if (currentHourTimer_) currentHourTimer_->invalidate();
    currentHourTimer_ =
        base::Timer::scheduledWithWeakTarget(1.0, true, std::static_pointer_cast<ZKViewController>(shared_from_this()),
                                             [](ZKViewController& screen, base::Timer&) { screen.setCurrentHour(); });
    // Comes before the time and the look are shown, since both are read from the model.
    wakroModel->checkAlarmStatus();
    displayAlarmTime();
    if (wakroModel->alarmStatus()) {
        displayOnStatusAtViewLoad();
        // A cold start with an armed alarm names the armed ringtone, not the first one.
        resetScrollsounds();
    } else {
        displayOffStatus();
        resetScrollsounds();
    }
}

void ZKViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    displayAlarmTime();
    // Places the pad's views for the orientation it is really in, as no turn may have been
    // reported yet.
    if (ipad) willAnimateRotationToInterfaceOrientation(ui::Application::shared().statusBarOrientation(), 0);
}

void ZKViewController::didReceiveMemoryWarning() { ui::ViewController::didReceiveMemoryWarning(); }

void ZKViewController::viewDidUnload() {
    // The timer is stopped before the label it writes to is released.
    if (currentHourTimer_) currentHourTimer_->invalidate();
    currentHourTimer_.reset();
    offButton.reset();
    onButton.reset();
    currentHourLabel.reset();
    hourPlusButton.reset();
    hourMinusButton.reset();
    minutePlusButton.reset();
    minuteMinusButton.reset();
    ampmLabel.reset();
    dizaineHLabel.reset();
    uniteHLabel.reset();
    dizaineMLabel.reset();
    uniteMLabel.reset();
    scrollSounds.reset();
    separator.reset();
}

void ZKViewController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                 double duration) {
    ui::ViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    bool isLandscape = ui::isLandscape(orientation);
    if (isLandscape)
        displayLandscape();
    else
        displayPortrait();
    // Kept for callSnoozeView(), which picks the panel's frame by it.
    landscape_ = isLandscape;
}

// ---- time ----

void ZKViewController::setCurrentHour() {
    if (currentHourLabel) currentHourLabel->setText(currentHourFormatter_->stringFromDate(base::Date::now()));
}

// Splits the time into single digits: 07:05 gives "07" and "05", so the tens labels get "0" and
// "0" and the units labels "7" and "5". The formatter is shared, and its pattern is set anew
// before each use.
void ZKViewController::displayAlarmTime() {
    bool twelveHour = localeUsesTwelveHourClock();
    auto date = wakroModel->alarmDate();
    formatAlarmTime_->setDateFormat("HH");
    std::string hours = formatAlarmTime_->stringFromDate(date);
    formatAlarmTime_->setDateFormat("mm");
    std::string minutes = formatAlarmTime_->stringFromDate(date);
    auto show = [](const std::shared_ptr<cycling::CyclingLabel>& label, std::string digit) {
        // Digits that stay the same are left alone: going from 10:00 to 10:01 sets one label, from
        // 09:59 to 10:00 all four.
        if (label && label->text() != digit) label->setText(std::move(digit));
    };
    show(uniteMLabel, minutes.substr(1));
    show(uniteHLabel, hours.substr(1));
    show(dizaineMLabel, minutes.substr(0, 1));
    show(dizaineHLabel, hours.substr(0, 1));
    if (twelveHour) {
        formatAlarmTime_->setDateFormat("a");
        ampmLabel->setText(formatAlarmTime_->stringFromDate(date));
    } else {
        ampmLabel->setText(std::string());
    }
}

void ZKViewController::changeTransitionEffect(int effect) {
    // 1 goes with a rising time and 2 with a falling one; other values keep the effect in place.
    if (effect != 1 && effect != 2) return;
    auto chosen = effect == 1 ? cycling::TransitionEffect::SlideUp : cycling::TransitionEffect::SlideDown;
    for (const auto& label : {dizaineHLabel, uniteHLabel, dizaineMLabel, uniteMLabel})
        label->setTransitionEffect(chosen);
}

void ZKViewController::swipe(int effect, int32_t step) {
    // The effect has to be chosen before displayAlarmTime() sets the new digits, or they would
    // change with the previous one.
    changeTransitionEffect(effect);
    wakroModel->changeAlarmTime(step);
    displayAlarmTime();
}

// ---- looks ----

std::vector<std::shared_ptr<ui::Button>> ZKViewController::plusMinusButtons() const {
    return {hourPlusButton, hourMinusButton, minutePlusButton, minuteMinusButton};
}

// Inwards (direction 1) for the unarmed look, outwards (-1) for the armed one; the AM/PM label
// goes with the digits.
void ZKViewController::moveDigits(double direction) {
    // On a phone the offsets are 28 outside and 18 inside. Direction 1 moves the hour digits right
    // by 28 and 18 and the minute digits left by 18 and 28, so each pair closes up by 10 while the
    // digits shrink; the AM/PM label goes 28 left and 14 down. Direction -1 undoes exactly that.
    moveBy(dizaineHLabel, direction * centerTranslationExt_, 0);
    moveBy(uniteHLabel, direction * centerTranslationInt_, 0);
    moveBy(dizaineMLabel, -direction * centerTranslationInt_, 0);
    moveBy(uniteMLabel, -direction * centerTranslationExt_, 0);
    moveBy(ampmLabel, -direction * centerTranslationExt_, direction * centerTranslationExt_ / 2);
}

void ZKViewController::displayOffStatus() {
    // The armed look leaves these buttons hidden, and a hidden view would not show the fade to
    // full alpha below.
    for (const auto& button : plusMinusButtons()) button->setHidden(false);
    // The completion block can run after the screen is gone, so it holds a weak pointer and checks
    // it.
    auto weak = weakAs<ZKViewController>();
    ui::View::animateWithDuration(
        LookDuration, 0, ui::ViewAnimationOptionBeginFromCurrentState,
        [this] {
            offButton->setTransform(gfx::AffineTransform());
            offButton->setAlpha(1.0);
            onButton->setTransform(scale(0.5));
            onButton->setAlpha(0.7);
            scrollSounds->setAlpha(1);
            soundLabel_->setAlpha(0);
            view()->setBackgroundColor(offColor_);
            for (const auto& label :
                 std::vector<ui::ViewPtr>{dizaineHLabel, uniteHLabel, dizaineMLabel, uniteMLabel, ampmLabel})
                label->setTransform(scale(0.8));
            moveDigits(1);
            for (const auto& button : plusMinusButtons()) button->setAlpha(1.0);
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            // The model's status and the touch settings change here when the animation ends, not
            // when it starts.
            self->wakroModel->setAlarmStatus(false);
            self->scrollSounds->setScrollEnabled(true);
            for (const auto& label : {self->dizaineHLabel, self->uniteHLabel, self->dizaineMLabel, self->uniteMLabel})
                label->setUserInteractionEnabled(true);
        });
    // Switching off while the alarm rings also closes the panel. With snoozeState_ cleared, a zoom
    // that is still running ends without starting the sound.
    if (snoozeState_) {
        removeSnoozeView();
        if (snoozeSoundTimer_) snoozeSoundTimer_->invalidate();
        if (audioPlayer_) audioPlayer_->stop();
        snoozeState_ = false;
    }
}

void ZKViewController::displayOnStatus() { showArmedLook(true); }

// At load the layout already has the digits and the AM/PM label in their armed places.
void ZKViewController::displayOnStatusAtViewLoad() { showArmedLook(false); }

// Mirrors displayOffStatus(): what that one shows, enables and moves in, this one hides, disables
// and moves out. A view added to one look needs its counterpart in the other.
void ZKViewController::showArmedLook(bool moveDigitsOut) {
    auto weak = weakAs<ZKViewController>();
    ui::View::animateWithDuration(
        LookDuration, 0, ui::ViewAnimationOptionBeginFromCurrentState,
        [this, moveDigitsOut] {
            offButton->setTransform(scale(0.5));
            offButton->setAlpha(0.7);
            onButton->setTransform(gfx::AffineTransform());
            onButton->setAlpha(1.0);
            scrollSounds->setAlpha(0);
            soundLabel_->setAlpha(1);
            view()->setBackgroundColor(onColor_);
            for (const auto& label :
                 std::vector<ui::ViewPtr>{dizaineHLabel, uniteHLabel, dizaineMLabel, uniteMLabel, ampmLabel})
                label->setTransform(gfx::AffineTransform());
            // A move at load would push the digits one offset beyond their armed places, because
            // moveDigits() works from where they stand.
            if (moveDigitsOut) moveDigits(-1);
            for (const auto& button : plusMinusButtons()) button->setAlpha(0);
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            self->wakroModel->setAlarmStatus(true);
            self->scrollSounds->setScrollEnabled(false);
            // Hidden after the fade, so that the fade can be seen. From here the digits and the
            // strip stop responding until the alarm is switched off.
            for (const auto& button : self->plusMinusButtons()) button->setHidden(true);
            for (const auto& label : {self->dizaineHLabel, self->uniteHLabel, self->dizaineMLabel, self->uniteMLabel})
                label->setUserInteractionEnabled(false);
        });
}

// Places views by absolute numbers, so it can run at every turn without the drift that repeated
// moveDigits() calls would cause.
void ZKViewController::placeForPad(const ZKPadPlaces& places) {
    bool armed = wakroModel->alarmStatus();
    // The table holds the armed places, and the unarmed look is the same inward offset that
    // moveDigits() uses. With the pad's 60, hour tens at 200 go to 260 when unarmed. The AM/PM
    // label has a full point for either look instead.
    double ext = armed ? 0 : centerTranslationExt_, in = armed ? 0 : centerTranslationInt_;
    dizaineHLabel->setCenter({places.digitX[0] + ext, places.digitY});
    uniteHLabel->setCenter({places.digitX[1] + in, places.digitY});
    dizaineMLabel->setCenter({places.digitX[2] - in, places.digitY});
    uniteMLabel->setCenter({places.digitX[3] - ext, places.digitY});
    ampmLabel->setCenter(armed ? places.ampmArmed : places.ampmUnarmed);
    separator->setCenter(places.separator);
    currentHourLabel->setCenter(places.currentHour);
    hourPlusButton->setCenter(places.buttons[0]);
    hourMinusButton->setCenter(places.buttons[1]);
    minutePlusButton->setCenter(places.buttons[2]);
    minuteMinusButton->setCenter(places.buttons[3]);
}

void ZKViewController::displayLandscape() {
    const auto& places = padPlaces(true);
    placeForPad(places);
    soundLabel_->setCenter(places.soundLabel);
    snoozeView_->setFrame(places.snoozePanel);
}

void ZKViewController::displayPortrait() {
    placeForPad(padPlaces(false));
    // Upright, the ringtone label and the snooze panel return to the places they were created
    // with. callSnoozeView() takes the upright panel from padPlaces(false) instead, so the two
    // frames have to agree.
    soundLabel_->setCenter(soundLabelCenter);
    snoozeView_->setFrame(snoozeViewFrame);
}

void ZKViewController::displayReminder() {
    // The screen is passed as the sheet's delegate, so the answer arrives in
    // clickedButtonAtIndex().
    reminderSheet_ = std::make_shared<ui::ActionSheet>(localizedString("remindermessage", ""),
                                                       std::static_pointer_cast<ZKViewController>(shared_from_this()),
                                                       "OK", localizedString("dontremindbutton", ""));
    reminderSheet_->showInView(view());
}

void ZKViewController::clickedButtonAtIndex(ui::ActionSheet&, long buttonIndex) {
    // switchAlarmStatus() reads this key before it shows the sheet, so button 0 keeps later
    // armings from asking. Other buttons change nothing.
    if (buttonIndex == 0) defaults_->setBool(false, RemindAlertKey);
}

void ZKViewController::createMainView() {
    struct Digit {
        std::shared_ptr<cycling::CyclingLabel> label;
        double duration;
    };
    // The minute units change in 0.25 seconds, within the 0.3 seconds between the steps of a held
    // minute button.
    for (const auto& digit :
         {Digit{uniteMLabel, 0.25}, Digit{dizaineMLabel, 0.5}, Digit{uniteHLabel, 0.5}, Digit{dizaineHLabel, 0.9}}) {
        digit.label->setTransitionDuration(digit.duration);
        digit.label->setFont(gfx::Font::named("AvenirNext-Medium", labelFontSize));
        digit.label->setTextAlignment(gfx::TextAlignment::Center);
        digit.label->setTextColor(titleColor_);
        digit.label->setClipsToBounds(true);
    }
    ampmLabel->setAdjustsFontSizeToFitWidth(true);
    currentHourLabel->setAdjustsFontSizeToFitWidth(true);
    for (const auto& button : plusMinusButtons()) {
        // Half the width gives a circle as long as the layout keeps these buttons square.
        button->layer()->setCornerRadius(button->frame().size.width / 2);
        button->layer()->setBorderWidth(buttonBorderWidth_);
        button->layer()->setBorderColor(titleColor_);
    }
    hourMinusButton->setTitle("\u2014", ui::ControlStateNormal);
    minuteMinusButton->setTitle("\u2014", ui::ControlStateNormal);
    auto self = std::static_pointer_cast<ZKViewController>(shared_from_this());
    // The play/stop button uses the same two handlers as plus and minus, which tell senders apart
    // by tag. It is null on a screen height without geometry.
    if (const auto& button = playStopView->playStopButton()) {
        button->addTarget(self, &ZKViewController::buttonTouchDown, ui::ControlEventTouchDown);
        button->addTarget(self, &ZKViewController::buttonTouchUp, ui::ControlEventTouchUpInside);
    }
    view()->addSubview(playStopView);
}

// ---- buttons ----

void ZKViewController::startLongPress(std::shared_ptr<base::Timer>& timer, double every, int32_t step) {
    // A timer left in this slot would go on stepping with nothing to stop it once the slot is
    // overwritten.
    if (timer) timer->invalidate();
    timer = base::Timer::scheduledWithWeakTarget(every, true,
                                                 std::static_pointer_cast<ZKViewController>(shared_from_this()),
                                                 [step](ZKViewController& screen, base::Timer&) {
                                                     screen.wakroModel->changeAlarmTime(step);
                                                     screen.displayAlarmTime();
                                                 });
    // The first step is made at once, since the timer waits a full interval. A button held for one
    // second at 0.4 steps three times: at 0, 0.4 and 0.8.
    wakroModel->changeAlarmTime(step);
    displayAlarmTime();
}

// The press looks leave the buttons touchable: a quick next press counts instead of being lost.
constexpr unsigned PressLookOptions =
    ui::ViewAnimationOptionBeginFromCurrentState | ui::ViewAnimationOptionAllowUserInteraction;

void ZKViewController::buttonTouchDown(ui::Control& sender) {
    ui::View::animateWithDuration(PressDuration, 0, PressLookOptions, [&sender] { sender.setTransform(scale(1.2)); },
                                  {});
    // Disabling the other three keeps a second finger from starting another timer that steps
    // against the first.
    auto others = [this](const std::shared_ptr<ui::Button>& keep) {
        for (const auto& button : plusMinusButtons())
            if (button != keep) button->setEnabled(false);
    };
    // Tags 1 to 4 must match the layout's buttons. Steps are in seconds, 3600 for an hour and 60
    // for a minute, and the effect is set before startLongPress() because that already shows the
    // first new digits.
    switch (sender.tag()) {
        case 1:
            others(hourPlusButton);
            changeTransitionEffect(1);
            startLongPress(longPressTimerHPlus_, 0.4, 3600);
            break;
        case 2:
            others(hourMinusButton);
            changeTransitionEffect(2);
            startLongPress(longPressTimerHMinus_, 0.4, -3600);
            break;
        case 3:
            others(minutePlusButton);
            changeTransitionEffect(1);
            startLongPress(longPressTimerMPlus_, 0.3, 60);
            break;
        case 4:
            others(minuteMinusButton);
            changeTransitionEffect(2);
            startLongPress(longPressTimerMMinus_, 0.3, -60);
            break;
        // The preview starts or stops when the button is touched, not when it is released.
        case PlayStopButtonTag: playSound(); break;
        default: break;
    }
}

void ZKViewController::stopLongPressTimers() {
    // The loop runs over addresses, so that reset() empties the members themselves and not copies.
    for (auto* timer : {&longPressTimerHPlus_, &longPressTimerHMinus_, &longPressTimerMPlus_, &longPressTimerMMinus_}) {
        if (*timer) (*timer)->invalidate();
        timer->reset();
    }
}

void ZKViewController::buttonTouchUp(ui::Control& sender) {
    // Does not look at the sender: all four timers are stopped and all four buttons enabled, which
    // undoes any case of buttonTouchDown(). After the play/stop button there is no timer to stop,
    // and the calls do nothing.
    stopLongPressTimers();
    for (const auto& button : plusMinusButtons()) button->setEnabled(true);
    ui::View::animateWithDuration(PressDuration, 0, PressLookOptions,
                                  [&sender] { sender.setTransform(gfx::AffineTransform()); }, {});
}

void ZKViewController::switchAlarmStatus(ui::Control&) {
    // The model's status decides the direction, so one handler serves both switching on and
    // switching off.
    if (wakroModel->alarmStatus()) {
        displayOffStatus();
        wakroModel->cancelAlarm();
        return;
    }
    displayOnStatus();
    wakroModel->scheduleALarm();
    if (defaults_->boolForKey(RemindAlertKey)) displayReminder();
    // A preview would otherwise loop on under the armed look, where the strip it belongs to has
    // faded out.
    if (playpause_) {
        showPlayGlyph(true);
        if (audioPlayer_) audioPlayer_->stop();
        playpause_ = false;
    }
}

}  // namespace zk
