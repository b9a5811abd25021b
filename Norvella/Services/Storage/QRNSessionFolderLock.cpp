#include "Norvella/Services/Storage/QRNSessionFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qrn {

namespace {

int openFolder(const std::string& folder) {
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
}

// The lock without waiting; false when another open of the folder holds it.
bool lockAtOnce(int descriptor) {
    for (;;) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// Renames the folder into place unless something of that name is there already.
bool renameIntoPlace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a plain rename would put an empty folder of
    // that name in its place, so it is looked for first.
    struct stat existing {};
    if (::lstat(to.c_str(), &existing) == 0) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

QRNSessionFolderLock::~QRNSessionFolderLock() { ::close(descriptor_); }

std::unique_ptr<QRNSessionFolderLock> QRNSessionFolderLock::tryLock(const std::string& folder) {
    const int descriptor = openFolder(folder);
    if (descriptor < 0) return nullptr;
    if (!lockAtOnce(descriptor)) {
        ::close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<QRNSessionFolderLock>(new QRNSessionFolderLock(descriptor));
}

std::unique_ptr<QRNSessionFolderLock> QRNSessionFolderLock::createLocked(const std::string& folder, unsigned mode) {
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos || slash + 1 == folder.size()) return nullptr;
    std::string aside = folder.substr(0, slash + 1) + "." + folder.substr(slash + 1) + ".XXXXXX";
    std::vector<char> name(aside.begin(), aside.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) return nullptr;
    aside = name.data();
    const int descriptor = openFolder(aside);
    const bool made = descriptor >= 0 && ::fchmod(descriptor, static_cast<mode_t>(mode)) == 0 &&
                      lockAtOnce(descriptor) && renameIntoPlace(aside, folder);
    if (!made) {
        if (descriptor >= 0) ::close(descriptor);
        ::rmdir(aside.c_str());
        return nullptr;
    }
    return std::unique_ptr<QRNSessionFolderLock>(new QRNSessionFolderLock(descriptor));
}

bool QRNSessionFolderLock::isHeldElsewhere(const std::string& folder) {
    const int descriptor = openFolder(folder);
    if (descriptor < 0) return false;
    const bool free = lockAtOnce(descriptor);
    // Closing lets go of the lock just taken.
    ::close(descriptor);
    return !free;
}

}  // namespace qrn
