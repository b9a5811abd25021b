#pragma once
// The platform file manager: folders, listings, moves, copies, removal, whole-file reads and
// writes, attributes. Nothing here throws: a failure answers false or none, and the optional
// `error` out parameter receives an error of the POSIX domain (code = errno, "NSFilePath" = path).

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

inline constexpr const char* FilePathErrorKey = "NSFilePath";

struct FileAttributes {
    std::uint64_t size = 0;
    double modificationDate = 0;  // seconds since 1970
    bool isDirectory = false;
    bool isRegularFile = false;
    bool isSymbolicLink = false;
    unsigned permissions = 0;  // the mode's permission bits, e.g. 0600
};

class FileManager : public Object {
public:
    static std::shared_ptr<FileManager> defaultManager();

    // Creates the folder; with intermediates, also every missing parent, and an existing folder is success.
    bool createDirectoryAtPath(const std::string& path, bool withIntermediates = true, ErrorPtr* error = nullptr) const;
    // Follows symbolic links, as the platform does.
    bool fileExistsAtPath(const std::string& path, bool* isDirectory = nullptr) const;
    bool isDirectoryAtPath(const std::string& path) const;
    // Entry names (not paths) without "." and "..", sorted by name so listings are the same on every run.
    std::optional<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string& path,
                                                                      ErrorPtr* error = nullptr) const;
    // Fails (EEXIST) when something already exists at `to`; across file systems it copies, then removes.
    bool moveItemAtPath(const std::string& from, const std::string& to, ErrorPtr* error = nullptr) const;
    // Copies a file or a whole folder; fails (EEXIST) when something already exists at `to`.
    bool copyItemAtPath(const std::string& from, const std::string& to, ErrorPtr* error = nullptr) const;
    // Removes a file, or a folder with everything in it; fails (ENOENT) when nothing is there.
    bool removeItemAtPath(const std::string& path, ErrorPtr* error = nullptr) const;
    // Removes the item, then calls `afterwards`. While flushes are held (a launch) both wait for
    // their release and are done on its thread: a removal may wait for the disk to discard its blocks.
    void removeItemAtPathAfterLaunch(const std::string& path, std::function<void()> afterwards = {}) const;
    // Creates or replaces the file with these contents, atomically.
    bool createFileAtPath(const std::string& path, std::string_view contents = {}, ErrorPtr* error = nullptr) const;
    // The whole contents of a regular file.
    std::optional<std::string> contentsAtPath(const std::string& path, ErrorPtr* error = nullptr) const;
    // At most `count` bytes from the start of a regular file.
    std::optional<std::string> readFirstBytes(const std::string& path, std::size_t count,
                                              ErrorPtr* error = nullptr) const;
    // The item itself, not what a symbolic link points at.
    std::optional<FileAttributes> attributesOfItemAtPath(const std::string& path, ErrorPtr* error = nullptr) const;
    bool setModificationDate(const std::string& path, double secondsSince1970, ErrorPtr* error = nullptr) const;
    // Sets the mode's permission bits (e.g. 0700) of the item, following symbolic links.
    bool setPermissions(const std::string& path, unsigned permissions, ErrorPtr* error = nullptr) const;

    // Writes the bytes to a hidden file beside `path`, flushes it to disk, then renames it over
    // `path`: a reader sees either the old file whole or the new one whole, never a part. With
    // `permissions`, the aside file has exactly these bits before the first byte is written.
    // Without `flushToDisk` the rename still keeps a killed process from leaving a part; only a
    // power loss right after it may.
    bool writeAtomically(const std::string& path, std::string_view bytes, ErrorPtr* error = nullptr,
                         std::optional<unsigned> permissions = std::nullopt, bool flushToDisk = true) const;

    // While a program launches, the flushes its atomic writes owe wait for its first frame: the
    // bytes and the new name are in place at once (every reader sees them, a killed process loses
    // nothing), and only a power loss in those moments may lose them. The disk, slow on a busy
    // machine, then never holds up the first frame. Releasing flushes the held files and their
    // folders on a thread of their own; the exit flushes whatever is still held or under way.
    static void holdFlushes();
    static void releaseHeldFlushes();

    // Test seam: called after the aside file is complete and synced, just before the rename.
    // Answering false makes the rename count as failed (EIO); an empty hook removes it.
    using RenameHook = std::function<bool(const std::string& asidePath, const std::string& targetPath)>;
    static void setRenameHookForTesting(RenameHook hook);
};

// What follows the last '/' of `path` (the whole path when it has none).
inline std::string_view lastPathComponent(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The POSIX-domain error for `code` about `path`.
ErrorPtr posixError(int code, const std::string& path = {});

}  // namespace base
