#include "Platform/Components/CrashReporter/CrashLogFormatter.h"

#include "Platform/Components/CrashReporter/ProcessSnapshot.h"
#include "Platform/Foundation/Format.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace crash {

namespace {

std::string dateText(std::chrono::system_clock::time_point timestamp) {
    using namespace std::chrono;
    auto millis = duration_cast<milliseconds>(timestamp.time_since_epoch()).count();
    // Rounded down, so that a time before 1970 still shows three positive digits of milliseconds.
    std::int64_t remainder = (millis % 1000 + 1000) % 1000;
    std::time_t seconds = static_cast<std::time_t>((millis - remainder) / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
    return base::format("%s.%03ld +0000", stamp, static_cast<long>(remainder));
}

std::string demangled(const char* name) {
    int status = 0;
    char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && text ? text : name;
    std::free(text);
    return result;
}

// Looks frames up in this process: the crashed process laid its images out elsewhere, so each frame
// is moved by its image's offset into the same image here. An image counts as the same when it has
// the same path and the same mapped size (a rebuilt file would give wrong names).
class Symbolicator {
public:
    Symbolicator() : loaded_(detail::currentImages()) {}

    // "name + offset", or nothing when the frame's image is not loaded here or has no symbol there.
    std::optional<std::string> symbolFor(const CrashReport::BinaryImage& image, std::uint64_t imageOffset,
                                         bool isReturnAddress) const {
        for (const auto& here : loaded_) {
            if (here.path != image.path || here.size != image.size) continue;
            std::uint64_t address = here.baseAddress + imageOffset;
            // A return address may already be past the end of its calling function.
            std::uint64_t probe = isReturnAddress && address > 0 ? address - 1 : address;
            Dl_info info{};
            if (dladdr(reinterpret_cast<void*>(probe), &info) == 0 || !info.dli_sname || !info.dli_saddr)
                return std::nullopt;
            return base::format("%@ + %lu", demangled(info.dli_sname),
                                static_cast<unsigned long>(address - reinterpret_cast<std::uint64_t>(info.dli_saddr)));
        }
        return std::nullopt;
    }

private:
    std::vector<CrashReport::BinaryImage> loaded_;
};

std::string frameLine(const CrashReport& report, size_t index, const CrashReport::Frame& frame,
                      const Symbolicator* symbolicator, bool isReturnAddress) {
    std::string imageName = "???";
    std::string location = base::format("0x0 + %lu", static_cast<unsigned long>(frame.address));
    if (frame.imageIndex) {
        const auto& image = report.images()[*frame.imageIndex];
        imageName = image.name();
        location = base::format("0x%lx + %lu", static_cast<unsigned long>(image.baseAddress),
                                static_cast<unsigned long>(frame.imageOffset));
        if (symbolicator) {
            if (auto symbol = symbolicator->symbolFor(image, frame.imageOffset, isReturnAddress)) location = *symbol;
        }
    }
    return base::format("%-4lu%-35s 0x%016lx %@\n", static_cast<unsigned long>(index), imageName,
                        static_cast<unsigned long>(frame.address), location);
}

}  // namespace

std::string formatCrashLog(const CrashReport& report) {
    const auto& process = report.process();
    const auto& system = report.system();
    std::string text;
    text += base::format("Process:         %@ [%d]\n", process.name, process.pid);
    text += base::format("Path:            %@\n", process.path);
    text += base::format("Identifier:      %@\n", process.name);
    text += base::format("Code Type:       %@\n", system.machine);
    text += base::format("Parent Process:  %@ [%d]\n", process.parentName.empty() ? "???" : process.parentName,
                         process.parentPid);
    text += "\n";
    text += base::format("Date/Time:       %@\n", dateText(system.timestamp));
    text += base::format("OS Version:      %@ %@\n", system.osName, system.osVersion);
    text += "\n";

    const CrashReport::Thread* crashed = report.crashedThread();
    if (const auto& signal = report.signal()) {
        text += base::format("Exception Type:  %@\n", signal->name);
        text += base::format("Exception Codes: %@ at 0x%lx\n", signal->codeName,
                             static_cast<unsigned long>(signal->address));
    } else {
        // A recorded exception has no signal of its own: the platform ends such a process with SIGABRT.
        text += "Exception Type:  SIGABRT\n";
        text += "Exception Codes: #0 at 0x0\n";
    }
    text += base::format("Crashed Thread:  %u\n", crashed ? crashed->number : 0u);
    text += "\n";

    if (const auto& exception = report.exception()) {
        text += "Application Specific Information:\n";
        text += base::format("*** Terminating app due to uncaught exception '%@', reason: '%@'\n", exception->name,
                             exception->reason);
        text += "\n";
    }

    std::optional<Symbolicator> symbolicator;
    if (report.symbolicationStrategy() != SymbolicationNone) symbolicator.emplace();
    for (const auto& thread : report.threads()) {
        text += base::format(thread.crashed ? "Thread %u Crashed:\n" : "Thread %u:\n", thread.number);
        for (size_t i = 0; i < thread.frames.size(); ++i) {
            // A signal's first frame is the interrupted instruction; every other frame is a return address.
            bool isReturnAddress = !(i == 0 && report.signal() && !report.hasExceptionInfo());
            text += frameLine(report, i, thread.frames[i], symbolicator ? &*symbolicator : nullptr, isReturnAddress);
        }
        text += "\n";
    }

    text += "Binary Images:\n";
    for (const auto& image : report.images()) {
        text += base::format("%18s - %18s %@ %@  %@\n",
                             base::format("0x%lx", static_cast<unsigned long>(image.baseAddress)),
                             base::format("0x%lx", static_cast<unsigned long>(image.baseAddress + image.size - 1)),
                             image.name(), system.machine, image.path);
    }
    return text;
}

}  // namespace crash
