// Market mode's feedback handler: the form's title and placeholder, the form held back while an
// SDK window is up, and the typed text as a FEEDBACK issue; the silent handler does nothing.

#include "Norvella/UI/Reporting/QRNFeedbackHandler.h"
#include "Norvella/Wiring/QRNStartModeModules.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/Norvella/WiringTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qrn;
using namespace wiringtest;

class QRNFeedbackHandlerTest : public ::testing::Test {
protected:
    QRNFeedbackHandlerTest() {
        auto module = std::make_shared<StandInModule<QRNModuleMarket>>();
        module->setSettings(settings);
        injector = di::createInjector(module);
        // The cast gives null when the container binds another feedback handler; the wiring test
        // asserts it before the pointers are compared.
        handler = std::dynamic_pointer_cast<QRNFeedbackHandler>(injector->getObject<QRNFeedbackHandling>());
        windows = injector->getObject<RecordingWindowManager>();
        session = injector->getObject<RecordingSession>();
    }

    qrntest::EditionStrings strings;
    // Set by its member initialiser, which runs before the constructor body, so the module never
    // gets a null settings pointer.
    std::shared_ptr<QRNInternalSettings> settings = std::make_shared<QRNInternalSettings>();
    std::shared_ptr<di::Injector> injector;
    std::shared_ptr<QRNFeedbackHandler> handler;
    std::shared_ptr<RecordingWindowManager> windows;
    std::shared_ptr<RecordingSession> session;
};

TEST_F(QRNFeedbackHandlerTest, IsWiredToTheInjectorSingletons) {
    ASSERT_TRUE(handler && windows && session);
    // Same object, not just an equal one: with another instance the handler would report to a
    // recorder the tests never look at.
    EXPECT_EQ(handler->windowManager, windows);
    EXPECT_EQ(handler->currentSession, session);
}

TEST_F(QRNFeedbackHandlerTest, FormTexts) {
    struct Case {
        std::optional<std::string> title;
        std::optional<std::string> placeholder;
        std::string shownTitle;
        std::string shownPlaceholder;
    };
    // Only a missing text takes the default; an empty one is kept.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, "Feedback", "Write your feedback here"},
        {"Tell us", std::nullopt, "Tell us", "Write your feedback here"},
        {"", "", "", ""},
        {std::nullopt, "Anything?", "Feedback", "Anything?"},
    };
    for (const auto& c : cases) {
        // The recorder adds up over the cases, so it is emptied for the count of one to hold in
        // each.
        windows->shown.clear();
        EXPECT_TRUE(handler->showFeedbackComposerWithTitle(c.title, c.placeholder));
        ASSERT_EQ(windows->shown.size(), 1u);
        ASSERT_TRUE(windows->shown[0]);
        EXPECT_EQ(windows->shown[0]->feedbackTitle(), c.shownTitle);
        EXPECT_EQ(windows->shown[0]->feedbackPlaceholder(), c.shownPlaceholder);
    }
}

TEST_F(QRNFeedbackHandlerTest, NoFormWhileAnSdkWindowIsUp) {
    windows->displayed = true;
    // The answer is true even though no form appears, so a caller can't tell from it whether one
    // was shown.
    EXPECT_TRUE(handler->showFeedbackComposerWithTitle(std::nullopt, std::nullopt));
    EXPECT_TRUE(windows->shown.empty());
}

TEST_F(QRNFeedbackHandlerTest, SentTextBecomesAFeedbackIssue) {
    // No length check here: the form has it.
    for (const std::string text : {"Great app", "x", ""}) handler->sendFeedback(text);
    auto objects = session->objects();
    ASSERT_EQ(objects.size(), 3u);
    const std::vector<std::string> messages = {"Great app", "x", ""};
    // Objects are matched by position, so this also checks that issues are logged in the order
    // they were sent.
    for (size_t i = 0; i < objects.size(); ++i) {
        auto issue = std::dynamic_pointer_cast<QRNIssue>(objects[i]);
        ASSERT_TRUE(issue);
        EXPECT_EQ(issue->issueType(), QRNIssueTypeFeedback);
        EXPECT_EQ(issue->issueMessage(), messages[i]);
        EXPECT_TRUE(issue->attachments().empty());
        EXPECT_EQ(issue->debugInfo(), nullptr);
    }
}

TEST(QRNSilentFeedbackHandler, AnswersYesAndDoesNothing) {
    QRNSilentFeedbackHandler handler;
    EXPECT_TRUE(handler.showFeedbackComposerWithTitle("t", "p"));
    EXPECT_TRUE(handler.showFeedbackComposerWithTitle(std::nullopt, std::nullopt));
    handler.sendFeedback("ignored");
}

}  // namespace
