#pragma once
// The alarm clock's one screen: the current time, the alarm time as four animated digits with an
// AM/PM label, plus/minus buttons, on and off buttons, the ringtone strip with its play/stop
// button, and the snooze panel when the alarm rings. Its views come from one of three layouts
// (phone, tall phone, pad) chosen by the app delegate. Main thread only (ui::ViewController's and ui::View's entries,
// which drive it, check it). Its layouts, its ringtone strip and its snooze panel are written in ZKLayouts.cpp,
// ZKRingtoneStrip.cpp and ZKSnoozePanel.cpp.

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/AudioPlayer.h"
#include "Platform/UIKit/ActionSheet.h"
#include "Platform/UIKit/Forward.h"
#include "Platform/UIKit/ScrollView.h"
#include "Platform/UIKit/ViewController.h"
#include "Wakro/ZKWakroModel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cycling {
class CyclingLabel;
}

namespace zk {

class ZKPlayStopView;
class ZKSnoozeView;
struct ZKPadPlaces;

inline constexpr const char* PadLayout = "ZKViewController_iPad";
inline constexpr const char* TallPhoneLayout = "ZKViewController_iPhone5";
inline constexpr const char* PhoneLayout = "ZKViewController_iPhone";

class ZKViewController : public ui::ViewController, public ui::ScrollViewDelegate, public ui::ActionSheetDelegate {
public:
    explicit ZKViewController(std::string layoutName);
    static std::shared_ptr<ZKViewController> fromLayout(const std::string& layoutName);
    const std::string& layoutName() const { return layoutName_; }

    // ---- outlets (the layout fills them) ----
    std::shared_ptr<ui::Button> onButton, offButton, hourPlusButton, hourMinusButton, minutePlusButton,
        minuteMinusButton;
    std::shared_ptr<ui::Label> currentHourLabel, ampmLabel, separator;
    std::shared_ptr<cycling::CyclingLabel> dizaineHLabel, uniteHLabel, dizaineMLabel, uniteMLabel;
    std::shared_ptr<ZKPlayStopView> playStopView;
    std::shared_ptr<ui::ScrollView> scrollSounds;

    // ---- set by the app delegate before the view loads ----
    gfx::Rect snoozeViewFrame;
    gfx::Point soundLabelCenter;
    double labelFontSize = 90;
    bool ipad = false;

    std::shared_ptr<ZKWakroModel> wakroModel;

    // ---- life cycle ----
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;
    void viewDidUnload();
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;

    // ---- alarm time and looks ----
    void setCurrentHour();
    void displayAlarmTime();
    void changeTransitionEffect(int effect);
    void displayOffStatus();
    void displayOnStatus();
    void displayOnStatusAtViewLoad();
    void displayLandscape();
    void displayPortrait();
    void displayReminder();
    void createMainView();

    // ---- actions ----
    void switchAlarmStatus(ui::Control& sender);
    void buttonTouchDown(ui::Control& sender);
    void buttonTouchUp(ui::Control& sender);
    void swipeHourUp(ui::GestureRecognizer&) { swipe(1, 3600); }
    void swipeHourDown(ui::GestureRecognizer&) { swipe(2, -3600); }
    void swipe12HourUp(ui::GestureRecognizer&) { swipe(1, 43200); }
    void swipe12HourDown(ui::GestureRecognizer&) { swipe(2, -43200); }
    void swipeMinuteUp(ui::GestureRecognizer&) { swipe(1, 60); }
    void swipeMinuteDown(ui::GestureRecognizer&) { swipe(2, -60); }
    void swipe10MinuteUp(ui::GestureRecognizer&) { swipe(1, 600); }
    void swipe10MinuteDown(ui::GestureRecognizer&) { swipe(2, -600); }
    void testSnooze(ui::Control&) { callSnoozeView(); }
    void clickedButtonAtIndex(ui::ActionSheet& actionSheet, long buttonIndex) override;

    // ---- ringtone strip and preview ----
    void createScrollSound();
    std::vector<gfx::Point> createListCenter(int32_t count) const;
    void animateTitlesToIndex(int32_t index);
    int32_t scrollViewGetIndex(const ui::ScrollView& scrollView) const;
    void resetScrollsounds();
    void playSound();
    void stopPlayer();
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;

    // ---- snooze panel ----
    void createSnoozeView();
    void callSnoozeView();
    void snoozePress(ui::Control& sender);
    void snooze(ui::Control& sender);
    void removeSnoozeView();
    void playSoundForSnooze();

    // ---- state the tests read ----
    bool playpause() const { return playpause_; }
    bool snoozeState() const { return snoozeState_; }
    bool landscape() const { return landscape_; }
    int32_t tempIndex() const { return tempIndex_; }
    const std::shared_ptr<ui::Label>& soundLabel() const { return soundLabel_; }
    const std::shared_ptr<ZKSnoozeView>& snoozeView() const { return snoozeView_; }
    const std::shared_ptr<sys::AudioPlayer>& audioPlayer() const { return audioPlayer_; }
    const std::shared_ptr<base::Timer>& snoozeSoundTimer() const { return snoozeSoundTimer_; }
    const std::shared_ptr<ui::ActionSheet>& reminderSheet() const { return reminderSheet_; }
    gfx::Color onColor() const { return onColor_; }
    gfx::Color offColor() const { return offColor_; }
    // How many times the snooze ringtone was started (each start of the player).
    int ringCount() const { return ringCount_; }

private:
    // The press look's length and the looks' one transform, shared by the screen's files.
    static constexpr double PressDuration = 0.1;
    static gfx::AffineTransform scale(double factor) { return gfx::AffineTransform::makeScale(factor, factor); }

    void swipe(int effect, int32_t step);
    // The digits (armed or not), the AM/PM label, the separator, the time and the buttons.
    void placeForPad(const ZKPadPlaces& places);
    void showArmedLook(bool moveDigitsOut);
    void startLongPress(std::shared_ptr<base::Timer>& timer, double every, int32_t step);
    void showPlayGlyph(bool play);
    std::vector<std::shared_ptr<ui::Button>> plusMinusButtons() const;
    void moveDigits(double direction);
    void stopLongPressTimers();

    std::string layoutName_;
    std::shared_ptr<base::UserDefaults> defaults_;
    std::shared_ptr<base::DateFormatter> formatAlarmTime_;
    std::shared_ptr<base::DateFormatter> currentHourFormatter_;
    std::shared_ptr<base::Timer> currentHourTimer_, longPressTimerHPlus_, longPressTimerHMinus_, longPressTimerMPlus_,
        longPressTimerMMinus_;
    bool landscape_ = false;
    gfx::Color onColor_, offColor_, titleColor_;
    double buttonBorderWidth_ = 1.5, centerTranslationExt_ = 28, centerTranslationInt_ = 18;
    double scrollFontSize_ = 28, scrollWidth_ = 0, scrollHeight_ = 0;
    int32_t labelsNumber_ = 0, tempIndex_ = 0;
    std::vector<gfx::Point> listeCenter_;
    std::shared_ptr<ui::View> titlesView_;
    std::shared_ptr<ui::Label> soundLabel_;
    bool playpause_ = false;
    std::shared_ptr<sys::AudioPlayer> audioPlayer_;
    std::shared_ptr<ZKSnoozeView> snoozeView_;
    bool snoozeState_ = false;
    std::shared_ptr<base::Timer> snoozeSoundTimer_;
    std::shared_ptr<ui::ActionSheet> reminderSheet_;
    int ringCount_ = 0;
};

}  // namespace zk
