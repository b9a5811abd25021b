// The older edition's crash glue: the reporter's configuration from the settings, switching capture
// on for a new folder, and an earlier run's report turned into one CRASH issue (or none, when the
// report cannot be read, which is purged all the same).

#include "Platform/Foundation/FileManager.h"
#include "Quillory/Shared/Model/QLYSettings.h"
#include "Quillory/Shared/Services/QLYCrashController.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace {

using namespace qly;

// Drives the crash controller and its decoder in a temporary folder, without a real crash. A test
// hands an exception to the controller, which leaves a report in the folder; building the decoder
// then loads and purges that report, and the decoder turns it into an issue. Whether a report is
// pending must therefore be checked before the decoder is built.
class QLYCrashControllerTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override { base::FileManager::defaultManager()->createDirectoryAtPath(folder, true); }
    std::string folder = home.pathFor("run");
};

TEST_F(QLYCrashControllerTest, TheSettingsChooseTheHandlersAndSymbolicationIsFull) {
    QLYSettings settings;
    QLYCrashController plain(folder, settings);
    EXPECT_EQ(plain.crashReporter()->configuration().signalHandlerKind, crash::SignalHandlerKind::Signals);
    EXPECT_EQ(plain.crashReporter()->configuration().symbolicationStrategy, crash::SymbolicationAll);
    EXPECT_EQ(plain.crashReporter()->reportDirectory(), folder);
    settings.setMachExceptionEnabled(true);
    QLYCrashController mach(folder, settings);
    EXPECT_EQ(mach.crashReporter()->configuration().signalHandlerKind, crash::SignalHandlerKind::MachExceptions);
}

TEST_F(QLYCrashControllerTest, ANewFolderOnlySwitchesCaptureOn) {
    auto controller = std::make_shared<QLYCrashController>(folder, QLYSettings());
    controller->initiateReporting();
    EXPECT_FALSE(controller->crashReport());
    EXPECT_FALSE(controller->crashReporter()->hasPendingCrashReport());
    QLYPLCrashDecoder decoder(controller);
    EXPECT_FALSE(decoder.crashLogText());
    // Without a report the decoder still returns an issue of the crash type, so a caller has to
    // look at crashLogText or assertData to know whether there was a crash.
    auto issue = decoder.crashIssue();
    EXPECT_EQ(issue->issueType(), QLYIssueTypeCrash);
    EXPECT_FALSE(issue->assertData());
}

TEST_F(QLYCrashControllerTest, AnExceptionsReportBecomesOneCrashIssue) {
    auto controller = std::make_shared<QLYCrashController>(folder, QLYSettings());
    controller->handleException(base::Exception("Different format", "Unknown format"));
    ASSERT_TRUE(controller->crashReporter()->hasPendingCrashReport());
    QLYPLCrashDecoder decoder(controller);
    EXPECT_FALSE(controller->crashReporter()->hasPendingCrashReport());  // loading purged it
    auto issue = decoder.crashIssue();
    // The exception's name and reason go on two lines, and the space after the first label has no
    // counterpart after the second.
    EXPECT_EQ(issue->issueMessage(), "Name: Different format\nReason:Unknown format");
    ASSERT_TRUE(issue->assertData() && issue->assertData()->stackTrace());
    EXPECT_NE(issue->assertData()->stackTrace()->find("Unknown format"), std::string::npos);
    auto record = issue->dictionaryRepresentation();
    EXPECT_EQ(record["data"]["type"], "CRASH");
    EXPECT_FALSE(record["data"]["debug_info"].contains("function"));
}

TEST_F(QLYCrashControllerTest, AReportThatCannotBeReadGivesNoneAndIsPurged) {
    auto controller = std::make_shared<QLYCrashController>(folder, QLYSettings());
    controller->handleException(base::Exception("E", "R"));
    auto files = base::FileManager::defaultManager();
    // The test does not know the report's file name, so it overwrites each file found in the
    // folder.
    for (const auto& name : files->contentsOfDirectoryAtPath(folder).value_or(std::vector<std::string>{}))
        files->createFileAtPath(folder + "/" + name, "not a report");
    ASSERT_TRUE(controller->crashReporter()->hasPendingCrashReport());
    // The spoiled report still counted as pending; asking for it gives none and removes it, so
    // that it is not tried again at the next start.
    EXPECT_FALSE(controller->crashReport());
    EXPECT_FALSE(controller->crashReporter()->hasPendingCrashReport());
}

}  // namespace
