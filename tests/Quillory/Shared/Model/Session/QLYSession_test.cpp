// What every session does: an issue's screenshots move from the SDK's temporary folder into the
// session folder and go up once the packet's answer names their addresses; packets carry the
// selected test cycle; a push under way is not doubled; an earlier version's settings record is
// converted. The folder is checked file by file at the end of a run.

#include "Platform/Foundation/KeyedArchiver.h"
#include "Quillory/Shared/Model/QLYIssue.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"
#include "tests/Quillory/Shared/Model/Session/QLYSessionTestSupport.h"

#include <algorithm>

namespace {

using namespace qly;
using namespace qlysessiontest;
using base::Value;

class QLYSessionTest : public SessionTest {
protected:
    static std::vector<std::string> entries(const std::string& folder) {
        auto names = base::FileManager::defaultManager()->contentsOfDirectoryAtPath(folder).value_or(std::vector<std::string>{});
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(QLYSessionTest, AnIssuesScreenshotsMoveIntoTheFolderAndGoUpWithTheAnswer) {
    auto session = currentSession();
    ASSERT_TRUE(logIn(session));
    auto files = base::FileManager::defaultManager();
    const std::string temp = QLYFileManagerService::quilloryTemp();
    files->createDirectoryAtPath(temp, true);
    QLYIssue::Attachments shots;
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i);
        files->createFileAtPath(temp + "/base" + n + ".png", "base " + n);
        files->createFileAtPath(temp + "/merged" + n + ".png", "picture " + n);
        shots.push_back(std::make_shared<QLYScreenshotAttachment>(temp, "base" + n + ".png", std::nullopt, gfx::Rect{},
                                                                  std::nullopt, "merged" + n + ".png", "shot" + n,
                                                                  gfx::Size{1, 1}));
    }
    auto issue = std::make_shared<QLYIssue>(nullptr, std::string("two shots"), QLYIssueTypeProblem, shots);
    session->logObject(issue);
    const std::string folder = session->basePath();
    for (const auto& attachment : shots) EXPECT_EQ(attachment->baseDirectory(), folder);
    ASSERT_TRUE(waitForPackets(1, session));
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return qa.requests(Endpoint::Upload).size() == 2; }));
    auto uploads = qa.requests(Endpoint::Upload);
    std::vector<std::string> sent;
    for (const auto& upload : uploads) sent.push_back(upload.parts.empty() ? "" : upload.parts[0].content);
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"picture 0", "picture 1"}));
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return !session->fileManager()->isFileExist(issue->issueId()); }));

    // The run's folder, file by file: the packet is gone, the pictures stay until the folder does.
    EXPECT_TRUE(entries(temp).empty());
    EXPECT_EQ(entries(folder),
              (std::vector<std::string>{"QLYApplicationInfoFileName.txt", "QLYApplicationInitialConditionsFileName.txt",
                                        "_qlyLogsFile.txt", "base0.png", "base1.png", "memoryIndicator.indicator",
                                        "merged0.png", "merged1.png", "ready_to_send", "savedSessionKey.txt"}));
    EXPECT_TRUE(entries(folder + "/ready_to_send").empty());
    EXPECT_EQ(readFile(folder + "/_qlyLogsFile.txt"), "");
    EXPECT_EQ(session->fileManager()->restoredSessionKey(), peers::LocalQAService::sessionKeyNumber(1));
}

TEST_F(QLYSessionTest, PacketsCarryTheSelectedTestCycleAndAPushUnderWayIsNotDoubled) {
    auto session = currentSession();
    ASSERT_TRUE(logIn(session));
    session->setTestCycle(QLYTestCycle::testCycleWithName(std::string("Smoke"), Value(7)));
    EXPECT_EQ(session->testCycle()->name(), "Smoke");
    for (const char* text : {"first", "second"}) {
        session->logObject(line(QLYLogLevelInfo, text));
        session->fileManager()->prepareFileForSending();
    }
    auto waiting = readyFiles(*session->fileManager());
    ASSERT_EQ(waiting.size(), 2u);
    session->pushData();
    EXPECT_EQ(session->currentlySentFiles().size(), 2u);
    session->pushData();  // under way: nothing more goes
    EXPECT_EQ(session->currentlySentFiles().size(), 2u);
    ASSERT_TRUE(waitForPackets(2, session));
    std::vector<std::string> ids;
    for (const auto& packet : packets()) {
        ids.push_back(packet.json()->at("packet_id"));
        EXPECT_EQ(packet.json()->at("rv_test_cycle_id"), 7);
    }
    EXPECT_EQ(ids[0], waiting[0].substr(waiting[0].rfind('/') + 1));
    EXPECT_EQ(ids[1], waiting[1].substr(waiting[1].rfind('/') + 1));
    EXPECT_EQ(messagesOf(packets()[0]), (std::vector<std::string>{"first"}));
}

TEST_F(QLYSessionTest, AnEarlierVersionsSettingsRecordIsConverted) {
    auto session = currentSession();
    auto info = std::make_shared<QLYApplicationInfo>();
    info->applicationId = "old-id";
    info->applicationVersionName = "2.0";
    info->applicationVersionCode = "200";
    info->quilloryMode = QLYQuilloryModeQA;
    ASSERT_TRUE(session->fileManager()->archiveObject(info, QLYApplicationInfoFileName));
    auto settings = session->settings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->applicationId(), "old-id");
    EXPECT_EQ(settings->applicationVersionCode(), "200");
    EXPECT_EQ(settings->quilloryMode(), 0);
    session->fileManager()->deleteFile(QLYApplicationInfoFileName);
    EXPECT_FALSE(session->settings());
}

}  // namespace
