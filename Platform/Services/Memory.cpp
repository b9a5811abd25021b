/*
 * Turns the kernel's meminfo text into byte counts and holds the process-wide slot through which
 * callers get or replace the provider of them. The system provider rereads its file on each call
 * and hands the whole text to a static parser, so parsing needs no file. The fake one returns
 * whatever was last set, under a mutex.
 */
#include "Platform/Services/Memory.h"

#include "Platform/Services/ProviderSlot.h"

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

namespace sys {

namespace {

// Allocated once and never deleted, so the slot stays usable while other statics are being
// destroyed at exit.
ProviderSlot<MemoryStatisticsProvider>& memorySlot() {
    static auto& slot =
        *new ProviderSlot<MemoryStatisticsProvider>([] { return std::make_shared<SystemMemoryStatisticsProvider>(); });
    return slot;
}

std::string_view trim(std::string_view text) {
    auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// "12345 kB" (or a bare number) → bytes; none for anything else or on overflow.
std::optional<std::uint64_t> bytesOf(std::string_view value) {
    value = trim(value);
    std::uint64_t number = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // An unsigned parse takes no minus sign, and a number too big for 64 bits also ends here.
    if (error != std::errc() || end == value.data()) return std::nullopt;
    std::string_view unit = trim(std::string_view(end, value.data() + value.size() - end));
    std::uint64_t factor = 1;
    if (unit == "kB")
        factor = 1024;
    else if (!unit.empty())
        return std::nullopt;
    // Dividing first keeps the check itself from overflowing: with kB the largest number accepted
    // is 18014398509481983. "2 kB" gives 2048.
    if (number > UINT64_MAX / factor) return std::nullopt;
    return number * factor;
}

}  // namespace

std::optional<MemoryStatistics> SystemMemoryStatisticsProvider::parse(std::string_view meminfo) {
    std::map<std::string, std::uint64_t, std::less<>> fields;
    while (!meminfo.empty()) {
        auto lineEnd = meminfo.find('\n');
        std::string_view line = meminfo.substr(0, lineEnd);
        meminfo = lineEnd == std::string_view::npos ? std::string_view{} : meminfo.substr(lineEnd + 1);
        auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        // A line whose value does not parse is skipped, not fatal; for a repeated name, emplace
        // keeps the first value.
        if (auto bytes = bytesOf(line.substr(colon + 1)))
            fields.emplace(std::string(trim(line.substr(0, colon))), *bytes);
    }
    auto field = [&](std::string_view name) -> std::optional<std::uint64_t> {
        auto it = fields.find(name);
        if (it == fields.end()) return std::nullopt;
        return it->second;
    };
    // Names match whole, so "Active(anon)" is not taken for "Active".
    auto active = field("Active"), inactive = field("Inactive"), free = field("MemFree");
    if (!active || !inactive || !free) return std::nullopt;
    return MemoryStatistics{*active, *inactive, field("Unevictable").value_or(0), *free};
}

std::optional<MemoryStatistics> SystemMemoryStatisticsProvider::statistics() {
    std::ifstream in(path_);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // An empty file leaves the text empty, which parse answers with none.
    text << in.rdbuf();
    return parse(text.str());
}

std::optional<MemoryStatistics> FakeMemoryStatisticsProvider::statistics() {
    std::lock_guard lock(mutex_);
    return statistics_;
}

void FakeMemoryStatisticsProvider::setStatistics(std::optional<MemoryStatistics> statistics) {
    std::lock_guard lock(mutex_);
    statistics_ = statistics;
}

std::shared_ptr<MemoryStatisticsProvider> memoryStatisticsProvider() { return memorySlot().get(); }
void setMemoryStatisticsProvider(std::shared_ptr<MemoryStatisticsProvider> provider) {
    memorySlot().set(std::move(provider));
}

}  // namespace sys
