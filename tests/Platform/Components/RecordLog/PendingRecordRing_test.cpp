#include "Platform/Components/RecordLog/PendingRecordRing.h"

#include "Platform/Components/RecordLog/RecordLogFile.h"
#include "Platform/Foundation/FileManager.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace recordlog {
namespace {

class PendingRecordRingTest : public testsupport::TempHomeTest {
protected:
    std::string path = home.pathFor("session.log");
};

// Records put out of their order, some never finished, as a process killed while threads put
// them leaves the ring: the next open takes every finished record, in the log's order, and none
// of those that were not.
TEST_F(PendingRecordRingTest, NextOpenTakesTheFinishedRecordsBehindOnesNeverFinished) {
    const std::vector<std::string> records = {"{\"i\":0}", "{\"i\":1,\"p\":\"xx\"}", "{\"i\":2}",
                                              "{\"i\":3,\"p\":\"y\"}"};
    struct Case {
        const char* what;
        std::vector<size_t> finished;  // in the order they finish
        std::string log;
    };
    const Case cases[] = {
        {"all, in their order", {0, 1, 2, 3}, "{\"i\":0},{\"i\":1,\"p\":\"xx\"},{\"i\":2},{\"i\":3,\"p\":\"y\"}"},
        {"all, last first", {3, 2, 1, 0}, "{\"i\":0},{\"i\":1,\"p\":\"xx\"},{\"i\":2},{\"i\":3,\"p\":\"y\"}"},
        {"the first never", {2, 1, 3}, "{\"i\":1,\"p\":\"xx\"},{\"i\":2},{\"i\":3,\"p\":\"y\"}"},
        {"one between never", {0, 3, 1}, "{\"i\":0},{\"i\":1,\"p\":\"xx\"},{\"i\":3,\"p\":\"y\"}"},
        {"the last never", {1, 0, 2}, "{\"i\":0},{\"i\":1,\"p\":\"xx\"},{\"i\":2}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(path.c_str());
        const int log = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(log, 0);
        {
            PendingRecordRing ring(path + "_pending", log, [](const std::vector<std::uint64_t>&) {});
            while (!ring.ready() && !ring.failed()) ::sched_yield();
            ASSERT_TRUE(ring.ready());
            ring.begin(0, 0);
            std::vector<std::uint64_t> offsets;
            std::uint64_t offset = 0;
            for (size_t i = 0; i < records.size(); ++i) {
                offsets.push_back(offset);
                offset += (i ? 1 : 0) + records[i].size();
            }
            for (size_t i : c.finished) ring.put(offsets[i], i, i ? "," : "", records[i]);
            if (c.finished.size() == records.size()) {
                EXPECT_EQ(ring.end(), offset) << "finished records are passed over once those before are";
            }
            ring.keepFileForNextOpen();
        }
        ASSERT_EQ(::ftruncate(log, 0), 0) << "as the killed process left it: nothing written yet";
        ::close(log);
        RecordLogFile reopened(path, 1 << 20);
        EXPECT_EQ(base::FileManager::defaultManager()->contentsAtPath(path).value_or(""), c.log);
        EXPECT_EQ(reopened.size(), c.log.size());
    }
}

// A ring as the build before this one left it: a header page ("LOGRING1", the log's device and
// inode, `end` as a plain offset), then 256 KB of ring with the log's byte x at x % 256 KB. It
// holds `stream` from as far back as the ring reaches up to `end`, and after `end` the first
// `torn` bytes of a record a killed process was still copying in.
std::string previousLayoutRing(const std::string& logPath, const std::string& stream, std::uint64_t end,
                               std::uint64_t torn, std::uint64_t inodeOffset = 0) {
    constexpr std::uint64_t ringSize = 256 * 1024;
    struct stat log {};
    EXPECT_EQ(::stat(logPath.c_str(), &log), 0);
    std::string file(4096 + ringSize, '\0');
    const std::uint64_t header[] = {0, static_cast<std::uint64_t>(log.st_dev),
                                    static_cast<std::uint64_t>(log.st_ino) + inodeOffset, end};
    std::memcpy(file.data(), header, sizeof header);
    std::memcpy(file.data(), "LOGRING1", 8);
    for (std::uint64_t at = end > ringSize ? end - ringSize : 0; at < end + torn; ++at)
        file[4096 + at % ringSize] = stream[at];
    return file;
}

// A ring the build before left on disk gives the next open every record it finished, as that
// build's own open would have taken them: the log then reads the same bytes.
TEST_F(PendingRecordRingTest, NextOpenTakesTheRecordsOfARingInThePreviousLayout) {
    const std::vector<std::string> small = {"{\"i\":1}", "{\"i\":2,\"m\":\"a,{\\\"}\"}", "{\"i\":3}",
                                            "{\"i\":4,\"p\":\"yy\"}", "{\"i\":5,\"p\":\"torn\"}"};
    // The records as the log holds them, and where each ends.
    struct Stream {
        std::string bytes;
        std::vector<std::uint64_t> ends;
    };
    auto join = [](const std::vector<std::string>& records) {
        Stream stream;
        for (const auto& r : records) {
            stream.bytes += (stream.bytes.empty() ? "" : ",") + r;
            stream.ends.push_back(stream.bytes.size());
        }
        return stream;
    };
    const Stream shortStream = join(small);
    std::vector<std::string> afterLarge = small;
    // A first record that puts the others across the ring's end.
    afterLarge.insert(afterLarge.begin(), "{\"p\":\"" + std::string(256 * 1024 - 30, 'x') + "\"}");
    const Stream wrappingStream = join(afterLarge);
    struct Case {
        const char* what;
        const Stream& stream;
        size_t logRecords;          // whole records in the log
        std::uint64_t logTail;      // bytes of the next one after them
        std::uint64_t inodeOffset;  // not 0: the ring is another log's
    };
    const Case cases[] = {
        {"the log lacks the ring's last records", shortStream, 1, 0, 0},
        {"the log holds half a record", shortStream, 2, 5, 0},
        {"the log holds every finished record", shortStream, 4, 0, 0},
        {"the records run across the ring's end", wrappingStream, 2, 3, 0},
        {"the ring is another log's", shortStream, 1, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string& stream = c.stream.bytes;
        const std::vector<std::uint64_t>& at = c.stream.ends;
        // The last record is the torn one: the ring's `end` stops before it.
        const std::uint64_t end = at[at.size() - 2];
        const std::uint64_t logLength = at[c.logRecords - 1] + c.logTail;
        const std::uint64_t torn = (at.back() - end) / 2;
        ASSERT_TRUE(
            base::FileManager::defaultManager()->writeAtomically(path, stream.substr(0, logLength), nullptr, 0600));
        const std::string ring = previousLayoutRing(path, stream, end, torn, c.inodeOffset);
        ASSERT_TRUE(base::FileManager::defaultManager()->writeAtomically(path + "_pending", ring, nullptr, 0600));
        const std::string expected = stream.substr(0, c.inodeOffset ? at[c.logRecords - 1] : end);
        RecordLogFile reopened(path, 1 << 20);
        EXPECT_EQ(base::FileManager::defaultManager()->contentsAtPath(path).value_or(""), expected);
        EXPECT_EQ(reopened.size(), expected.size());
        EXPECT_FALSE(base::FileManager::defaultManager()->fileExistsAtPath(path + "_pending"));
    }
}

// The writer, waiting for work, is woken by the next record and by the next slice list: each
// reaches the log without anyone draining the ring.
TEST_F(PendingRecordRingTest, AnIdleWriterTakesTheNextRecordAndSliceListByItself) {
    const int log = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(log, 0);
    std::atomic<size_t> savedLists{0};
    PendingRecordRing ring(path + "_pending", log, [&](const std::vector<std::uint64_t>&) { ++savedLists; });
    while (!ring.ready() && !ring.failed()) ::sched_yield();
    ASSERT_TRUE(ring.ready());
    ring.begin(0, 0);
    auto waitFor = [](auto done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline) ::sched_yield();
        return done();
    };
    std::uint64_t offset = 0;
    for (std::uint64_t ticket = 0; ticket < 3; ++ticket) {
        SCOPED_TRACE(ticket);
        ASSERT_TRUE(waitFor([&] { return ring.writerIdle(); }));
        const std::string record = "{\"i\":" + std::to_string(ticket) + "}";
        ring.put(offset, ticket, ticket ? "," : "", record);
        offset += (ticket ? 1 : 0) + record.size();
        EXPECT_TRUE(waitFor([&] { return ring.written() == offset; })) << "the record reaches the log";
        ASSERT_TRUE(waitFor([&] { return ring.writerIdle(); }));
        ring.saveSlicesLater({offset});
        EXPECT_TRUE(waitFor([&] { return savedLists == ticket + 1; })) << "the list is saved";
    }
    EXPECT_EQ(base::FileManager::defaultManager()->contentsAtPath(path).value_or(""), "{\"i\":0},{\"i\":1},{\"i\":2}");
    ::close(log);
}

}  // namespace
}  // namespace recordlog
