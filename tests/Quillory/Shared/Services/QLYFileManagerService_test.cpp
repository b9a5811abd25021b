// The older edition's file store: a session folder's layout, cuts of the log into packets (for the
// current and for an earlier session), cuts a killed process left half done, the byte budget of
// waiting packets, the session key, the indicators, the base folder's archives and the saved login.

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Services/Keychain.h"
#include "Quillory/Shared/Model/QLYLoginDescriptor.h"
#include "Quillory/Shared/Model/QLYSessionDescriptor.h"
#include "Quillory/Shared/Services/QLYFileManagerService.h"
#include "tests/Quillory/Shared/Utility/QLYDebugLogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

using namespace qly;
using base::Value;

// Runs the file store on a temporary home with a clock the tests control, and checks what is on
// disk after each step. Records gather in one log; a cut turns them into a packet in
// ready_to_send, and opening a store first settles what an interrupted cut left behind. Tests
// therefore lay files down by hand before calling store(), and open a second store on the same
// folder to see what survives a restart. Filters, test cycles and the login belong to the base
// folder and go through static methods.
class QLYFileManagerServiceTest : public testsupport::TempHomeTest {
protected:
    std::shared_ptr<QLYFileManagerService> store() { return std::make_shared<QLYFileManagerService>(folder); }
    static std::string read(const std::string& path) {
        return base::FileManager::defaultManager()->contentsAtPath(path).value_or("<missing>");
    }
    static bool exists(const std::string& path) { return base::FileManager::defaultManager()->fileExistsAtPath(path); }
    std::vector<std::string> ready(const QLYFileManagerService& service) const {
        return service.fullPathsOfReadyToSendFiles().value_or(std::vector<std::string>{});
    }

    // Time moves only when a test advances it, so packet names can be written out in full: this
    // moment prints as 1700000000.500000, the session folder's own name.
    base::VirtualClock clock{1700000000.5};
    std::shared_ptr<base::FileManager> files = base::FileManager::defaultManager();
    // The member shares its name with the base namespace. Lookup before :: ignores variables, so
    // base::Value inside a test still means the namespace.
    std::string base = QLYFileManagerService::quilloryBasePath();
    std::string folder = QLYFileManagerService::basePathForTimestamp("1700000000.500000");
};

TEST_F(QLYFileManagerServiceTest, ANewSessionFolderHoldsAnEmptyPrivateLog) {
    EXPECT_EQ(base, home.path() + "/Documents/Quillory");
    EXPECT_EQ(QLYFileManagerService::quilloryTemp(), base + "/.temp");
    auto service = store();
    EXPECT_EQ(service->basePath(), folder);
    EXPECT_EQ(*files->contentsOfDirectoryAtPath(folder), (std::vector<std::string>{"_qlyLogsFile.txt"}));
    EXPECT_EQ(files->attributesOfItemAtPath(folder + "/_qlyLogsFile.txt")->permissions, 0600u);
    EXPECT_TRUE(service->isLogEmpty());
    service->appendData("{\"a\":1}");
    service->appendData("{\"b\":2}");
    // The log is a row of records with commas between them and no brackets; those are added when a
    // packet is cut. Two records of 7 bytes and one comma make the 15 bytes checked next.
    EXPECT_EQ(read(folder + "/_qlyLogsFile.txt"), "{\"a\":1},{\"b\":2}");
    EXPECT_EQ(service->logSize(), 15u);
    EXPECT_FALSE(service->shouldPrepareFileForSending());
    // Reopened, the log goes on after its records.
    service.reset();
    service = store();
    service->appendData("{\"c\":3}");
    // The reopened store has to see that the log is not empty, or the comma before the third
    // record would be missing.
    EXPECT_EQ(read(folder + "/_qlyLogsFile.txt"), "{\"a\":1},{\"b\":2},{\"c\":3}");

    EXPECT_FALSE(service->pathForFile("../escape"));
    EXPECT_FALSE(service->isFileExist(std::nullopt));
    EXPECT_TRUE(service->isFileExist(std::string("_qlyLogsFile.txt")));
    EXPECT_FALSE(service->deleteFileAtPath(folder + "/missing"));
}

// The store holds the keys and what testers typed: nothing in it is readable by another local user.
TEST_F(QLYFileManagerServiceTest, EveryFileIsPrivateAndEveryFolderToo) {
    auto service = store();
    service->appendData("{\"a\":1}");
    service->prepareFileForSending();
    service->saveSessionKey("session-key");
    service->archiveValue(base::Value{{"k", 1}}, "values");
    service->createMemoryWarningIndicator();
    service->createForceSendIndicator();
    QLYFileManagerService::saveConditionFilters(base::Value{{"filter", 1}});
    QLYFileManagerService::saveTestCycles({});
    size_t files = 0;
    // The walk starts at the base folder because the filters and test cycles are saved there,
    // outside the session folder. It does not visit its own starting point, so the base folder is
    // checked separately at the end.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(base)) {
        const auto mode = static_cast<unsigned>(entry.status().permissions()) & 0777u;
        if (entry.is_directory()) {
            EXPECT_EQ(mode, 0700u) << entry.path();
        } else {
            EXPECT_EQ(mode, 0600u) << entry.path();
            ++files;
        }
    }
    EXPECT_GE(files, 6u);
    EXPECT_EQ(static_cast<unsigned>(std::filesystem::status(base).permissions()) & 0777u, 0700u);
}

TEST_F(QLYFileManagerServiceTest, SessionFolderNames) {
    // A session name is one or more digits, a dot and exactly six digits, with nothing after them.
    struct Case {
        const char* name;
        bool session;
    } cases[] = {{"1400000000.123456", true},
                 {"1.000000", true},
                 {"1400000000.12345", false},
                 {".123456", false},
                 {"1400000000.1234567", false},
                 {"14000a0000.123456", false},
                 {"1400000000-123456", false},
                 {"1400000000.123456.", false},
                 {"", false},
                 {".temp", false},
                 {"notes", false}};
    for (const auto& c : cases) EXPECT_EQ(QLYFileManagerService::isSessionFolderName(c.name), c.session) << c.name;
    EXPECT_TRUE(QLYFileManagerService::storedSessionsPaths().empty());  // no base folder yet
}

TEST_F(QLYFileManagerServiceTest, CutsOfTheCurrentAndOfAnEarlierSession) {
    // An empty log: the current session keeps it open and cuts nothing; an earlier one drops it.
    auto service = store();
    service->prepareFileForSending();
    EXPECT_TRUE(exists(folder + "/_qlyLogsFile.txt"));
    EXPECT_TRUE(ready(*service).empty());
    service->prepareOldSessionFileForSending();
    EXPECT_FALSE(exists(folder + "/_qlyLogsFile.txt"));
    EXPECT_FALSE(exists(folder + "/_qlyLogsFile.txt_slices"));
    EXPECT_TRUE(ready(*service).empty());

    // A 900,000-byte log: the packet holds the newest records that fit, from a record's start.
    service = store();
    const std::string padding(8990, 'x');
    // A record is 9,003 bytes plus the digits of i, and a comma from the second on. Ten one-digit
    // and ninety two-digit records make 90,049 + 810,540 = 900,589 bytes, so the loop stops after
    // 100 records.
    for (int i = 0; service->logSize() < 900000; ++i)
        service->appendData("{\"i\":" + std::to_string(i) + ",\"p\":\"" + padding + "\"}");
    EXPECT_TRUE(service->shouldPrepareFileForSending());
    service->prepareFileForSending();
    auto packets = ready(*service);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0], folder + "/ready_to_send/1700000000.500000_qlyLogsFile.txt");
    const std::string packet = read(packets[0]);
    // The two extra bytes are the brackets put around the records.
    EXPECT_LE(packet.size(), QLYLogFile::MaxLogSize + 2);
    auto records = base::parseJSON(packet);
    ASSERT_TRUE(records && records->is_array() && !records->empty());
    // A cut at a bare byte offset could start in the middle of the padding; the first six
    // characters show that the packet begins with a whole record.
    EXPECT_EQ(packet.substr(0, 6), "[{\"i\":");
    // The log is emptied completely, so older records that did not fit in the packet are given up
    // and not left for a second one.
    EXPECT_TRUE(service->isLogEmpty());
    EXPECT_EQ(read(folder + "/_qlyLogsFile.txt"), "");
    // Nothing half-written is left beside the packet.
    EXPECT_EQ(files->contentsOfDirectoryAtPath(folder + "/ready_to_send")->size(), 1u);

    // Two cuts at one instant (the clock stands still) keep both packets, oldest listed first.
    service->appendData("{\"second\":1}");
    service->prepareFileForSending();
    packets = ready(*service);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(read(packets[1]), "[{\"second\":1}]");
}

TEST_F(QLYFileManagerServiceTest, ALogIsDueForACutOnlyPastAPacketsSize) {
    struct Case {
        size_t bytes;
        bool due;
    } cases[] = {
        {QLYLogFile::MaxLogSize - 1, false}, {QLYLogFile::MaxLogSize, false}, {QLYLogFile::MaxLogSize + 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        files->removeItemAtPath(folder);
        auto service = store();
        // Eight bytes are left for the second append: for one byte past the limit the first is
        // MaxLogSize - 7 bytes, and the comma and {"a":1} bring the log to MaxLogSize + 1.
        service->appendData(std::string(c.bytes - 8, 'x'));
        service->appendData("{\"a\":1}");  // a separator and seven bytes
        EXPECT_EQ(service->logSize(), c.bytes);
        EXPECT_EQ(service->shouldPrepareFileForSending(), c.due);
    }
}

TEST_F(QLYFileManagerServiceTest, ACutAKilledProcessLeftHalfDoneIsFinishedOrUndone) {
    const std::string pending = folder + "/ready_to_send/.pending_1700000000.400000_qlyLogsFile.txt";
    const std::string promoted = folder + "/ready_to_send/1700000000.400000_qlyLogsFile.txt";
    // The log decides. If it still holds records, the pending packet is a copy and is dropped, or
    // they would be sent twice; if the log is gone or empty, the packet is the only place left
    // with them and is promoted.
    struct Case {
        const char* what;
        std::optional<std::string> log;  // none: no log file
        bool packetKept;
    } cases[] = {
        {"killed before the log was removed: the log still has the records", std::string("{\"a\":1}"), false},
        {"killed after the log was removed", std::nullopt, true},
        {"killed after the new empty log was made", std::string(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        files->removeItemAtPath(folder);
        files->createDirectoryAtPath(folder + "/ready_to_send", true);
        files->createFileAtPath(pending, "[{\"a\":1}]");
        files->createFileAtPath(folder + "/ready_to_send/..stale.partial", "[{\"a\"");
        if (c.log) files->createFileAtPath(folder + "/_qlyLogsFile.txt", *c.log);
        auto service = store();
        EXPECT_FALSE(exists(pending));
        EXPECT_FALSE(exists(folder + "/ready_to_send/..stale.partial"));
        EXPECT_EQ(exists(promoted), c.packetKept);
        EXPECT_EQ(ready(*service).size(), c.packetKept ? 1u : 0u);
        // An absent log is made anew and empty, which is why the expected text is empty and not
        // the marker for a missing file.
        EXPECT_EQ(read(folder + "/_qlyLogsFile.txt"), c.log.value_or(""));
    }
}

TEST_F(QLYFileManagerServiceTest, WaitingPacketsAreKeptUpToTheirByteBudgetThenTheOldestGoWithARecordOfHowMany) {
    auto service = store();
    EXPECT_EQ(service->packetStorageBudget(), 20u * 1024 * 1024);
    // One record per packet makes packet and record counts equal, and the second added afterwards
    // gives each packet a later name.
    auto cut = [&](int i) {
        service->appendData("{\"cut\":" + std::to_string(i) + "}");
        service->prepareFileForSending();
        clock.advance(1.0);
    };
    // Far more packets than an outage of a minute leaves, all within the default budget.
    const int cuts = 200;
    for (int i = 0; i < cuts; ++i) cut(i);
    auto packets = ready(*service);
    ASSERT_EQ(packets.size(), static_cast<size_t>(cuts));
    EXPECT_EQ(read(packets.front()), "[{\"cut\":0}]");

    // Past a budget of ten of these packets, the oldest go and one record says how many.
    const std::uint64_t packetBytes = read(packets.back()).size();
    // Each of these packets is 13 bytes, as in [{"cut":199}], so the budget is 130. Of the 201
    // packets made with the next cut, numbers 191 to 200 stay and 0 to 190 go, 191 in all; the
    // notice is the eleventh file.
    service->setPacketStorageBudget(10 * packetBytes);
    cut(cuts);
    packets = ready(*service);
    ASSERT_EQ(packets.size(), 11u);
    EXPECT_EQ(read(packets.front()), "[{\"cut\":" + std::to_string(cuts - 9) + "}]");
    EXPECT_EQ(read(packets[9]), "[{\"cut\":" + std::to_string(cuts) + "}]");
    // A lambda with a result cannot use ASSERT, so a bad file is reported and an empty object
    // returned, which lets the caller go on without reading a missing record. Ordinary packets
    // with one record pass through it too.
    auto noticeOf = [&](const std::string& path) {
        auto notice = base::parseJSON(read(path));
        EXPECT_TRUE(notice && notice->is_array() && notice->size() == 1u) << read(path);
        return notice && notice->is_array() && notice->size() == 1u ? (*notice)[0] : Value::object();
    };
    // A record like the edition's other warnings: its time, its group, and where it came from.
    const Value notice = noticeOf(packets.back());
    EXPECT_TRUE(notice.contains("timestamp"));
    EXPECT_EQ(notice["group"], "LOG");
    EXPECT_EQ(notice["data"]["level"], "WARNING");
    EXPECT_EQ(notice["data"]["type"], "DEBUG");
    EXPECT_EQ(notice["data"]["tag"], "Quillory");
    ASSERT_TRUE(notice["data"].contains("debug_info")) << notice;
    EXPECT_EQ(notice["data"]["debug_info"]["function"], "dropOldestPacketsBeyondBudget");
    for (const char* key : {"stacktrace", "file", "line", "thread-name"})
        EXPECT_TRUE(notice["data"]["debug_info"].contains(key)) << key;
    const std::string message = notice["data"]["message"].get<std::string>();
    EXPECT_NE(message.find("dropped the 191 oldest packets waiting to be sent (191 records)"), std::string::npos)
        << message;

    // The newest packet stays even when it alone passes the budget; the notice that goes with the
    // others hands its count on, so no loss goes untold.
    service->setPacketStorageBudget(1);
    service->appendData("{\"big\":\"" + std::string(100, 'b') + "\"}");
    service->prepareFileForSending();
    packets = ready(*service);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_NE(read(packets[0]).find("big"), std::string::npos);
    // The earlier notice's 191 and the ten packets dropped now make 201. The notice that was
    // replaced is not itself counted as a packet.
    EXPECT_NE(noticeOf(packets[1])["data"]["message"].get<std::string>().find(
                  "dropped the 201 oldest packets waiting to be sent (201 records)"),
              std::string::npos)
        << read(packets[1]);

    // Drop after drop, the notices left always tell every record that went.
    service->setPacketStorageBudget(3 * packetBytes);
    const size_t made = static_cast<size_t>(cuts) + 2 + 90;  // records cut into packets so far and below
    for (int i = 0; i < 90; ++i) cut(1000 + i);
    size_t told = 0, notices = 0, waiting = 0;
    for (const auto& path : ready(*service)) {
        const Value record = noticeOf(path);
        // Ordinary cut records have no "data", so their text is empty, the scan finds nothing and
        // they count as waiting.
        const auto* data = base::dictionaryFor(record, "data");
        const std::string text = data ? base::stringFor(*data, "message").value_or("") : "";
        unsigned long packetCount = 0, recordCount = 0;
        // A notice is recognised by its wording: sscanf returns 2 only when both numbers were
        // read. A change of the message has to be made here as well.
        if (std::sscanf(text.c_str(), "Quillory dropped the %lu oldest packets waiting to be sent (%lu", &packetCount,
                        &recordCount) == 2) {
            ++notices;
            told += recordCount;
        } else {
            ++waiting;
        }
    }
    // A new notice takes over the count of the one before, so a single notice remains. What it
    // tells plus what still waits is 200 + 2 + 90 = 292 records, none lost from the count and none
    // counted twice.
    EXPECT_EQ(notices, 1u);
    EXPECT_EQ(told + waiting, made);
}

TEST_F(QLYFileManagerServiceTest, ListingTheWaitingPackets) {
    auto service = store();
    EXPECT_FALSE(service->fullPathsOfReadyToSendFiles());  // no folder
    files->createDirectoryAtPath(folder + "/ready_to_send/folder", true);
    EXPECT_FALSE(service->fullPathsOfReadyToSendFiles());  // nothing but a folder
    // The later packet is made first, so the order below cannot come from the order of creation.
    // Names of equal length with the time in front sort as text in order of time, and a dotted
    // name is skipped, which also keeps pending packets from being listed.
    for (const char* name : {"1700000002.000000_qlyLogsFile.txt", ".hidden", "1699999999.500000_qlyLogsFile.txt"})
        files->createFileAtPath(folder + "/ready_to_send/" + name, "[]");
    EXPECT_EQ(ready(*service), (std::vector<std::string>{folder + "/ready_to_send/1699999999.500000_qlyLogsFile.txt",
                                                         folder + "/ready_to_send/1700000002.000000_qlyLogsFile.txt"}));
}

TEST_F(QLYFileManagerServiceTest, SessionKeyAndIndicators) {
    auto service = store();
    EXPECT_FALSE(service->canRestoreSessionKey());
    EXPECT_FALSE(service->restoredSessionKey());
    service->saveSessionKey("key-1");
    EXPECT_TRUE(service->canRestoreSessionKey());
    EXPECT_EQ(service->restoredSessionKey(), "key-1");
    EXPECT_EQ(store()->restoredSessionKey(), "key-1");  // read back by another store
    // Forgetting clears the key held by the store and its file; with the file left, the next store
    // would restore it.
    service->forgetSessionKey();
    EXPECT_FALSE(service->restoredSessionKey());
    EXPECT_FALSE(exists(folder + "/savedSessionKey.txt"));

    EXPECT_FALSE(service->memoryIndicatorLastModificationDate());
    service->touchMemoryWarningIndicator();  // none to touch: none is made
    EXPECT_FALSE(service->memoryWarningIndicatorExists());
    service->createMemoryWarningIndicator();
    EXPECT_EQ(read(service->memoryIndicatorPath()), "");
    // The date is set far back so that the touch is visible. The touch takes the clock's time,
    // 1700000000.5 + 30, and the second of tolerance allows for file times kept in whole seconds.
    files->setModificationDate(service->memoryIndicatorPath(), 1600000000);
    clock.advance(30);
    service->touchMemoryWarningIndicator();
    EXPECT_NEAR(*service->memoryIndicatorLastModificationDate(), 1700000030.5, 1.0);
    service->removeMemoryWarningIndicator();
    EXPECT_FALSE(service->memoryWarningIndicatorExists());
    EXPECT_FALSE(service->forceSendIndicatorExists());
    service->createForceSendIndicator();
    EXPECT_EQ(service->forceSendIndicatorPath(), folder + "/forceSend.indicator");
    EXPECT_TRUE(service->forceSendIndicatorExists());

    service->invalidateHandle();
    EXPECT_FALSE(service->logFile());
    QLYFileManagerService::cleanupForPath(folder);
    EXPECT_FALSE(exists(folder));
}

TEST_F(QLYFileManagerServiceTest, BaseFolderArchivesAndTheSavedLogin) {
    QLYFileManagerService::saveConditionFilters({{"power", true}});
    EXPECT_EQ(QLYFileManagerService::conditionFilters(), (Value{{"power", true}}));
    QLYFileManagerService::saveTestCycles({QLYTestCycle::testCycleWithName(std::string("Smoke"), Value(7))});
    auto cycles = QLYFileManagerService::testCycles();
    ASSERT_TRUE(cycles && cycles->size() == 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<QLYTestCycle>(cycles->front())->name(), "Smoke");

    EXPECT_FALSE(QLYFileManagerService::loginDescriptorAvailable());
    ASSERT_TRUE(
        QLYFileManagerService::archiveLoginDescriptor(std::make_shared<QLYLoginDescriptor>("t@example.com", "pw")));
    // The password is in the keychain only, never in the archive.
    EXPECT_EQ(read(base + "/user.loginDescriptor").find("pw\""), std::string::npos);
    EXPECT_EQ(sys::Keychain::passwordForService("Quillory", "t@example.com"), "pw");
    // Reading the login back joins the archive's e-mail with the keychain's password, so
    // availability depends on both.
    auto saved = QLYFileManagerService::unarchiveLoginDescriptor();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->userEmail(), "t@example.com");
    EXPECT_EQ(saved->password(), "pw");
    EXPECT_TRUE(QLYFileManagerService::loginDescriptorAvailable());
    // Without its keychain item the login is not available.
    sys::Keychain::deletePasswordForService("Quillory", "t@example.com");
    EXPECT_FALSE(QLYFileManagerService::loginDescriptorAvailable());
    QLYFileManagerService::removeLoginDescriptor();
    EXPECT_FALSE(exists(base + "/user.loginDescriptor"));
}

}  // namespace
