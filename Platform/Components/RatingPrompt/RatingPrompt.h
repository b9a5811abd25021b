#pragma once
// The rating prompt: counts the app's launches and uses (a launch, or a return to the
// foreground) in the user defaults, and once the thresholds are met asks the user, with three
// answers, to rate the app: rating opens the app's store page through the URL opener, "later"
// asks again after the reminder period, "no" never asks again for this version. It observes the
// application's launch and foreground notifications by itself. Main thread only.
//
// The question is put through a presenter (the alert that shows it); without one the prompt
// logs that it would have asked and changes nothing.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/UserDefaults.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rating {

enum class Answer { Rate, RemindLater, Decline };

struct PromptTexts {
    std::string title;
    std::string message;
    std::string rateButton;
    std::string remindButton;
    std::string declineButton;
};

// Shows the question and answers it once, with one of the three answers.
using Presenter = std::function<void(const PromptTexts& texts, std::function<void(Answer)> answer)>;
// Whether the installed version is the newest in the store; none when it cannot be told.
using LatestVersionCheck = std::function<std::optional<bool>()>;

// Keys of the counting table in the defaults.
inline constexpr const char* VersionKey = "RatingPromptVersion";
inline constexpr const char* FirstUseDateKey = "RatingPromptFirstUseDate";
inline constexpr const char* LaunchCountKey = "RatingPromptLaunchCount";
inline constexpr const char* UseCountKey = "RatingPromptUseCount";
inline constexpr const char* RatedVersionKey = "RatingPromptRatedVersion";
inline constexpr const char* DeclinedVersionKey = "RatingPromptDeclinedVersion";
inline constexpr const char* ReminderDateKey = "RatingPromptReminderDate";

class RatingPrompt : public base::Object {
    struct Private {
        explicit Private() = default;
    };

public:
    static constexpr double Day = 24 * 60 * 60;

    RatingPrompt(Private, std::shared_ptr<base::UserDefaults> defaults);
    ~RatingPrompt() override;
    // The one the app uses, on the standard defaults, observing the application from its first use.
    static std::shared_ptr<RatingPrompt> shared();
    // One on these defaults (tests); it observes the application too.
    static std::shared_ptr<RatingPrompt> make(std::shared_ptr<base::UserDefaults> defaults);

    // Thresholds: every one must be met before the question is put.
    long usesUntilPrompt() const { return usesUntilPrompt_; }
    void setUsesUntilPrompt(long uses) { usesUntilPrompt_ = uses; }
    long launchesUntilPrompt() const { return launchesUntilPrompt_; }
    void setLaunchesUntilPrompt(long launches) { launchesUntilPrompt_ = launches; }
    double daysUntilPrompt() const { return daysUntilPrompt_; }
    void setDaysUntilPrompt(double days) { daysUntilPrompt_ = days; }
    double remindPeriodDays() const { return remindPeriodDays_; }
    void setRemindPeriodDays(double days) { remindPeriodDays_ = days; }
    // With the rule on, the question is put only when the check says this version is the newest.
    bool onlyPromptIfLatestVersion() const { return onlyLatest_; }
    void setOnlyPromptIfLatestVersion(bool on) { onlyLatest_ = on; }
    void setLatestVersionCheck(LatestVersionCheck check) { latestCheck_ = std::move(check); }

    // The running app's version (counts start again for a new one) and its store page.
    const std::string& applicationVersion() const { return version_; }
    void setApplicationVersion(std::string version) { version_ = std::move(version); }
    const std::string& storePageURL() const { return storeURL_; }
    void setStorePageURL(std::string url) { storeURL_ = std::move(url); }

    const PromptTexts& texts() const { return texts_; }
    void setTexts(PromptTexts texts) { texts_ = std::move(texts); }
    void setPresenter(Presenter presenter) { presenter_ = std::move(presenter); }

    // What the notifications do: count (a launch is a use too), then put the question when due.
    void applicationLaunched();
    void applicationEnteredForeground();
    // Whether the question is due now.
    bool shouldPrompt() const;
    bool isPrompting() const { return prompting_; }
    // What an answer does.
    void answer(Answer answer);

    long launchCount() const;
    long useCount() const;

private:
    void startObserving();
    void countUse(bool launch);
    void promptIfDue();
    std::optional<double> dateFor(const char* key) const;

    std::shared_ptr<base::UserDefaults> defaults_;
    long usesUntilPrompt_ = 10;
    long launchesUntilPrompt_ = 3;
    double daysUntilPrompt_ = 5;
    double remindPeriodDays_ = 1;
    bool onlyLatest_ = true;
    LatestVersionCheck latestCheck_;
    std::string version_;
    std::string storeURL_;
    PromptTexts texts_;
    Presenter presenter_;
    bool prompting_ = false;
};

}  // namespace rating
