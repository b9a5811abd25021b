// The older edition's session log: a 900,000-byte log yields a packet of whole records within
// 819,200 bytes, and a record torn by a killed process is cut when the log is opened again.

#include "Platform/Foundation/FileHandle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Value.h"
#include "Quillory/Shared/Services/QLYLogFile.h"
#include "tests/support/RecordLogReading.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace {

// A compact JSON record of exactly `size` bytes.
std::string qlyRecord(int index, size_t size) {
    std::string head = "{\"i\":" + std::to_string(index) + ",\"p\":\"";
    // The 2 taken off is the closing quote and brace. For index 0 and size 999 the head is 12
    // bytes, so 985 fillers bring the total to 999. `size` must be at least the head plus 2, since
    // the unsigned subtraction would wrap.
    return head + std::string(size - head.size() - 2, 'x') + "\"}";
}

class QLYLogFileTest : public testsupport::TempHomeTest {
protected:
    std::string path = home.pathFor("_qlyLogsFile.txt");
    static std::string read(const std::string& file) {
        return testsupport::withoutUnusedLogTail(
            base::FileManager::defaultManager()->contentsAtPath(file).value_or("<missing>"));
    }
};

TEST_F(QLYLogFileTest, PacketOfWholeNewestRecordsWithinTheCap) {
    qly::QLYLogFile log(path, qly::QLYLogFile::MaxLogSize);
    for (int i = 0; i < 900; ++i) log.appendData(qlyRecord(i, 999));
    // 900 records of 999 bytes plus 899 commas make 899,999; no comma follows the last record.
    ASSERT_EQ(log.size(), 900u * 1000 - 1) << "records and the commas between them";
    const std::string packetPath = home.pathFor("1700000000.000000_qlyLogsFile.txt");
    ASSERT_TRUE(log.trimAndSaveAtPath(packetPath));
    const std::string packet = read(packetPath);
    // The log holds bare records joined by commas, while the packet parses as an array, so its two
    // brackets are allowed on top of the cap.
    EXPECT_LE(packet.size(), qly::QLYLogFile::MaxLogSize + 2);
    auto records = base::parseJSON(packet);
    ASSERT_TRUE(records && records->is_array());
    EXPECT_GT(records->size(), 700u);
    EXPECT_EQ(records->back()["i"], 899) << "the newest records";
    EXPECT_EQ(log.size(), 900u * 1000 - 1) << "the log itself is unchanged";
}

TEST_F(QLYLogFileTest, ATornTailIsCutOnReopen) {
    {
        // The inner scope destroys this log before the test writes to the same file through its
        // own handle.
        qly::QLYLogFile log(path, qly::QLYLogFile::MaxLogSize);
        log.appendData("{\"a\":1}");
        log.appendData("{\"b\":2}");
    }
    auto handle = base::FileHandle::fileHandleForUpdatingAtPath(path);
    ASSERT_TRUE(handle);
    handle->seekToEndOfFile();
    // The fragment starts with the separating comma, so reopening has to cut back to the end of
    // the last whole record. A comma left behind would be doubled by the next append.
    handle->writeData(",{\"c\":");
    handle->closeFile();

    qly::QLYLogFile reopened(path, qly::QLYLogFile::MaxLogSize);
    EXPECT_EQ(read(path), "{\"a\":1},{\"b\":2}");
    reopened.appendData("{\"d\":4}");
    EXPECT_EQ(read(path), "{\"a\":1},{\"b\":2},{\"d\":4}");
    qly::QLYLogFile::remove(std::make_shared<qly::QLYLogFile>(path, qly::QLYLogFile::MaxLogSize));
    EXPECT_FALSE(base::FileManager::defaultManager()->fileExistsAtPath(path));
}

}  // namespace
