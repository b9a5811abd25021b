/*
 * Checks what the error and exception handlers do with what they are given. The error tests pass
 * an error and a callback and watch when the callback runs: at once with the silent handler, after
 * the toast has hidden with the other. The exception tests mostly give the handler a session that
 * keeps the logged objects in memory, so the finished issue can be examined directly. The last
 * test uses a session from the injector instead and follows the exception into its indicator files
 * and crash report. Handlers receive their collaborators through public fields, which have to be
 * set before the first exception or displayed error is handled.
 */
#include "Norvella/Model/QRNScreenshotAttachment.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Services/Crash/QRNCrashReportDecoder.h"
#include "Norvella/Services/Errors/QRNErrorHandling.h"
#include "Norvella/Services/Errors/QRNExceptionHandling.h"
#include "Norvella/Services/Network/QRNErrorNames.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Norvella/UI/Presentation/QRNToastController.h"
#include "Norvella/UI/Reporting/QRNQAModeExceptionHandler.h"
#include "Norvella/Utility/Categories/NSError+QRNAdditions.h"
#include "Norvella/Wiring/QRNDefaultModule.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/FileManager.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"
#include "tests/support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace qrn;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ---- Error handlers ----------------------------------------------------------------------------

TEST(QRNErrorHandlers, WithoutAnErrorBothRunTheCallbackAtOnce) {
    QRNSilentErrorHandler silent;
    QRNErrorHandler qa;
    auto toasts = std::make_shared<QRNToastController>();
    qa.toastController = toasts;
    // The list type is spelled out because the two addresses have different types and only share
    // the base class.
    for (QRNErrorHandling* handler : std::initializer_list<QRNErrorHandling*>{&silent, &qa}) {
        int calls = 0;
        handler->handleError(nullptr, [&] { ++calls; });
        EXPECT_EQ(calls, 1);
        // With neither an error nor a callback the call must simply return.
        handler->handleError(nullptr, nullptr);
    }
    // Having no error must not raise a toast, even though the handler has a controller to show one
    // with.
    EXPECT_EQ(toasts->visibleToast(), nullptr);
}

TEST(QRNErrorHandlers, TheSilentOneLogsTheServerNameAndGoesOn) {
    // The second error comes from another domain, so its code 3 is not taken for a server error
    // and the line reads "(null)".
    struct Case {
        base::ErrorPtr error;
        std::string line;
    } cases[] = {{norvellaErrorWithMessage(QRNErrorBadApplication), "BAD_APPLICATION"},
                 {std::make_shared<base::Error>("elsewhere", 3), "(null)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A new capture for each case keeps the lines of the previous one out of the exact
        // comparison below.
        qrntest::LogCapture log;
        int calls = 0;
        QRNSilentErrorHandler().handleError(c.error, [&] { ++calls; });
        EXPECT_THAT(log.lines(), ElementsAre(c.line));
        EXPECT_EQ(calls, 1);
    }
}

TEST(QRNErrorHandlers, TheQAOneRunsTheCallbackOnlyOnceTheErrorToastHides) {
    struct Case {
        base::ErrorPtr error;
        // Absent for an error of another domain: the toast still appears, but without text.
        std::optional<std::string> text;
    } cases[] = {{norvellaErrorWithMessage(QRNErrorBadAddress), std::string("BAD_ADDRESS")},
                 {std::make_shared<base::Error>("elsewhere", 3), std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)"));
        // Created before the handler and the toasts, so their timers run on virtual time and the
        // clock outlives them.
        base::VirtualClock clock;
        QRNErrorHandler handler;
        auto toasts = std::make_shared<QRNToastController>();
        handler.toastController = toasts;
        int calls = 0;
        handler.handleError(c.error, [&] { ++calls; });
        auto toast = toasts->visibleToast();
        ASSERT_TRUE(toast);
        EXPECT_EQ(toast->style(), QRNToastStyleError);
        EXPECT_EQ(toast->promptText(), c.text);
        EXPECT_FALSE(toast->isUserInteractionEnabled()) << "only its display time hides it";
        // Lets the showing animation finish first, so the tap on the next line meets a fully
        // visible toast. The tap must have no effect, as user interaction is off.
        clock.advance(QRNToastController::ToastAnimationDuration);
        toasts->tapVisibleToast();
        // The callback is due after two animations and one display time. One animation has already
        // passed, so this step stops 0.1 before the end of the hiding animation and the next step
        // of 0.1 reaches it.
        clock.advance(QRNToastController::ToastDisplayTime + QRNToastController::ToastAnimationDuration - 0.1);
        EXPECT_EQ(calls, 0);
        clock.advance(0.1);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(toasts->visibleToast(), nullptr);
    }
}

// ---- Exception handlers ------------------------------------------------------------------------

class KeepingSession : public QRNCurrentSession {
public:
    // Takes the place of writing to the log, so objects holds what the handler passed on, in
    // order.
    void logObject(std::shared_ptr<QRNDataObject> object) override { objects.push_back(std::move(object)); }
    std::vector<std::shared_ptr<QRNDataObject>> objects;
};

// The screen: 40 x 60 points at scale 2, red.
class FixedImageRenderer : public QRNVisibleWindowsRenderer {
public:
    gfx::ImagePtr renderVisibleWindowsIntoImage() override { return imagetest::solid(80, 120, {1, 0, 0}, 2.0); }
};

class QRNExceptionHandlersTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override { base::setEnvironmentVariable("QRN_DEBUG", "NO"); }
    // Returns null when nothing was logged or the first object is not an issue, so callers assert
    // the result before using it. A wrong count is reported here but does not stop the test.
    std::shared_ptr<QRNIssue> onlyIssue() const {
        EXPECT_EQ(session->objects.size(), 1u);
        return session->objects.empty() ? nullptr : std::dynamic_pointer_cast<QRNIssue>(session->objects[0]);
    }
    // Gives back a copy of an exception that has really been thrown and caught, as a host's
    // handler would hold it.
    static base::Exception caught() {
        try {
            throw base::Exception("NSRangeException", "index 9 beyond bounds [0 .. 2]");
        } catch (const base::Exception& e) {
            return e;
        }
    }

    qrntest::EditionStrings strings;
    std::shared_ptr<KeepingSession> session = std::make_shared<KeepingSession>();
};

TEST_F(QRNExceptionHandlersTest, MarketModeLogsACrashIssueWithTheExceptionsStack) {
    QRNSilentExceptionHandler handler;
    handler.currentSession = session;
    const auto exception = caught();
    handler.handleExceptionLog(exception);
    auto issue = onlyIssue();
    ASSERT_TRUE(issue);
    EXPECT_EQ(issue->issueType(), QRNIssueTypeCrash);
    EXPECT_EQ(issue->issueMessage(), "Name: NSRangeException\nReason:index 9 beyond bounds [0 .. 2]");
    EXPECT_THAT(issue->attachments(), IsEmpty());
    ASSERT_TRUE(issue->debugInfo());
    EXPECT_EQ(issue->debugInfo()->lineNumber(), std::nullopt);
    // Only checked for being present, because the frames differ from one build to the next.
    EXPECT_FALSE(issue->debugInfo()->stackTrace().value_or("").empty());
}

TEST_F(QRNExceptionHandlersTest, TheHostsCrashReportNamesItsMessageWithoutReason) {
    QRNSilentExceptionHandler handler;
    handler.currentSession = session;
    // A missing reason is written as "(null)" in the message instead of being dropped, and the
    // supplied stack text must arrive in the issue unchanged.
    handler.handleExceptionWithName(std::string("SIGPIPE in host reporter"), std::nullopt,
                                    QRNDebugInfo::infoWithStackTrace(std::string("0 host 0x1")));
    auto issue = onlyIssue();
    ASSERT_TRUE(issue);
    EXPECT_EQ(issue->issueMessage(), "Name: SIGPIPE in host reporter\nReason:(null)");
    EXPECT_EQ(issue->debugInfo()->stackTrace(), "0 host 0x1");
}

TEST_F(QRNExceptionHandlersTest, QAModeAddsExactlyOneScreenshotWithoutSketch) {
    auto injector = di::createInjector(std::make_shared<QRNDefaultModule>());
    QRNQAModeExceptionHandler handler;
    handler.currentSession = session;
    // The handler builds its objects through this factory, so the injector is kept in a local that
    // lasts through both exceptions.
    handler.factory = injector->objectFactory();
    handler.visibleWindowsRenderer = std::make_shared<FixedImageRenderer>();
    handler.handleExceptionLog(caught());

    auto issue = onlyIssue();
    ASSERT_TRUE(issue);
    EXPECT_EQ(issue->issueType(), QRNIssueTypeCrash);
    EXPECT_EQ(issue->issueMessage(), "Name: NSRangeException\nReason:index 9 beyond bounds [0 .. 2]");
    ASSERT_EQ(issue->attachments().size(), 1u);
    auto screenshot = std::dynamic_pointer_cast<QRNScreenshotAttachment>(issue->attachments()[0]);
    ASSERT_TRUE(screenshot);
    // No sketch was drawn, yet the merged image must still exist, as the next check requires.
    EXPECT_EQ(screenshot->overlay(), std::nullopt);
    ASSERT_TRUE(screenshot->merged() && screenshot->baseDirectory());
    const std::string id = screenshot->screenshotId().value_or("");
    // All names derive from the id: an id of "a" gives "a", "a_thumbnail" and "a_merged", in this
    // order.
    EXPECT_EQ(screenshot->files(), (std::vector<std::string>{id, id + "_thumbnail", id + "_merged"}));
    // The size is in points: 80 x 120 pixels at scale 2 make 40 x 60.
    EXPECT_EQ(screenshot->screenshotSize().width, 40);
    EXPECT_EQ(screenshot->screenshotSize().height, 60);
    // Written before the issue is handed over: base and merged as JPEG at the screen's pixels, the
    // thumbnail as PNG at half the size in points.
    auto files = base::FileManager::defaultManager();
    // A missing file reads as empty, so the signature check fails for it instead of an empty
    // optional being dereferenced.
    auto read = [&](const std::string& name) {
        return files->contentsAtPath(*screenshot->baseDirectory() + "/" + name).value_or("");
    };
    struct Expected {
        std::string name;
        std::string signature;
        // Pixel sizes. The thumbnail halves the 40 x 60 points to 20 x 30, while the other two
        // keep the full 80 x 120 pixels.
        int width, height;
    } expected[] = {
        {id, "\xFF\xD8", 80, 120}, {id + "_merged", "\xFF\xD8", 80, 120}, {id + "_thumbnail", "\x89PNG", 20, 30}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        auto bytes = read(e.name);
        EXPECT_EQ(bytes.substr(0, e.signature.size()), e.signature);
        auto image = gfx::Image::fromData(std::string_view(bytes));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), e.width);
        EXPECT_EQ(image->pixelHeight(), e.height);
        // Samples the centre with a tolerance, since JPEG compression can shift the red slightly.
        EXPECT_TRUE(imagetest::near(image->colorAt(e.width / 2, e.height / 2), {1, 0, 0}, 0.05));
    }

    // A second exception has a composer, and a screenshot, of its own.
    handler.handleExceptionLog(caught());
    ASSERT_EQ(session->objects.size(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<QRNIssue>(session->objects[1])->attachments().size(), 1u);
}

TEST_F(QRNExceptionHandlersTest, AnUncaughtExceptionMarksTheLiveSessionAndLeavesAReport) {
    auto settings = std::make_shared<QRNInternalSettings>();
    auto module = std::make_shared<QRNDefaultModule>();
    module->setSettings(settings);
    auto injector = di::createInjector(module);
    auto live = injector->getObject<QRNCurrentSession>();
    ASSERT_TRUE(live && live->fileManagerService && live->crashController);
    // The indicator is there from the session's creation, so its absence after the exception is
    // the handler's doing.
    ASSERT_TRUE(live->fileManagerService->memoryWarningIndicatorExists());

    QRNSilentExceptionHandler handler;
    handler.currentSession = live;
    // Unlike handleExceptionLog, this route leaves files for the next start instead of logging an
    // issue now.
    handler.handleApplicationException(caught());

    EXPECT_TRUE(live->fileManagerService->forceSendIndicatorExists()) << "the next start sends it even in market mode";
    EXPECT_FALSE(live->fileManagerService->memoryWarningIndicatorExists()) << "no memory kill reported as well";
    // Must be checked before the decoder is created below, because reading the report purges it.
    EXPECT_TRUE(live->crashController->hasPendingCrashReport());
    EXPECT_EQ(QRNCrashReportDecoder(live->crashController).message(),
              "Name: NSRangeException\nReason:index 9 beyond bounds [0 .. 2]");
    EXPECT_EQ(live->fileManagerService->isLogEmpty(), true) << "nothing is written into the log during the crash";
}

}  // namespace
