/*
 * Checks how a run's records and settings are kept on disk, in a real folder tree under a
 * temporary home. A plain instance works in the base folder, which the runs share, while
 * setupWithTimestamp binds one to a session folder. There appendData adds records to the log, and
 * marking or preparing the log turns it into a complete JSON array in ready_to_send, where
 * fullPathsOfReadyToSendFiles finds it. Filters, test cycles and the login are archives in the
 * base folder, with the password held in the keychain. The later tests look at failed writes, file
 * modes and a writer killed in mid-append.
 */
#include "Norvella/Services/Storage/QRNFileManagerService.h"

#include "Norvella/Model/QRNScreenshotAttachment.h"
#include "Norvella/Services/Storage/QRNFileManagerService+QRNFileManagerServiceLoginSavingExtension.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Services/Keychain.h"
#include "tests/support/RecordLogReading.h"
#include "tests/support/ChildReaper.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>

namespace qrn {
namespace {

// One fixed stamp, so each service made by sessionService() opens the same folder and a second one
// can act as a later run.
constexpr const char* Stamp = "1700000000.123456";

class QRNFileManagerServiceTest : public testsupport::TempHomeTest {
protected:
    std::shared_ptr<base::FileManager> files = base::FileManager::defaultManager();
    // The member has the name of the namespace, yet base::FileManager still compiles: a name
    // before :: is looked up only among namespaces and types. It is declared before session, which
    // is built from it.
    std::string base = home.pathFor("Library/Norvella");
    std::string session = base + "/" + Stamp;

    std::shared_ptr<QRNFileManagerService> sessionService() {
        auto service = std::make_shared<QRNFileManagerService>();
        service->setupWithTimestamp(Stamp);
        return service;
    }
    bool exists(const std::string& path) const { return files->fileExistsAtPath(path); }
    std::string read(const std::string& path) const {
        return testsupport::withoutUnusedLogTail(files->contentsAtPath(path).value_or("<missing>"));
    }
    void make(const std::string& path, const std::string& contents = {}) const {
        files->createDirectoryAtPath(path.substr(0, path.rfind('/')));
        ASSERT_TRUE(files->createFileAtPath(path, contents)) << path;
    }
};

TEST_F(QRNFileManagerServiceTest, FoldersOfPlainAndSessionInstances) {
    QRNFileManagerService plain;
    EXPECT_EQ(plain.basePath(), base);
    EXPECT_EQ(QRNFileManagerService::qrnBasePath(), base);
    EXPECT_EQ(QRNFileManagerService::norvellaTemp(), base + "/.temp");
    EXPECT_EQ(QRNFileManagerService::basePathForTimestamp(Stamp), session);
    EXPECT_FALSE(exists(base));  // nothing is created before a session folder

    auto service = sessionService();
    EXPECT_EQ(service->basePath(), session);
    EXPECT_TRUE(files->isDirectoryAtPath(session));
    EXPECT_EQ(read(session + "/_qrnLogsFile.txt"), "");
    ASSERT_TRUE(service->logFile());
    EXPECT_TRUE(service->isLogEmpty());

    service->appendData("{\"a\":1}");
    service->appendData("{\"b\":2}");
    // Records are separated by a comma and carry no enclosing brackets; those are added only in
    // the copy that is sent.
    EXPECT_EQ(read(session + "/_qrnLogsFile.txt"), "{\"a\":1},{\"b\":2}");
    EXPECT_FALSE(service->isLogEmpty());
    EXPECT_TRUE(QRNFileManagerService().isLogEmpty());
}

// Every file of a run where the layout puts it, relative to the app home.
TEST_F(QRNFileManagerServiceTest, LayoutOfTheBaseFolder) {
    QRNFileManagerService plain;
    plain.saveConditionFilters(base::Value::array());
    plain.saveTestCycles({});
    archiveLoginDescriptor(plain, std::make_shared<QRNLoginDescriptor>("qa@example.com", "pw"));

    auto service = sessionService();
    service->archiveValue(base::Value{{"mode", 0}}, "QRNApplicationInfoFileName.txt");
    service->archiveValue(base::Value::object(), "QRNApplicationInitialConditionsFileName.txt");
    service->saveSessionKey("key");
    service->createMemoryWarningIndicator();
    service->createForceSendIndicator();
    service->archiveObjects({}, "0123456789abcdef0123456789abcdef");
    // The log needs records here, because an empty one leaves no copy in ready_to_send.
    for (int i = 0; i < 40; ++i) service->appendData("{\"p\":\"" + std::string(200, 'r') + "\"}");
    service->prepareFileForSending();

    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.pathFor("Library/Norvella"))) {
        std::string relative = entry.path().string().substr(home.path().size() + 1);
        // The copy's name starts with a number that the test cannot know, so it is replaced by a
        // fixed mark before the comparison.
        if (relative.find("/ready_to_send/") != std::string::npos)
            relative = relative.substr(0, relative.rfind('/') + 1) + "<T>_qrnLogsFile.txt";
        found.push_back(relative);
    }
    // The directory iterator gives no fixed order, so both lists are sorted. Comparing them whole
    // also shows that no other file is left behind.
    std::sort(found.begin(), found.end());
    const std::string s = std::string("Library/Norvella/") + Stamp;
    std::vector<std::string> expected = {
        "Library/Norvella/conditionFilters",
        "Library/Norvella/testCycles",
        "Library/Norvella/user.loginDescriptor",
        s,
        s + "/0123456789abcdef0123456789abcdef",
        s + "/QRNApplicationInfoFileName.txt",
        s + "/QRNApplicationInitialConditionsFileName.txt",
        s + "/_qrnLogsFile.txt",
        s + "/forceSend.indicator",
        s + "/memoryIndicator.indicator",
        s + "/ready_to_send",
        s + "/ready_to_send/<T>_qrnLogsFile.txt",
        s + "/savedSessionKey.txt",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

// Listed are the names, not the full paths, of folders in sorted order: hidden folders and the
// plain files are passed over, but a folder such as QRNFrameworkAssets is listed although its name
// is no timestamp.
TEST_F(QRNFileManagerServiceTest, StoredSessionsListsFoldersNotStartingWithADot) {
    for (const char* folder : {".temp", ".avatars", "QRNFrameworkAssets", "1699999999.000001", Stamp})
        files->createDirectoryAtPath(base + "/" + folder);
    make(base + "/conditionFilters");
    make(base + "/testCycles");
    EXPECT_EQ(QRNFileManagerService().storedSessionsPaths(),
              (std::vector<std::string>{"1699999999.000001", Stamp, "QRNFrameworkAssets"}));

    QRNFileManagerService().cleanupForPath(base + "/" + Stamp);
    EXPECT_FALSE(exists(base + "/" + Stamp));
}

// A copy depends on whether the log has records, and the log's survival on the argument alone. So
// an empty log is removed too when no new one is wanted.
TEST_F(QRNFileManagerServiceTest, ReadyToSendCopies) {
    struct Case {
        const char* name;
        bool withRecords;
        bool startNewLog;
        bool copyMade;
        bool logAfter;
    } cases[] = {
        {"empty log, new log follows", false, true, false, true},
        {"empty log, no new log", false, false, false, false},
        {"records, new log follows", true, true, true, true},
        {"records, no new log", true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        files->removeItemAtPath(session);
        auto service = sessionService();
        if (c.withRecords)
            for (int i = 0; i < 50; ++i)
                service->appendData("{\"i\":" + std::to_string(i) + ",\"p\":\"" + std::string(200, 'z') + "\"}");
        service->markCurrentLogAsReadyToSend(c.startNewLog);

        auto copies = service->fullPathsOfReadyToSendFiles();
        EXPECT_EQ(copies.has_value(), c.copyMade);
        if (copies) {
            ASSERT_EQ(copies->size(), 1u);
            const std::string& copy = copies->front();
            std::string name = copy.substr(copy.rfind('/') + 1);
            EXPECT_EQ(copy.substr(0, copy.rfind('/')), session + "/ready_to_send");
            EXPECT_TRUE(std::regex_match(name, std::regex("[0-9]{10}\\.[0-9]{6}_qrnLogsFile\\.txt"))) << name;
            auto parsed = base::parseJSON(read(copy));
            ASSERT_TRUE(parsed && parsed->is_array());
            EXPECT_EQ(parsed->size(), 50u);
        }
        EXPECT_EQ(exists(session + "/_qrnLogsFile.txt"), c.logAfter);
        EXPECT_EQ(service->logFile() != nullptr, c.logAfter);
        EXPECT_FALSE(exists(session + "/_qrnLogsFile.txt_slices"));
        // The new log starts from nothing: its first record has no comma in front.
        if (c.logAfter) {
            EXPECT_TRUE(service->isLogEmpty());
            service->appendData("{}");
            EXPECT_EQ(read(session + "/_qrnLogsFile.txt"), "{}");
        }
    }
}

TEST_F(QRNFileManagerServiceTest, LogPastTheCapShouldBeSent) {
    auto service = sessionService();
    std::string big(4000, 'q');
    // Up to the cap the service must not ask for sending; the loop ends with the first append that
    // takes the log beyond it.
    while (service->logFile()->size() <= QRNFileManagerService::QRNMaxLogFileSize) {
        EXPECT_FALSE(service->shouldPrepareFileForSending());
        service->appendData("{\"p\":\"" + big + "\"}");
    }
    EXPECT_TRUE(service->shouldPrepareFileForSending());
    service->prepareFileForSending();
    EXPECT_FALSE(service->shouldPrepareFileForSending());
    auto copies = service->fullPathsOfReadyToSendFiles();
    ASSERT_TRUE(copies);
    // The 2 are the array's brackets. The records have to fit into the cap, although the log had
    // grown past it.
    EXPECT_LE(read(copies->front()).size(), QRNFileManagerService::QRNMaxLogFileSize + 2);
}

TEST_F(QRNFileManagerServiceTest, EarlierRunsLogIsReopenedInPlace) {
    // The temporary service is gone at the end of this line, so the second one opens the file
    // after it, as a later run would.
    sessionService()->appendData("{\"run\":1}");
    auto again = sessionService();
    again->appendData("{\"run\":2}");
    EXPECT_EQ(read(session + "/_qrnLogsFile.txt"), "{\"run\":1},{\"run\":2}");
    // Unlike prepareFileForSending, which leaves a fresh log behind, this call leaves none.
    again->prepareOldSessionFileForSending();
    EXPECT_FALSE(exists(session + "/_qrnLogsFile.txt"));
    auto copies = again->fullPathsOfReadyToSendFiles();
    ASSERT_TRUE(copies);
    EXPECT_EQ(read(copies->front()), "[{\"run\":1},{\"run\":2}]");
}

// No file to send means none, whether the folder is missing or empty. Files starting with a dot
// and subfolders are left out, and the result is sorted: b is made first, but a is listed first.
TEST_F(QRNFileManagerServiceTest, ReadyToSendListingSkipsHiddenFilesAndFolders) {
    auto service = sessionService();
    EXPECT_FALSE(service->fullPathsOfReadyToSendFiles());  // missing folder
    files->createDirectoryAtPath(session + "/ready_to_send");
    EXPECT_FALSE(service->fullPathsOfReadyToSendFiles());  // empty folder
    make(session + "/ready_to_send/.partial");
    files->createDirectoryAtPath(session + "/ready_to_send/folder");
    make(session + "/ready_to_send/b_qrnLogsFile.txt", "[]");
    make(session + "/ready_to_send/a_qrnLogsFile.txt", "[]");
    EXPECT_EQ(service->fullPathsOfReadyToSendFiles(),
              (std::vector<std::string>{session + "/ready_to_send/a_qrnLogsFile.txt",
                                        session + "/ready_to_send/b_qrnLogsFile.txt"}));
}

TEST_F(QRNFileManagerServiceTest, DeletingFiles) {
    // With debug output on, the captured stderr has to stay empty, so neither the delete that
    // fails nor the one that succeeds may write to it.
    setenv("QRN_DEBUG", "YES", 1);
    auto service = sessionService();
    make(session + "/shot_merged", "jpeg");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(service->deleteFileAtPath(session + "/nothing"));
    EXPECT_TRUE(service->deleteFileAtPath(session + "/shot_merged"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(exists(session + "/shot_merged"));
    unsetenv("QRN_DEBUG");

    for (const char* name : {"s", "s_overlay", "s_thumbnail", "s_merged", "keep"}) make(session + "/" + name);
    // The attachment names a folder of its own, but its files are deleted in the folder of the
    // service passed in. The files are made only in the session folder, so the checks below would
    // fail if the other path were used.
    QRNScreenshotAttachment shot("/elsewhere", "s", "s_overlay", {}, "s_thumbnail", "s_merged", "s", {});
    shot.removeScreenshotDataForFileManagerService(*service);
    for (const char* name : {"s", "s_overlay", "s_thumbnail", "s_merged"}) EXPECT_FALSE(exists(session + "/" + name));
    EXPECT_TRUE(exists(session + "/keep"));

    service->moveFileFrom(session + "/keep", session + "/kept");
    EXPECT_TRUE(exists(session + "/kept"));
}

TEST_F(QRNFileManagerServiceTest, ArchivesReadBackOrAsNone) {
    auto service = sessionService();
    std::vector<base::ObjectPtr> shots = {
        std::make_shared<QRNScreenshotAttachment>(session, "a", std::nullopt, QRNRect{}, "a_t", "a_m", "a", QRNSize{}),
        std::make_shared<QRNScreenshotAttachment>(session, "b", "b_o", QRNRect{}, "b_t", "b_m", "b", QRNSize{})};
    ASSERT_TRUE(service->archiveObjects(shots, "0123456789abcdef0123456789abcdef"));
    auto back = service->unarchiveObjectsFromFile("0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<QRNScreenshotAttachment>((*back)[1])->overlay(), "b_o");

    EXPECT_TRUE(service->archiveValue(base::Value{{"k", 1}}, "_testCycle"));
    EXPECT_EQ(service->unarchiveValueFromFile("_testCycle"), base::Value({{"k", 1}}));
    EXPECT_TRUE(service->fileExists("_testCycle"));
    EXPECT_FALSE(service->fileExists(std::nullopt));
    EXPECT_FALSE(service->fileExists("missing"));
    EXPECT_FALSE(service->unarchiveObjectFromFile("missing"));

    // An archive cut in half reads as none. So does one that is valid JSON but names an unknown
    // class, and then the whole list is refused, not just that entry.
    std::string archive = read(session + "/_testCycle");
    make(session + "/_testCycle", archive.substr(0, archive.size() / 2));
    EXPECT_FALSE(service->unarchiveValueFromFile("_testCycle"));
    make(session + "/damaged", "{\"$class\":\"QRNArchivedList\",\"objects\":[{\"$class\":\"NoSuchClass\"}]}");
    EXPECT_FALSE(service->unarchiveObjectsFromFile("damaged"));
}

TEST_F(QRNFileManagerServiceTest, SharedArchivesLiveInTheBaseFolder) {
    sessionService();
    QRNFileManagerService plain;
    EXPECT_FALSE(plain.conditionFilters());
    EXPECT_FALSE(plain.testCycles());
    plain.saveConditionFilters(base::Value{{"battery", false}});
    plain.saveTestCycles({std::make_shared<QRNAttachment>("cycle")});
    EXPECT_TRUE(exists(base + "/conditionFilters"));
    EXPECT_TRUE(exists(base + "/testCycles"));
    EXPECT_EQ(plain.conditionFilters(), base::Value({{"battery", false}}));
    ASSERT_TRUE(plain.testCycles());
    EXPECT_EQ(plain.testCycles()->size(), 1u);
}

// Each launch saves the same filters again: a file that holds the archive's bytes with the private
// mode already is left alone, anything else is replaced.
TEST_F(QRNFileManagerServiceTest, AnArchiveSavedAgainIsWrittenOnlyWhereTheFileDiffers) {
    sessionService();
    QRNFileManagerService plain;
    const std::string path = base + "/conditionFilters";
    int writes = 0;
    // A save that writes ends in a rename, so counting renames counts writes. Returning true lets
    // the rename go ahead, which the read-back below needs.
    base::FileManager::setRenameHookForTesting([&](const std::string&, const std::string&) {
        ++writes;
        return true;
    });
    struct Case {
        const char* what;
        std::function<void()> before;  // what happens to the file since the last save
        base::Value saved;
        int writes;
    };
    const base::Value filters{{"battery", false}};
    // Each row starts from the file the row before has left. The widened mode and the blanks of
    // equal length show that neither the bytes alone nor the length alone decide whether a write
    // can be skipped.
    const Case cases[] = {
        {"the first save", [] {}, filters, 1},
        {"the same filters again", [] {}, filters, 0},
        {"changed filters", [] {}, base::Value{{"battery", true}}, 1},
        {"the same bytes, the mode widened", [&] { files->setPermissions(path, 0644); }, base::Value{{"battery", true}},
         1},
        {"other bytes of the same length", [&] { make(path, std::string(read(path).size(), ' ')); },
         base::Value{{"battery", true}}, 1},
        {"a missing file", [&] { files->removeItemAtPath(path); }, base::Value{{"battery", true}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        // Counted from after the preparation, so that whatever before() does to the file is not
        // taken for a write by the service.
        const int before = writes;
        plain.saveConditionFilters(c.saved);
        EXPECT_EQ(writes - before, c.writes);
        EXPECT_EQ(plain.conditionFilters(), c.saved);
        EXPECT_EQ(files->attributesOfItemAtPath(path)->permissions, QRNFileManagerService::PrivateFileMode);
    }
    // The hook belongs to the whole process and refers to the local writes, so it must be taken
    // out before this function ends.
    base::FileManager::setRenameHookForTesting(nullptr);
}

TEST_F(QRNFileManagerServiceTest, SessionKeyIsCachedOnceRead) {
    auto service = sessionService();
    EXPECT_FALSE(service->canRestoreSessionKey());
    EXPECT_FALSE(service->restoredSessionKey());  // missing: read again next time
    service->saveSessionKey("key-1");
    EXPECT_TRUE(service->canRestoreSessionKey());
    EXPECT_NE(read(session + "/savedSessionKey.txt"), "key-1");  // an archive, not plain text

    // A second instance reads the key from the file once and then keeps it: after the other has
    // saved key-2 it still answers key-1. Instances on the same folder do not tell each other of a
    // new key.
    auto reader = sessionService();
    EXPECT_EQ(reader->restoredSessionKey(), "key-1");
    service->saveSessionKey("key-2");
    EXPECT_EQ(reader->restoredSessionKey(), "key-1");
    EXPECT_EQ(reader->cachedSessionKey(), "key-1");
}

TEST_F(QRNFileManagerServiceTest, IndicatorFiles) {
    auto service = sessionService();
    EXPECT_EQ(service->memoryIndicatorPath(), session + "/memoryIndicator.indicator");
    EXPECT_EQ(service->forceSendIndicatorPath(), session + "/forceSend.indicator");
    EXPECT_FALSE(service->memoryWarningIndicatorExists());
    EXPECT_FALSE(service->memoryIndicatorLastModificationDate());
    service->touchMemoryWarningIndicator();  // nothing to touch
    EXPECT_FALSE(service->memoryWarningIndicatorExists());

    service->createMemoryWarningIndicator();
    EXPECT_TRUE(service->memoryWarningIndicatorExists());
    EXPECT_EQ(read(service->memoryIndicatorPath()), "");
    // An old date is set so that the touch shows clearly: 1000000000 is in 2001, and the date
    // after the touch must be beyond 1600000000, in 2020. A missing file would give 0 and fail.
    files->setModificationDate(service->memoryIndicatorPath(), 1000000000.0);
    EXPECT_EQ(service->memoryIndicatorLastModificationDate(), 1000000000.0);
    service->touchMemoryWarningIndicator();
    EXPECT_GT(service->memoryIndicatorLastModificationDate().value_or(0), 1600000000.0);
    service->removeMemoryWarningIndicator();
    EXPECT_FALSE(service->memoryWarningIndicatorExists());

    EXPECT_FALSE(service->forceSendIndicatorExists());
    service->createForceSendIndicator();
    EXPECT_TRUE(service->forceSendIndicatorExists());
}

TEST_F(QRNFileManagerServiceTest, BackupExclusionAnswersWithoutChangingAnything) {
    auto service = sessionService();
    EXPECT_FALSE(service->addSkipBackupAttributeToItemAtURL(session + "/missing"));
    EXPECT_TRUE(service->addSkipBackupAttributeToItemAtURL(session + "/_qrnLogsFile.txt"));
    EXPECT_FALSE(exists(session + "/missing"));
}

TEST_F(QRNFileManagerServiceTest, StoredLoginKeepsThePasswordInTheKeychain) {
    auto service = sessionService();  // bound to a session folder; the login still goes to the base folder
    EXPECT_EQ(loginDescriptorPath(*service), base + "/user.loginDescriptor");
    EXPECT_FALSE(loginDescriptorAvailable(*service));
    EXPECT_FALSE(unarchiveLoginDescriptor(*service));

    ASSERT_TRUE(
        archiveLoginDescriptor(*service, std::make_shared<QRNLoginDescriptor>("tester@example.com", "s3cret!")));
    std::string archive = read(base + "/user.loginDescriptor");
    // The address is stored in the archive as plain text, the password is not; it is found in the
    // keychain under that address.
    EXPECT_NE(archive.find("tester@example.com"), std::string::npos);
    EXPECT_EQ(archive.find("s3cret!"), std::string::npos);
    EXPECT_EQ(sys::Keychain::passwordForService("Norvella", "tester@example.com"), "s3cret!");

    auto stored = unarchiveLoginDescriptor(*service);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->userEmail(), "tester@example.com");
    EXPECT_EQ(stored->password(), "s3cret!");
    EXPECT_TRUE(loginDescriptorAvailable(*service));

    // The archive alone is not a login.
    sys::Keychain::deletePasswordForService("Norvella", "tester@example.com");
    EXPECT_FALSE(loginDescriptorAvailable(*service));

    // Removing the login takes its password along.
    archiveLoginDescriptor(*service, std::make_shared<QRNLoginDescriptor>("tester@example.com", "rejected"));
    EXPECT_TRUE(removeLoginDescriptor(*service));
    EXPECT_FALSE(exists(base + "/user.loginDescriptor"));
    EXPECT_FALSE(sys::Keychain::passwordForService("Norvella", "tester@example.com"));
    EXPECT_FALSE(loginDescriptorAvailable(*service));
    EXPECT_FALSE(removeLoginDescriptor(*service));
}

// Without its ready-to-send copy (a full disk) the log is the only home of its records.
TEST_F(QRNFileManagerServiceTest, ALogWhoseCopyCouldNotBeWrittenIsKept) {
    auto service = sessionService();
    service->appendData("{\"a\":1}");
    // The file-size limit stands in for the full disk: the copy cannot grow past 8 bytes.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Going past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an error that the service has to deal with.
    auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit full = before;
    // Only the soft limit is lowered; an ordinary process can raise it again as far as the hard
    // one. The record is 7 bytes and the copy with its brackets 9, one more than allowed.
    full.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    service->markCurrentLogAsReadyToSend(true);
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(service->fullPathsOfReadyToSendFiles().has_value() &&
                 !service->fullPathsOfReadyToSendFiles()->empty());
    // The new log that was asked for must not replace the old one while the copy is missing.
    EXPECT_EQ(read(session + "/_qrnLogsFile.txt"), "{\"a\":1}");

    service->appendData("{\"b\":2}");
    // The next attempt takes up everything, the record from the failed one included, and nothing
    // twice.
    service->markCurrentLogAsReadyToSend(true);
    auto copies = service->fullPathsOfReadyToSendFiles();
    ASSERT_TRUE(copies && copies->size() == 1u);
    EXPECT_EQ(read(copies->front()), "[{\"a\":1},{\"b\":2}]");
}

// Other local users can read neither the session key nor the tester's records or login.
TEST_F(QRNFileManagerServiceTest, SessionFoldersAndFilesAreTheOwnersOnly) {
    auto service = sessionService();
    service->saveSessionKey("key");
    service->appendData("{}");
    service->markCurrentLogAsReadyToSend(true);
    service->createForceSendIndicator();
    ASSERT_TRUE(archiveLoginDescriptor(*service, std::make_shared<QRNLoginDescriptor>("tester@example.com", "pw")));
    auto modeOf = [&](const std::string& path) {
        auto attributes = files->attributesOfItemAtPath(path);
        // A missing file counts as mode 0777, so it fails the check instead of slipping through.
        return attributes ? attributes->permissions : 0777u;
    };
    for (const auto& folder : {base, session, session + "/ready_to_send"}) EXPECT_EQ(modeOf(folder), 0700u) << folder;
    std::vector<std::string> privateFiles = {session + "/savedSessionKey.txt", session + "/_qrnLogsFile.txt",
                                             session + "/forceSend.indicator", base + "/user.loginDescriptor"};
    privateFiles.push_back(service->fullPathsOfReadyToSendFiles()->front());
    for (const auto& file : privateFiles) EXPECT_EQ(modeOf(file), 0600u) << file;
}

// A writer killed (SIGKILL) while it appends records; the folder is reopened afterwards.
TEST_F(QRNFileManagerServiceTest, SessionSurvivesAWriterKilledWhileAppending) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        auto service = sessionService();
        // Large records with separators and brackets inside their texts, made ahead so that the
        // writer spends its time inside writes, where the kill is likely to land.
        std::string text = base::toJSONString(base::Value("a,{\"}]\\ b" + std::string(300000, 'y')));
        for (int i = 0;; ++i) {
            // text begins with the opening quote, so the closing one is added after the cut. The
            // cut is at 100000 characters or later, far past the escaped ones at the start, so it
            // never splits an escape. Lengths vary with i: 107919 characters for i = 1, 258380 for
            // i = 20 and 105894 for i = 26.
            service->appendData("{\"i\":" + std::to_string(i) +
                                ",\"m\":" + text.substr(0, 100000 + (i * 7919) % 200000) + "\"}");
            // Sent after record 20, so at least 21 records have been appended; the loop goes on
            // without a pause.
            if (i == 20) (void)!::write(ready[1], "r", 1);
        }
    }
    // However the test ends, the writer does not outlive it.
    testsupport::ChildReaper reaper{child};
    ::close(ready[1]);
    char byte = 0;
    // Waits for the child's byte. The parent has closed its own writing end, so if the child dies
    // early the read returns 0 and the test fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    reaper.reap();
    ::close(ready[0]);
    ASSERT_TRUE(WIFSIGNALED(reaper.status));

    const std::string log = session + "/_qrnLogsFile.txt";
    // Read before and after reopening, because setting up the service on an existing log cuts off
    // a tail left incomplete by the kill.
    std::string left = read(log);
    auto reopened = sessionService();
    std::string kept = read(log);
    // Only the tail may go: every record before the last one is intact.
    ASSERT_EQ(left.compare(0, kept.size(), kept), 0);
    // The longest record is about 300000 bytes, so the bound allows for the loss of one unfinished
    // record of any length.
    EXPECT_LT(left.size() - kept.size(), 310000u);
    // The log has no brackets, so they are added to parse it; a record cut short would make this
    // fail.
    auto all = base::parseJSON("[" + kept + "]");
    ASSERT_TRUE(all && all->is_array());
    ASSERT_GT(all->size(), 20u);
    for (size_t i = 0; i < all->size(); ++i) ASSERT_EQ((*all)[i]["i"], i);

    reopened->prepareOldSessionFileForSending();
    auto copies = reopened->fullPathsOfReadyToSendFiles();
    ASSERT_TRUE(copies);
    ASSERT_EQ(copies->size(), 1u);
    std::string copy = read(copies->front());
    EXPECT_LE(copy.size(), QRNFileManagerService::QRNMaxLogFileSize + 2);
    auto sent = base::parseJSON(copy);
    ASSERT_TRUE(sent && sent->is_array());
    ASSERT_FALSE(sent->empty());
    // Where the cap leaves no room for all the records, the newest has to be among those sent.
    EXPECT_EQ(sent->back()["i"], all->size() - 1);
}

}  // namespace
}  // namespace qrn
