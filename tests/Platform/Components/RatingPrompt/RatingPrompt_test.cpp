/*
 * Tests when the rating question is put to the user and what each answer leads to. Counting starts
 * from launch and foreground notifications or from direct calls on the prompt, and the counts live
 * in a defaults suite that the tests read, damage or clear. Time passes only through passDays, and
 * a later use then raises the question. A presenter set by the fixture records the question and
 * keeps its answer callback, so a test answers when it chooses.
 */
#include "Platform/Components/RatingPrompt/RatingPrompt.h"

#include "Platform/Foundation/Application.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Application.h"
#include "tests/Platform/Components/ComponentTesting.h"
#include "tests/support/TempHome.h"

namespace {

using rating::Answer;
using rating::RatingPrompt;

class RatingPrompts : public component_testing::ComponentTest {
protected:
    RatingPrompts() {
        defaults = base::UserDefaults::suite("rating-prompt-test");
        prompt = RatingPrompt::make(defaults);
        prompt->setApplicationVersion("1.0");
        prompt->setStorePageURL("store://app/com.orvenda.wakro");
        // Off by default here: with the rule on and no version check set, shouldPrompt stays false
        // and the thresholds could not be tested.
        prompt->setOnlyPromptIfLatestVersion(false);
        prompt->setUsesUntilPrompt(4);
        prompt->setLaunchesUntilPrompt(2);
        prompt->setDaysUntilPrompt(3);
        prompt->setRemindPeriodDays(1);
        prompt->setPresenter([this](const rating::PromptTexts& texts, std::function<void(Answer)> answer) {
            asked.push_back(texts.title);
            pending = std::move(answer);
        });
        host.application().setURLOpener([](const std::string&) { return true; });
    }
    static void post(const char* name) { base::NotificationCenter::defaultCenter().post(name); }
    void passDays(double days) { advance(days * RatingPrompt::Day); }
    // Two launches and two returns to the foreground.
    void useEnough() {
        post(base::ApplicationDidFinishLaunchingNotification);
        post(base::ApplicationWillEnterForegroundNotification);
        post(base::ApplicationDidFinishLaunchingNotification);
        post(base::ApplicationWillEnterForegroundNotification);
    }

    // Declared before defaults and prompt, so it exists when the constructor body opens the suite
    // and is destroyed after both pointers are released.
    testsupport::TempHome home;
    std::shared_ptr<base::UserDefaults> defaults;
    std::shared_ptr<RatingPrompt> prompt;
    std::vector<std::string> asked;
    // Empty until the presenter has been called. Calling an empty std::function throws, so tests
    // assert the size of asked before they answer.
    std::function<void(Answer)> pending;
};

TEST_F(RatingPrompts, LaunchesAndUsesAreCountedFromTheApplicationsNotifications) {
    post(base::ApplicationDidFinishLaunchingNotification);
    post(base::ApplicationWillEnterForegroundNotification);
    post(base::ApplicationWillEnterForegroundNotification);
    EXPECT_EQ(defaults->integerForKey(rating::LaunchCountKey), 1);
    EXPECT_EQ(defaults->integerForKey(rating::UseCountKey), 3) << "a launch is a use too";
    EXPECT_EQ(defaults->stringForKey(rating::VersionKey), "1.0");
    EXPECT_TRUE(defaults->objectForKey(rating::FirstUseDateKey));
    // A new version counts afresh.
    prompt->setApplicationVersion("1.1");
    prompt->applicationLaunched();
    EXPECT_EQ(prompt->launchCount(), 1);
    EXPECT_EQ(prompt->useCount(), 1);
}

TEST_F(RatingPrompts, AsksOnlyOnceEveryThresholdIsMet) {
    struct Case {
        const char* name;
        long uses;
        long launches;
        double days;
        bool asks;
    } cases[] = {
        {"too few uses", 3, 2, 4, false},
        {"too few launches", 6, 1, 4, false},
        {"too soon", 6, 2, 2, false},
        {"all met", 4, 2, 3, true},
    };
    for (const auto& c : cases) {
        // The cases share one prompt and one suite, so counts, dates and answers of the case
        // before must go first.
        defaults->removePersistentDomain("rating-prompt-test");
        asked.clear();
        prompt->applicationLaunched();
        for (long i = 1; i < c.launches; ++i) prompt->applicationLaunched();
        // Stops one use short, because the last use must come after the days have passed. For "all
        // met": 2 launches and 1 return make 3 uses, 3 days pass, and the fourth use asks.
        for (long i = c.launches; i < c.uses - 1; ++i) prompt->applicationEnteredForeground();
        passDays(c.days);
        if (c.uses > c.launches) prompt->applicationEnteredForeground();
        EXPECT_EQ(!asked.empty(), c.asks) << c.name;
        if (pending) pending(Answer::Decline);
        pending = nullptr;
    }
}

TEST_F(RatingPrompts, TheThreeAnswers) {
    useEnough();
    // Exactly the threshold: 3 days are enough, and the next use is the first one to see them.
    passDays(3);
    prompt->applicationEnteredForeground();
    ASSERT_EQ(asked.size(), 1u);

    // Later: asked again only after the reminder period.
    pending(Answer::RemindLater);
    prompt->applicationEnteredForeground();
    EXPECT_EQ(asked.size(), 1u);
    passDays(1);
    prompt->applicationEnteredForeground();
    ASSERT_EQ(asked.size(), 2u);

    // Rate: the store page opens through the URL opener; never asked again for this version.
    pending(Answer::Rate);
    EXPECT_EQ(host.application().openedURLs(), std::vector<std::string>({"store://app/com.orvenda.wakro"}));
    EXPECT_EQ(defaults->stringForKey(rating::RatedVersionKey), "1.0");
    // Far beyond both the 3 days and the reminder period, so only the stored rated version can
    // explain the silence.
    passDays(30);
    prompt->applicationEnteredForeground();
    EXPECT_EQ(asked.size(), 2u);

    // A new version may ask again; No never asks again for it.
    prompt->setApplicationVersion("2.0");
    useEnough();
    passDays(3);
    prompt->applicationEnteredForeground();
    ASSERT_EQ(asked.size(), 3u);
    pending(Answer::Decline);
    passDays(30);
    prompt->applicationEnteredForeground();
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(defaults->stringForKey(rating::DeclinedVersionKey), "2.0");
}

TEST_F(RatingPrompts, TheLatestVersionRuleAndAMissingAlertHoldTheQuestionBack) {
    useEnough();
    passDays(3);
    prompt->setOnlyPromptIfLatestVersion(true);
    EXPECT_FALSE(prompt->shouldPrompt()) << "with the rule on and no way to tell, it does not ask";
    prompt->setLatestVersionCheck([] { return std::optional<bool>(true); });
    EXPECT_TRUE(prompt->shouldPrompt());
    prompt->setOnlyPromptIfLatestVersion(false);
    prompt->setPresenter({});
    // Drops earlier entries, so the single entry expected next comes from the question that had no
    // presenter.
    takeLog();
    prompt->applicationEnteredForeground();
    EXPECT_EQ(takeLog().size(), 1u);
    EXPECT_TRUE(asked.empty());
    // Rate without a store page to open: the answer is kept, the failure logged.
    prompt->setStorePageURL("");
    // Answered directly, since without a presenter no callback was handed out.
    prompt->answer(Answer::Rate);
    EXPECT_EQ(takeLog().size(), 1u);
    EXPECT_TRUE(host.application().openedURLs().empty());
}

TEST_F(RatingPrompts, ADamagedCountingTableCountsAgain) {
    defaults->setString("yesterday", rating::FirstUseDateKey);
    // Matches the current version, so the fresh count comes from the damaged values and not from a
    // version change.
    defaults->setString("1.0", rating::VersionKey);
    defaults->setString("many", rating::UseCountKey);
    prompt->applicationLaunched();
    // The unreadable count is taken as zero and the launch adds one.
    EXPECT_EQ(prompt->useCount(), 1);
    EXPECT_TRUE(defaults->objectForKey(rating::FirstUseDateKey)->is_number());
    EXPECT_FALSE(prompt->shouldPrompt());
}

}  // namespace
