/*
 * Starts the alarm clock and passes system events on to its single screen. The launch registers
 * the font and the default settings, builds the screen from the values screenSetupFor picks, shows
 * the window, and only then opens the snooze panel or reports start problems. Later notifications
 * come through the delivery handler to didReceiveLocalNotification, which opens the same panel.
 * The rating prompt is wired up in the constructor, before any launch step runs.
 */
#include "Wakro/ZKAppDelegate.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Services/Device.h"
#include "Platform/UIKit/AlertController.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/Services/LocalNotification.h"
#include "Platform/UIKit/AlertView.h"
#include "Platform/UIKit/Window.h"
#include "Wakro/ZKViewController.h"
#include "Wakro/ZKPadPlaces.h"

namespace zk {

namespace {

// Translates the index of the clicked alert button into a rating answer and hands it to the
// prompt's callback.
class RatingAlertAnswer : public ui::AlertViewDelegate {
public:
    explicit RatingAlertAnswer(std::function<void(rating::Answer)> answer) : answer_(std::move(answer)) {}
    void clickedButtonAtIndex(ui::AlertView&, long index) override {
        if (!answer_) return;
        // Moved to a local first, so the callback stays alive even if the call shows another
        // alert, which replaces the keeper and may destroy this object.
        auto answer = std::move(answer_);
        // The indices follow the order in ratingAlertPresenter: 0 is the decline button, 1 rate, 2
        // remind. Any other index counts as a decline.
        answer(index == 1 ? rating::Answer::Rate : index == 2 ? rating::Answer::RemindLater : rating::Answer::Decline);
    }

private:
    std::function<void(rating::Answer)> answer_;
};

// The icon font travels in the bundle; once registered it answers to "fontawesome".
void registerIconFont() {
    // Set only after a successful registration, so a missing or rejected font file is tried again
    // at the next call.
    static bool done = false;
    if (done) return;
    if (auto path = base::Bundle::mainBundle()->pathForResource("fontawesome", "ttf")) {
        base::ErrorPtr error;
        if (gfx::registerFontFile(*path, &error))
            done = true;
        else
            base::log(base::format("cannot register the icon font: %@", error));
    }
}

}  // namespace

// The returned presenter keeps a reference to the caller's pointer, which must therefore outlive
// it. The pointer owns the answer object until the next alert replaces it.
rating::Presenter ratingAlertPresenter(std::shared_ptr<ui::AlertViewDelegate>& keeper) {
    return [&keeper](const rating::PromptTexts& texts, std::function<void(rating::Answer)> answer) {
        keeper = std::make_shared<RatingAlertAnswer>(std::move(answer));
        auto alert = std::make_shared<ui::AlertView>(texts.title, texts.message, keeper, texts.declineButton,
                                                     std::vector<std::string>{texts.rateButton, texts.remindButton});
        alert->show();
    };
}

ScreenSetup screenSetupFor(bool padIdiom, double screenHeight) {
    // The pad takes its upright places from the table that also serves a turned screen; the height
    // plays no part.
    if (padIdiom) return {PadLayout, padPlaces(false).snoozePanel, padPlaces(false).soundLabel, 230, true};
    // A height of 568 takes this branch and 480 the next. Both panels end at the bottom edge of
    // their screen: 160 + 408 = 568 and 140 + 340 = 480.
    if (screenHeight > 500.0) return {TallPhoneLayout, {0, 160, 320, 408}, {160, 426}, 90, false};
    return {PhoneLayout, {0, 140, 320, 340}, {160, 336}, 90, false};
}

ZKAppDelegate::ZKAppDelegate() {
    // The store is not asked which version is the newest: the prompt counts uses only.
    auto prompt = rating::RatingPrompt::shared();
    prompt->setOnlyPromptIfLatestVersion(false);
    prompt->setPresenter(ratingAlertPresenter(ratingAlert_));
}

bool ZKAppDelegate::didFinishLaunchingWithOptions(ui::Application&, const base::Value& options) {
    base::assertMainThread();
    registerIconFont();
    window_ = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
    // Registered defaults are only fallbacks for keys without a stored value, so doing this at
    // each launch does not overwrite the user's settings.
    base::Value defaults = base::Value::object();
    defaults[FirstTimeKey] = true;
    defaults[AlarmActiveKey] = false;
    defaults[RemindAlertKey] = true;
    defaults[IndexSoundKey] = 0;
    base::UserDefaults::standard()->registerDefaults(defaults);

    bool launchedByAlarm = options.is_object() && options.contains(sys::LaunchOptionsLocalNotificationKey);
    // Called even when the options already name a notification, so a waiting one is taken in
    // either case.
    if (sys::LocalNotificationCenter::takeLaunchNotification()) launchedByAlarm = true;

    // Every idiom other than the phone gets the pad layout.
    auto setup = screenSetupFor(sys::Device::currentDevice()->userInterfaceIdiom() != sys::UserInterfaceIdiom::Phone,
                                ui::Screen::mainScreen()->bounds().size.height);
    viewController_ = ZKViewController::fromLayout(setup.layout);
    // These values must be in place before the window becomes visible, because that is when the
    // view loads.
    viewController_->snoozeViewFrame = setup.snoozeViewFrame;
    viewController_->soundLabelCenter = setup.soundLabelCenter;
    viewController_->labelFontSize = setup.labelFontSize;
    viewController_->ipad = setup.ipad;
    window_->setRootViewController(viewController_);
    window_->makeKeyAndVisible();

    // Alarms that come due while the app runs reach the screen here.
    auto weak = weakAs<ZKAppDelegate>();
    // The handler holds the delegate weakly, so the notification centre does not keep it alive.
    sys::LocalNotificationCenter::shared()->setDeliveryHandler([weak](const sys::LocalNotification& notification) {
        if (auto self = weak.lock()) self->didReceiveLocalNotification(ui::Application::shared(), notification);
    });
    // Comes after the window is visible, so loadView has already made the views the panel works
    // with.
    if (launchedByAlarm) viewController_->callSnoozeView();
    tellStartProblems();
    return true;
}

// A program started from a menu has no terminal: what the start could not use is said in the
// window as well as in the log.
void ZKAppDelegate::tellStartProblems() {
    auto lines = sys::LocalNotificationCenter::shared()->startProblems();
    auto bundle = base::Bundle::mainBundle();
    // Info.json stands for the whole bundle: if it cannot be found, the resources are reported as
    // missing.
    if (!bundle->pathForResource("Info", "json"))
        lines.push_back(
            base::format("wakro's resources are missing (%s): no ringtones and no texts. Install wakro "
                         "again, or set ORVENDA_BUNDLE to its bundle folder.",
                         bundle->bundlePath().c_str()));
    if (lines.empty()) return;
    std::string message;
    for (const auto& line : lines) message += (message.empty() ? "" : "\n") + line;
    base::log(base::format("wakro: %s: %s", StartProblemsTitle, message.c_str()));
    // Once the launch has settled what is in front.
    std::weak_ptr<ui::ViewController> screen = viewController_;
    // Run on a later turn of the main queue with a weak pointer, so a screen that is gone by then
    // is not revived. The loop climbs to the topmost presented controller, since UIKit does not
    // present from one that is already presenting.
    base::dispatch::async(base::dispatch::mainQueue(), [screen, message] {
        auto top = screen.lock();
        while (top && top->presentedViewController()) top = top->presentedViewController();
        if (!top) return;
        auto alert =
            std::make_shared<ui::AlertController>(StartProblemsTitle, message, ui::AlertControllerStyle::Alert);
        alert->addAction(std::make_shared<ui::AlertAction>("OK", ui::AlertActionStyle::Default));
        top->presentViewController(alert, true, nullptr);
    });
}

void ZKAppDelegate::applicationWillResignActive(ui::Application&) {
    base::assertMainThread();
    if (viewController_) viewController_->stopPlayer();
}

void ZKAppDelegate::applicationWillEnterForeground(ui::Application&) {
    base::assertMainThread();
    if (!viewController_ || !viewController_->wakroModel) return;
    // While the alarm rings the panel stays as it is: restoring now would show the alarm unarmed.
    if (viewController_->snoozeState()) return;
    // The check goes first, so that the display calls after it find the model's status up to date.
    viewController_->wakroModel->checkAlarmStatus();
    viewController_->displayAlarmTime();
    viewController_->resetScrollsounds();
}

void ZKAppDelegate::didReceiveLocalNotification(ui::Application&, const sys::LocalNotification&) {
    base::assertMainThread();
    // The notification's content is not looked at: every one opens the panel.
    if (viewController_) viewController_->callSnoozeView();
}

std::optional<unsigned> ZKAppDelegate::supportedInterfaceOrientationsForWindow(ui::Application&, const ui::WindowPtr&) {
    base::assertMainThread();
    // Only the pad has a second set of places for a turned screen; the phone layouts are upright
    // only.
    if (sys::Device::currentDevice()->userInterfaceIdiom() == sys::UserInterfaceIdiom::Pad)
        return ui::InterfaceOrientationMaskAll;
    return ui::InterfaceOrientationMaskPortrait;
}

}  // namespace zk
