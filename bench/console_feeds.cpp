// The console app's feed work, timed:
// 1. A ManagedSystem feed of 5,000 entries (about 10 MB) parsed through the XML element reader with
//    the bad systems counted, beside plain libxml2 (xmlReadMemory and a walk of the same tree).
//    Aim: the reader at most 1.3x plain libxml2.
// 2. One refresh (token, six feeds, counting) of 1, 20 and 100 appliances at once against local
//    appliances. Aims: 20 at most 2x one, 100 at most 5x 20 (the cost per appliance does not
//    grow). Also the processor time per appliance and the peak thread count of the process during
//    the 100-appliance refresh.

#include "Platform/Components/XML/Element.h"
#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/Format.h"
#include "Shared/Application/CoreDataStack.h"
#include "Shared/Application/VKOLog.h"
#include "Shared/Controllers/REST/RESTHandler.h"
#include "Shared/Views/VKOs/ApplianceRefresh.h"
#include "tests/peers/LocalAppliance.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double timeOf(const std::function<void()>& work, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        work();
        times.push_back(seconds(Clock::now() - start));
    }
    return median(times);
}

// ---------------------------------------------------------------------------------------------
// 1. Parsing

std::string generatedFeed(int entries) {
    static const char* states[] = {"operating", "error", "incomplete", "standby", "operating", "power off"};
    std::ostringstream feed;
    feed << R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)" "\n"
         << R"(<feed xmlns="http://www.w3.org/2005/Atom" xmlns:ns2="http://a9.com/-/spec/opensearch/1.1/">)" "\n"
         << "<id>generated</id><updated>2024-03-05T10:15:30.123Z</updated>\n";
    for (int i = 0; i < entries; ++i) {
        feed << "<entry><id>e" << i << "</id><title>ManagedSystem</title><published>2024-03-05T10:15:30.123Z</published>"
             << "<link rel=\"SELF\" href=\"https://10.0.0.1:12443/rest/api/uom/ManagedSystem/e" << i << "\"/>"
             << "<author><name>bench</name></author>"
             << "<content type=\"application/vnd.zev.kalvora.uom+xml; type=ManagedSystem\">"
             << "<ManagedSystem:ManagedSystem xmlns:ManagedSystem=\"http://www.example.com/xmlns/systems/tarno/firmware/uom/mc/2012_10/\" "
                "xmlns=\"http://www.example.com/xmlns/systems/tarno/firmware/uom/mc/2012_10/\" schemaVersion=\"V1_0\">\n"
             << "<Metadata><Atom><AtomID>e" << i << "</AtomID><AtomCreated>1709633730123</AtomCreated></Atom></Metadata>\n"
             << "<SystemName kb=\"CUR\" kxe=\"false\">System-" << i << "</SystemName>\n"
             << "<State kb=\"ROR\" kxe=\"false\">" << states[i % 6] << "</State>\n"
             << "<PhysicalSystemAttentionLEDState kb=\"CUD\" kxe=\"false\">" << (i % 7 == 0 ? "true" : "false")
             << "</PhysicalSystemAttentionLEDState>\n"
             << "<PrimaryIPAddress kb=\"ROR\" kxe=\"false\">10.20." << i / 250 << "." << i % 250 << "</PrimaryIPAddress>\n"
             << "<MachineTypeModelAndSerialNumber kxe=\"false\" kb=\"ROR\"><MachineType>4120</MachineType><Model>A10</Model>"
             << "<SerialNumber>K" << 1000000 + i << "</SerialNumber></MachineTypeModelAndSerialNumber>\n"
             << "<AssociatedSystemProcessorConfiguration kxe=\"false\" kb=\"CUD\"><ConfigurableSystemProcessorUnits>20"
             << "</ConfigurableSystemProcessorUnits></AssociatedSystemProcessorConfiguration>\n"
             << "<AssociatedSystemMemoryConfiguration kxe=\"false\" kb=\"CUD\"><ConfigurableSystemMemory>524288"
             << "</ConfigurableSystemMemory></AssociatedSystemMemoryConfiguration>\n<AssociatedLogicalPartitions kb=\"CUD\" kxe=\"false\">\n";
        for (int p = 0; p < 8; ++p) {
            feed << "<link href=\"https://10.0.0.1:12443/rest/api/uom/LogicalPartition/p" << i << "-" << p << "\" rel=\"related\"/>\n";
        }
        feed << "</AssociatedLogicalPartitions>\n</ManagedSystem:ManagedSystem></content></entry>\n";
    }
    feed << "</feed>\n";
    return feed.str();
}

bool isBad(std::string_view state) {
    return state.find("error") != std::string_view::npos || state.find("incomplete") != std::string_view::npos;
}

int countWithReader(const std::string& bytes) {
    int bad = 0;
    auto root = xml::Element::parse(bytes);
    for (const auto& entry : root.childrenNamed("entry")) {
        auto state = entry.childNamed("content").childNamed("ManagedSystem").childNamed("State").text();
        if (!state || isBad(*state)) ++bad;
    }
    return bad;
}

bool named(const xmlNode* node, std::string_view name) {
    return node->type == XML_ELEMENT_NODE && std::string_view(reinterpret_cast<const char*>(node->name)) == name;
}

const xmlNode* child(const xmlNode* parent, std::string_view name) {
    for (const xmlNode* c = parent ? parent->children : nullptr; c; c = c->next) {
        if (named(c, name)) return c;
    }
    return nullptr;
}

int countWithLibxml2(const std::string& bytes) {
    int options = XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA | XML_PARSE_COMPACT;
    xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options);
    int bad = 0;
    for (const xmlNode* entry = xmlDocGetRootElement(doc)->children; entry; entry = entry->next) {
        if (!named(entry, "entry")) continue;
        const xmlNode* state = child(child(child(entry, "content"), "ManagedSystem"), "State");
        const xmlNode* text = state ? state->children : nullptr;
        if (!text || !text->content || isBad(reinterpret_cast<const char*>(text->content))) ++bad;
    }
    xmlFreeDoc(doc);
    return bad;
}

// ---------------------------------------------------------------------------------------------
// 2. Refresh

template <typename T>
void await(const promise::Promise<T>& p) {
    std::mutex mutex;
    std::condition_variable done;
    bool settled = false;
    p.whenSettled([&](const promise::Promise<T>&) {
        std::lock_guard lock(mutex);
        settled = true;
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return settled; });
}

// The process's threads, from /proc.
long threadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) return std::strtol(line.c_str() + 8, nullptr, 10);
    }
    return 0;
}

double refreshAll(const std::shared_ptr<vko::RESTHandler>& client, const std::vector<vko::VKOPtr>& records) {
    // Every run logs on, as a first refresh does.
    for (const auto& record : records) vko::removeSavedTokenForAddress(*record->address());
    auto start = Clock::now();
    std::vector<promise::Promise<std::string>> chains;
    for (const auto& record : records) chains.push_back(vko::startRefreshChain(client, record));
    auto all = promise::join(chains);
    await(all);
    double elapsed = seconds(Clock::now() - start);
    if (!all.isFulfilled()) {
        std::fprintf(stderr, "refresh failed: %s\n", all.reason()->description().c_str());
        std::exit(1);
    }
    for (const auto& record : records) {
        if (record->numMSErrors() != 2) {
            std::fprintf(stderr, "refresh counted %ld systems in error, not 2\n", record->numMSErrors());
            std::exit(1);
        }
    }
    return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    // "refresh" skips the parsing part (for profiling the refresh); "closing" has the appliances
    // close each connection after one request.
    bool refreshOnly = false;
    bool keepAlive = true;  // as real appliances do
    for (int i = 1; i < argc; ++i) {
        refreshOnly = refreshOnly || std::string(argv[i]) == "refresh";
        keepAlive = keepAlive && std::string(argv[i]) != "closing";
    }
    // 1.
    if (!refreshOnly) {
    const std::string feed = generatedFeed(5000);
    int expected = countWithLibxml2(feed);
    if (countWithReader(feed) != expected) {
        std::fprintf(stderr, "the reader and libxml2 disagree\n");
        return 1;
    }
    countWithReader(feed);  // warm caches
    double plain = timeOf([&] { countWithLibxml2(feed); }, 9);
    double reader = timeOf([&] { countWithReader(feed); }, 9);
    std::printf("ManagedSystem feed: %d entries, %.1f MB, %d bad systems\n", 5000, feed.size() / 1e6, expected);
    std::printf("  plain libxml2 (xmlReadMemory + walk): %8.2f ms\n", plain * 1e3);
    std::printf("  XML element reader:                   %8.2f ms\n", reader * 1e3);
    std::printf("  ratio reader / libxml2:               %8.2fx (aim: at most 1.3x)\n", reader / plain);
    }

    // 2.
    auto home = (std::filesystem::temp_directory_path() / "orvenda-console-feeds-XXXXXX").string();
    if (!mkdtemp(home.data())) return 1;
    base::AppHome::setRoot(home);
    vko::setLogSink([](const std::string&, const char*, int, const char*) {});
    {
        constexpr int Most = 100;
        std::vector<std::unique_ptr<peers::LocalAppliance>> appliances;
        peers::LocalAppliance::Options options;
        options.keepAlive = keepAlive;
        for (int i = 0; i < Most; ++i) appliances.push_back(std::make_unique<peers::LocalAppliance>(options));
        auto client = std::make_shared<vko::RESTHandler>();
        std::vector<vko::VKOPtr> records;
        for (int i = 0; i < Most; ++i) {
            auto record = vko::managedObjectContext()->insertNewObject<vko::VKO>(vko::VKO::EntityName);
            record->setName(base::format("Appliance %d", i + 1));
            record->setAddress(appliances[i]->address());
            record->setUsername(options.username);
            record->setPassword(options.password);
            record->setDemo(0);
            records.push_back(record);
        }
        auto first = [&](int count) { return std::vector<vko::VKOPtr>(records.begin(), records.begin() + count); };
        auto cpu = [] {
            rusage r{};
            getrusage(RUSAGE_SELF, &r);
            return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
        };
        struct Timed {
            double seconds = 0;
            double cpuPerAppliance = 0;
        };
        // The median of `runs` refreshes of the first `count` appliances, after one to warm up.
        auto timed = [&](int count, int runs) {
            refreshAll(client, first(count));
            std::vector<double> times;
            const double before = cpu();
            for (int run = 0; run < runs; ++run) times.push_back(refreshAll(client, first(count)));
            return Timed{median(times), (cpu() - before) / runs / count};
        };
        std::printf("Refresh (token, six feeds, counting) against local appliances (%s):\n",
                    keepAlive ? "connections kept alive" : "a connection per request");
        std::fflush(stdout);
        const Timed one = timed(1, 5);
        std::printf("  one appliance:          %8.2f ms\n", one.seconds * 1e3);
        std::fflush(stdout);
        const Timed twenty = timed(20, 3);
        std::printf("  20 appliances at once:  %8.2f ms\n", twenty.seconds * 1e3);
        std::printf("  ratio 20 / 1:           %8.2fx (aim: at most 2x)\n", twenty.seconds / one.seconds);
        std::fflush(stdout);

        // The process's thread count, sampled while the 100 appliances refresh.
        const long threadsBefore = threadCount();
        std::atomic<bool> sampling{true};
        std::atomic<long> peakThreads{threadsBefore};
        std::thread sampler([&] {
            while (sampling.load()) {
                peakThreads.store(std::max(peakThreads.load(), threadCount()));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const Timed hundred = timed(Most, 3);
        sampling.store(false);
        sampler.join();

        std::printf("  100 appliances at once: %8.2f ms\n", hundred.seconds * 1e3);
        std::printf("  ratio 100 / 20:         %8.2fx (aim: at most 5x)\n", hundred.seconds / twenty.seconds);
        std::printf("  processor time per appliance (client and appliances): 1: %.2f ms, 20: %.2f ms, 100: %.2f ms\n",
                    one.cpuPerAppliance * 1e3, twenty.cpuPerAppliance * 1e3, hundred.cpuPerAppliance * 1e3);
        std::printf("  threads during the 100-appliance refresh: peak %ld, %ld before it (the appliances' servers,\n"
                    "  the sampler and the app), so the refresh added %ld\n",
                    peakThreads.load(), threadsBefore, peakThreads.load() - threadsBefore);
    }
    vko::resetManagedObjectContextForTesting();
    std::filesystem::remove_all(home);
    return 0;
}
