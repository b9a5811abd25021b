/*
 * Converts a crash report between its in-memory form and packed protobuf bytes, and ties frame
 * addresses to binary images. The constructor does that matching, so reports built from a live
 * process, a raw signal record or decoded bytes all get it the same way. The packed form therefore
 * carries bare frame addresses, and parse() hands them to the constructor to recover image indexes
 * and offsets. An absent signal or exception stays absent through packing and parsing.
 */
#include "Platform/Components/CrashReporter/CrashReport.h"

#include "Platform/Components/CrashReporter/CrashReport.pb-c.h"
#include "Platform/Components/CrashReporter/ProcessSnapshot.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Format.h"

#include <algorithm>

namespace crash {

namespace {

// data() writes this number and parse() accepts no other, so raising it makes report files already
// on disk unreadable.
constexpr std::uint32_t ReportFormatVersion = 1;

// A string field missing from the message may arrive as null, which std::string cannot be built
// from; it becomes empty text instead.
std::string text(const char* s) { return s ? std::string(s) : std::string(); }
// protobuf-c takes mutable C strings but does not change them when packing.
char* cText(const std::string& s) { return const_cast<char*>(s.c_str()); }

// Anything finer than a millisecond is dropped, so a time taken from a nanosecond clock does not
// come back exactly after packing and parsing.
std::int64_t millisecondsSince1970(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace

std::string CrashReport::BinaryImage::name() const { return std::string(base::lastPathComponent(path)); }

CrashReport::CrashReport(SystemInfo system, ProcessInfo process, std::optional<SignalInfo> signal,
                         std::optional<ExceptionInfo> exception, std::vector<Thread> threads,
                         std::vector<BinaryImage> images, SymbolicationStrategy symbolicationStrategy)
    : system_(std::move(system)),
      process_(std::move(process)),
      signal_(std::move(signal)),
      exception_(std::move(exception)),
      threads_(std::move(threads)),
      images_(std::move(images)),
      symbolicationStrategy_(symbolicationStrategy) {
    // Works on the members, since the parameters have been moved from by now. Any index or offset
    // the caller supplied is discarded. For an image at 0x1000 of size 0x200, address 0x11f0 gets
    // offset 0x1f0, while 0x1200 is just past the end and stays without an image. Should images
    // overlap, the first in the list wins. The indexes stay valid because no method changes
    // images_ later.
    for (auto& thread : threads_) {
        for (auto& frame : thread.frames) {
            frame.imageIndex.reset();
            frame.imageOffset = 0;
            for (size_t i = 0; i < images_.size(); ++i) {
                if (images_[i].contains(frame.address)) {
                    frame.imageIndex = i;
                    frame.imageOffset = frame.address - images_[i].baseAddress;
                    break;
                }
            }
        }
    }
}

// The pointer leads into this report's own thread list, so it must not outlive the report. It is
// null when no thread is marked as crashed.
const CrashReport::Thread* CrashReport::crashedThread() const {
    auto it = std::find_if(threads_.begin(), threads_.end(), [](const Thread& t) { return t.crashed; });
    return it == threads_.end() ? nullptr : &*it;
}

std::string CrashReport::description() const {
    if (exception_) return base::format("<CrashReport: %@: %@>", exception_->name, exception_->reason);
    if (signal_) return base::format("<CrashReport: %@ %@>", signal_->name, signal_->codeName);
    return "<CrashReport>";
}

// The message structs borrow rather than copy: their pointers lead into this report's strings and
// into the local vectors below. All of these must stay alive and unmoved until the pack call has
// finished.
std::vector<std::uint8_t> CrashReport::data() const {
    Crash__SystemInfo system = CRASH__SYSTEM_INFO__INIT;
    system.os_name = cText(system_.osName);
    system.os_version = cText(system_.osVersion);
    system.machine = cText(system_.machine);
    system.timestamp_ms = millisecondsSince1970(system_.timestamp);

    Crash__ProcessInfo process = CRASH__PROCESS_INFO__INIT;
    process.name = cText(process_.name);
    process.path = cText(process_.path);
    process.pid = process_.pid;
    process.parent_pid = process_.parentPid;
    process.parent_name = cText(process_.parentName);

    Crash__SignalInfo signal = CRASH__SIGNAL_INFO__INIT;
    if (signal_) {
        signal.number = signal_->number;
        signal.name = cText(signal_->name);
        signal.code = signal_->code;
        signal.code_name = cText(signal_->codeName);
        signal.address = signal_->address;
    }
    Crash__ExceptionInfo exception = CRASH__EXCEPTION_INFO__INIT;
    if (exception_) {
        exception.name = cText(exception_->name);
        exception.reason = cText(exception_->reason);
    }

    // Sized in full before the loop, because threadPointers keeps the address of each element and
    // growing the vector would leave those pointers dangling. The images vector below follows the
    // same rule.
    std::vector<Crash__Thread> threads(threads_.size());
    std::vector<std::vector<std::uint64_t>> frames(threads_.size());
    std::vector<Crash__Thread*> threadPointers;
    for (size_t i = 0; i < threads_.size(); ++i) {
        crash__thread__init(&threads[i]);
        threads[i].number = threads_[i].number;
        threads[i].crashed = threads_[i].crashed;
        for (const auto& frame : threads_[i].frames) frames[i].push_back(frame.address);
        // Taken after the last push_back for this thread, since a later one could move the buffer
        // that data() points to.
        threads[i].n_frames = frames[i].size();
        threads[i].frames = frames[i].data();
        threadPointers.push_back(&threads[i]);
    }
    std::vector<Crash__BinaryImage> images(images_.size());
    std::vector<Crash__BinaryImage*> imagePointers;
    for (size_t i = 0; i < images_.size(); ++i) {
        crash__binary_image__init(&images[i]);
        images[i].base_address = images_[i].baseAddress;
        images[i].size = images_[i].size;
        images[i].path = cText(images_[i].path);
        imagePointers.push_back(&images[i]);
    }

    Crash__Report report = CRASH__REPORT__INIT;
    report.format_version = ReportFormatVersion;
    report.system = &system;
    report.process = &process;
    // A null pointer leaves the submessage out, which parse() turns back into an empty optional.
    // Pointing at the initialised but unfilled struct would make a report without a signal look as
    // if it had one.
    report.signal = signal_ ? &signal : nullptr;
    report.exception = exception_ ? &exception : nullptr;
    report.n_threads = threadPointers.size();
    report.threads = threadPointers.data();
    report.n_images = imagePointers.size();
    report.images = imagePointers.data();
    report.symbolication_strategy = symbolicationStrategy_;

    // The pack call writes without being told the buffer's size, so the buffer must first be given
    // exactly the computed length.
    std::vector<std::uint8_t> bytes(crash__report__get_packed_size(&report));
    crash__report__pack(&report, bytes.data());
    return bytes;
}

std::shared_ptr<CrashReport> CrashReport::parse(std::span<const std::uint8_t> data, base::ErrorPtr* error) {
    // Empty input skips the decoder and takes the same error path as malformed bytes. The unpacked
    // message belongs to this function, so each return after this point has to free it first.
    Crash__Report* packed = data.empty() ? nullptr : crash__report__unpack(nullptr, data.size(), data.data());
    if (!packed) {
        detail::setError(error, detail::makeError(ErrorCodeInvalidData, "The crash report data could not be decoded."));
        return nullptr;
    }
    if (packed->format_version != ReportFormatVersion) {
        // Copied out because the error text needs the version after the message has been freed.
        auto version = packed->format_version;
        crash__report__free_unpacked(packed, nullptr);
        detail::setError(
            error, detail::makeError(ErrorCodeInvalidData, base::format("Unknown crash report version %u.", version)));
        return nullptr;
    }

    SystemInfo system;
    // A report without this part is still accepted: the strings stay empty and the timestamp stays
    // at 1970.
    if (const auto* s = packed->system) {
        system = {text(s->os_name), text(s->os_version), text(s->machine),
                  detail::timeFromMilliseconds(s->timestamp_ms)};
    }
    ProcessInfo process;
    if (const auto* p = packed->process) {
        process = {text(p->name), text(p->path), p->pid, p->parent_pid, text(p->parent_name)};
    }
    std::optional<SignalInfo> signal;
    if (const auto* s = packed->signal)
        signal = SignalInfo{s->number, text(s->name), s->code, text(s->code_name), s->address};
    std::optional<ExceptionInfo> exception;
    if (const auto* e = packed->exception) exception = ExceptionInfo{text(e->name), text(e->reason)};
    std::vector<Thread> threads;
    for (size_t i = 0; i < packed->n_threads; ++i) {
        const auto* t = packed->threads[i];
        Thread thread{t->number, t->crashed != 0, {}};
        // Just the address is known here; the image index and offset are placeholders that the
        // constructor fills in.
        for (size_t f = 0; f < t->n_frames; ++f) thread.frames.push_back({t->frames[f], std::nullopt, 0});
        threads.push_back(std::move(thread));
    }
    std::vector<BinaryImage> images;
    for (size_t i = 0; i < packed->n_images; ++i) {
        const auto* image = packed->images[i];
        images.push_back({image->base_address, image->size, text(image->path)});
    }
    // Read before the message is freed. By then text() has copied the strings and the loops have
    // copied the numbers, so nothing passed on below points into the message.
    auto strategy = packed->symbolication_strategy;
    crash__report__free_unpacked(packed, nullptr);
    return std::make_shared<CrashReport>(std::move(system), std::move(process), std::move(signal), std::move(exception),
                                         std::move(threads), std::move(images), strategy);
}

}  // namespace crash
