#pragma once
// The size and free space of the file system that holds a folder (the app home). The machine's
// own provider asks statvfs; the free space is what an unprivileged program may still use.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace sys {

struct StorageSpace {
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0;

    bool operator==(const StorageSpace&) const = default;
};

class StorageProvider {
public:
    virtual ~StorageProvider() = default;
    // None when the folder's file system cannot be asked.
    virtual std::optional<StorageSpace> spaceForPath(const std::string& path) = 0;
};

class SystemStorageProvider : public StorageProvider {
public:
    std::optional<StorageSpace> spaceForPath(const std::string& path) override;
};

class FakeStorageProvider : public StorageProvider {
public:
    std::optional<StorageSpace> spaceForPath(const std::string& path) override;
    void setSpace(std::optional<StorageSpace> space);

private:
    std::mutex mutex_;
    std::optional<StorageSpace> space_;
};

std::shared_ptr<StorageProvider> storageProvider();
void setStorageProvider(std::shared_ptr<StorageProvider> provider);

}  // namespace sys
