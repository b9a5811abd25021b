/*
 * Checks crash reports from the moment of death to the formatted text. For the fatal cases a child
 * process enables a reporter on a shared folder and dies; the parent then opens that folder as the
 * next launch would, loads, parses, formats and purges the report. Other tests stay in this
 * process and feed in recorded exceptions, damaged files, hand-packed times and a sample memory
 * map. Parent and child meet only through the folder, whose path travels in an environment
 * variable.
 */
#include "Platform/Components/CrashReporter/CrashLogFormatter.h"
#include "Platform/Components/CrashReporter/CrashReporter.h"
#include "Platform/Components/CrashReporter/FatalSignalHandler.h"
#include "Platform/Components/CrashReporter/ProcessSnapshot.h"
#include "Platform/Foundation/Format.h"
#include "tests/support/CrashingChild.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

// The crashing code lives outside an anonymous namespace: only exported symbols can be symbolised.
namespace crash_test {

// Kept out of line so that it has a frame and a symbol of its own; the first address returned is
// taken as a place inside this function.
[[gnu::noinline]] std::vector<void*> whereAmI() { return base::captureCallStack(); }

// The tests look for this function's name in the formatted log, which would be lost if it were
// inlined into its caller.
[[gnu::noinline]] void throwException() { throw base::Exception("NSInvalidArgumentException", "the child gave up"); }

}  // namespace crash_test

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* FolderVariable = "CRASH_REPORTER_TEST_FOLDER";

// Resolves the link to the real path, the form in which the reports name the executable's image.
std::string executablePath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// Each test gets a fresh report folder. A death-test child re-runs the set-up and must find its
// parent's folder instead of making one, so the folder travels in the environment.
class CrashReporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // In this style the child starts the test program again from the beginning instead of
        // going on from a fork, so SetUp runs in it a second time.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // Set only in a child: the parent stores the variable after making its folder and removes
        // it in TearDown.
        if (const char* inherited = std::getenv(FolderVariable)) {
            folder_ = inherited;
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "crash-reporter-XXXXXX").string();
        // mkdtemp replaces the six X characters in the string itself, so pattern holds the real
        // folder name afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        ::setenv(FolderVariable, folder_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv(FolderVariable);
        // With an error code passed in, remove_all reports a failure there instead of throwing out
        // of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Goes the way a host app would, from pending file to bytes to report. A failure is recorded
    // with its error text and null may come back, so callers assert on the result before using it.
    crash::CrashReportPtr loadAndParse(crash::CrashReporter& reporter) {
        base::ErrorPtr error;
        auto data = reporter.loadPendingCrashReportData(&error);
        EXPECT_FALSE(data.empty()) << (error ? error->description() : "");
        auto report = crash::CrashReport::parse(data, &error);
        EXPECT_NE(report, nullptr) << (error ? error->description() : "");
        return report;
    }

    std::string folder_;
};

// ---- Crashing children --------------------------------------------------------------------------

enum class Death { SegmentationFault, Abort, UncaughtException, ExceptionThenAbort, StackOverflow };

struct CrashCase {
    const char* label;
    Death death;
    // Passed to the reporter's configuration in the child; the parent reads the report without it.
    crash::SignalHandlerKind kind;
    int terminatingSignal;
    const char* signalName;      // nullptr when the report carries the exception instead
    const char* signalCode;      // nullptr when the kernel may give either of a signal's codes
    const char* crashingSymbol;  // a function that must show among the symbolised frames
};

// GoogleTest finds this overload by the argument's type and prints the label instead of the
// struct's raw bytes.
void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.label; }

// Runs in the child and never returns. Exit code 3 means that the reporter could not start and 4
// that the child outlived its crash; neither is a death by signal, so both fail the parent's
// check.
[[noreturn]] void dieInChild(const CrashCase& c, const std::string& folder) {
    testsupport::withoutCoreFile();
    auto reporter =
        std::make_shared<crash::CrashReporter>(crash::Configuration{c.kind, crash::SymbolicationAll}, folder);
    base::ErrorPtr error;
    if (!reporter->enable(&error)) {
        std::fprintf(stderr, "enable failed: %s\n", error ? error->description().c_str() : "");
        std::_Exit(3);
    }
    switch (c.death) {
        case Death::SegmentationFault: testsupport::crash(testsupport::Crash::SegmentationFault);
        case Death::Abort: testsupport::crash(testsupport::Crash::Abort);
        case Death::UncaughtException:
            // The handler holds a shared pointer, which keeps the reporter alive until the
            // exception has been recorded.
            base::setUncaughtExceptionHandler([reporter](const base::Exception& e) { reporter->recordException(e); });
            try {
                crash_test::throwException();
            } catch (const base::Exception& e) {
                // Hands the caught exception to the uncaught-exception path; the case table
                // expects the process to end by SIGABRT.
                base::terminateWithUncaughtException(e);
            }
            break;
        case Death::ExceptionThenAbort:
            // A host's own handler that records and then aborts: the abort's signal record must not
            // replace the exception's report.
            try {
                crash_test::throwException();
            } catch (const base::Exception& e) {
                // The record is written while the process still runs normally; the abort then sets
                // off the signal handler with the exception's report already in place.
                reporter->recordException(e);
                std::abort();
            }
            break;
        case Death::StackOverflow: testsupport::crash(testsupport::Crash::StackOverflow);
    }
    std::_Exit(4);
}

// Joins the folder handling of the fixture with one row of the case table per test.
class CrashCapture : public CrashReporterTest, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(CrashCapture, ChildLeavesAReportTheNextProcessReadsFormatsAndPurges) {
    const CrashCase& c = GetParam();
    // The statement runs in the child, while the parent waits and compares the signal that ended
    // it.
    EXPECT_EXIT(dieInChild(c, folder_), ::testing::KilledBySignal(c.terminatingSignal), "");

    // Stands for the next launch: a new reporter on the same folder, never enabled, because
    // reading a report needs no handler.
    crash::CrashReporter reporter({}, folder_);
    ASSERT_TRUE(reporter.hasPendingCrashReport());
    auto report = loadAndParse(reporter);
    ASSERT_NE(report, nullptr);

    // A report carries either the signal or the exception as its cause. A null signalName selects
    // the second form, even though the process itself still died of a signal.
    if (c.signalName) {
        ASSERT_TRUE(report->signal());
        EXPECT_FALSE(report->hasExceptionInfo());
        EXPECT_EQ(report->signal()->number, c.terminatingSignal);
        EXPECT_EQ(report->signal()->name, c.signalName);
        // Compared only where the table names one code; for a stack overflow the kernel may give
        // either.
        if (c.signalCode) {
            EXPECT_EQ(report->signal()->codeName, c.signalCode);
        }
    } else {
        ASSERT_TRUE(report->exception());
        EXPECT_EQ(report->exception()->name, "NSInvalidArgumentException");
        EXPECT_EQ(report->exception()->reason, "the child gave up");
    }
    EXPECT_EQ(report->process().path, executablePath());
    // The report describes the dead child: its id differs from this process, which shows up as its
    // parent.
    EXPECT_NE(report->process().pid, ::getpid());
    EXPECT_EQ(report->process().parentPid, ::getpid());
    auto age = std::chrono::system_clock::now() - report->system().timestamp;
    // The absolute value allows for a difference in either direction, and a minute leaves room for
    // a slow machine.
    EXPECT_LT(std::chrono::abs(age), std::chrono::minutes(1));

    // The crashing function's frame falls in this executable, at an offset inside it.
    const auto* thread = report->crashedThread();
    ASSERT_NE(thread, nullptr);
    ASSERT_FALSE(thread->frames.empty());
    bool inExecutable = false;
    for (const auto& frame : thread->frames) {
        // A frame whose address falls in no known image has no index and nothing to compare.
        if (!frame.imageIndex) continue;
        const auto& image = report->images()[*frame.imageIndex];
        // The address has to equal base plus offset, since the offset is what finds the frame
        // again when the image is loaded elsewhere.
        EXPECT_EQ(frame.address, image.baseAddress + frame.imageOffset);
        inExecutable = inExecutable || image.path == executablePath();
    }
    EXPECT_TRUE(inExecutable);

    std::string log = crash::formatCrashLog(*report);
    EXPECT_THAT(log, HasSubstr("Process:         " + report->process().name + " ["));
    // The crashed thread has to be thread 0, with its frames numbered from 0 right below the
    // heading.
    EXPECT_THAT(log, HasSubstr("Thread 0 Crashed:\n0   "));
    EXPECT_THAT(log, HasSubstr(c.crashingSymbol));
    EXPECT_THAT(log, HasSubstr("Binary Images:\n"));
    EXPECT_THAT(log, HasSubstr("  " + executablePath() + "\n"));
    if (c.signalName) {
        EXPECT_THAT(log, HasSubstr(std::string("Exception Type:  ") + c.signalName + "\n"));
        EXPECT_THAT(log, HasSubstr("Exception Codes: " + report->signal()->codeName + " at 0x"));
        // The section for exception text must be absent when a signal alone is the cause.
        EXPECT_THAT(log, Not(HasSubstr("Application Specific Information:")));
    } else {
        EXPECT_THAT(log, HasSubstr("Application Specific Information:\n*** Terminating app due to uncaught exception "
                                   "'NSInvalidArgumentException', reason: 'the child gave up'\n"));
    }

    base::ErrorPtr error;
    EXPECT_TRUE(reporter.purgePendingCrashReport(&error));
    EXPECT_FALSE(reporter.hasPendingCrashReport());
    // With the report purged, a load answers no bytes and an error code of its own, so a caller
    // can tell "nothing there" from "damaged".
    EXPECT_TRUE(reporter.loadPendingCrashReportData(&error).empty());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), crash::ErrorCodeNoPendingReport);
    // Purging may leave nothing behind, neither the record written at the crash nor a report made
    // from it.
    EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

using crash::SignalHandlerKind;
// Both exception rows end in SIGABRT and have no signal name, since the report must show the
// exception. The labels become part of the test names, so they have to be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    CrashReporter, CrashCapture,
    ::testing::Values(
        CrashCase{"SegmentationFault", Death::SegmentationFault, SignalHandlerKind::Signals, SIGSEGV, "SIGSEGV",
                  "SEGV_MAPERR", "crashBySegmentationFault"},
        // Mach exceptions do not exist here: that kind catches the same signals.
        CrashCase{"SegmentationFaultMachKind", Death::SegmentationFault, SignalHandlerKind::MachExceptions, SIGSEGV,
                  "SIGSEGV", "SEGV_MAPERR", "crashBySegmentationFault"},
        CrashCase{"Abort", Death::Abort, SignalHandlerKind::Signals, SIGABRT, "SIGABRT", "SI_TKILL", "crashByAbort"},
        CrashCase{"UncaughtException", Death::UncaughtException, SignalHandlerKind::Signals, SIGABRT, nullptr, nullptr,
                  "throwException"},
        CrashCase{"ExceptionThenAbort", Death::ExceptionThenAbort, SignalHandlerKind::Signals, SIGABRT, nullptr,
                  nullptr, "throwException"},
        CrashCase{"StackOverflow", Death::StackOverflow, SignalHandlerKind::Signals, SIGSEGV, "SIGSEGV", nullptr,
                  "recurseForever"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(CrashReporterTest, EnablingAgainRebindsTheOneHandlerToTheNewFolder) {
    std::string first = folder_ + "/first", second = folder_ + "/second";
    auto enableBothThenCrash = [&] {
        testsupport::withoutCoreFile();
        // Both reporters live in one process, and b is enabled last, so the crash has to be
        // written to the second folder only.
        crash::CrashReporter a({}, first), b({}, second);
        // An exit code is no death by signal, so a reporter that fails to start fails the check
        // below.
        if (!a.enable() || !b.enable()) std::_Exit(3);
        testsupport::crash(testsupport::Crash::SegmentationFault);
    };
    EXPECT_EXIT(enableBothThenCrash(), ::testing::KilledBySignal(SIGSEGV), "");
    // The folder of the reporter enabled first must stay without a report; two handlers in a chain
    // would have filled both.
    EXPECT_FALSE(crash::CrashReporter({}, first).hasPendingCrashReport());
    crash::CrashReporter reporter({}, second);
    ASSERT_TRUE(reporter.hasPendingCrashReport());
    auto report = loadAndParse(reporter);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->signal()->name, "SIGSEGV");
}

// ---- In this process --------------------------------------------------------------------------------

TEST_F(CrashReporterTest, RecordedExceptionLeavesTheProcessRunningAndFormatsPerStrategy) {
    struct Case {
        crash::SymbolicationStrategy strategy;
        bool symbolised;
    } cases[] = {
        {crash::SymbolicationNone, false}, {crash::SymbolicationAll, true}, {crash::SymbolicationSymbolTable, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strategy);
        crash::CrashReporter reporter({crash::SignalHandlerKind::Signals, c.strategy}, folder_);
        // Holds on later rounds only because the round before purged its report from the same
        // folder.
        EXPECT_FALSE(reporter.hasPendingCrashReport());
        try {
            crash_test::throwException();
        } catch (const base::Exception& e) {
            base::ErrorPtr error;
            // Recording works without enable() and returns here, so the same process can go on to
            // read its own report.
            ASSERT_TRUE(reporter.recordException(e, &error)) << error->description();
        }
        ASSERT_TRUE(reporter.hasPendingCrashReport());
        auto report = loadAndParse(reporter);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->process().pid, ::getpid());
        EXPECT_FALSE(report->signal());
        // The strategy is stored in the report, so the formatter follows the setting of the
        // process that recorded it.
        EXPECT_EQ(report->symbolicationStrategy(), c.strategy);

        std::string log = crash::formatCrashLog(*report);
        EXPECT_THAT(log, HasSubstr("reason: 'the child gave up'"));
        // Compares "name found" with "name expected", so one line covers both the symbolised and
        // the plain cases.
        EXPECT_EQ(log.find("throwException") != std::string::npos, c.symbolised) << log;
        if (!c.symbolised) {
            // Unsymbolised frames name the image's base and the offset into it.
            const auto& frame = report->crashedThread()->frames.at(0);
            ASSERT_TRUE(frame.imageIndex);
            EXPECT_THAT(log, HasSubstr(base::format("0x%lx + %lu", report->images()[*frame.imageIndex].baseAddress,
                                                    frame.imageOffset)));
        }
        EXPECT_TRUE(reporter.purgePendingCrashReport());
    }
}

// A frame recorded under another layout is found again through its image's offset, as long as
// that image is the same file here.
TEST_F(CrashReporterTest, SymbolisesFramesOfAnotherLayoutOnlyInTheSameImage) {
    auto here = crash_test::whereAmI();
    crash::CrashReporter reporter({}, folder_);
    // Recorded only to get this process's image list, from which the real base, size and path of
    // the executable are taken.
    ASSERT_TRUE(reporter.recordException(base::Exception("Probe", "layout")));
    auto probe = loadAndParse(reporter);
    ASSERT_NE(probe, nullptr);
    const crash::CrashReport::BinaryImage* executable = nullptr;
    for (const auto& image : probe->images()) {
        // The image that contains an address inside whereAmI is the one holding this test's code.
        if (image.contains(reinterpret_cast<std::uint64_t>(here.at(0)))) executable = &image;
    }
    ASSERT_NE(executable, nullptr);
    // The distance from the image's base stays the same wherever the file is loaded; the frames
    // below are built from it.
    std::uint64_t offset = reinterpret_cast<std::uint64_t>(here[0]) - executable->baseAddress;

    struct Case {
        const char* label;
        // Added to the real image size; 0 describes the file that is running, 4096 one a page
        // larger under the same path.
        std::uint64_t sizeChange;
        bool symbolised;
    } cases[] = {{"same image", 0, true}, {"rebuilt image of another size", 4096, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A made-up base far from the real one, so looking up the raw address without the offset
        // would not find the function.
        const std::uint64_t elsewhere = 0x7000'0000'0000;
        crash::CrashReport report({}, {}, std::nullopt, crash::CrashReport::ExceptionInfo{"Moved", "layout"},
                                  {{0, true, {{elsewhere + offset, std::nullopt, 0}}}},
                                  {{elsewhere, executable->size + c.sizeChange, executable->path}},
                                  crash::SymbolicationAll);
        // The frame was passed in without an index and with offset 0; the report has to fill in
        // both by finding the image that covers the address.
        ASSERT_TRUE(report.threads()[0].frames[0].imageIndex);
        EXPECT_EQ(report.threads()[0].frames[0].imageOffset, offset);
        std::string log = crash::formatCrashLog(report);
        // With the same path but another size the offset could name a wrong function, so no name
        // may appear at all.
        EXPECT_EQ(log.find("crash_test::whereAmI()") != std::string::npos, c.symbolised) << log;
    }
}

TEST_F(CrashReporterTest, DamagedDataIsRefusedAndStillPurged) {
    const std::vector<std::uint8_t> garbage = {0xff, 0xff, 0xff, 0xff, 0x0f, 0x01, 0x02};
    // Empty input has to be refused in the same way as unreadable bytes.
    for (const auto& data : {std::vector<std::uint8_t>{}, garbage}) {
        base::ErrorPtr error;
        EXPECT_EQ(crash::CrashReport::parse(data, &error), nullptr);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->domain(), crash::ErrorDomain);
        EXPECT_EQ(error->code(), crash::ErrorCodeInvalidData);
    }

    // A record cut short (say, the disk filled up while the process died) or a damaged report file.
    struct Case {
        const char* file;
        // One file of each kind found in the folder: the raw record left by a crash and the
        // finished report.
        std::string contents;
    } cases[] = {{"crash.record", "CRR1 and nothing more"},
                 {"crash.report", std::string(garbage.begin(), garbage.end())}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The stream is a temporary that closes at the end of the statement, so the contents are
        // on disk before the reporter looks.
        std::ofstream(folder_ + "/" + c.file) << c.contents;
        crash::CrashReporter reporter({}, folder_);
        ASSERT_TRUE(reporter.hasPendingCrashReport());
        base::ErrorPtr error;
        // A damaged file counts as pending. Whether the load or the parse refuses it, the same
        // error variable must end up with the invalid-data code.
        auto data = reporter.loadPendingCrashReportData(&error);
        EXPECT_EQ(crash::CrashReport::parse(data, &error), nullptr);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->code(), crash::ErrorCodeInvalidData);
        // Purging has to work on unreadable files too, or they would be pending at every launch;
        // the next round also relies on an empty folder.
        EXPECT_TRUE(reporter.purgePendingCrashReport());
        EXPECT_FALSE(reporter.hasPendingCrashReport());
    }
}

// A report file's packed form with nothing but the format and the time, written byte by byte.
std::vector<std::uint8_t> packedReportWithTime(std::int64_t milliseconds) {
    // Writes seven bits per byte, lowest first, with the top bit set while more follow: 300
    // becomes 0xac 0x02. The loop tests at its end, so zero still gives one byte.
    auto varint = [](std::vector<std::uint8_t>& out, std::uint64_t value) {
        do {
            out.push_back(static_cast<std::uint8_t>((value & 0x7f) | (value > 0x7f ? 0x80 : 0)));
            value >>= 7;
        } while (value);
    };
    std::vector<std::uint8_t> system = {0x20};  // timestamp_ms
    // A negative time becomes a large unsigned number and takes ten bytes: -1 is 64 one-bits, and
    // nine bytes hold only 63.
    varint(system, static_cast<std::uint64_t>(milliseconds));
    std::vector<std::uint8_t> report = {0x08, 0x01, 0x12};  // format 1, then the system facts
    // The nested part is preceded by its length in bytes, so it has to be complete first. For time
    // 0 it is 2 bytes long.
    varint(report, system.size());
    report.insert(report.end(), system.begin(), system.end());
    return report;
}

// Builds the smallest record the reader accepts as a signal crash: a zeroed header with valid
// magic, version and size, and nothing after it. Only the time varies, so a test failure points to
// the time.
std::vector<std::uint8_t> rawRecordWithTime(std::int64_t seconds, std::int64_t nanoseconds) {
    crash::detail::RawRecord record{};
    record.magic = crash::detail::RawRecordMagic;
    record.version = crash::detail::RawRecordVersion;
    record.headerSize = sizeof record;
    record.signal = SIGSEGV;
    record.timeSeconds = seconds;
    record.timeNanoseconds = nanoseconds;
    std::vector<std::uint8_t> bytes(sizeof record);
    // Copied byte for byte, in the layout the record has in memory.
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// A damaged file's time is clamped to what the clock holds, in both readers, and the report
// still formats and packs.
TEST_F(CrashReporterTest, TimesOutOfTheClocksRangeAreClamped) {
    using std::chrono::milliseconds;
    // The clock's own limits cut to whole milliseconds, taken from the library so that they match
    // the clock's tick size.
    const std::int64_t latest =
        std::chrono::duration_cast<milliseconds>(std::chrono::system_clock::duration::max()).count();
    const std::int64_t earliest =
        std::chrono::duration_cast<milliseconds>(std::chrono::system_clock::duration::min()).count();
    struct Case {
        const char* label;
        std::int64_t milliseconds;
        std::int64_t expected;
        const char* date;
    } cases[] = {
        {"1970", 0, 0, "1970-01-01 00:00:00.000"},
        {"before 1970", -1, -1, "1969-12-31 23:59:59.999"},
        {"largest", INT64_MAX, latest, "2262-04-11"},
        {"smallest", INT64_MIN, earliest, "1677-09-21"},
        {"past 2262", 9'300'000'000'000, latest, "2262-04-11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        base::ErrorPtr error;
        auto packed = crash::CrashReport::parse(packedReportWithTime(c.milliseconds), &error);
        // Division rounds towards zero, so -1 ms becomes 0 seconds and -1,000,000 nanoseconds. The
        // raw reader therefore has to accept negative nanoseconds.
        auto raw = crash::detail::reportFromRawRecord(
            rawRecordWithTime(c.milliseconds / 1000, c.milliseconds % 1000 * 1'000'000), &error);
        // Both readers get the same time and have to agree on the same clamped result.
        for (const auto& report : {packed, raw}) {
            ASSERT_NE(report, nullptr) << (error ? error->description() : "");
            auto time = report->system().timestamp;
            EXPECT_EQ(std::chrono::duration_cast<milliseconds>(time.time_since_epoch()).count(), c.expected);
            // Only the date is compared for the limits; the first two cases check down to the
            // millisecond and would show a wrong rounding below zero.
            EXPECT_THAT(crash::formatCrashLog(*report), HasSubstr(c.date));
            // Packing and reading again must not move the time, even when it sits at the clock's
            // limit.
            auto again = crash::CrashReport::parse(report->data());
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(again->system().timestamp, time);
        }
    }
    // The raw record's two fields are each damaged on their own.
    struct RawCase {
        // Each field can exceed the range by itself, and joining them may not overflow. Seconds at
        // the maximum with nanoseconds at the minimum still lie far past the latest time, while 1
        // s and 500,000,000 ns give the ordinary 1500 ms.
        std::int64_t seconds, nanoseconds, expected;
    } rawCases[] = {{INT64_MAX, 0, latest},
                    {INT64_MIN, 0, earliest},
                    {0, INT64_MAX, latest},
                    {INT64_MAX, INT64_MIN, latest},
                    {1, 500'000'000, 1500}};
    for (const auto& c : rawCases) {
        SCOPED_TRACE(
            base::format("%lld s %lld ns", static_cast<long long>(c.seconds), static_cast<long long>(c.nanoseconds)));
        auto report = crash::detail::reportFromRawRecord(rawRecordWithTime(c.seconds, c.nanoseconds), nullptr);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(std::chrono::duration_cast<milliseconds>(report->system().timestamp.time_since_epoch()).count(),
                  c.expected);
    }
}

// Each load of a file is its own image, spanning only its own mappings: a second mapping of the
// executable far away (a symboliser reading it) must not stretch the first into one huge span.
TEST(CrashImages, EachLoadOfAFileKeepsItsOwnRanges) {
    // The sample has two real libraries beside the program, a second mapping of the program with
    // no executable range, a library loaded twice with one load marked deleted, and ranges without
    // a file such as heap and stack.
    const char* maps =
        "55d0a0000000-55d0a0001000 r--p 00000000 08:01 100 /opt/app/bin/app\n"
        "55d0a0001000-55d0a0005000 r-xp 00001000 08:01 100 /opt/app/bin/app\n"
        "55d0a0005000-55d0a0006000 r--p 00005000 08:01 100 /opt/app/bin/app\n"
        "55d0a0006000-55d0a0007000 rw-p 00006000 08:01 100 /opt/app/bin/app\n"
        "55d0a0007000-55d0a0009000 rw-p 00000000 00:00 0 \n"
        "55d0a1000000-55d0a1100000 rw-p 00000000 00:00 0 [heap]\n"
        "7f0000000000-7f0000020000 r--p 00000000 08:01 200 /usr/lib/libc.so.6\n"
        "7f0000020000-7f0000100000 r-xp 00020000 08:01 200 /usr/lib/libc.so.6\n"
        "7f0000100000-7f0000110000 ---p 00100000 08:01 200 /usr/lib/libc.so.6\n"
        "7f0000110000-7f0000114000 rw-p 00110000 08:01 200 /usr/lib/libc.so.6\n"
        "7f0000114000-7f0000120000 rw-p 00000000 00:00 0 \n"
        "7f1000000000-7f1000002000 r--p 00000000 08:01 100 /opt/app/bin/app\n"
        "7f1000002000-7f1000003000 r--p 00004000 08:01 100 /opt/app/bin/app\n"
        "7f2000000000-7f2000001000 r--p 00000000 08:01 300 /usr/lib/libplugin.so (deleted)\n"
        "7f2000001000-7f2000002000 r-xp 00001000 08:01 300 /usr/lib/libplugin.so (deleted)\n"
        "7f2000100000-7f2000101000 r--p 00000000 08:01 300 /usr/lib/libplugin.so\n"
        "7f2000101000-7f2000102000 r-xp 00001000 08:01 300 /usr/lib/libplugin.so\n"
        "7ffd00000000-7ffd00021000 rw-p 00000000 00:00 0 [stack]\n"
        "ffffffffff600000-ffffffffff601000 --xp 00000000 00:00 0 [vsyscall]\n";
    auto images = crash::detail::imagesFromMemoryMap(maps);
    struct Expected {
        // The first load of the app ends at 55d0a0007000, which makes 0x7000; the nameless range
        // that follows is not counted. The C library's inaccessible range in the middle does
        // count, giving 0x114000.
        std::uint64_t base, size;
        const char* path;
    } expected[] = {{0x55d0a0000000, 0x7000, "/opt/app/bin/app"},
                    {0x7f0000000000, 0x114000, "/usr/lib/libc.so.6"},
                    {0x7f2000000000, 0x2000, "/usr/lib/libplugin.so"},
                    {0x7f2000100000, 0x2000, "/usr/lib/libplugin.so"}};
    // Stops the test on a wrong count, since the loop below indexes both lists by the same number.
    ASSERT_EQ(images.size(), std::size(expected));
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(images[i].baseAddress, expected[i].base);
        EXPECT_EQ(images[i].size, expected[i].size);
        // The "(deleted)" mark is not part of the path, so both loads of the plug-in have the same
        // one and differ only in their base.
        EXPECT_EQ(images[i].path, expected[i].path);
    }
}

TEST_F(CrashReporterTest, EnableCreatesTheFolderOrAnswersAnError) {
    // A plain file in the middle of the path: no folder can be made below it, so enable() has to
    // fail with the operating system's error.
    std::ofstream(folder_ + "/file") << "x";
    base::ErrorPtr error;
    EXPECT_FALSE(crash::CrashReporter({}, folder_ + "/file/reports").enable(&error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), crash::ErrorDomain);
    EXPECT_EQ(error->code(), crash::ErrorCodeOperatingSystem);

    // Cleared first, because the check after the successful call expects null and the old error
    // would still be there.
    error.reset();
    EXPECT_TRUE(crash::CrashReporter({}, folder_ + "/new/session").enable(&error));
    EXPECT_EQ(error, nullptr);
    // Neither "new" nor "session" existed before, so the missing parent folder has to be created
    // as well.
    EXPECT_TRUE(std::filesystem::is_directory(folder_ + "/new/session"));
}

}  // namespace
