// The alarm screen: setting the time with buttons, holds and swipes, the digits that animate,
// the 12- and 24-hour looks, arming with the reminder sheet, the ringtone strip and its preview,
// and the pad's layouts per orientation.

#include "Platform/Foundation/UserDefaults.h"
#include "tests/Wakro/WakroScreenTesting.h"

#include <unicode/locid.h>

#include <functional>

namespace {

using wakro_testing::at;

// Each test starts at 06:30 on a phone of 568 points with the alarm unarmed, and so with 07:00 on
// the digits and the first title chosen.
class AlarmScreen : public wakro_testing::WakroScreenTest {
protected:
    void SetUp() override {
        setWallClock(at(2026, 3, 10, 6, 30));
        launch();
    }
    void setAlarm(int hour, int minute) {
        // Sets the model directly and then has the screen read it; without the second call the
        // digits would keep the old time.
        model()->setAlarmDate(base::Date(at(2026, 3, 10, hour, minute)));
        screen->displayAlarmTime();
        // Lets the digits finish their transition, so that animating() later sees only what the
        // test itself starts.
        host.advance(1);
    }
    // Which digit labels are in a transition now.
    std::string animating() const {
        std::string which;
        for (const auto& label :
             {screen->dizaineHLabel, screen->uniteHLabel, screen->dizaineMLabel, screen->uniteMLabel})
            which += label->leavingLabel() ? "x" : ".";
        return which;
    }
    double stripWidth() const { return screen->scrollSounds->frame().size.width; }
};

TEST_F(AlarmScreen, ATapStepsOnceAndAHoldRepeatsUntilReleased) {
    ASSERT_TRUE(tap(screen->hourPlusButton));
    EXPECT_EQ(shownTime(), "08:00");
    host.advance(1);
    EXPECT_EQ(shownTime(), "08:00") << "a tap steps once";

    auto point = host::HeadlessHost::screenPointOf(screen->hourPlusButton);
    // Touching down without lifting keeps the button held while the host's time runs.
    host.touchDown({point});
    // While one button is held the others are off, so two holds cannot change the time at once.
    EXPECT_FALSE(screen->minutePlusButton->isEnabled());
    EXPECT_FALSE(screen->hourMinusButton->isEnabled());
    // Stops between two steps, at 0.8 s and 1.2 s, so the count of three does not hang on an exact
    // moment: 08:00 becomes 11:00.
    host.advance(1.0);
    host.touchUp();
    EXPECT_EQ(shownTime(), "11:00") << "at the touch, at 0.4 s and at 0.8 s";
    EXPECT_TRUE(screen->minutePlusButton->isEnabled());
    host.advance(1.0);
    EXPECT_EQ(shownTime(), "11:00");

    // A hold that slides off the button ends there too.
    point = host::HeadlessHost::screenPointOf(screen->minuteMinusButton);
    host.touchDown({point});
    host.advance(0.35);
    // 120 points down is well outside the button, so the release happens where the button itself
    // is no longer touched.
    host.touchMove({{point.x, point.y + 120}});
    host.touchUp();
    // Two steps from 11:00, by way of 10:59. The minutes repeat faster than the hours, whose
    // second step comes only at 0.4 s.
    EXPECT_EQ(shownTime(), "10:58");
    EXPECT_TRUE(screen->hourPlusButton->isEnabled());
    host.advance(1.0);
    EXPECT_EQ(shownTime(), "10:58");
}

TEST_F(AlarmScreen, OnlyTheDigitsThatChangeAnimateAndTimesWrapAroundTheDay) {
    setAlarm(9, 59);
    // The method is called directly and the recognizer is just an argument to fill; which swipe it
    // is follows from the method called.
    screen->swipeMinuteUp(*screen->uniteMLabel->gestureRecognizers()[0]);
    EXPECT_EQ(shownTime(), "10:00");
    // From 09:59 to 10:00 all four digits differ. It must be read before the host advances, or the
    // transitions would be over.
    EXPECT_EQ(animating(), "xxxx");
    host.advance(1);
    setAlarm(7, 59);
    screen->swipeMinuteUp(*screen->uniteMLabel->gestureRecognizers()[0]);
    EXPECT_EQ(shownTime(), "08:00");
    EXPECT_EQ(animating(), ".xxx") << "the hour tens stay 0";
    EXPECT_EQ(screen->uniteMLabel->transitionEffect(), cycling::TransitionEffect::SlideUp);
    host.advance(1);
    setAlarm(7, 10);
    screen->swipeMinuteUp(*screen->uniteMLabel->gestureRecognizers()[0]);
    EXPECT_EQ(animating(), "...x");
    host.advance(1);

    // The cases cross midnight backwards (00:00 to 23:59, 00:05 to 23:05), carry into the hour
    // (09:55 to 10:05), and step twelve hours, where up and down from 19:30 both give 07:30 and
    // only the direction of the slide differs.
    struct Case {
        int hour, minute;
        void (zk::ZKViewController::*swipe)(ui::GestureRecognizer&);
        const char* shown;
        cycling::TransitionEffect effect;
    } cases[] = {
        {0, 0, &zk::ZKViewController::swipeMinuteDown, "23:59", cycling::TransitionEffect::SlideDown},
        {19, 30, &zk::ZKViewController::swipe12HourUp, "07:30", cycling::TransitionEffect::SlideUp},
        {19, 30, &zk::ZKViewController::swipe12HourDown, "07:30", cycling::TransitionEffect::SlideDown},
        {9, 55, &zk::ZKViewController::swipe10MinuteUp, "10:05", cycling::TransitionEffect::SlideUp},
        {0, 5, &zk::ZKViewController::swipeHourDown, "23:05", cycling::TransitionEffect::SlideDown},
    };
    for (const auto& c : cases) {
        setAlarm(c.hour, c.minute);
        ((*screen).*c.swipe)(*screen->uniteMLabel->gestureRecognizers()[0]);
        EXPECT_EQ(shownTime(), c.shown);
        // The hour tens change in every case, for example 0 to 2 or 1 to 0, so this label has
        // taken part and shows the effect of this swipe.
        EXPECT_EQ(screen->dizaineHLabel->transitionEffect(), c.effect) << c.shown;
    }
}

TEST_F(AlarmScreen, ASwipeOnTheDigitsSetsTheTime) {
    ASSERT_TRUE(host.swipe(screen->uniteHLabel, ui::SwipeGestureRecognizerDirectionUp));
    host.advance(1);
    EXPECT_EQ(shownTime(), "08:00");
    // The minutes' tens step by ten: from 08:00 down to 07:50, taking the hour along.
    ASSERT_TRUE(host.swipe(screen->dizaineMLabel, ui::SwipeGestureRecognizerDirectionDown));
    host.advance(1);
    EXPECT_EQ(shownTime(), "07:50");
}

// Presses quicker than the buttons' and digits' animations each count.
TEST_F(AlarmScreen, QuickPressesAndSwipesEachStepOnce) {
    struct Case {
        const char* what;
        std::function<bool()> press;
        // Seconds between presses, kept shorter than the animations so that each press lands while
        // the last one is still being shown.
        double every;
        const char* shown;
    } cases[] = {
        {"taps on the hour's +", [this] { return tap(screen->hourPlusButton); }, 0.05, "17:00"},
        {"taps on the minute's -", [this] { return tap(screen->minuteMinusButton); }, 0.02, "06:50"},
        {"swipes up the hour's digit",
         [this] { return host.swipe(screen->uniteHLabel, ui::SwipeGestureRecognizerDirectionUp); }, 0.1, "17:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setAlarm(7, 0);
        // Ten presses from 07:00: the hour reaches 17:00 and the minute goes back to 06:50. A
        // single lost or doubled press shows up in the result.
        for (int i = 0; i < 10; ++i) {
            EXPECT_TRUE(c.press()) << "press " << i;
            host.advance(c.every);
        }
        host.advance(1);
        EXPECT_EQ(shownTime(), c.shown);
    }
}

TEST_F(AlarmScreen, TheDigitsAreTwentyFourHourAndTheAmPmLabelFollowsTheLocale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    auto twelve = zk::ZKViewController::fromLayout(zk::TallPhoneLayout);
    icu::Locale::setDefault(icu::Locale("de_DE"), status);
    setAlarm(19, 30);
    EXPECT_EQ(shownTime(), "19:30");
    EXPECT_EQ(screen->ampmLabel->text(), "");

    icu::Locale::setDefault(icu::Locale("en_US"), status);
    // The old screen, delegate and application are let go before the second launch, so that the
    // new screen is built from nothing under the American locale.
    screen = nullptr;
    app.reset();
    host.application().reset();
    launch();
    setAlarm(19, 30);
    // The digits stay in 24-hour form here as well; only the label beside them changes, from empty
    // to PM.
    EXPECT_EQ(shownTime(), "19:30");
    EXPECT_EQ(screen->ampmLabel->text(), "PM");
    // The default locale belongs to the whole process, so the German one is put back for the tests
    // that follow.
    icu::Locale::setDefault(icu::Locale("de_DE"), status);
}

TEST_F(AlarmScreen, ArmingShowsTheReminderUntilTheUserDeclinesIt) {
    ASSERT_TRUE(tap(screen->onButton));
    host.advance(0.5);
    EXPECT_TRUE(model()->alarmStatus());
    ASSERT_TRUE(screen->reminderSheet());
    EXPECT_TRUE(screen->reminderSheet()->isVisible());
    EXPECT_EQ(screen->reminderSheet()->title(),
              "Keep the app in the foreground or leave the sound on so that you hear the alarm.");
    // The cancel button is the sheet's OK. Dismissing by its index goes through the same answer as
    // a press, and the stored setting must stay true.
    screen->reminderSheet()->dismissWithClickedButtonIndex(screen->reminderSheet()->cancelButtonIndex(), false);
    host.advance(0.5);
    EXPECT_TRUE(base::UserDefaults::standard()->boolForKey(zk::RemindAlertKey)) << "OK keeps the reminder";

    ASSERT_TRUE(tap(screen->offButton));
    host.advance(0.5);
    EXPECT_FALSE(model()->alarmStatus());
    ASSERT_TRUE(tap(screen->onButton));
    host.advance(0.5);
    ASSERT_TRUE(screen->reminderSheet()->isVisible());
    // Found by its label and tapped in the window, so this also shows that the sheet's button can
    // be reached by touch.
    ASSERT_TRUE(tap(host.application().viewWithAccessibilityLabel("Don't remind me")));
    host.advance(0.5);
    EXPECT_FALSE(base::UserDefaults::standard()->boolForKey(zk::RemindAlertKey));

    // Keeps the sheet from the last arming. A new sheet would be a different object, so the same
    // pointer after arming again proves that none was made.
    auto shown = screen->reminderSheet();
    ASSERT_TRUE(tap(screen->offButton));
    host.advance(0.5);
    ASSERT_TRUE(tap(screen->onButton));
    host.advance(0.5);
    EXPECT_EQ(screen->reminderSheet(), shown) << "no new sheet after the destructive button";
}

TEST_F(AlarmScreen, TheArmedAndUnarmedLooks) {
    auto unarmedTens = screen->dizaineHLabel->center();
    base::UserDefaults::standard()->setBool(false, zk::RemindAlertKey);
    ASSERT_TRUE(tap(screen->onButton));
    EXPECT_FALSE(model()->alarmStatus()) << "the status changes when the animation ends";
    // Long enough for the animation, at whose end the model's status is set.
    host.advance(0.3);
    EXPECT_TRUE(model()->alarmStatus());
    EXPECT_EQ(screen->view()->backgroundColor(), screen->onColor());
    EXPECT_TRUE(screen->hourPlusButton->isHidden());
    EXPECT_FALSE(screen->scrollSounds->isScrollEnabled());
    // The armed look moves the hour tens 28 points to the left; after switching off, the centre
    // has to be exactly the one noted at the start.
    EXPECT_EQ(screen->dizaineHLabel->center().x, unarmedTens.x - 28);
    // The buttons are hidden and the strip is locked, but a swipe on a digit would still change an
    // armed alarm if the digits took touches.
    EXPECT_FALSE(screen->dizaineHLabel->isUserInteractionEnabled());
    ASSERT_TRUE(tap(screen->offButton));
    host.advance(0.3);
    EXPECT_FALSE(model()->alarmStatus());
    EXPECT_EQ(screen->dizaineHLabel->center(), unarmedTens);
    EXPECT_FALSE(screen->hourPlusButton->isHidden());
    EXPECT_TRUE(screen->scrollSounds->isScrollEnabled());
}

TEST_F(AlarmScreen, TheStripPicksTheNearestTitleWithinTheList) {
    struct Case {
        // The offset in strip widths is rounded to the nearest title, halves upwards: 1.49 gives 1
        // and 1.5 gives 2. The result is then held within the list, so -0.7 gives 0 and 9.3 gives
        // 7, the last title.
        double pages;
        int index;
    } cases[] = {{1.5, 2}, {1.49, 1}, {-0.7, 0}, {9.3, 7}, {6.5, 7}, {0, 0}};
    for (const auto& c : cases) {
        screen->scrollSounds->setContentOffset({c.pages * stripWidth(), 0});
        EXPECT_EQ(model()->index(), c.index) << c.pages;
        EXPECT_EQ(screen->soundLabel()->text(), model()->sonsTitres()[c.index]);
    }
    // Ends what the loop left running before the strip moves to the title whose look is checked.
    host.advance(1);
    screen->scrollSounds->setContentOffset({2 * stripWidth(), 0});
    host.advance(1);
    // A title's tag is 100 plus its index, so these are the chosen third title and its neighbour.
    auto chosen = screen->scrollSounds->viewWithTag(102);
    auto other = screen->scrollSounds->viewWithTag(103);
    EXPECT_EQ(chosen->alpha(), 1.0);
    // The strip is 70 points high: its middle is 35 and a fifth of it is 14.
    EXPECT_EQ(chosen->center().y, 35 - 14) << "raised by a fifth of the strip";
    EXPECT_DOUBLE_EQ(other->alpha(), 0.6);
    // Scrolling changes the model only. A stored index without an armed alarm would not match any
    // notification.
    EXPECT_EQ(base::UserDefaults::standard()->integerForKey(zk::IndexSoundKey), 0) << "only arming stores it";
}

TEST_F(AlarmScreen, APreviewEndsOnASecondTouchAndOnMovingToAnotherTitle) {
    auto button = screen->playStopView->playStopButton();
    ASSERT_TRUE(tap(button));
    EXPECT_TRUE(screen->playpause());
    EXPECT_EQ(button->currentTitle(), zk::StopGlyph);
    host.advance(0.5);
    ASSERT_TRUE(tap(button));
    EXPECT_FALSE(screen->playpause());
    EXPECT_EQ(button->currentTitle(), zk::PlayGlyph);

    host.advance(0.5);
    ASSERT_TRUE(tap(button));
    auto strip = host::HeadlessHost::screenPointOf(screen->scrollSounds);
    // A drag that stays on the first title keeps it playing.
    host.drag(strip, {strip.x - 30, strip.y});
    host.advance(0.5);
    EXPECT_TRUE(screen->playpause());
    EXPECT_EQ(model()->index(), 0);
    // A whole strip width to the left brings the second title in, and the change of index is what
    // ends the preview.
    host.drag(strip, {strip.x - stripWidth(), strip.y});
    host.advance(0.5);
    EXPECT_EQ(model()->index(), 1);
    EXPECT_FALSE(screen->playpause());
    EXPECT_EQ(button->currentTitle(), zk::PlayGlyph);
    EXPECT_EQ(screen->scrollSounds->contentOffset().x, stripWidth()) << "the strip settles on a title";

    // Arming ends a preview too.
    host.advance(0.5);
    ASSERT_TRUE(tap(button));
    base::UserDefaults::standard()->setBool(false, zk::RemindAlertKey);
    ASSERT_TRUE(tap(screen->onButton));
    // Checked right after the tap: the preview ends and the notifications are made at once, though
    // the armed status waits for the animation.
    EXPECT_FALSE(screen->playpause());
    // The sound belongs to the title at index 1, chosen by the drag above, so the notification
    // follows the strip.
    EXPECT_EQ(sys::LocalNotificationCenter::shared()->scheduledLocalNotifications().at(0).soundName, "retro.m4r");
}

// A height of 1024 makes the host a pad, the device whose layout changes with the orientation.
class PadScreen : public wakro_testing::WakroScreenTest {
protected:
    PadScreen() : WakroScreenTest(1024) {}
};

TEST_F(PadScreen, TheLayoutFollowsTheOrientationAndThePanelWithIt) {
    setWallClock(at(2026, 3, 10, 6, 30));
    launch();
    EXPECT_EQ(screen->layoutName(), "ZKViewController_iPad");
    EXPECT_EQ(screen->dizaineHLabel->center(), gfx::Point(140 + 60, 470)) << "the first appearance lays out";
    EXPECT_EQ(screen->currentHourLabel->center(), gfx::Point(384, 220));
    // Turned on its side the screen is 1024 by 768 points, so the digits move right and up to stay
    // in the middle: 200 to 328 across, 470 to 355 down.
    host.rotate(sys::DeviceOrientation::LandscapeLeft);
    host.advance(0.5);
    EXPECT_TRUE(screen->landscape());
    EXPECT_EQ(screen->dizaineHLabel->center(), gfx::Point(268 + 60, 355));
    EXPECT_EQ(screen->soundLabel()->center(), gfx::Point(512, 516));
    // Opens the panel while in landscape, so that it has to take the frame of the current
    // orientation and not the one it was built with.
    screen->callSnoozeView();
    host.advance(0.5);
    // The panel reaches the lower edge in both orientations: 190 + 578 is 768 here, and 300 + 724
    // is 1024 in portrait below.
    EXPECT_EQ(screen->snoozeView()->frame(), gfx::Rect(0, 190, 1024, 578));
    EXPECT_EQ(screen->snoozeView()->snooze10Button()->center(), gfx::Point(864, 160));
    // Both buttons sit 160 points from the right edge (1024 - 864), one 160 from the top and the
    // other 160 from the bottom (578 - 418).
    EXPECT_EQ(screen->snoozeView()->snooze30Button()->center(), gfx::Point(864, 418));
    // The panel is still open during this turn, so it has to be laid out again together with the
    // screen beneath it.
    host.rotate(sys::DeviceOrientation::Portrait);
    host.advance(0.5);
    EXPECT_EQ(screen->snoozeView()->frame(), gfx::Rect(0, 300, 768, 724));
}

}  // namespace
