#include "Platform/Foundation/Exception.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/ImageSymbols.h"
#include "Platform/Foundation/JSONWriting.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Text.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#include <unwind.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace base {

namespace {
std::mutex handlerMutex;
UncaughtExceptionHandler& currentHandler() {
    static auto* handler =
        new UncaughtExceptionHandler;  // never destroyed: threads' tasks may throw while the process quits
    return *handler;
}
}  // namespace

namespace {

// Return addresses gathered by the unwinder into a buffer of the caller's.
struct UnwoundFrames {
    void** frames;
    int capacity;
    int count = 0;
};

_Unwind_Reason_Code keepUnwoundFrame(struct _Unwind_Context* context, void* argument) {
    auto* unwound = static_cast<UnwoundFrames*>(argument);
    if (unwound->count == unwound->capacity) return _URC_END_OF_STACK;
    const uintptr_t address = _Unwind_GetIP(context);
    if (address == 0) return _URC_END_OF_STACK;
    unwound->frames[unwound->count++] = reinterpret_cast<void*>(address);
    return _URC_NO_REASON;
}

// The table-driven unwinder, for a frame the frame-pointer walk cannot start from. `caller` is
// where captureCallStack returns to: the frames before it are the capture's own.
std::vector<void*> unwindCallStack(void* caller, int skip, int maxFrames) {
    constexpr int wrappers = 8;
    constexpr int onStack = 256;
    const int wanted = maxFrames + skip + wrappers + 1;
    void* local[onStack];
    std::vector<void*> large;
    void** frames = local;
    if (wanted > onStack) {
        large.resize(static_cast<size_t>(wanted));
        frames = large.data();
    }
    UnwoundFrames unwound{frames, wanted};
    _Unwind_Backtrace(keepUnwoundFrame, &unwound);
    const int n = unwound.count;
    int own = 1;
    for (int i = 0; i < std::min(n, wrappers + 1); ++i) {
        if (frames[i] == caller) {
            own = i;
            break;
        }
    }
    const int first = std::min(n, own + skip);
    const int last = std::min(n, first + maxFrames);
    return std::vector<void*>(frames + first, frames + last);
}

#if defined(__x86_64__) || defined(__aarch64__)
constexpr bool FramePointerWalk = true;
#else
constexpr bool FramePointerWalk = false;
#endif

// The calling thread's stack, [low, high); empty when the system cannot tell.
struct StackBounds {
    uintptr_t low = 0;
    uintptr_t high = 0;
};

// Where the main thread's stack began: every frame of it lies below.
extern "C" void* __libc_stack_end;

constexpr uintptr_t UsualStackSize = uintptr_t{8} << 20;

const StackBounds& threadStackBounds() {
    thread_local StackBounds bounds;
    thread_local bool asked = false;
    if (!asked) {
        asked = true;
        // The system answers for the main thread by reading the whole map of the process's memory
        // (a millisecond, on the first record): its top is known, and the walk only ever reads
        // upward from a frame of its own toward it.
        if (::getpid() == ::gettid() && __libc_stack_end) {
            rlimit limit{};
            const uintptr_t size = ::getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                                       ? static_cast<uintptr_t>(limit.rlim_cur)
                                       : UsualStackSize;
            bounds.high = reinterpret_cast<uintptr_t>(__libc_stack_end);
            bounds.low = bounds.high > size ? bounds.high - size : 0;
            return bounds;
        }
        pthread_attr_t attributes;
        if (::pthread_getattr_np(::pthread_self(), &attributes) == 0) {
            void* address = nullptr;
            size_t size = 0;
            if (::pthread_attr_getstack(&attributes, &address, &size) == 0 && address) {
                bounds.low = reinterpret_cast<uintptr_t>(address);
                bounds.high = bounds.low + size;
            }
            ::pthread_attr_destroy(&attributes);
        }
    }
    return bounds;
}

// The calling thread's own object, made on first use (too large to be a thread-local itself).
template <class T>
T& perThread() {
    thread_local std::unique_ptr<T> own;
    if (!own) own = std::make_unique<T>();
    return *own;
}

// The program's own code, built with frame pointers: its executable segments.
struct CodeRanges {
    struct Range {
        uintptr_t low, high;
    };
    Range ranges[4]{};
    int count = 0;

    bool contain(const void* address) const {
        const auto at = reinterpret_cast<uintptr_t>(address);
        for (int i = 0; i < count; ++i)
            if (at >= ranges[i].low && at < ranges[i].high) return true;
        return false;
    }
};

const CodeRanges& programCode() {
    static const CodeRanges code = [] {
        CodeRanges found;
        // The first object the loader lists is the program.
        ::dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* argument) {
                auto* ranges = static_cast<CodeRanges*>(argument);
                for (int i = 0; i < info->dlpi_phnum && ranges->count < 4; ++i) {
                    const auto& header = info->dlpi_phdr[i];
                    if (header.p_type != PT_LOAD || !(header.p_flags & PF_X)) continue;
                    const uintptr_t low = info->dlpi_addr + header.p_vaddr;
                    ranges->ranges[ranges->count++] = {low, low + header.p_memsz};
                }
                return 1;
            },
            &found);
        return found;
    }();
    return code;
}

// The frames behind a frame the walk cannot go past, as the table-driven unwinder finds them, kept
// per thread by where the walk stopped: a log call site is met again and again, and unwinding costs
// far more than the rest of a record. A kept tail is used again only while every return address
// it holds is still in the stack where the unwinder found it.
class StackTails {
public:
    // Appends the frames behind `returnAddress`, which the walk read from the frame record at
    // `record`, up to `room` of them, less the first `skipped`.
    void append(std::vector<void*>& frames, void* returnAddress, uintptr_t record, size_t room, size_t skipped,
                const StackBounds& stack) {
        Tail& tail = tails_[(reinterpret_cast<uintptr_t>(returnAddress) ^ (record >> 4)) % TailCount];
        if (!(tail.returnAddress == returnAddress && tail.record == record && tail.room == room && holds(tail)))
            unwind(tail, returnAddress, record, room, stack);
        if (tail.count > skipped) frames.insert(frames.end(), tail.frames + skipped, tail.frames + tail.count);
    }

    static StackTails& current() { return perThread<StackTails>(); }

private:
    static constexpr size_t TailCount = 16;
    static constexpr size_t Deepest = 32;
    struct Tail {
        void* returnAddress = nullptr;
        uintptr_t record = 0;
        size_t room = 0;
        size_t count = 0;
        // Where each return address was read, or none when a tail may not be used again.
        bool checked = false;
        void* const* slots[Deepest];
        void* frames[Deepest];
    };

    static bool holds(const Tail& tail) {
        if (!tail.checked) return false;
        for (size_t i = 0; i < tail.count; ++i)
            if (*tail.slots[i] != tail.frames[i]) return false;
        return true;
    }

    struct Unwinding {
        void* returnAddress;
        uintptr_t record;
        Tail* tail;
        size_t room;
        const StackBounds* stack;
        bool found = false;
        bool slotsKnown = true;
    };

    static _Unwind_Reason_Code keep(struct _Unwind_Context* context, void* argument) {
        auto* u = static_cast<Unwinding*>(argument);
        const auto address = reinterpret_cast<void*>(_Unwind_GetIP(context));
        const uintptr_t cfa = _Unwind_GetCFA(context);
        if (!u->found) {
            // The frame the walk stopped in: the one whose return address it read, above its record.
            u->found = address == u->returnAddress && cfa > u->record;
            return _URC_NO_REASON;
        }
        if (!address || u->tail->count == std::min(u->room, Deepest)) return _URC_END_OF_STACK;
        // The context's CFA is that of the frame returning into it: its return address lies below.
        const uintptr_t slot = cfa - sizeof(void*);
        if (slot < u->stack->low || slot >= u->stack->high || *reinterpret_cast<void* const*>(slot) != address)
            u->slotsKnown = false;
        u->tail->slots[u->tail->count] = reinterpret_cast<void* const*>(slot);
        u->tail->frames[u->tail->count++] = address;
        return _URC_NO_REASON;
    }

    static void unwind(Tail& tail, void* returnAddress, uintptr_t record, size_t room, const StackBounds& stack) {
        tail.returnAddress = returnAddress;
        tail.record = record;
        tail.room = room;
        tail.count = 0;
        Unwinding u{returnAddress, record, &tail, room, &stack};
        _Unwind_Backtrace(keep, &u);
        tail.checked = u.found && u.slotsKnown && tail.count < Deepest;
        if (!u.found) tail.count = 0;
    }

    Tail tails_[TailCount];
};

}  // namespace

[[gnu::noinline]] std::vector<void*> captureCallStack(int skip, int maxFrames) {
    if (maxFrames <= 0) return {};
    skip = std::max(skip, 0);
    // Where this function returns to is the caller's frame, the first one kept.
    void* caller = __builtin_return_address(0);
    const StackBounds& stack = threadStackBounds();
    auto frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    // Our code keeps frame pointers: following them costs a few loads a frame, where the tables
    // cost far more than the rest of a log record. A frame outside this thread's stack (a
    // signal's own stack, a sanitizer's fake frames) is left to the unwinder.
    if (!FramePointerWalk || frame < stack.low || frame >= stack.high) return unwindCallStack(caller, skip, maxFrames);
    // Each frame record is {the caller's frame pointer, the return address}. Code built without
    // frame pointers leaves anything in that register, so a record is read only while it lies in
    // this thread's stack, aligned and above the one before, and only while the return address is
    // into the program's own code; from a frame of other code on, the unwinder goes on.
    constexpr uintptr_t record = 2 * sizeof(void*);
    // The first record is this function's own: it returns to the caller, or the frames are not laid
    // out as the walk expects.
    if (stack.high - frame < record || reinterpret_cast<void* const*>(frame)[1] != caller)
        return unwindCallStack(caller, skip, maxFrames);
    const CodeRanges& ownCode = programCode();
    std::vector<void*> frames;
    frames.reserve(static_cast<size_t>(std::min(maxFrames, 64)));
    const long long records = static_cast<long long>(skip) + maxFrames;
    for (long long depth = 0; depth < records; ++depth) {
        if (frame % sizeof(void*) != 0 || frame < stack.low || frame >= stack.high || stack.high - frame < record)
            break;
        const auto* words = reinterpret_cast<void* const*>(frame);
        void* returnAddress = words[1];
        if (!returnAddress) break;
        if (depth >= skip) frames.push_back(returnAddress);
        const auto next = reinterpret_cast<uintptr_t>(words[0]);
        if (!ownCode.contain(returnAddress) || next <= frame) {
            // Other code's frame, or a chain that ends before the stack does (code of ours that
            // keeps no frame pointer): the frames behind it come from the tables.
            const long long room = records - depth - 1;
            if (room > 0) {
                // The frames still skipped come first.
                const size_t skipped = static_cast<size_t>(std::max(0LL, skip - depth - 1));
                StackTails::current().append(frames, returnAddress, frame, static_cast<size_t>(room), skipped, stack);
            }
            break;
        }
        frame = next;
    }
    if (frames.size() > static_cast<size_t>(maxFrames)) frames.resize(static_cast<size_t>(maxFrames));
    return frames;
}

namespace {

struct FrameName {
    std::string image = "???";
    std::string symbol = "0x0";
    uintptr_t offset = 0;
};

FrameName nameOfFrame(void* frame) {
    FrameName name;
    Dl_info info{};
    const uintptr_t address = reinterpret_cast<uintptr_t>(frame);
    if (!symbolAtAddress(frame, info)) return name;
    if (info.dli_fname) {
        name.image = lastPathComponent(info.dli_fname);
    }
    if (info.dli_sname) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        name.symbol = status == 0 && demangled ? demangled : info.dli_sname;
        std::free(demangled);
        name.offset = address - reinterpret_cast<uintptr_t>(info.dli_saddr);
    } else if (info.dli_fbase) {
        name.symbol = format("0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(info.dli_fbase)));
        name.offset = address - reinterpret_cast<uintptr_t>(info.dli_fbase);
    }
    return name;
}

// A frame's line after its number ("<image> 0x<address> <symbol> + <offset>"), which depends on
// the address alone.
std::string frameLineTail(void* frame) {
    FrameName name = nameOfFrame(frame);
    return format("%-35s 0x%016lx %@ + %lu", name.image, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(frame)),
                  name.symbol, static_cast<unsigned long>(name.offset));
}

// A frame's line after its number, as it stands and as JSON string content (escaped, without
// quotes; none when the line is not UTF-8).
struct FrameLine {
    std::string tail;
    std::optional<std::string> json;
};

std::shared_ptr<const FrameLine> makeFrameLine(void* frame) {
    auto line = std::make_shared<FrameLine>();
    line->tail = frameLineTail(frame);
    std::string quoted;
    // Replacing ill-formed bytes line by line could differ from replacing them in the joined text.
    if (isValidUTF8(line->tail) && appendJSONString(quoted, line->tail))
        line->json = quoted.substr(1, quoted.size() - 2);
    return line;
}

// Lines of return addresses seen before: stacks of log records repeat the same call sites, and a
// lookup in the loaded images costs far more than the rest of a record. Bounded, so code that is
// loaded and unloaded cannot grow it without end.
class FrameLineCache {
public:
    std::shared_ptr<const FrameLine> line(void* frame) {
        {
            std::lock_guard lock(mutex_);
            if (auto found = lines_.find(frame); found != lines_.end()) return found->second;
        }
        auto line = makeFrameLine(frame);
        std::lock_guard lock(mutex_);
        if (lines_.size() >= Capacity) lines_.clear();
        return lines_.emplace(frame, std::move(line)).first->second;
    }

private:
    static constexpr size_t Capacity = 8192;
    std::mutex mutex_;
    std::unordered_map<void*, std::shared_ptr<const FrameLine>> lines_;
};

FrameLineCache& frameLines() {
    static auto* cache = new FrameLineCache;  // used by exception handlers until the process ends
    return *cache;
}

// Each thread's own recent lines in front of the shared cache, so that a stack's lines are found
// without taking its lock once per frame.
class ThreadFrameLines {
public:
    // Valid until the next call on this thread.
    const FrameLine& line(void* frame) {
        Slot& slot = slots_[(reinterpret_cast<uintptr_t>(frame) >> 2) % SlotCount];
        if (slot.frame != frame || !slot.line) {
            slot.line = frameLines().line(frame);
            slot.frame = frame;
        }
        return *slot.line;
    }

    static ThreadFrameLines& current() { return perThread<ThreadFrameLines>(); }

private:
    static constexpr size_t SlotCount = 512;
    struct Slot {
        void* frame = nullptr;
        std::shared_ptr<const FrameLine> line;
    };
    Slot slots_[SlotCount];
};

// Appends a frame's number, left-aligned in four columns as "%-4lu" writes it.
void appendFrameNumber(std::string& out, size_t number) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* first = end;
    do {
        *--first = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    const size_t length = static_cast<size_t>(end - first);
    out.append(first, length);
    if (length < 4) out.append(4 - length, ' ');
}

}  // namespace

std::vector<std::string> symbolicateCallStack(const std::vector<void*>& addresses) {
    std::vector<std::string> lines(addresses.size());
    auto& cache = ThreadFrameLines::current();
    for (size_t i = 0; i < addresses.size(); ++i) {
        std::string& line = lines[i];
        appendFrameNumber(line, i);
        line += cache.line(addresses[i]).tail;
    }
    return lines;
}

bool appendCallStackJSON(std::string& out, const std::vector<void*>& addresses, std::string_view before,
                         std::string_view after) {
    // A thread asks with the same pieces around each line every time: escaped once, not per stack.
    struct Pieces {
        std::string before, after, escapedBefore, escapedAfter;
        bool valid = false;
    };
    // The stack this thread wrote last, as written: a thread that logs from one place writes the
    // same return addresses again and again, and from other places often the same innermost
    // frames (the logging calls) or outermost ones.
    struct LastStack {
        std::vector<void*> addresses;
        std::string json;
        // Where each frame's text begins in it.
        std::vector<size_t> starts;
        bool valid = false;
    };
    struct Written {
        Pieces pieces;
        LastStack last;
    };
    thread_local Written written;
    Pieces& pieces = written.pieces;
    LastStack& last = written.last;
    if (!pieces.valid || pieces.before != before || pieces.after != after) {
        pieces.valid = false;
        last.valid = false;
        pieces.escapedBefore.clear();
        pieces.escapedAfter.clear();
        if (!isValidUTF8(before) || !isValidUTF8(after) || !appendJSONString(pieces.escapedBefore, before) ||
            !appendJSONString(pieces.escapedAfter, after))
            return false;
        pieces.before = before;
        pieces.after = after;
        pieces.valid = true;
    }
    // The frames the last stack has under the same numbers: the innermost ones (a log call's own
    // helpers) and, at the same depth, the outermost ones. Only those between are made.
    if (last.valid && last.addresses == addresses) {
        out += last.json;
        return true;
    }
    const size_t count = addresses.size();
    const size_t lastCount = last.valid ? last.addresses.size() : 0;
    size_t inner = 0;
    while (inner < count && inner < lastCount && addresses[inner] == last.addresses[inner]) ++inner;
    size_t outer = 0;
    if (lastCount == count)
        while (outer < count - inner && addresses[count - 1 - outer] == last.addresses[count - 1 - outer]) ++outer;
    const size_t made = count - outer;
    // The last stack's text of the frames this one makes anew, between its quotes.
    const size_t oldFrom = !last.valid ? 1 : inner < lastCount ? last.starts[inner] : last.json.size() - 1;
    const size_t oldTo = !last.valid ? 1 : outer ? last.starts[made] : last.json.size() - 1;
    const std::string_view open(pieces.escapedBefore.data() + 1, pieces.escapedBefore.size() - 2);
    const std::string_view close(pieces.escapedAfter.data() + 1, pieces.escapedAfter.size() - 2);
    auto& cache = ThreadFrameLines::current();
    const size_t mark = out.size();
    if (last.valid)
        out.append(last.json, 0, oldFrom);
    else
        out += '"';
    last.starts.resize(count);
    for (size_t i = inner; i < made; ++i) {
        const FrameLine& line = cache.line(addresses[i]);
        if (!line.json) {
            out.resize(mark);
            last.valid = false;
            return false;
        }
        last.starts[i] = out.size() - mark;
        out += open;
        appendFrameNumber(out, i);
        out += *line.json;
        out += close;
    }
    const size_t newTo = out.size() - mark;
    if (last.valid) {
        out.append(last.json, oldTo, std::string::npos);
        last.json.replace(oldFrom, oldTo - oldFrom, out, mark + oldFrom, newTo - oldFrom);
        for (size_t i = made; i < count; ++i) last.starts[i] = last.starts[i] - oldTo + newTo;
    } else {
        out += '"';
        last.json.assign(out, mark, std::string::npos);
    }
    last.addresses = addresses;
    last.valid = true;
    return true;
}

Exception::Exception(std::string name, std::string reason, Value userInfo)
    : name_(std::move(name)),
      reason_(std::move(reason)),
      userInfo_(userInfo.is_object() ? std::move(userInfo) : Value::object()),
      callStack_(captureCallStack(1)),
      what_(name_ + ": " + reason_) {}

std::vector<std::string> Exception::callStackSymbols() const { return symbolicateCallStack(callStack_); }

void setUncaughtExceptionHandler(UncaughtExceptionHandler handler) {
    std::lock_guard lock(handlerMutex);
    currentHandler() = std::move(handler);
}

UncaughtExceptionHandler uncaughtExceptionHandler() {
    std::lock_guard lock(handlerMutex);
    return currentHandler();
}

void terminateWithUncaughtException(const Exception& exception) {
    if (auto handler = uncaughtExceptionHandler()) handler(exception);
    log(format("*** Terminating app due to uncaught exception '%@', reason: '%@'", exception.name(),
               exception.reason()));
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

Exception exceptionFrom(const std::exception& e) {
    if (auto platform = dynamic_cast<const Exception*>(&e)) return *platform;
    return Exception("NSGenericException", e.what());
}

}  // namespace base
