#pragma once
// The system's memory statistics in bytes: pages in active use, inactive (reclaimable) pages,
// wired pages (that can never be paged out) and free pages. The machine's own provider reads
// /proc/meminfo ("Active", "Inactive", "Unevictable" and "MemFree"); none when that cannot be read.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace sys {

struct MemoryStatistics {
    std::uint64_t activeBytes = 0;
    std::uint64_t inactiveBytes = 0;
    std::uint64_t wiredBytes = 0;
    std::uint64_t freeBytes = 0;

    bool operator==(const MemoryStatistics&) const = default;
};

class MemoryStatisticsProvider {
public:
    virtual ~MemoryStatisticsProvider() = default;
    virtual std::optional<MemoryStatistics> statistics() = 0;
};

class SystemMemoryStatisticsProvider : public MemoryStatisticsProvider {
public:
    explicit SystemMemoryStatisticsProvider(std::string path = "/proc/meminfo") : path_(std::move(path)) {}
    std::optional<MemoryStatistics> statistics() override;

    // The text of /proc/meminfo; none unless "MemFree", "Active" and "Inactive" are there.
    static std::optional<MemoryStatistics> parse(std::string_view meminfo);

private:
    std::string path_;
};

class FakeMemoryStatisticsProvider : public MemoryStatisticsProvider {
public:
    std::optional<MemoryStatistics> statistics() override;
    void setStatistics(std::optional<MemoryStatistics> statistics);

private:
    std::mutex mutex_;
    std::optional<MemoryStatistics> statistics_;
};

std::shared_ptr<MemoryStatisticsProvider> memoryStatisticsProvider();
void setMemoryStatisticsProvider(std::shared_ptr<MemoryStatisticsProvider> provider);

}  // namespace sys
