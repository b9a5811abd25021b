#include "Norvella/Services/Storage/QRNLogFile.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/KeyedArchiver.h"
#include "Platform/Foundation/Value.h"
#include "tests/support/RecordLogReading.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qrn {
namespace {

constexpr std::uint64_t Cap = 819200;

// A compact JSON record of exactly `size` bytes (at least 16).
std::string record(int index, size_t size) {
    std::string head = "{\"i\":" + std::to_string(index) + ",\"p\":\"";
    return head + std::string(size - head.size() - 2, 'x') + "\"}";
}

class QRNLogFileTest : public testsupport::TempHomeTest {
protected:
    std::string path = home.pathFor("_qrnLogsFile.txt");
    std::string copyPath = home.pathFor("copy.txt");

    static std::string read(const std::string& file) {
        return testsupport::withoutUnusedLogTail(
            base::FileManager::defaultManager()->contentsAtPath(file).value_or("<missing>"));
    }
    static bool exists(const std::string& file) { return base::FileManager::defaultManager()->fileExistsAtPath(file); }

    // The copy as parsed records; fails the test when it is not a JSON array.
    std::vector<base::Value> copiedRecords(QRNLogFile& log) {
        log.trimAndSaveAtPath(copyPath);
        auto parsed = base::parseJSON(read(copyPath));
        EXPECT_TRUE(parsed && parsed->is_array()) << read(copyPath).substr(0, 80);
        if (!parsed || !parsed->is_array()) return {};
        return std::vector<base::Value>(parsed->begin(), parsed->end());
    }
};

TEST_F(QRNLogFileTest, RecordsAreSeparatedByCommasOnly) {
    QRNLogFile log(path, Cap);
    EXPECT_TRUE(exists(path));
    EXPECT_EQ(log.size(), 0u);
    log.appendData("{\"a\":1}");
    EXPECT_EQ(read(path), "{\"a\":1}");
    log.appendData("{\"b\":2}");
    EXPECT_EQ(read(path), "{\"a\":1},{\"b\":2}");
    EXPECT_EQ(log.size(), 15u);
}

TEST_F(QRNLogFileTest, ReopeningContinuesAfterTheLastRecordAndKeepsSlices) {
    std::vector<std::uint64_t> slices;
    {
        QRNLogFile log(path, Cap);
        for (int i = 0; i < 30; ++i) log.appendData(record(i, 1000));
        slices = log.slices();
        ASSERT_EQ(slices.size(), 6u);  // one every fifth record: 5 x 1,000 bytes pass 4,096
    }
    QRNLogFile log(path, Cap);
    EXPECT_EQ(log.slices(), slices);
    std::uint64_t before = log.size();
    log.appendData("{\"next\":1}");
    // The count towards the next slice starts again: four more 1,000-byte records make no slice.
    for (int i = 0; i < 4; ++i) log.appendData(record(i, 1000));
    EXPECT_EQ(log.slices(), slices);
    log.appendData(record(99, 1000));
    EXPECT_EQ(log.slices().size(), slices.size() + 1);
    // Read once closed: past its first 16 KB a log's appends reach the file through its ring's writer.
    log.close();
    EXPECT_EQ(read(path).substr(before, 11), ",{\"next\":1}");
}

TEST_F(QRNLogFileTest, SliceOffsetsPointAtRecordStarts) {
    QRNLogFile log(path, Cap);
    for (int i = 0; i < 100; ++i) log.appendData(record(i, 300 + (i * 37) % 200));
    // A copy waits until the file holds every record; before it, the newest may still be pending.
    ASSERT_TRUE(log.trimAndSaveAtPath(copyPath));
    std::string bytes = read(path);
    ASSERT_FALSE(log.slices().empty());
    for (std::uint64_t offset : log.slices()) {
        ASSERT_LT(offset, bytes.size());
        EXPECT_EQ(bytes.substr(offset - 1, 2), ",{") << offset;
    }
    auto saved = base::KeyedUnarchiver::unarchiveValueWithFile(path + "_slices");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->get<std::vector<std::uint64_t>>(), log.slices());
}

TEST_F(QRNLogFileTest, LogWithinTheCapIsCopiedWhole) {
    QRNLogFile log(path, Cap);
    log.trimAndSaveAtPath(copyPath);
    EXPECT_EQ(read(copyPath), "[]");
    for (int i = 0; i < 819; ++i) log.appendData(record(i, 999));  // 819 x 1,000 - 1 = 818,999 bytes
    log.appendData(record(819, 200));                              // 819,200 bytes exactly
    ASSERT_EQ(log.size(), Cap);
    log.trimAndSaveAtPath(copyPath);
    EXPECT_EQ(read(copyPath), "[" + read(path) + "]");
    // The log itself is unchanged and appends go on at its end.
    log.appendData("{}");
    EXPECT_EQ(log.size(), Cap + 3);
}

TEST_F(QRNLogFileTest, LogOverTheCapIsCopiedFromTheOldestFittingSlice) {
    QRNLogFile log(path, Cap);
    log.appendData(record(0, 1000));
    for (int i = 1; i < 900; ++i) log.appendData(record(i, 999));
    ASSERT_EQ(log.size(), 900000u);

    std::uint64_t expectedStart = 0;
    for (std::uint64_t offset : log.slices())
        if (offset >= 80800) {
            expectedStart = offset;
            break;
        }
    ASSERT_GT(expectedStart, 0u);

    auto records = copiedRecords(log);
    std::string copy = read(copyPath);
    EXPECT_LE(copy.size(), 819202u);
    EXPECT_EQ(copy, "[" + read(path).substr(expectedStart) + "]");
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back()["i"], 899);
    // Whole records only, the newest ones, in order.
    for (size_t k = 1; k < records.size(); ++k)
        EXPECT_EQ(records[k]["i"].get<int>(), records[k - 1]["i"].get<int>() + 1);
}

TEST_F(QRNLogFileTest, SingleRecordOverTheCapIsCopiedWhole) {
    QRNLogFile log(path, Cap);
    log.appendData(record(0, 900000));
    auto records = copiedRecords(log);
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(read(copyPath).size(), 900002u);
}

TEST_F(QRNLogFileTest, SliceListIsPrunedToTheNewest) {
    QRNLogFile log(path, Cap);
    std::vector<std::uint64_t> offsets;
    for (int i = 0; i < 401; ++i) {
        offsets.push_back(log.size() == 0 ? 0 : log.size() + 1);
        log.appendData(record(i, 4097));  // every record passes 4,096 bytes: one slice each
    }
    ASSERT_EQ(log.slices().size(), 201u);
    EXPECT_EQ(log.slices(), std::vector<std::uint64_t>(offsets.begin() + 200, offsets.end()));
    // While records go through the pending ring its writer saves the list; a copy waits for it.
    ASSERT_TRUE(log.trimAndSaveAtPath(copyPath));
    auto saved = base::KeyedUnarchiver::unarchiveValueWithFile(path + "_slices");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), 201u);
}

TEST_F(QRNLogFileTest, RemoveDeletesLogAndSlices) {
    auto log = std::make_shared<QRNLogFile>(path, Cap);
    for (int i = 0; i < 10; ++i) log->appendData(record(i, 1000));
    ASSERT_TRUE(exists(path + "_slices"));
    QRNLogFile::remove(log);
    EXPECT_FALSE(exists(path));
    EXPECT_FALSE(exists(path + "_slices"));
    EXPECT_EQ(log->size(), 0u);
    log->appendData("{}");  // closed: nothing happens
    EXPECT_FALSE(exists(path));

    QRNLogFile fresh(path, Cap);
    EXPECT_TRUE(fresh.slices().empty());
    EXPECT_EQ(fresh.size(), 0u);
}

TEST_F(QRNLogFileTest, UnopenableLogDoesNothing) {
    base::FileManager::defaultManager()->createDirectoryAtPath(path);  // a folder where the log should be
    QRNLogFile log(path, Cap);
    log.appendData("{}");
    log.trimAndSaveAtPath(copyPath);
    EXPECT_EQ(log.size(), 0u);
    EXPECT_FALSE(exists(copyPath));
}

// What a process killed in the middle of an append leaves behind, and what reopening makes of it.
TEST_F(QRNLogFileTest, ReopeningCutsATornLastRecord) {
    const std::string whole = "{\"i\":0,\"m\":\"a,{\\\"}b\"},{\"i\":1}";
    struct Case {
        const char* name;
        std::string tail;
    } cases[] = {
        {"separator only", ","},
        {"half a record", ",{\"i\":2,\"m\":\"x"},
        {"record without its last brace", ",{\"i\":2,\"d\":{}"},
        {"escaped quote at the cut", ",{\"i\":2,\"m\":\"\\\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        base::FileManager::defaultManager()->removeItemAtPath(path + "_slices");
        ASSERT_TRUE(base::FileManager::defaultManager()->createFileAtPath(path, whole + c.tail));
        QRNLogFile log(path, Cap);
        EXPECT_EQ(read(path), whole);
        log.appendData("{\"i\":3}");
        EXPECT_EQ(read(path), whole + ",{\"i\":3}");
        EXPECT_EQ(copiedRecords(log).size(), 3u);
    }
}

TEST_F(QRNLogFileTest, ReopeningDropsSlicesOfTheTornRecord) {
    std::string intact;
    std::uint64_t lastOffset = 0;
    {
        QRNLogFile log(path, Cap);
        for (int i = 0; i < 20; ++i) log.appendData(record(i, 1000));
        intact = read(path);
        lastOffset = log.size() + 1;
        log.addSliceOnPosition(lastOffset);  // recorded for a record that never got written
    }
    base::FileManager::defaultManager()->createFileAtPath(path, intact + ",{\"i\":20,\"p\":\"xx");
    QRNLogFile log(path, Cap);
    EXPECT_EQ(read(path), intact);
    ASSERT_FALSE(log.slices().empty());
    EXPECT_LT(log.slices().back(), lastOffset);
}

}  // namespace
}  // namespace qrn
