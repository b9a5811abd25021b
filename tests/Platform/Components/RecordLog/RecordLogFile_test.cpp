#include "Platform/Components/RecordLog/RecordLogFile.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Value.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <random>
#include <sched.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace recordlog {
namespace {

constexpr std::uint64_t LargeCap = 64ull * 1024 * 1024;

// Record `index`, about `size` bytes, with what the tail repair must read through: non-ASCII
// text and escaped quotes, commas and braces inside a string.
std::string killedLogRecord(std::uint64_t index, size_t size) {
    std::string head = "{\"i\":" + std::to_string(index) + ",\"m\":\"\xC3\xA4,{\\\"}\",\"p\":\"";
    return head + std::string(size > head.size() + 2 ? size - head.size() - 2 : 0, 'x') + "\"}";
}

std::string killedLogBytes(const std::string& path) {
    return base::FileManager::defaultManager()->contentsAtPath(path).value_or("<missing>");
}

// Kills a logging child once it has reached a state (or after a minute): waits for the state, not
// for a time, so the kill lands wherever the child then is.
::testing::AssertionResult killChildOnce(pid_t child, const std::function<bool()>& reached) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!reached() && std::chrono::steady_clock::now() < deadline) ::sched_yield();
    ::kill(child, SIGKILL);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return ::testing::AssertionFailure() << "the child is gone";
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        return ::testing::AssertionFailure() << "the child died on its own: " << status;
    return ::testing::AssertionSuccess();
}

class RecordLogFileTest : public testsupport::TempHomeTest {
protected:
    std::string path = home.pathFor("session.log");
    std::string copyPath = home.pathFor("copy.json");

    // Reopens the log as the next run does and answers its records in order, checking that the
    // file holds whole records only and that its copy is the same bytes as a JSON array.
    std::vector<base::Value> reopenedRecords() {
        RecordLogFile log(path, LargeCap);
        const std::string bytes = killedLogBytes(path);
        EXPECT_EQ(bytes.size(), log.size()) << "the unused tail is cut on reopen";
        EXPECT_TRUE(log.trimAndSaveAtPath(copyPath));
        const std::string copy = killedLogBytes(copyPath);
        EXPECT_EQ(copy, "[" + bytes + "]");
        auto parsed = base::parseJSON(copy);
        EXPECT_TRUE(parsed && parsed->is_array()) << copy.substr(0, 120);
        if (!parsed || !parsed->is_array()) return {};
        return std::vector<base::Value>(parsed->begin(), parsed->end());
    }
};

TEST_F(RecordLogFileTest, OpenLogKeepsUnwrittenRecordsInItsPendingRing) {
    auto log = std::make_shared<RecordLogFile>(path, LargeCap);
    std::string records;
    // A young log is written as it grows; from 16 KB on, once its writer has readied the ring,
    // its records go through the ring.
    std::uint64_t i = 0;
    for (; i < 16; ++i) {
        records += (i ? "," : "") + killedLogRecord(i, 999);
        log->appendData(killedLogRecord(i, 999));
        EXPECT_FALSE(log->storesThroughRing());
    }
    EXPECT_EQ(killedLogBytes(path), records);
    for (std::uint64_t through = 0; through < 10 && i < 100000; ++i) {
        records += "," + killedLogRecord(i, 999);
        log->appendData(killedLogRecord(i, 999));
        if (log->storesThroughRing()) ++through;
    }
    ASSERT_TRUE(log->storesThroughRing());
    EXPECT_EQ(log->size(), records.size());
    // The file holds a prefix of the records; the ring holds at least the rest.
    std::string open = killedLogBytes(path);
    EXPECT_LE(open.size(), records.size());
    EXPECT_EQ(records.compare(0, open.size(), open), 0);
    EXPECT_TRUE(base::FileManager::defaultManager()->fileExistsAtPath(log->pendingPath()));
    ASSERT_TRUE(log->trimAndSaveAtPath(copyPath));
    EXPECT_EQ(killedLogBytes(copyPath), "[" + records + "]") << "the copy holds every record";
    EXPECT_EQ(killedLogBytes(path), records) << "a copy is cut after the ring is written out";
    log->appendData("{\"i\":0}");
    records += ",{\"i\":0}";
    log->close();
    EXPECT_EQ(killedLogBytes(path), records);
    EXPECT_FALSE(base::FileManager::defaultManager()->fileExistsAtPath(log->pendingPath())) << "closing drops the ring";
}

// A ring left by a killed process gives the next open what the log lacks of its records, and a
// ring that does not belong to the log adds nothing.
TEST_F(RecordLogFileTest, ReopenTakesMissingRecordsFromThePendingRingOfItsOwnLog) {
    std::string records;
    {
        RecordLogFile log(path, LargeCap);
        // Until the ring has taken over and holds more than 5,000 bytes of records.
        std::uint64_t through = 0;
        for (std::uint64_t i = 0; through < 10 && i < 100000; ++i) {
            std::string record = killedLogRecord(i, 999);
            log.appendData(record);
            records += (i ? "," : "") + record;
            if (log.storesThroughRing()) ++through;
        }
        ASSERT_TRUE(log.trimAndSaveAtPath(copyPath));
        // As a kill would leave them: the ring as it stands, and the log without its last records.
        const std::string ring = killedLogBytes(log.pendingPath());
        log.close();
        ASSERT_TRUE(base::FileManager::defaultManager()->writeAtomically(log.pendingPath(), ring, nullptr, 0600));
    }
    struct Case {
        const char* what;
        std::uint64_t cut;  // bytes taken off the log's end
        bool sameLog;
        bool expectWhole;
    };
    const Case cases[] = {
        {"the log lacks its last records", 5000, true, true},
        {"the log lacks half a record", 500, true, true},
        {"the log has everything", 0, true, true},
        {"the ring is another log's", 4500, false, false},
    };
    const std::string ring = killedLogBytes(path + "_pending");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string left = records.substr(0, records.size() - c.cut);
        if (c.sameLog) {
            ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(left.size())), 0);
        } else {
            // A log deleted and made anew is another file, whatever its name.
            ASSERT_TRUE(base::FileManager::defaultManager()->writeAtomically(path, left, nullptr, 0600));
        }
        ASSERT_TRUE(base::FileManager::defaultManager()->writeAtomically(path + "_pending", ring, nullptr, 0600));
        RecordLogFile log(path, LargeCap);
        const std::string bytes = killedLogBytes(path);
        if (c.expectWhole) {
            EXPECT_EQ(bytes, records);
        } else {
            EXPECT_LT(bytes.size(), left.size()) << "its own torn record is cut, nothing is added";
            EXPECT_EQ(records.compare(0, bytes.size(), bytes), 0);
        }
        EXPECT_EQ(log.size(), bytes.size());
        EXPECT_FALSE(base::FileManager::defaultManager()->fileExistsAtPath(path + "_pending"));
    }
}

TEST_F(RecordLogFileTest, RecordsLargerThanAWindowAndAcrossWindows) {
    std::vector<size_t> sizes = {100, 20000, 300, 700000, 5, 16384, 16385, 90};
    {
        RecordLogFile log(path, LargeCap);
        for (size_t i = 0; i < sizes.size(); ++i) log.appendData(killedLogRecord(i, sizes[i]));
    }
    auto records = reopenedRecords();
    ASSERT_EQ(records.size(), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(records[i]["i"], i);
        EXPECT_EQ(records[i]["m"], "\xC3\xA4,{\"}");
    }
}

// The records a logging child writes from `first` on: mostly short, now and then one that spans
// windows.
class KilledLogRecords {
public:
    KilledLogRecords(unsigned seed, std::uint64_t first) : sizes_(seed), next_(first) {}
    std::string next() {
        size_t size = sizes_() % 60 == 0 ? 17000 + sizes_() % 23000 : 40 + sizes_() % 600;
        return killedLogRecord(next_++, size);
    }

private:
    std::mt19937 sizes_;
    std::uint64_t next_;
};

// A process killed at any moment while it logs: every record whose append had returned is in the
// file after the next open, which holds whole records only, and logging goes on after them.
TEST_F(RecordLogFileTest, KilledWhileLoggingLosesNoReturnedRecord) {
    // What the child tells: how many appends returned, and whether its records go through the ring.
    struct Shared {
        std::atomic<std::uint64_t> returned;
        std::atomic<bool> throughRing;
    };
    auto* shared = static_cast<Shared*>(
        ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(shared, MAP_FAILED);
    std::atomic<std::uint64_t>* returned = &shared->returned;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    std::uint64_t kept = 0;
    std::string expected;  // the log as the next open must find it
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        returned->store(kept);
        shared->throughRing.store(false);
        const std::uint64_t target = kept + 1 + random() % 200;
        // Every other round is killed only once the ring has taken over from the writes.
        const bool waitForRing = round % 2 == 1;
        const unsigned childSeed = static_cast<unsigned>(random());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RecordLogFile log(path, LargeCap);
            KilledLogRecords records(childSeed, kept);
            // Bounded, so a child whose parent is gone does not log for ever.
            for (std::uint64_t i = kept; i < kept + 1000000; ++i) {
                log.appendData(records.next());
                returned->store(i + 1, std::memory_order_release);
                if (log.storesThroughRing()) shared->throughRing.store(true, std::memory_order_release);
            }
            ::_exit(0);
        }
        ASSERT_TRUE(killChildOnce(child, [&] {
            return returned->load(std::memory_order_acquire) >= target &&
                   (!waitForRing || shared->throughRing.load(std::memory_order_acquire));
        }));
        const std::uint64_t returnedCount = returned->load(std::memory_order_acquire);
        ASSERT_GE(returnedCount, target);
        if (waitForRing) ASSERT_TRUE(shared->throughRing.load());

        KilledLogRecords written(childSeed, kept);
        for (std::uint64_t i = kept; i < returnedCount; ++i) {
            if (!expected.empty()) expected += ',';
            expected += written.next();
        }
        // The record being stored at the kill may be whole too, though its call had not returned.
        const std::string oneMore = (expected.empty() ? "" : ",") + written.next();

        RecordLogFile log(path, LargeCap);
        std::string bytes = killedLogBytes(path);
        const bool tookOneMore = bytes.size() == expected.size() + oneMore.size();
        if (tookOneMore) expected += oneMore;
        ASSERT_EQ(bytes.size(), expected.size()) << "records whose call returned: " << returnedCount;
        ASSERT_TRUE(bytes == expected);
        ASSERT_EQ(log.size(), bytes.size());
        ASSERT_TRUE(log.trimAndSaveAtPath(copyPath));
        ASSERT_TRUE(killedLogBytes(copyPath) == "[" + bytes + "]");
        kept = returnedCount + (tookOneMore ? 1 : 0);
    }
    ::munmap(shared, sizeof(Shared));
    auto records = reopenedRecords();
    ASSERT_EQ(records.size(), kept);
    for (size_t i = 0; i < records.size(); ++i) ASSERT_EQ(records[i]["i"], i);
}

// Records of one thread of many, about `size` bytes: which thread, and its count.
std::string threadRecord(int thread, std::uint64_t index, size_t size) {
    std::string head = "{\"t\":" + std::to_string(thread) + ",\"i\":" + std::to_string(index) + ",\"p\":\"";
    return head + std::string(size > head.size() + 2 ? size - head.size() - 2 : 0, 'x') + "\"}";
}

// The sizes threads log in: mostly short, now and then one too large for the ring.
size_t threadRecordSize(std::uint64_t index) { return index % 97 == 0 ? 70000 : 40 + (index * 7919) % 900; }

// Every thread's records, each thread's in its order, and slices that begin records.
void expectEveryThreadsRecords(const std::vector<base::Value>& records, const std::vector<std::uint64_t>& counts) {
    std::vector<std::uint64_t> next(counts.size(), 0);
    for (const auto& record : records) {
        const auto thread = record["t"].get<size_t>();
        ASSERT_LT(thread, counts.size());
        ASSERT_EQ(record["i"].get<std::uint64_t>(), next[thread]) << "thread " << thread;
        ++next[thread];
    }
    for (size_t thread = 0; thread < counts.size(); ++thread) EXPECT_EQ(next[thread], counts[thread]);
}

// Threads appending at once, while the owner asks for the log's size and cuts copies: no record
// is lost, doubled, torn or out of its thread's order, every copy is whole JSON, and each slice
// begins a record.
TEST_F(RecordLogFileTest, ThreadsAppendingAtOnceKeepEveryRecordWhole) {
    constexpr int Threads = 8;
    constexpr std::uint64_t PerThread = 3000;
    std::string bytes;
    {
        RecordLogFile log(path, LargeCap);
        std::atomic<int> running{Threads};
        std::vector<std::thread> threads;
        for (int t = 0; t < Threads; ++t)
            threads.emplace_back([&, t] {
                for (std::uint64_t i = 0; i < PerThread; ++i) log.appendData(threadRecord(t, i, threadRecordSize(i)));
                --running;
            });
        std::uint64_t lastSize = 0;
        int copies = 0;
        while (running.load() > 0) {
            const std::uint64_t size = log.size();
            EXPECT_GE(size, lastSize);
            lastSize = size;
            ASSERT_TRUE(log.trimAndSaveAtPath(copyPath));
            auto copy = base::parseJSON(killedLogBytes(copyPath));
            ASSERT_TRUE(copy && copy->is_array()) << "copy " << copies;
            ++copies;
        }
        for (auto& thread : threads) thread.join();
        EXPECT_TRUE(log.storesThroughRing());
        bytes = killedLogBytes(path);
        ASSERT_TRUE(log.trimAndSaveAtPath(copyPath));
        bytes = killedLogBytes(path);
        EXPECT_EQ(log.size(), bytes.size());
        std::optional<std::uint64_t> before;
        for (std::uint64_t slice : log.slices()) {
            if (before) EXPECT_GT(slice, *before);
            before = slice;
            ASSERT_LT(slice, bytes.size());
            if (slice != 0) EXPECT_EQ(bytes.substr(slice - 1, 2), ",{") << "slice " << slice;
        }
    }
    auto records = reopenedRecords();
    ASSERT_EQ(records.size(), Threads * PerThread);
    expectEveryThreadsRecords(records, std::vector<std::uint64_t>(Threads, PerThread));
}

// A process killed while threads append at once, some of them in the middle of putting their
// record: every record whose append had returned is in the file after the next open, behind a
// record that was never finished too, and the file holds whole records only.
TEST_F(RecordLogFileTest, KilledWhileThreadsAppendLosesNoReturnedRecord) {
    constexpr int Threads = 8;
    struct Shared {
        std::atomic<std::uint64_t> returned[Threads];
        std::atomic<bool> throughRing;
    };
    auto* shared = static_cast<Shared*>(
        ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(shared, MAP_FAILED);
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ::unlink(path.c_str());
        for (auto& returned : shared->returned) returned.store(0);
        shared->throughRing.store(false);
        const std::uint64_t target = 200 + random() % 2000;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RecordLogFile log(path, LargeCap);
            std::vector<std::thread> threads;
            for (int t = 0; t < Threads; ++t)
                threads.emplace_back([&, t] {
                    for (std::uint64_t i = 0; i < 1000000; ++i) {
                        log.appendData(threadRecord(t, i, 40 + (i * 7919) % 900));
                        shared->returned[t].store(i + 1, std::memory_order_release);
                        if (log.storesThroughRing()) shared->throughRing.store(true, std::memory_order_release);
                    }
                });
            for (auto& thread : threads) thread.join();
            ::_exit(0);
        }
        ASSERT_TRUE(killChildOnce(child, [&] {
            return shared->returned[0].load(std::memory_order_acquire) >= target &&
                   shared->throughRing.load(std::memory_order_acquire);
        }));
        ASSERT_TRUE(shared->throughRing.load());

        auto records = reopenedRecords();
        std::vector<std::uint64_t> next(Threads, 0);
        for (const auto& record : records) {
            const auto thread = record["t"].get<size_t>();
            ASSERT_LT(thread, static_cast<size_t>(Threads));
            ASSERT_EQ(record["i"].get<std::uint64_t>(), next[thread]) << "thread " << thread;
            ++next[thread];
        }
        // The record being put at the kill may be whole too, though its call had not returned.
        for (int t = 0; t < Threads; ++t) {
            const std::uint64_t returned = shared->returned[t].load();
            EXPECT_GE(next[t], returned) << "thread " << t;
            EXPECT_LE(next[t], returned + 1) << "thread " << t;
        }
        if (HasFailure()) break;
    }
    ::munmap(shared, sizeof(Shared));
}

// A log emptied in place after its copy is as a new one: no records, slices or ring of the old.
TEST_F(RecordLogFileTest, StartOverLeavesAnEmptyLogWithoutSlicesOrRing) {
    std::string copied;
    {
        RecordLogFile log(path, LargeCap);
        std::uint64_t through = 0;
        for (std::uint64_t i = 0; through < 10 && i < 100000; ++i) {
            log.appendData(killedLogRecord(i, 999));
            copied += (i ? "," : "") + killedLogRecord(i, 999);
            if (log.storesThroughRing()) ++through;
        }
        ASSERT_FALSE(log.slices().empty());
        ASSERT_TRUE(log.trimAndSaveAtPath(copyPath));
        ASSERT_TRUE(log.startOver());
        EXPECT_EQ(log.size(), 0u);
        EXPECT_TRUE(log.slices().empty());
        EXPECT_EQ(killedLogBytes(path), "");
        EXPECT_FALSE(base::FileManager::defaultManager()->fileExistsAtPath(log.slicesPath()));
        EXPECT_TRUE(log.storesThroughRing()) << "the readied ring is kept for the emptied log";
        // The next record is the first: no separator before it.
        log.appendData(killedLogRecord(0, 50));
        EXPECT_EQ(log.size(), killedLogRecord(0, 50).size());
    }
    EXPECT_EQ(killedLogBytes(path), killedLogRecord(0, 50)) << "the ring's record, written out at close";
    EXPECT_EQ(killedLogBytes(copyPath), "[" + copied + "]");
    auto records = reopenedRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["i"], 0);
}

// A process killed after its log was emptied in place finds the records logged since, none of the
// ones before, though the ring that held them is still there.
TEST_F(RecordLogFileTest, KilledAfterStartOverFindsOnlyTheNewRecords) {
    for (std::uint64_t after : {0, 1, 300}) {
        SCOPED_TRACE(std::to_string(after) + " records after the log was emptied");
        RecordLogFile::remove(std::make_shared<RecordLogFile>(path, LargeCap));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RecordLogFile log(path, LargeCap);
            std::uint64_t i = 0;
            for (std::uint64_t through = 0; through < 50 && i < 100000; ++i) {
                log.appendData(killedLogRecord(1000 + i, 999));
                if (log.storesThroughRing()) ++through;
            }
            if (!log.storesThroughRing() || !log.startOver()) ::_exit(2);
            for (i = 0; i < after; ++i) log.appendData(killedLogRecord(i, 700));
            ::_exit(0);  // as a kill: no destructor drains the ring
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        auto records = reopenedRecords();
        ASSERT_EQ(records.size(), after);
        for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i]["i"], i);
    }
}

// A disk that fills up: the log falls back from its mapping to writes and keeps whole records.
TEST_F(RecordLogFileTest, FullDiskKeepsWholeRecords) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file-size limit stands in for a full disk: growing the file beyond it fails.
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{24 * 1024, 24 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        {
            RecordLogFile log(path, LargeCap);
            for (int i = 0; i < 100; ++i) log.appendData(killedLogRecord(static_cast<std::uint64_t>(i), 999));
            if (log.size() != 24 * 1000 - 1) ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the log's length after the disk filled up";
    auto records = reopenedRecords();
    ASSERT_EQ(records.size(), 24u) << "24 records of 1,000 bytes fit under 24 KB, the 25th does not";
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i]["i"], i);
}

// The ring's writer fails (a full disk) while records wait in the ring: they stay there, later
// ones join them while it has room, and none is lost, whether the log is then closed, killed, or
// finds room again.
TEST_F(RecordLogFileTest, AFailedWriterLeavesTheRingsRecordsForTheNextOpen) {
    // Room for the ring's file (about 260 KB), not for the log past it.
    constexpr std::uint64_t Limit = 320 * 1024;
    enum End { Closed, Killed, RoomAgain };
    struct Case {
        const char* label;
        End end;
    } cases[] = {{"closed while the disk is full", Closed},
                 {"killed while the disk is full", Killed},
                 {"the disk finds room again", RoomAgain}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ::unlink(path.c_str());
        ::unlink((path + "_slices").c_str());
        ::unlink((path + "_pending").c_str());
        constexpr std::uint64_t Total = 380;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The file-size limit stands in for a full disk; it can be lifted again.
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = Limit;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
            RecordLogFile log(path, LargeCap);
            std::uint64_t i = 0;
            // Below the limit, through the ring (its writer readies it on its own thread: the
            // records wait for it a moment each), and all written by the ring's writer.
            for (; i < 300; ++i) {
                log.appendData(killedLogRecord(i, 999));
                if (i >= 20 && !log.storesThroughRing()) ::usleep(10000);
            }
            if (!log.storesThroughRing()) ::_exit(3);
            for (int wait = 0; wait < 5000; ++wait) {
                struct stat written {};
                if (::stat(path.c_str(), &written) == 0 && static_cast<std::uint64_t>(written.st_size) == log.size())
                    break;
                ::usleep(1000);
            }
            // Past it: the writer fails with these in the ring, and a copy cannot be whole.
            for (; i < 360; ++i) log.appendData(killedLogRecord(i, 999));
            if (log.trimAndSaveAtPath(copyPath)) ::_exit(4);
            for (; i < Total; ++i) log.appendData(killedLogRecord(i, 999));
            if (log.size() != Total * 1000 - 1) ::_exit(5);
            if (c.end == Killed) ::kill(::getpid(), SIGKILL);
            if (c.end == RoomAgain) {
                limit.rlim_cur = limit.rlim_max;
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(6);
                if (!log.trimAndSaveAtPath(copyPath)) ::_exit(7);
                if (killedLogBytes(copyPath).size() != Total * 1000 + 1) ::_exit(8);
            }
        }
        if (child == 0) ::_exit(0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (c.end == Killed && WIFSIGNALED(status)) {
            ASSERT_EQ(WTERMSIG(status), SIGKILL);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the step of the child that went wrong";
        }
        auto records = reopenedRecords();
        ASSERT_EQ(records.size(), Total) << "every record whose append returned";
        for (size_t i = 0; i < records.size(); ++i) ASSERT_EQ(records[i]["i"], i);
    }
}

}  // namespace
}  // namespace recordlog
