#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/JSONWriting.h"

#include <execinfo.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <regex>
#include <thread>

namespace {

// Where a call to the probe returns to, and the call stack captured inside it.
struct CallStackProbe {
    void* returnsTo = nullptr;
    std::vector<void*> stack;
};

[[gnu::noinline]] CallStackProbe probeCallStack(int skip) {
    CallStackProbe probe;
    probe.returnsTo = __builtin_return_address(0);
    probe.stack = base::captureCallStack(skip, 16);
    asm volatile("");  // keeps the call above from becoming a tail call
    return probe;
}

// The capture drops its own frames by address, so it stays right when something wraps backtrace()
// with frames of its own (the sanitizers do).
TEST(CallStack, StartsAtTheCallerAndSkipsWhatItIsTold) {
    auto here = probeCallStack(0);
    ASSERT_GE(here.stack.size(), 2u);
    // The innermost frame is inside the probe, the next one is where the probe returns to.
    EXPECT_NE(here.stack[0], here.returnsTo);
    EXPECT_EQ(here.stack[1], here.returnsTo);

    auto skipped = probeCallStack(1);
    ASSERT_FALSE(skipped.stack.empty());
    EXPECT_EQ(skipped.stack[0], skipped.returnsTo);
    EXPECT_LE(skipped.stack.size(), 16u);
    EXPECT_LE(base::captureCallStack(0, 1).size(), 1u);
}

// One line a frame: its number in four columns, the image in 35, the address, the symbol and the
// offset into it; a frame seen again (a cached name) reads the same.
TEST(CallStack, SymbolLinesHaveTheirColumns) {
    auto probe = probeCallStack(0);
    std::vector<void*> addresses = probe.stack;
    addresses.push_back(nullptr);
    addresses.push_back(probe.stack[0]);
    auto lines = base::symbolicateCallStack(addresses);
    ASSERT_EQ(lines.size(), addresses.size());
    const std::regex shape("(\\S.{34}|\\S{35,}) 0x[0-9a-f]{16} .+ \\+ [0-9]+");
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        std::string number = std::to_string(i);
        number.resize(std::max<size_t>(4, number.size()), ' ');
        EXPECT_EQ(lines[i].substr(0, number.size()), number);
        EXPECT_TRUE(std::regex_match(lines[i].substr(number.size()), shape));
    }
    EXPECT_EQ(lines[0].substr(4, 26), "platform_foundation_tests ") << "the image, without its folder";
    EXPECT_EQ(lines[addresses.size() - 2].substr(4), "???" + std::string(32, ' ') + " 0x0000000000000000 0x0 + 0");
    EXPECT_EQ(lines.back().substr(4), lines[0].substr(4));
}

// The JSON of a stack is the escaped text of its lines joined with the pieces asked for, whichever
// pieces the call before asked for.
TEST(CallStack, StackJSONIsTheJoinedLinesEscaped) {
    const std::vector<void*> addresses = probeCallStack(0).stack;
    const auto lines = base::symbolicateCallStack(addresses);
    struct Pieces {
        const char* before;
        const char* after;
    } cases[] = {{"\t", "\n"}, {"\t", "\n"}, {"\t", "]\n"}, {"[", "]\n"}, {"", ""}, {"\"\t", "\\\n"}, {"\t", "\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + "|" + c.after);
        std::string joined;
        for (const auto& line : lines) joined += c.before + line + c.after;
        std::string expected = "<";
        ASSERT_TRUE(base::appendJSONString(expected, joined));
        std::string out = "<";
        ASSERT_TRUE(base::appendCallStackJSON(out, addresses, c.before, c.after));
        EXPECT_EQ(out, expected);
    }
    // A piece that is not UTF-8 has no JSON form, and the next call with good ones still does.
    std::string out = "<";
    EXPECT_FALSE(base::appendCallStackJSON(out, addresses, "\xFF", "\n"));
    EXPECT_EQ(out, "<");
    EXPECT_TRUE(base::appendCallStackJSON(out, addresses, "\t", "\n"));
}

// Stacks written one after another on one thread, sharing outer frames or not: each one's JSON is
// still its own lines joined and escaped.
TEST(CallStack, StackJSONOfStacksOneAfterAnother) {
    const std::vector<void*> probe = probeCallStack(0).stack;
    ASSERT_GE(probe.size(), 3u);
    auto with = [&](size_t at, void* address) {
        auto stack = probe;
        stack[at] = address;
        return stack;
    };
    // Lines of other lengths than the probe's: an unknown address, and a symbol with a long name.
    void* unknown = nullptr;
    void* longName = reinterpret_cast<void*>(&base::symbolicateCallStack);
    const size_t last = probe.size() - 1;
    struct Case {
        const char* name;
        std::vector<void*> stack;
    } cases[] = {
        {"first", probe},
        {"another innermost frame", with(0, unknown)},
        {"another frame further out", with(1, longName)},
        {"the first again", probe},
        {"the first again, unchanged", probe},
        {"another outermost frame", with(last, unknown)},
        {"the first once more", probe},
        {"another middle frame", with(last / 2, longName)},
        {"a middle frame and the innermost other",
         [&] {
             auto stack = with(last / 2, unknown);
             stack[0] = unknown;
             return stack;
         }()},
        {"the first after those", probe},
        {"one frame fewer", std::vector<void*>(probe.begin() + 1, probe.end())},
        {"the first again, deeper", probe},
        {"its outermost frame left out", std::vector<void*>(probe.begin(), probe.end() - 1)},
        {"and back", probe},
        {"none", {}},
        {"none again", {}},
        {"the first after none", probe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string joined;
        for (const auto& line : base::symbolicateCallStack(c.stack)) joined += "\t" + line + "\n";
        std::string expected = "<";
        ASSERT_TRUE(base::appendJSONString(expected, joined));
        std::string out = "<";
        ASSERT_TRUE(base::appendCallStackJSON(out, c.stack, "\t", "\n"));
        EXPECT_EQ(out, expected);
    }
}

TEST(CallStack, OtherThreadsStartAtTheCallerToo) {
    CallStackProbe probe;
    std::thread([&] { probe = probeCallStack(0); }).join();
    ASSERT_GE(probe.stack.size(), 2u);
    EXPECT_EQ(probe.stack[1], probe.returnsTo);
}

// A capture inside a callback from a library built without frame pointers (the C library's sort)
// and, for comparison, the unwinder's stack taken at the same place.
struct ThroughLibraryProbe {
    CallStackProbe probe;
    std::vector<void*> unwound;
    // Captured there too, skipping 1, 2, ... frames: into the library's and past them.
    std::vector<std::vector<void*>> skipping;
};
thread_local ThroughLibraryProbe* throughLibrary = nullptr;

[[gnu::noinline]] ThroughLibraryProbe probeThroughLibrary() {
    ThroughLibraryProbe result;
    result.probe.returnsTo = __builtin_return_address(0);
    throughLibrary = &result;
    int values[2] = {2, 1};
    ::qsort(values, 2, sizeof(int), [](const void* a, const void* b) {
        if (throughLibrary->probe.stack.empty()) {
            throughLibrary->probe.stack = base::captureCallStack(0, 64);
            for (int skip = 1; skip <= 24; ++skip) throughLibrary->skipping.push_back(base::captureCallStack(skip, 64));
            void* frames[64];
            const int n = ::backtrace(frames, 64);
            throughLibrary->unwound.assign(frames, frames + n);
        }
        return *static_cast<const int*>(a) - *static_cast<const int*>(b);
    });
    asm volatile("");
    return result;
}

// Behind the library's frames the stack goes on to its callers, frame for frame as the unwinder
// finds them, and a second capture from the same place (its frames kept) reads the same; one told
// to skip frames, there or further out, drops just those.
TEST(CallStack, GoesOnBehindALibraryWithoutFramePointers) {
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "again" : "first");
        auto probe = probeThroughLibrary();
        const auto& stack = probe.probe.stack;
        ASSERT_GE(stack.size(), 2u);
        EXPECT_NE(std::find(stack.begin(), stack.end(), probe.probe.returnsTo), stack.end())
            << "the probe's caller, past the library's frames";
        // From the capture's caller on, the unwinder's frames; its own first frame is elsewhere in
        // the callback.
        auto from = std::find(probe.unwound.begin(), probe.unwound.end(), stack[1]);
        ASSERT_NE(from, probe.unwound.end());
        EXPECT_EQ(std::vector<void*>(stack.begin() + 1, stack.end()), std::vector<void*>(from, probe.unwound.end()));
        for (size_t skip = 1; skip <= probe.skipping.size(); ++skip) {
            SCOPED_TRACE(skip);
            const auto& skipped = probe.skipping[skip - 1];
            EXPECT_EQ(skipped, std::vector<void*>(stack.begin() + std::min(skip, stack.size()), stack.end()));
        }
    }
}

#if defined(__x86_64__)
// Calls fn(argument) with the frame-pointer register set to `framePointer`, as code built without
// frame pointers may leave it: the frame record fn pushes then links to whatever that is.
extern "C" void callWithFramePointer(void (*fn)(void*), void* argument, void* framePointer);
asm(R"(
    .text
    .globl callWithFramePointer
    .type callWithFramePointer, @function
callWithFramePointer:
    push %rbp
    mov %rdx, %rbp
    mov %rdi, %rax
    mov %rsi, %rdi
    call *%rax
    pop %rbp
    ret
    .size callWithFramePointer, .-callWithFramePointer
)");

[[gnu::noinline]] void captureBehindForeignFrame(void* argument) {
    auto* probe = static_cast<CallStackProbe*>(argument);
    probe->returnsTo = __builtin_return_address(0);
    probe->stack = base::captureCallStack(0, 64);
    asm volatile("");
}

// Runs fn(guard) on a thread whose stack has an inaccessible page, `guard`, right above its end.
void onStackBelowAGuardPage(const std::function<void(char* guard)>& fn) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t size = 1 << 20;
    void* region = ::mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    ASSERT_NE(region, MAP_FAILED);
    char* guard = static_cast<char*>(region) + size;
    ASSERT_EQ(::mprotect(guard, page, PROT_NONE), 0);
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setstack(&attributes, region, size);
    struct Run {
        const std::function<void(char*)>* fn;
        char* guard;
    } run{&fn, guard};
    pthread_t thread;
    const int made = ::pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            auto* r = static_cast<Run*>(argument);
            (*r->fn)(r->guard);
            return nullptr;
        },
        &run);
    ::pthread_attr_destroy(&attributes);
    if (made == 0) ::pthread_join(thread, nullptr);
    ::munmap(region, size + page);
    ASSERT_EQ(made, 0);
}

// A foreign frame's register may point anywhere: the walk reads only records in this thread's
// stack, above the one before and aligned, so it stops behind such a frame instead of faulting or
// following a made-up chain.
TEST(CallStack, WalkStopsAtAFramePointerThatLeadsNowhere) {
    // A chain of records on the heap, with return addresses that are no code.
    void* heapChain[6];
    for (int i = 0; i < 3; ++i) {
        heapChain[2 * i] = i < 2 ? &heapChain[2 * i + 2] : nullptr;
        heapChain[2 * i + 1] = reinterpret_cast<void*>(0xdead0 + i);
    }
    std::vector<void*> onHeap(heapChain, heapChain + 6);
    onStackBelowAGuardPage([&](char* guard) {
        char here = 0;
        struct Case {
            const char* name;
            void* framePointer;
        } cases[] = {
            {"none", nullptr},
            {"unmapped", reinterpret_cast<void*>(0x7ff0deadbee0ull)},
            {"a chain on the heap", onHeap.data()},
            {"below the frames in use", &here - 256 * 1024},
            {"unaligned, above", reinterpret_cast<char*>(__builtin_frame_address(0)) + 17},
            {"past the stack's end", guard + 64},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            CallStackProbe probe;
            callWithFramePointer(captureBehindForeignFrame, &probe, c.framePointer);
            // The frame inside the capturing function, then where it returns to in the foreign one.
            ASSERT_EQ(probe.stack.size(), 2u);
            EXPECT_EQ(probe.stack[1], probe.returnsTo);
        }
    });
}
#endif

}  // namespace
