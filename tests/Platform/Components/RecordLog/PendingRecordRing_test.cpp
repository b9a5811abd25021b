#include "Platform/Components/RecordLog/PendingRecordRing.h"

#include "Platform/Components/RecordLog/RecordLogFile.h"
#include "Platform/Foundation/FileManager.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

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
            if (c.finished.size() == records.size())
                EXPECT_EQ(ring.end(), offset) << "finished records are passed over once those before are";
            ring.keepFileForNextOpen();
        }
        ASSERT_EQ(::ftruncate(log, 0), 0) << "as the killed process left it: nothing written yet";
        ::close(log);
        RecordLogFile reopened(path, 1 << 20);
        EXPECT_EQ(base::FileManager::defaultManager()->contentsAtPath(path).value_or(""), c.log);
        EXPECT_EQ(reopened.size(), c.log.size());
    }
}

}  // namespace
}  // namespace recordlog
