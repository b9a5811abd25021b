/*
 * Turns the application's launch and foreground notifications into counts kept in the user
 * defaults, and from those decides when to ask for a rating. Each notification handler first
 * counts, then checks whether the question is due, so the current use is included in the check. A
 * due question goes to the presenter with the texts, and the reply comes back through answer(),
 * which stores the outcome where the next check reads it. Between the two, a flag held only in
 * memory keeps a second question from being put.
 */
#include "Platform/Components/RatingPrompt/RatingPrompt.h"

#include "Platform/Foundation/Application.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/UIKit/Application.h"

#include <cmath>

namespace rating {

RatingPrompt::RatingPrompt(Private, std::shared_ptr<base::UserDefaults> defaults) : defaults_(std::move(defaults)) {
    auto bundle = base::Bundle::mainBundle();
    std::string name = "this app";
    if (bundle) {
        if (const auto* v = bundle->objectForInfoDictionaryKey(base::BundleShortVersionStringKey);
            v && v->is_string()) {
            version_ = v->get<std::string>();
        }
        // Without a bundle identifier the URL stays empty, and answer() then logs instead of
        // opening a page, unless setStorePageURL supplies one.
        if (auto id = bundle->bundleIdentifier()) storeURL_ = "store://app/" + *id;
        if (const auto* n = bundle->objectForInfoDictionaryKey("CFBundleName"); n && n->is_string()) {
            name = n->get<std::string>();
        }
    }
    texts_ = {base::format("Rate %@", name),
              base::format("If you enjoy using %@, would you mind taking a moment to rate it? Thanks for your support!",
                           name),
              "Rate It Now", "Remind Me Later", "No, Thanks"};
}

RatingPrompt::~RatingPrompt() { base::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<RatingPrompt> RatingPrompt::shared() {
    base::assertMainThread();
    static std::shared_ptr<RatingPrompt> prompt = make(base::UserDefaults::standard());
    return prompt;
}

std::shared_ptr<RatingPrompt> RatingPrompt::make(std::shared_ptr<base::UserDefaults> defaults) {
    // The Private tag lets make_shared call a public constructor that code outside the class
    // cannot name the argument for.
    auto prompt = std::make_shared<RatingPrompt>(Private{}, std::move(defaults));
    // Observing uses shared_from_this, which works only once a shared_ptr owns the object, so it
    // cannot move into the constructor.
    prompt->startObserving();
    return prompt;
}

void RatingPrompt::startObserving() {
    auto self = std::static_pointer_cast<RatingPrompt>(shared_from_this());
    auto& center = base::NotificationCenter::defaultCenter();
    // The callbacks hold the prompt weakly: they do not keep it alive, and do nothing once it is
    // gone.
    auto weak = weakAs<RatingPrompt>();
    center.addObserver(
        self,
        [weak](const base::Notification&) {
            if (auto p = weak.lock()) p->applicationLaunched();
        },
        base::ApplicationDidFinishLaunchingNotification);
    center.addObserver(
        self,
        [weak](const base::Notification&) {
            if (auto p = weak.lock()) p->applicationEnteredForeground();
        },
        base::ApplicationWillEnterForegroundNotification);
}

long RatingPrompt::launchCount() const { return static_cast<long>(defaults_->integerForKey(LaunchCountKey)); }
long RatingPrompt::useCount() const { return static_cast<long>(defaults_->integerForKey(UseCountKey)); }

// A NaN would make the "too early" comparisons in shouldPrompt false and let the question through,
// so a value that is not a finite number counts as no date.
std::optional<double> RatingPrompt::dateFor(const char* key) const {
    base::assertMainThread();
    auto value = defaults_->objectForKey(key);
    if (!value || !value->is_number()) return std::nullopt;
    double date = value->get<double>();
    return std::isfinite(date) ? std::optional<double>(date) : std::nullopt;
}

void RatingPrompt::countUse(bool launch) {
    // A new version starts a new count; its earlier answers do not hold for it.
    if (defaults_->stringForKey(VersionKey) != version_) {
        defaults_->setString(version_, VersionKey);
        defaults_->setDouble(base::Clock::wallNow(), FirstUseDateKey);
        defaults_->setInteger(0, LaunchCountKey);
        defaults_->setInteger(0, UseCountKey);
        defaults_->removeObjectForKey(ReminderDateKey);
    }
    // Also restores a missing or unusable date within the same version; the waiting days then
    // start from now.
    if (!dateFor(FirstUseDateKey)) defaults_->setDouble(base::Clock::wallNow(), FirstUseDateKey);
    if (launch) defaults_->setInteger(launchCount() + 1, LaunchCountKey);
    defaults_->setInteger(useCount() + 1, UseCountKey);
    defaults_->synchronize();
}

void RatingPrompt::applicationLaunched() {
    base::assertMainThread();
    countUse(true);
    promptIfDue();
}

void RatingPrompt::applicationEnteredForeground() {
    base::assertMainThread();
    countUse(false);
    promptIfDue();
}

bool RatingPrompt::shouldPrompt() const {
    base::assertMainThread();
    if (prompting_) return false;
    if (defaults_->stringForKey(RatedVersionKey) == version_) return false;
    if (defaults_->stringForKey(DeclinedVersionKey) == version_) return false;
    // With the defaults of 10 and 3, three launches and seven returns to the foreground give 10
    // uses and pass.
    if (useCount() < usesUntilPrompt_ || launchCount() < launchesUntilPrompt_) return false;
    double now = base::Clock::wallNow();
    auto first = dateFor(FirstUseDateKey);
    // Five days are 432000 seconds; exactly that many is enough.
    if (!first || now - *first < daysUntilPrompt_ * Day) return false;
    if (auto reminder = dateFor(ReminderDateKey); reminder && now - *reminder < remindPeriodDays_ * Day) return false;
    if (onlyLatest_) {
        auto latest = latestCheck_ ? latestCheck_() : std::nullopt;
        // An empty result differs from true, so with the rule on, a missing or undecided check
        // holds the question back.
        if (latest != true) return false;
    }
    return true;
}

void RatingPrompt::promptIfDue() {
    if (!shouldPrompt()) return;
    if (!presenter_) {
        base::log("Rating prompt: due, but there is no alert to ask with");
        return;
    }
    // Set before the call, because a presenter may answer at once and answer() clears the flag.
    prompting_ = true;
    auto weak = weakAs<RatingPrompt>();
    presenter_(texts_, [weak](Answer a) {
        if (auto self = weak.lock()) self->answer(a);
    });
}

void RatingPrompt::answer(Answer answer) {
    base::assertMainThread();
    prompting_ = false;
    switch (answer) {
        case Answer::Rate:
            // Stored before the page is opened, so the version counts as rated even when opening
            // fails.
            defaults_->setString(version_, RatedVersionKey);
            if (storeURL_.empty() || !ui::Application::shared().openURL(storeURL_)) {
                base::log(base::format("Rating prompt: could not open the store page \"%@\"", storeURL_));
            }
            break;
        case Answer::RemindLater: defaults_->setDouble(base::Clock::wallNow(), ReminderDateKey); break;
        case Answer::Decline: defaults_->setString(version_, DeclinedVersionKey); break;
    }
    defaults_->synchronize();
}

}  // namespace rating
