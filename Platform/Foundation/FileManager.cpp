/*
 * Carries out file operations on paths with POSIX calls and std::filesystem, and reports failures
 * through fail and none, which fill the optional error. File contents are written by
 * writeAtomically, which builds a file beside the target and renames it into place. Between
 * holdFlushes and releaseHeldFlushes, its disk flushes and the removals asked for through
 * removeItemAtPathAfterLaunch collect in one mutex-guarded record. Whoever takes that record, the
 * release or the exit step, ends the holding and does the work outside the lock.
 */
#include "Platform/Foundation/FileManager.h"

#include "Platform/Foundation/ProcessExit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <system_error>

namespace base {

namespace fs = std::filesystem;

ErrorPtr posixError(int code, const std::string& path) {
    Value info = Value::object();
    info[LocalizedDescriptionKey] = std::system_category().message(code);
    // With an empty path the key is left out, so a reader of the error must allow for its absence.
    if (!path.empty()) info[FilePathErrorKey] = path;
    return std::make_shared<Error>(POSIXErrorDomain, code, std::move(info));
}

namespace {

// Answers false so that a caller can report and return in one statement. The code is passed by
// value, so an errno given here is read before building the error can change it.
bool fail(ErrorPtr* error, int code, const std::string& path) {
    if (error) *error = posixError(code, path);
    return false;
}

// The counterpart of fail for calls that answer an optional; T has to be named by the caller,
// since no argument reveals it.
template <typename T>
std::optional<T> none(ErrorPtr* error, int code, const std::string& path) {
    fail(error, code, path);
    return std::nullopt;
}

// Keeps a reported failure from carrying code 0, which would read as success.
int codeOf(const std::error_code& ec) { return ec.value() ? ec.value() : EIO; }

// Guards the rename hook, which a test may replace while other threads are writing.
std::mutex& hookMutex() {
    static std::mutex mutex;
    return mutex;
}
FileManager::RenameHook& renameHook() {
    static FileManager::RenameHook& hook =
        *new FileManager::RenameHook;  // never destroyed: threads read it while the process quits
    return hook;
}

// Repeats until every byte is taken, because write may accept only some of them. On false, errno
// still holds the cause, which writeAtomically passes on.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Reads at most `limit` bytes (everything when limit is none) from an open descriptor.
bool readAll(int fd, std::optional<size_t> limit, std::string& out) {
    char buffer[65536];
    while (!limit || out.size() < *limit) {
        size_t want = sizeof buffer;
        // With a limit of 70000, the first request is for 65536 bytes and the second for at most
        // 4464, so the result never exceeds the limit. A limit of 0 reads nothing and succeeds.
        if (limit) want = std::min(want, *limit - out.size());
        ssize_t n = ::read(fd, buffer, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

std::optional<std::string> readRegularFile(const std::string& path, std::optional<size_t> limit, ErrorPtr* error) {
    // Non-blocking so that a FIFO at the path cannot hang the caller; regular files ignore the flag.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return none<std::string>(error, errno, path);
    struct stat info {};
    // The checks run in order: a failed fstat gives its errno, a folder EISDIR, a regular file 0,
    // and other kinds, such as a FIFO or a device, EINVAL. Asking the open descriptor rather than
    // the path means the file tested is the file read.
    int code = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : S_ISREG(info.st_mode) ? 0 : EINVAL;
    if (code != 0) {
        ::close(fd);
        return none<std::string>(error, code, path);
    }
    std::string out;
    // The size only saves reallocations. Reading still goes on to the end of the file or the
    // limit, so a file that grows or reports size 0 is read properly.
    if (info.st_size > 0) out.reserve(limit ? std::min<size_t>(*limit, info.st_size) : info.st_size);
    bool ok = readAll(fd, limit, out);
    // Saved before close, which may overwrite errno; it has meaning only when ok is false.
    code = errno;
    ::close(fd);
    if (!ok) return none<std::string>(error, code, path);
    return out;
}

// Uses lstat, so a symbolic link whose target is gone still counts as something, unlike in
// fileExistsAtPath.
bool somethingAt(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Builds a name such as ".a.txt.aside-0000beef" for "a.txt". Each thread has its own generator, so
// no lock is needed. Names can still collide, which writeAtomically handles by trying again.
std::string asideName(const fs::path& target) {
    thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<unsigned long>(::getpid())};
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".aside-%08lx", static_cast<unsigned long>(random() & 0xffffffffUL));
    // Keep the aside name within the file system's 255-byte limit for long target names.
    std::string stem = target.filename().string().substr(0, 200);
    // At most 1 + 200 + 15 = 216 bytes.
    return "." + stem + suffix;
}

// Flushes what the path names (a file, or with O_DIRECTORY a folder's names) to the disk.
void syncPath(const char* path, int flags = 0) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | flags);
    // Flushing here is best effort: the file may have been removed or renamed since it was noted,
    // and no caller is told.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A bare name such as "a.txt" has an empty parent path, which stands for the current folder.
void syncFolder(const fs::path& folder) { syncPath(folder.empty() ? "." : folder.c_str(), O_DIRECTORY); }

struct HeldRemoval {
    std::string path;
    std::function<void()> afterwards;
};

// The flushes put off while a program launches: the files, and the folders that got new names;
// and the removals put off with them.
struct HeldFlushes {
    // Guards all the fields below. It is held only to note or take entries, never during disk
    // work.
    std::mutex mutex;
    bool holding = false;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::vector<HeldRemoval> removals;
};

HeldFlushes& heldFlushes() {
    static HeldFlushes& held = *new HeldFlushes;  // never destroyed: the exit's step reads it
    return held;
}

// Files go before folders, so that a name is flushed after the bytes it leads to.
void flushFiles(const std::vector<std::string>& files, const std::vector<std::string>& folders) {
    for (const auto& file : files) syncPath(file.c_str());
    for (const auto& folder : folders) syncFolder(folder);
}

// Calls afterwards even when the removal failed, so the callback cannot take the item to be gone.
void removeNow(const std::string& path, const std::function<void()>& afterwards) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
    if (afterwards) afterwards();
}

void doHeld(const std::vector<std::string>& files, const std::vector<std::string>& folders,
            const std::vector<HeldRemoval>& removals) {
    // The held writes reach the disk before anything is deleted, so a power loss during the
    // removals finds the new files already flushed.
    flushFiles(files, folders);
    for (const auto& removal : removals) removeNow(removal.path, removal.afterwards);
}

// Whether the flush of this write is held, to be done later; if so it is noted.
bool holdFlush(const std::string& path, const fs::path& folder) {
    auto& held = heldFlushes();
    std::lock_guard lock(held.mutex);
    if (!held.holding) return false;
    // A file written several times during the hold needs one flush, since a flush by path covers
    // its latest contents. Folders are noted once for the same reason.
    if (std::find(held.files.begin(), held.files.end(), path) == held.files.end()) held.files.push_back(path);
    std::string name = folder.empty() ? "." : folder.string();
    if (std::find(held.folders.begin(), held.folders.end(), name) == held.folders.end()) held.folders.push_back(name);
    return true;
}

// Ends the holding and hands over what was held; false when nothing was being held.
bool takeHeld(std::vector<std::string>& files, std::vector<std::string>& folders, std::vector<HeldRemoval>& removals) {
    // The caller's lists must be empty, because the swap leaves their old contents in the record.
    // Clearing the flag under the same lock means a later write flushes for itself instead of
    // joining a list nobody will take.
    auto& held = heldFlushes();
    std::lock_guard lock(held.mutex);
    bool holding = held.holding;
    held.holding = false;
    files.swap(held.files);
    folders.swap(held.folders);
    removals.swap(held.removals);
    return holding;
}

// The exit step. It ignores takeHeld's answer, as empty lists simply give it nothing to do.
void flushHeld() {
    std::vector<std::string> files, folders;
    std::vector<HeldRemoval> removals;
    takeHeld(files, folders, removals);
    doHeld(files, folders, removals);
}

}  // namespace

void FileManager::holdFlushes() {
    // A program that quits before its first frame still leaves its files on disk.
    static auto* atExit = new ExitStep(ExitStage::Storage, flushHeld);
    (void)atExit;
    auto& held = heldFlushes();
    std::lock_guard lock(held.mutex);
    // Once the exit is under way its storage step may already have run, and anything held after
    // that could be left undone.
    if (!isExiting()) held.holding = true;
}

void FileManager::releaseHeldFlushes() {
    std::vector<std::string> files, folders;
    std::vector<HeldRemoval> removals;
    // Folders need no test of their own: holdFlush never notes one without a file being listed.
    if (!takeHeld(files, folders, removals) || (files.empty() && removals.empty())) return;
    // The exit joins this thread, so the flushes are done before the process ends.
    if (isExiting()) {
        // During the exit the work is done on the calling thread instead of a new one.
        doHeld(files, folders, removals);
    } else {
        startJoinedThread([files = std::move(files), folders = std::move(folders), removals = std::move(removals)] {
            doHeld(files, folders, removals);
        });
    }
}

std::shared_ptr<FileManager> FileManager::defaultManager() {
    static const auto& manager = *new std::shared_ptr<FileManager>(
        std::make_shared<FileManager>());  // never destroyed: threads read it while the process quits
    return manager;
}

bool FileManager::createDirectoryAtPath(const std::string& path, bool withIntermediates, ErrorPtr* error) const {
    if (path.empty()) return fail(error, ENOENT, path);
    if (!withIntermediates) {
        // The umask narrows 0777. An existing folder is an error in this branch (EEXIST).
        if (::mkdir(path.c_str(), 0777) != 0) return fail(error, errno, path);
        return true;
    }
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) return fail(error, codeOf(ec), path);
    // Confirms that a folder is really there, so that true can be relied on.
    if (!fs::is_directory(path, ec)) return fail(error, ENOTDIR, path);
    return true;
}

bool FileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) const {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        // The out parameter is written on failure too, so callers need not set it beforehand.
        if (isDirectory) *isDirectory = false;
        return false;
    }
    if (isDirectory) *isDirectory = S_ISDIR(info.st_mode);
    return true;
}

bool FileManager::isDirectoryAtPath(const std::string& path) const {
    bool folder = false;
    return fileExistsAtPath(path, &folder) && folder;
}

std::optional<std::vector<std::string>> FileManager::contentsOfDirectoryAtPath(const std::string& path,
                                                                               ErrorPtr* error) const {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return none<std::vector<std::string>>(error, errno, path);
    std::vector<std::string> names;
    // readdir answers null both at the end and on an error; only a changed errno tells them apart,
    // so it must start at 0.
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    int code = errno;
    ::closedir(dir);
    if (code != 0) return none<std::vector<std::string>>(error, code, path);
    std::sort(names.begin(), names.end());
    return names;
}

bool FileManager::moveItemAtPath(const std::string& from, const std::string& to, ErrorPtr* error) const {
    if (from.empty() || to.empty()) return fail(error, ENOENT, from);
    // The kernel checks the target and renames in one step, so nothing created at `to` in between
    // can be overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    int code = errno;
    if (code == EINVAL || code == ENOSYS) {
        // File systems without no-replace renames: check first (a small window, as the platform has).
        if (!somethingAt(from)) return fail(error, ENOENT, from);
        if (somethingAt(to)) return fail(error, EEXIST, to);
        if (::rename(from.c_str(), to.c_str()) == 0) return true;
        code = errno;
    }
    // EXDEV means the two paths lie on different file systems, where no rename is possible. For
    // other codes the error names the path at fault: `to` if it is taken, else `from`.
    if (code != EXDEV) return fail(error, code, code == EEXIST ? to : from);
    if (!copyItemAtPath(from, to, error)) return false;
    std::error_code ec;
    fs::remove_all(from, ec);
    // The copy at `to` is complete by now and stays, so after this failure both items may exist.
    if (ec) return fail(error, codeOf(ec), from);
    return true;
}

bool FileManager::copyItemAtPath(const std::string& from, const std::string& to, ErrorPtr* error) const {
    if (from.empty() || !somethingAt(from)) return fail(error, ENOENT, from);
    if (to.empty()) return fail(error, ENOENT, to);
    // The clean-up below depends on this check too: it removes `to` whole, which would otherwise
    // destroy an item that was there before the copy.
    if (somethingAt(to)) return fail(error, EEXIST, to);
    std::error_code ec;
    // Links are copied as links; following them could pull in content from outside the folder.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        // Leave nothing half-copied behind.
        std::error_code ignored;
        fs::remove_all(to, ignored);
        return fail(error, codeOf(ec), from);
    }
    return true;
}

bool FileManager::removeItemAtPath(const std::string& path, ErrorPtr* error) const {
    if (path.empty() || !somethingAt(path)) return fail(error, ENOENT, path);
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) return fail(error, codeOf(ec), path);
    return true;
}

void FileManager::removeItemAtPathAfterLaunch(const std::string& path, std::function<void()> afterwards) const {
    {
        auto& held = heldFlushes();
        std::lock_guard lock(held.mutex);
        if (held.holding) {
            held.removals.push_back({path, std::move(afterwards)});
            return;
        }
    }
    // Runs after the lock's scope has ended, so that afterwards may itself call the file manager;
    // the mutex is not recursive.
    removeNow(path, afterwards);
}

bool FileManager::createFileAtPath(const std::string& path, std::string_view contents, ErrorPtr* error) const {
    return writeAtomically(path, contents, error);
}

std::optional<std::string> FileManager::contentsAtPath(const std::string& path, ErrorPtr* error) const {
    return readRegularFile(path, std::nullopt, error);
}

std::optional<std::string> FileManager::readFirstBytes(const std::string& path, std::size_t count,
                                                       ErrorPtr* error) const {
    return readRegularFile(path, count, error);
}

std::optional<FileAttributes> FileManager::attributesOfItemAtPath(const std::string& path, ErrorPtr* error) const {
    struct stat info {};
    if (path.empty()) return none<FileAttributes>(error, ENOENT, path);
    if (::lstat(path.c_str(), &info) != 0) return none<FileAttributes>(error, errno, path);
    FileAttributes attributes;
    attributes.size = static_cast<std::uint64_t>(info.st_size);
    attributes.modificationDate =
        static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9;
    attributes.isDirectory = S_ISDIR(info.st_mode);
    attributes.isRegularFile = S_ISREG(info.st_mode);
    attributes.isSymbolicLink = S_ISLNK(info.st_mode);
    // Keeps the setuid, setgid and sticky bits as well as the nine access bits.
    attributes.permissions = info.st_mode & 07777;
    return attributes;
}

bool FileManager::setModificationDate(const std::string& path, double secondsSince1970, ErrorPtr* error) const {
    // Converting an infinity or NaN to time_t would be undefined.
    if (!std::isfinite(secondsSince1970)) return fail(error, EINVAL, path);
    // Rounding down keeps the nanoseconds non-negative for dates before 1970: -0.25 becomes -1
    // second plus 750000000 nanoseconds.
    double whole = std::floor(secondsSince1970);
    timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time as it is.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(whole);
    // A fraction such as 0.9999999999 rounds to 1000000000 nanoseconds, which utimensat rejects,
    // hence the cap.
    times[1].tv_nsec = std::min(999999999L, static_cast<long>(std::llround((secondsSince1970 - whole) * 1e9)));
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return fail(error, errno, path);
    return true;
}

bool FileManager::setPermissions(const std::string& path, unsigned permissions, ErrorPtr* error) const {
    if (::chmod(path.c_str(), static_cast<mode_t>(permissions & 07777)) != 0) return fail(error, errno, path);
    return true;
}

bool FileManager::writeAtomically(const std::string& path, std::string_view bytes, ErrorPtr* error,
                                  std::optional<unsigned> permissions, bool flushToDisk) const {
    if (path.empty()) return fail(error, ENOENT, path);
    fs::path target(path);
    // A path ending in a slash names a folder and leaves no file name to write to.
    if (target.filename().empty()) return fail(error, EISDIR, path);
    fs::path folder = target.parent_path();

    // From here false means "not now": when the flush is held, both the file's and the folder's
    // are skipped below.
    if (flushToDisk && holdFlush(path, folder)) flushToDisk = false;

    std::string aside;
    int fd = -1;
    mode_t mode = permissions ? static_cast<mode_t>(*permissions) : 0666;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        // The aside file sits in the target's own folder, because a rename cannot cross file
        // systems.
        aside = (folder / asideName(target)).string();
        // O_EXCL refuses an existing name, so another writer's aside file is never opened. Only
        // that collision is retried, up to 16 times.
        fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) return fail(error, errno, path);
    }
    if (fd < 0) return fail(error, EEXIST, path);

    auto abandon = [&](int code) {
        ::close(fd);
        ::unlink(aside.c_str());
        return fail(error, code, path);
    };
    // The umask cannot widen these bits, but it could narrow them; the caller asked for exactly these.
    if (permissions && ::fchmod(fd, mode) != 0) return abandon(errno);
    if (!writeAll(fd, bytes)) return abandon(errno);
    if (flushToDisk && ::fsync(fd) != 0) return abandon(errno);
    // Some file systems report a failed write only at close. The descriptor counts as closed even
    // then, so abandon, which would close it again, is not used from here on.
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(aside.c_str());
        return fail(error, code, path);
    }

    RenameHook hook;
    {
        std::lock_guard lock(hookMutex());
        // Copied under the lock but called outside it, so a hook may write files or replace the
        // hook without a deadlock.
        hook = renameHook();
    }
    if (hook && !hook(aside, path)) {
        ::unlink(aside.c_str());
        return fail(error, EIO, path);
    }
    if (::rename(aside.c_str(), path.c_str()) != 0) {
        int code = errno;
        ::unlink(aside.c_str());
        return fail(error, code, path);
    }
    // The new name on disk is worth a flush only when its bytes are there too.
    if (flushToDisk) syncFolder(folder);
    return true;
}

void FileManager::setRenameHookForTesting(RenameHook hook) {
    std::lock_guard lock(hookMutex());
    renameHook() = std::move(hook);
}

}  // namespace base
