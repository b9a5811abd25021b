/*
 * Wraps one file descriptor, opened by path through openHandle or handed to the constructor, which
 * then owns it. Reads and writes share the descriptor's kernel offset, so each call continues
 * where the last one stopped unless a seek, append or truncate moves it. A negative fd_ marks a
 * closed handle and is tested before the descriptor is used.
 */
#include "Platform/Foundation/FileHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace base {

namespace {
// A read-only open also succeeds on a folder, hence the fstat test. Until a handle owns the
// descriptor, it must be closed by hand on failure.
std::shared_ptr<FileHandle> openHandle(const std::string& path, int flags) {
    if (path.empty()) return nullptr;
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_shared<FileHandle>(fd);
}
}  // namespace

std::shared_ptr<FileHandle> FileHandle::fileHandleForReadingAtPath(const std::string& path) {
    return openHandle(path, O_RDONLY);
}

std::shared_ptr<FileHandle> FileHandle::fileHandleForWritingAtPath(const std::string& path) {
    return openHandle(path, O_WRONLY);
}

std::shared_ptr<FileHandle> FileHandle::fileHandleForUpdatingAtPath(const std::string& path) {
    return openHandle(path, O_RDWR);
}

FileHandle::FileHandle(int fileDescriptor) : fd_(fileDescriptor) {}

FileHandle::~FileHandle() { closeFile(); }

std::uint64_t FileHandle::offsetInFile() const {
    if (fd_ < 0) return 0;
    off_t at = ::lseek(fd_, 0, SEEK_CUR);
    return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

bool FileHandle::seekToFileOffset(std::uint64_t offset) {
    // An offset above INT64_MAX would turn negative when cast to off_t.
    if (fd_ < 0 || offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

std::uint64_t FileHandle::seekToEndOfFile() {
    if (fd_ < 0) return 0;
    off_t at = ::lseek(fd_, 0, SEEK_END);
    return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

std::string FileHandle::readDataOfLength(std::size_t length) {
    std::string out;
    if (fd_ < 0 || length == 0) return out;
    char buffer[65536];
    while (out.size() < length) {
        // Never asks for more than is still owed: for 100000 bytes the first request is 65536, the
        // next 34464.
        size_t want = std::min(sizeof buffer, length - out.size());
        ssize_t n = ::read(fd_, buffer, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

std::string FileHandle::readDataToEndOfFile() {
    std::string out;
    if (fd_ < 0) return out;
    for (;;) {
        std::string block = readDataOfLength(65536);
        if (block.empty()) break;
        out += block;
    }
    return out;
}

bool FileHandle::writeData(std::string_view bytes) {
    if (fd_ < 0) return false;
    // write may take only part of the bytes, so the rest is offered again. After a failure, the
    // part already written stays in the file.
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool FileHandle::appendData(std::string_view bytes) {
    if (fd_ < 0 || ::lseek(fd_, 0, SEEK_END) < 0) return false;
    return writeData(bytes);
}

bool FileHandle::truncateFileAtOffset(std::uint64_t offset) {
    if (fd_ < 0 || offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
    if (::ftruncate(fd_, static_cast<off_t>(offset)) != 0) return false;
    // ftruncate leaves the offset where it was, so it is moved separately.
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool FileHandle::synchronizeFile() { return fd_ >= 0 && ::fsync(fd_) == 0; }

void FileHandle::closeFile() {
    if (fd_ < 0) return;
    ::close(fd_);
    // Makes a second close, such as the destructor's after closeFile(), do nothing; the number may
    // by then belong to another open file.
    fd_ = -1;
}

}  // namespace base
