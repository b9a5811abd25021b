/*
 * Reports the size and free space of a path's file system through one replaceable provider shared
 * by the process. The real provider asks statvfs on each call; the fake ignores the path and
 * returns the space last set.
 */
#include "Platform/Services/Storage.h"

#include "Platform/Services/ProviderSlot.h"

#include <sys/statvfs.h>

namespace sys {

namespace {

ProviderSlot<StorageProvider>& storageSlot() {
    static auto& slot = *new ProviderSlot<StorageProvider>([] { return std::make_shared<SystemStorageProvider>(); });
    return slot;
}

}  // namespace

std::optional<StorageSpace> SystemStorageProvider::spaceForPath(const std::string& path) {
    struct statvfs info {};
    if (path.empty() || ::statvfs(path.c_str(), &info) != 0) return std::nullopt;
    // Block counts are in units of f_frsize, with f_bsize standing in when that is zero: 1000
    // blocks of 4096 make 4096000 bytes.
    const std::uint64_t unit = info.f_frsize ? info.f_frsize : info.f_bsize;
    return StorageSpace{static_cast<std::uint64_t>(info.f_blocks) * unit,
                        static_cast<std::uint64_t>(info.f_bavail) * unit};
}

std::optional<StorageSpace> FakeStorageProvider::spaceForPath(const std::string&) {
    std::lock_guard lock(mutex_);
    return space_;
}

void FakeStorageProvider::setSpace(std::optional<StorageSpace> space) {
    std::lock_guard lock(mutex_);
    space_ = space;
}

std::shared_ptr<StorageProvider> storageProvider() { return storageSlot().get(); }
void setStorageProvider(std::shared_ptr<StorageProvider> provider) { storageSlot().set(std::move(provider)); }

}  // namespace sys
