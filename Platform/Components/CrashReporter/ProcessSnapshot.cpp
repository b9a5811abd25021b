/*
 * Gathers facts about the process and the system from /proc, uname and the clock, turns memory
 * maps and signal numbers into report values, and reads, replaces and deletes the report files.
 * The functions share no mutable state; what ties them together is their error handling. A file
 * helper returns false and fills an optional error, and errno is passed on as a number because
 * later calls may change it. The code allocates freely, so it belongs to normal execution and not
 * to a signal handler.
 */
#include "Platform/Components/CrashReporter/ProcessSnapshot.h"

#include "Platform/Foundation/Format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace crash::detail {

namespace {

// Reads until the stream ends instead of asking for a size first, because /proc files report a
// size of zero. A file that cannot be opened gives an empty string.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

std::string executablePath() {
    char buffer[PATH_MAX];
    // readlink does not terminate what it writes, so the string is built from the returned length.
    // A failure gives an empty path.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// write may accept fewer bytes than asked: if 4096 of 10000 are taken, the loop goes on with the
// remaining 5904. An interrupted call is repeated, and empty input succeeds without a write.
bool writeAll(int fd, const std::uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Collects one span per load of a file, then keeps the spans with executable code. For example,
// /lib/a.so mapped at 1000-2000 with offset 0 and r--p, then at 2000-5000 with offset 1000 and
// r-xp, gives one image with base 0x1000 and size 0x4000. Lines that do not parse are skipped, so
// a damaged map still yields its other images.
std::vector<CrashReport::BinaryImage> imagesFromMemoryMap(std::string_view maps) {
    struct Span {
        std::string path;
        std::uint64_t start = 0, end = 0;
        bool executable = false;
    };
    // The maps text is in address order. A load of a file begins with its mapping at file offset 0
    // and goes on through the same file's next mappings, anonymous ones (its zeroed data) between
    // them; another file's mapping or a new offset 0 ends it. A file mapped again elsewhere (read
    // by a symboliser, say) is a span of its own, not a stretch of the first one.
    std::vector<Span> spans;
    std::istringstream lines{std::string(maps)};
    std::string line;
    while (std::getline(lines, line)) {
        // "start-end perms offset dev inode   path"; the path may hold spaces.
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode;
        if (!(fields >> range >> perms >> offset >> device >> inode)) continue;
        std::string path;
        // Skipping the padding first leaves the path whole, inner spaces included. On a line
        // without a path the read fails and path stays empty.
        std::getline(fields >> std::ws, path);
        if (path.empty() || path.front() != '/') continue;  // anonymous memory, [stack], [vdso]
        constexpr std::string_view deleted = " (deleted)";
        // Linux adds this suffix when the file was unlinked while still mapped. Without the cut,
        // the image would carry a path that never existed.
        if (path.ends_with(deleted)) path.resize(path.size() - deleted.size());
        size_t dash = range.find('-');
        if (dash == std::string::npos) continue;
        std::uint64_t start = 0, end = 0, fileOffset = 0;
        try {
            // stoull throws on text that is not a number and on values too large for it; both end
            // in the catch below and cost only this line.
            start = std::stoull(range.substr(0, dash), nullptr, 16);
            end = std::stoull(range.substr(dash + 1), nullptr, 16);
            fileOffset = std::stoull(offset, nullptr, 16);
        } catch (const std::exception&) {
            continue;
        }
        // Keeps the size computed below, end minus start, from being zero or wrapping around.
        if (end <= start) continue;
        bool executable = perms.find('x') != std::string::npos;
        // Only the latest span can grow. The comparison with its end rejects overlapping or
        // backward lines, which could otherwise pull the end below an address already covered.
        if (!spans.empty() && fileOffset != 0 && spans.back().path == path && start >= spans.back().end) {
            spans.back().end = end;
            // One executable mapping marks the whole span, while its start stays at the offset 0
            // mapping, which is often only readable.
            spans.back().executable = spans.back().executable || executable;
        } else {
            spans.push_back({path, start, end, executable});
        }
    }
    std::vector<CrashReport::BinaryImage> images;
    for (const auto& span : spans) {
        if (span.executable) images.push_back({span.start, span.end - span.start, span.path});
    }
    std::sort(images.begin(), images.end(), [](const auto& a, const auto& b) { return a.baseAddress < b.baseAddress; });
    return images;
}

std::vector<CrashReport::BinaryImage> currentImages() { return imagesFromMemoryMap(readText("/proc/self/maps")); }

CrashReport::SystemInfo currentSystemInfo() {
    CrashReport::SystemInfo info;
    struct utsname names {};
    if (::uname(&names) == 0) {
        info.osName = names.sysname;
        // Release and build string together, in the form "6.1.0 (#1 SMP)".
        info.osVersion = base::format("%s (%s)", names.release, names.version);
        info.machine = names.machine;
    }
    // Cut to whole milliseconds, so a time stored that way comes back equal through
    // timeFromMilliseconds.
    info.timestamp = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    return info;
}

// The clamp has to come before the conversion to the clock's own unit, since that multiplication
// is what would overflow. With a nanosecond clock the upper limit is 9223372036854 milliseconds.
std::chrono::system_clock::time_point timeFromMilliseconds(std::int64_t milliseconds) {
    using namespace std::chrono;
    constexpr auto latest = duration_cast<std::chrono::milliseconds>(system_clock::duration::max()).count();
    constexpr auto earliest = duration_cast<std::chrono::milliseconds>(system_clock::duration::min()).count();
    return system_clock::time_point(
        std::chrono::milliseconds(std::clamp<std::int64_t>(milliseconds, earliest, latest)));
}

std::chrono::system_clock::time_point timeFromSeconds(std::int64_t seconds, std::int64_t nanoseconds) {
    // Within these bounds seconds * 1000 plus the nanoseconds' milliseconds cannot overflow; past
    // them the result is clamped anyway.
    constexpr std::int64_t bound = INT64_MAX / 2000;
    // 1700000000 seconds and 250999999 nanoseconds give 1700000000250 milliseconds; the division
    // drops the rest.
    return timeFromMilliseconds(std::clamp(seconds, -bound, bound) * 1000 + nanoseconds / 1000000);
}

CrashReport::ProcessInfo currentProcessInfo() {
    CrashReport::ProcessInfo info;
    info.path = executablePath();
    // Uses the naming rule of BinaryImage, so the process and its main image get the same name.
    info.name = CrashReport::BinaryImage{0, 0, info.path}.name();
    info.pid = static_cast<int>(::getpid());
    info.parentPid = static_cast<int>(::getppid());
    // The kernel ends comm with a newline, hence the trimming. If the parent's entry cannot be
    // read, the name is empty.
    info.parentName = trimmed(readText(base::format("/proc/%d/comm", info.parentPid)));
    return info;
}

std::string signalName(int signal) {
    switch (signal) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGILL: return "SIGILL";
        case SIGFPE: return "SIGFPE";
        case SIGABRT: return "SIGABRT";
        case SIGTRAP: return "SIGTRAP";
        default: return base::format("SIG%d", signal);
    }
}

// The order of the checks matters: sender codes first, then SI_KERNEL, which is positive but not
// tied to one signal, then the table. Code 1 is SEGV_MAPERR for SIGSEGV but FPE_INTDIV for SIGFPE,
// so the table is searched by both numbers. An unknown code 99 becomes "#99".
std::string signalCodeName(int signal, int code) {
    // Codes above zero mean one thing per signal; the others say who sent the signal.
    if (code <= 0) {
        switch (code) {
            case SI_USER: return "SI_USER";
            case SI_QUEUE: return "SI_QUEUE";
            case SI_TIMER: return "SI_TIMER";
            case SI_MESGQ: return "SI_MESGQ";
            case SI_ASYNCIO: return "SI_ASYNCIO";
            case SI_SIGIO: return "SI_SIGIO";
            case SI_TKILL: return "SI_TKILL";
            default: return base::format("#%d", code);
        }
    }
    if (code == SI_KERNEL) return "SI_KERNEL";
    struct Name {
        int signal, code;
        const char* name;
    };
    static constexpr Name names[] = {
        {SIGSEGV, SEGV_MAPERR, "SEGV_MAPERR"}, {SIGSEGV, SEGV_ACCERR, "SEGV_ACCERR"},
        {SIGBUS, BUS_ADRALN, "BUS_ADRALN"},    {SIGBUS, BUS_ADRERR, "BUS_ADRERR"},
        {SIGBUS, BUS_OBJERR, "BUS_OBJERR"},    {SIGILL, ILL_ILLOPC, "ILL_ILLOPC"},
        {SIGILL, ILL_ILLOPN, "ILL_ILLOPN"},    {SIGILL, ILL_ILLADR, "ILL_ILLADR"},
        {SIGILL, ILL_ILLTRP, "ILL_ILLTRP"},    {SIGILL, ILL_PRVOPC, "ILL_PRVOPC"},
        {SIGILL, ILL_PRVREG, "ILL_PRVREG"},    {SIGILL, ILL_COPROC, "ILL_COPROC"},
        {SIGILL, ILL_BADSTK, "ILL_BADSTK"},    {SIGFPE, FPE_INTDIV, "FPE_INTDIV"},
        {SIGFPE, FPE_INTOVF, "FPE_INTOVF"},    {SIGFPE, FPE_FLTDIV, "FPE_FLTDIV"},
        {SIGFPE, FPE_FLTOVF, "FPE_FLTOVF"},    {SIGFPE, FPE_FLTUND, "FPE_FLTUND"},
        {SIGFPE, FPE_FLTRES, "FPE_FLTRES"},    {SIGFPE, FPE_FLTINV, "FPE_FLTINV"},
        {SIGFPE, FPE_FLTSUB, "FPE_FLTSUB"},    {SIGTRAP, TRAP_BRKPT, "TRAP_BRKPT"},
        {SIGTRAP, TRAP_TRACE, "TRAP_TRACE"},
    };
    for (const auto& n : names) {
        if (n.signal == signal && n.code == code) return n.name;
    }
    return base::format("#%d", code);
}

base::ErrorPtr makeError(long code, const std::string& description) {
    return std::make_shared<base::Error>(ErrorDomain, code, base::Value{{base::LocalizedDescriptionKey, description}});
}

// The error's code is the general operating system one; the errno value survives only as text in
// the description.
base::ErrorPtr osError(const std::string& what, const std::string& path, int error) {
    return makeError(ErrorCodeOperatingSystem, base::format("%@ %@: %s", what, path, std::strerror(error)));
}

void setError(base::ErrorPtr* out, base::ErrorPtr error) {
    if (out) *out = std::move(error);
}

// Any stat failure counts as absent, a directory that may not be searched included. A directory at
// the path counts as existing.
bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// A missing file gets its own error code, so callers can tell "nothing pending" from a real
// failure. After a failed read, bytes may hold the part read so far.
bool readFile(const std::string& path, std::vector<std::uint8_t>& bytes, base::ErrorPtr* error) {
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, errno == ENOENT ? makeError(ErrorCodeNoPendingReport, "There is no pending crash report.")
                                        : osError("Cannot open", path, errno));
        return false;
    }
    std::uint8_t buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first because close may overwrite errno.
            int saved = errno;
            ::close(fd);
            setError(error, osError("Cannot read", path, saved));
            return false;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return true;
}

bool writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, base::ErrorPtr* error) {
    // Same directory as the target, because rename cannot move a file across file systems.
    std::string temporary = path + ".tmp";
    // O_TRUNC discards what an interrupted earlier write left behind; 0600 lets only the owner
    // read the report.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        setError(error, osError("Cannot create", temporary, errno));
        return false;
    }
    // The data must reach the disk before the rename; otherwise a power loss could leave the final
    // name on an empty or partial file.
    bool written = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    int saved = errno;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        // When the write succeeded, the failure came from rename, so its errno replaces the one
        // saved earlier. Either is taken before unlink can change it.
        if (written) saved = errno;
        ::unlink(temporary.c_str());
        setError(error, osError("Cannot write", path, saved));
        return false;
    }
    return true;
}

bool removeFile(const std::string& path, base::ErrorPtr* error) {
    // A file already gone counts as deleted, so calling this twice succeeds.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    setError(error, osError("Cannot delete", path, errno));
    return false;
}

}  // namespace crash::detail
