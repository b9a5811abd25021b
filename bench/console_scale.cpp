// The console app at scale, against local appliances served by a process of their own:
// 1. The partition list of an appliance of 2,000 managed systems with six partitions each, whose
//    quick properties take 5 ms each: the lookups it sends for the systems' names and the time
//    until the whole list is grouped (the saved token, the partition feed, the grouping). Aims: at
//    most 2,000 lookups, and the list within 10 s.
// 2. A refresh of 20 such appliances at once: the client's peak memory during it and what it keeps
//    after, beside the bytes of the feeds it read. Aim: the peak at most twice the feeds' bytes.

#include "Platform/Foundation/Format.h"
#include "Shared/Application/CoreDataStack.h"
#include "Shared/Controllers/REST/RESTHandler.h"
#include "Shared/Views/Lists/SystemGroups.h"
#include "Shared/Views/VKOs/ApplianceRefresh.h"
#include "bench/AppliancesProcess.h"
#include "bench/Await.h"
#include "bench/ConsoleHome.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t Systems = 2000;
constexpr size_t PartitionsPerSystem = 6;
constexpr int Appliances = 20;

// A line "Name: N kB" of /proc/self/status, in bytes.
double statusBytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0) return std::strtod(line.c_str() + name.size() + 1, nullptr) * 1024;
    }
    return 0;
}

// The process's peak resident size starts again from what it holds now.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

double megabytes(double bytes) { return bytes / 1e6; }

vko::VKOPtr recordFor(const std::string& address, int number) {
    peers::LocalAppliance::Options accepted;
    auto record = vko::managedObjectContext()->insertNewObject<vko::VKO>(vko::VKO::EntityName);
    record->setName(base::format("Appliance %d", number));
    record->setAddress(address);
    record->setUsername(accepted.username);
    record->setPassword(accepted.password);
    record->setDemo(0);
    return record;
}

bool partitionList() {
    peers::LocalAppliance::Options options;
    options.keepAlive = true;
    bench::AppliancesProcess appliance(1, options, {Systems, PartitionsPerSystem, 0.005});
    auto client = vko::RESTHandler::sharedInstance();
    auto record = recordFor(appliance.addresses()[0], 1);
    if (!bench::await(client->login(record, true))) return false;
    const auto start = std::chrono::steady_clock::now();
    auto token = client->login(record, false);
    bench::await(token);
    auto feed = client->fetchDataOfType("LogicalPartition", record, "uom", *token.value());
    if (!bench::await(feed)) return false;
    auto groups = vko::groupBySystem(*feed.value(), "LogicalPartition", record, "bench");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!groups || groups->size() != Systems) {
        std::fprintf(stderr, "the partitions were grouped into %zu systems, not %zu\n", groups ? groups->size() : 0,
                     Systems);
        return false;
    }
    const long lookups = appliance.systemNameLookups();
    std::printf("Partition list of %zu systems, %zu partitions:\n", Systems, Systems * PartitionsPerSystem);
    std::printf("  system-name lookups: %8ld (aim: at most %zu)\n", lookups, Systems);
    std::printf("  time to the list:    %8.2f s (aim: at most 10 s)\n", seconds);
    return true;
}

bool refreshMemory() {
    peers::LocalAppliance::Options options;
    options.keepAlive = true;
    bench::AppliancesProcess appliances(Appliances, options, {Systems, PartitionsPerSystem, 0});
    const double feeds = static_cast<double>(appliances.feedBytes());
    auto client = std::make_shared<vko::RESTHandler>();
    std::vector<vko::VKOPtr> records;
    for (int i = 0; i < Appliances; ++i) records.push_back(recordFor(appliances.addresses()[i], i + 1));
    const double before = statusBytes("VmRSS");
    resetPeakMemory();
    std::vector<promise::Promise<std::string>> chains;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& record : records) chains.push_back(vko::startRefreshChain(client, record));
    if (!bench::await(promise::join(chains))) return false;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double peak = statusBytes("VmHWM");
    const double after = statusBytes("VmRSS");
    for (const auto& record : records) {
        if (!record->isOnline() || vko::everyFeedFailed(*record)) {
            std::fprintf(stderr, "%s did not answer its refresh\n", record->name().value_or("").c_str());
            return false;
        }
    }
    std::printf("Refresh of %d appliances of %zu systems (%.1f s):\n", Appliances, Systems, seconds);
    std::printf("  feeds read:             %8.1f MB\n", megabytes(feeds));
    std::printf("  resident before:        %8.1f MB\n", megabytes(before));
    std::printf("  peak resident:          %8.1f MB, %.2fx the feeds (aim: at most 2x)\n", megabytes(peak),
                peak / feeds);
    std::printf("  peak growth:            %8.1f MB, %.2fx the feeds\n", megabytes(peak - before),
                (peak - before) / feeds);
    std::printf("  resident after:         %8.1f MB\n", megabytes(after));
    return true;
}

}  // namespace

int main() {
    bench::ConsoleHome home("orvenda-console-scale");
    if (!home.made()) return 1;
    if (!partitionList()) return 1;
    std::fflush(stdout);
    return refreshMemory() ? 0 : 1;
}
