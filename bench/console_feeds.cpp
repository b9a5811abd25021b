// The console app's feed work, timed:
// 1. A ManagedSystem feed of 5,000 entries (about 10 MB) parsed through the XML element reader with
//    the bad systems counted, beside plain libxml2 (xmlReadMemory and a walk of the same tree).
//    Aim: the reader at most 1.3x plain libxml2.
// 2. One refresh (token, six feeds, counting) of 1, 20, 100 and 250 appliances at once against local
//    appliances, timed once the kept connections are warm, beside the protocol's own cost: the same
//    requests made straight with libcurl's multi interface, each answer parsed into a libxml2 tree
//    (bench/RefreshBaseline.h), the two taking turns. Aims: the processor time per appliance at most
//    1.15x the baseline's at every count (each the median refresh's), the wall time at most 1.15x
//    at one appliance and 1.2x at the others, the context switches per appliance at most 1.5x the
//    baseline's, and no new connection once warm. Also the processor time of the client's transfer
//    engine's one thread and that of the appliances (which run in a process of their own), the page
//    faults of each side, and the peak thread counts of the client and of the appliances' process
//    during the refreshes.

#include "Platform/Components/XML/Element.h"
#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/URLSession.h"
#include "Shared/Application/CoreDataStack.h"
#include "Shared/Application/VKOLog.h"
#include "Shared/Controllers/REST/RESTHandler.h"
#include "Shared/Views/VKOs/ApplianceRefresh.h"
#include "bench/AppliancesProcess.h"
#include "bench/Await.h"
#include "bench/ConsoleHome.h"
#include "bench/RefreshBaseline.h"
#include "tests/peers/ApplianceCertificate.h"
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
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
    feed << R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
            "\n"
         << R"(<feed xmlns="http://www.w3.org/2005/Atom" xmlns:ns2="http://a9.com/-/spec/opensearch/1.1/">)"
            "\n"
         << "<id>generated</id><updated>2024-03-05T10:15:30.123Z</updated>\n";
    for (int i = 0; i < entries; ++i) {
        feed
            << "<entry><id>e" << i << "</id><title>ManagedSystem</title><published>2024-03-05T10:15:30.123Z</published>"
            << "<link rel=\"SELF\" href=\"https://10.0.0.1:12443/rest/api/uom/ManagedSystem/e" << i << "\"/>"
            << "<author><name>bench</name></author>"
            << "<content type=\"application/vnd.zev.kalvora.uom+xml; type=ManagedSystem\">"
            << "<ManagedSystem:ManagedSystem "
               "xmlns:ManagedSystem=\"http://www.example.com/xmlns/systems/tarno/firmware/uom/mc/2012_10/\" "
               "xmlns=\"http://www.example.com/xmlns/systems/tarno/firmware/uom/mc/2012_10/\" schemaVersion=\"V1_0\">\n"
            << "<Metadata><Atom><AtomID>e" << i
            << "</AtomID><AtomCreated>1709633730123</AtomCreated></Atom></Metadata>\n"
            << "<SystemName kb=\"CUR\" kxe=\"false\">System-" << i << "</SystemName>\n"
            << "<State kb=\"ROR\" kxe=\"false\">" << states[i % 6] << "</State>\n"
            << "<PhysicalSystemAttentionLEDState kb=\"CUD\" kxe=\"false\">" << (i % 7 == 0 ? "true" : "false")
            << "</PhysicalSystemAttentionLEDState>\n"
            << "<PrimaryIPAddress kb=\"ROR\" kxe=\"false\">10.20." << i / 250 << "." << i % 250
            << "</PrimaryIPAddress>\n"
            << "<MachineTypeModelAndSerialNumber kxe=\"false\" "
               "kb=\"ROR\"><MachineType>4120</MachineType><Model>A10</Model>"
            << "<SerialNumber>K" << 1000000 + i << "</SerialNumber></MachineTypeModelAndSerialNumber>\n"
            << "<AssociatedSystemProcessorConfiguration kxe=\"false\" kb=\"CUD\"><ConfigurableSystemProcessorUnits>20"
            << "</ConfigurableSystemProcessorUnits></AssociatedSystemProcessorConfiguration>\n"
            << "<AssociatedSystemMemoryConfiguration kxe=\"false\" kb=\"CUD\"><ConfigurableSystemMemory>524288"
            << "</ConfigurableSystemMemory></AssociatedSystemMemoryConfiguration>\n<AssociatedLogicalPartitions "
               "kb=\"CUD\" kxe=\"false\">\n";
        for (int p = 0; p < 8; ++p) {
            feed << "<link href=\"https://10.0.0.1:12443/rest/api/uom/LogicalPartition/p" << i << "-" << p
                 << "\" rel=\"related\"/>\n";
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

int countWithLibxml2(const std::string& bytes) {
    int options = XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA |
                  XML_PARSE_COMPACT;
    xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options);
    int bad = 0;
    for (const xmlNode* entry = xmlDocGetRootElement(doc)->children; entry; entry = entry->next) {
        if (!bench::isElementNamed(entry, "entry")) continue;
        const xmlNode* state =
            bench::childElement(bench::childElement(bench::childElement(entry, "content"), "ManagedSystem"), "State");
        const xmlNode* text = state ? state->children : nullptr;
        if (!text || !text->content || isBad(reinterpret_cast<const char*>(text->content))) ++bad;
    }
    xmlFreeDoc(doc);
    return bad;
}

// ---------------------------------------------------------------------------------------------
// 2. Refresh

// A process's threads, from /proc.
long threadCount(const std::string& process = "self") {
    std::ifstream status("/proc/" + process + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) return std::strtol(line.c_str() + 8, nullptr, 10);
    }
    return 0;
}

// The process's processor time so far (user and system, seconds), all its threads.
double processorTime() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// The calling thread's processor time so far (seconds).
double threadProcessorTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Page faults so far of the whole process (a fresh page the kernel hands out on first touch).
long pageFaults() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_minflt + r.ru_majflt;
}

// Context switches so far (voluntary and not) of the whole process, or of the calling thread.
long contextSwitches(int who = RUSAGE_SELF) {
    rusage r{};
    getrusage(who, &r);
    return r.ru_nvcsw + r.ru_nivcsw;
}

struct RefreshTimes {
    double seconds = 0;
    double processor = 0;  // of the whole process, while it ran
    long switches = 0;     // of the whole process, while it ran
    long ownSwitches = 0;  // of the calling thread alone
    long faults = 0;       // of the whole process, while it ran
};

// What the whole process spent while `work` ran.
RefreshTimes measured(const std::function<void()>& work) {
    const double processorAtStart = processorTime();
    const long switchesAtStart = contextSwitches();
    const long ownSwitchesAtStart = contextSwitches(RUSAGE_THREAD);
    const long faultsAtStart = pageFaults();
    auto start = Clock::now();
    work();
    return {seconds(Clock::now() - start), processorTime() - processorAtStart, contextSwitches() - switchesAtStart,
            contextSwitches(RUSAGE_THREAD) - ownSwitchesAtStart, pageFaults() - faultsAtStart};
}

RefreshTimes refreshAll(const std::shared_ptr<vko::RESTHandler>& client, const std::vector<vko::VKOPtr>& records) {
    // Every run logs on, as a first refresh does.
    for (const auto& record : records) vko::removeSavedTokenForAddress(*record->address());
    promise::Promise<std::vector<std::string>> all;
    const RefreshTimes times = measured([&] {
        std::vector<promise::Promise<std::string>> chains;
        for (const auto& record : records) chains.push_back(vko::startRefreshChain(client, record));
        all = promise::join(chains);
        bench::await(all);
    });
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
    return times;
}

// The processor time (user and system, seconds) a process used so far, all its threads.
double processorTimeOf(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stoull(field);
        if (i == 15) system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The folder in /proc of the transfer engine's thread, which every exchange of the process goes through.
std::string transferEngineThread() {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == "url-transfers") return task.path().string();
    }
    return {};
}

// The time a thread ran so far (seconds), to the nanosecond, where the ticks of its "stat" would
// round a refresh of one appliance away.
double runTimeOfThread(const std::string& folder) {
    std::ifstream schedstat(folder + "/schedstat");
    unsigned long long nanoseconds = 0;
    schedstat >> nanoseconds;
    return static_cast<double>(nanoseconds) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    // "refresh" skips the parsing part; "closing" has the appliances close each connection after
    // one request; "profile" skips both parts and, once warm, only refreshes the 100 appliances again
    // and again for a profiler to attach to (it says when on stderr), with "baseline" the baseline's
    // refreshes instead of the console's, and with a number only that many of the appliances.
    bool refreshOnly = false;
    bool keepAlive = true;  // as real appliances do
    bool profile = false;
    bool profileBaseline = false;
    int profiled = 0;  // how many appliances the profile mode refreshes; 0 for all
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).find_first_not_of("0123456789") == std::string::npos) profiled = std::atoi(argv[i]);
        profileBaseline = profileBaseline || std::string(argv[i]) == "baseline";
        refreshOnly = refreshOnly || std::string(argv[i]) == "refresh";
        keepAlive = keepAlive && std::string(argv[i]) != "closing";
        profile = profile || std::string(argv[i]) == "profile";
    }
    refreshOnly = refreshOnly || profile;
    // The console's requests print their own lines on standard output ("Starting request"); the
    // figures go to the standard output it had, those lines nowhere.
    FILE* report = fdopen(dup(STDOUT_FILENO), "w");
    if (!report || !std::freopen("/dev/null", "w", stdout)) return 1;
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
        std::fprintf(report, "ManagedSystem feed: %d entries, %.1f MB, %d bad systems\n", 5000, feed.size() / 1e6,
                     expected);
        std::fprintf(report, "  plain libxml2 (xmlReadMemory + walk): %8.2f ms\n", plain * 1e3);
        std::fprintf(report, "  XML element reader:                   %8.2f ms\n", reader * 1e3);
        std::fprintf(report, "  ratio reader / libxml2:               %8.2fx (aim: at most 1.3x)\n", reader / plain);
    }

    // 2.
    bench::ConsoleHome home("orvenda-console-feeds");
    if (!home.made()) return 1;
    {
        constexpr int Most = 250;
        // What the profile mode refreshes unless told another count.
        constexpr int Profiled = 100;
        peers::LocalAppliance::Options options;
        options.keepAlive = keepAlive;
        // Longer than the keychain writes between two refreshes take on a busy machine, as a real
        // appliance's kept connections last.
        options.keepAliveSeconds = 5;
        bench::AppliancesProcess appliances(Most, options);
        auto client = std::make_shared<vko::RESTHandler>();
        std::vector<vko::VKOPtr> records;
        for (int i = 0; i < Most; ++i) {
            auto record = vko::managedObjectContext()->insertNewObject<vko::VKO>(vko::VKO::EntityName);
            record->setName(base::format("Appliance %d", i + 1));
            record->setAddress(appliances.addresses()[i]);
            record->setUsername(options.username);
            record->setPassword(options.password);
            record->setDemo(0);
            records.push_back(record);
        }
        auto first = [&](int count) { return std::vector<vko::VKOPtr>(records.begin(), records.begin() + count); };
        // The baseline's requests are the console's own: its logon request as built for each record.
        std::vector<bench::RefreshBaseline::Appliance> baselineAppliances;
        for (const auto& record : records) {
            auto logon = client->loginRequestForVKO(record);
            bench::RefreshBaseline::Appliance appliance;
            appliance.logonURL = logon->URL();
            appliance.logonMethod = logon->HTTPMethod();
            for (const auto& [name, value] : logon->allHTTPHeaderFields())
                appliance.logonHeaders.push_back(name + ": " + value);
            appliance.logonBody = logon->HTTPBody().value_or("");
            appliance.feedBase = vko::RESTHandler::baseURLForAddress(*record->address());
            baselineAppliances.push_back(std::move(appliance));
        }
        bench::RefreshBaseline baseline(base::URLSession::extraTrustAnchorsFile().value_or(""));
        auto baselineRefresh = [&](int count) {
            std::vector<long> errors;
            const RefreshTimes times = measured([&] {
                errors = baseline.refresh(std::vector<bench::RefreshBaseline::Appliance>(
                    baselineAppliances.begin(), baselineAppliances.begin() + count));
            });
            for (long e : errors) {
                if (e != 2) {
                    std::fprintf(stderr, "the baseline counted %ld systems in error, not 2\n", e);
                    std::exit(1);
                }
            }
            return times;
        };
        struct Side {
            double seconds = 0;          // the median refresh
            double cpuPerAppliance = 0;  // the process's, the sampler's left out
            double peerCpuPerAppliance = 0;
            double connectionsPerAppliance = 0;  // accepted by the appliances, per refresh
            // The console's: the whole process's, the sampler's left out. The baseline's: its one
            // thread's, which is all it runs on (the console's idle threads are not charged to it).
            double switchesPerAppliance = 0;
            double faultsPerAppliance = 0;  // the process's
            int warmups = 0;                // refreshes before the timed ones
        };
        struct Timed {
            Side console, baseline;
            double engineCpuPerAppliance = 0;  // the client's transfer engine's thread
            double engineBusy = 0;             // that thread's share of the refreshes' time
            long peakThreads = 0;              // the client's, during the timed runs
            long peerPeakThreads = 0;          // the appliances' process's, during the timed runs
        };
        refreshAll(client, first(1));
        if (profile) {
            const int count = profiled > 0 && profiled <= Most ? profiled : Profiled;
            auto once = [&] {
                profileBaseline ? (void)baselineRefresh(count) : (void)refreshAll(client, first(count));
            };
            for (int i = 0; i < 5; ++i) once();
            // Fewer appliances are refreshed more often, for about as many samples.
            const int times = 50 * Profiled / count;
            std::fprintf(stderr, "warm: refreshing %d appliances %d times in process %d\n", count, times, getpid());
            for (int i = 0; i < times; ++i) once();
            std::fprintf(stderr, "done\n");
            return 0;
        }
        const long threadsBefore = threadCount();
        // `runs` refreshes of the first `count` appliances by the console and as many by the
        // baseline, one after the other in turn, with the thread counts sampled meanwhile (the
        // sampler's own time left out). Each side is timed once warm, as a user who refreshes the list
        // sees it: after refreshes until two in a row open no new connection (each new one is a
        // handshake on both sides), at most ten.
        auto timed = [&](int count, int runs) {
            auto warm = [&](const std::function<void()>& once) {
                int warmups = 0;
                // Two in a row: one refresh whose exchanges happen not to overlap as much as they may
                // leaves a kept connection short, which a later one opens.
                for (int quiet = 0; quiet < 2 && warmups < 10; ++warmups) {
                    const long before = appliances.connectionCount();
                    once();
                    quiet = appliances.connectionCount() == before ? quiet + 1 : 0;
                }
                return warmups;
            };
            Timed result;
            result.console.warmups = warm([&] { refreshAll(client, first(count)); });
            result.baseline.warmups = warm([&] { baselineRefresh(count); });
            std::atomic<bool> sampling{true};
            std::atomic<long> peak{threadCount()};
            const std::string peerProcess = std::to_string(appliances.pid());
            std::atomic<long> peerPeak{threadCount(peerProcess)};
            std::atomic<double> samplerTime{0};
            std::atomic<long> samplerSwitches{0};
            std::thread sampler([&] {
                while (sampling.load()) {
                    peak.store(std::max(peak.load(), threadCount() - 1));
                    peerPeak.store(std::max(peerPeak.load(), threadCount(peerProcess)));
                    samplerTime.store(threadProcessorTime());
                    samplerSwitches.store(contextSwitches(RUSAGE_THREAD));
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            });
            const std::string engine = transferEngineThread();
            double engineTime = 0;
            double consoleWall = 0;
            struct Totals {
                std::vector<double> times;
                std::vector<double> processors;  // each refresh's
                double peer = 0;
                long connections = 0, switches = 0, faults = 0;
            } console, peer;
            auto measure = [&](Totals& totals, bool ownThreadOnly, const std::function<RefreshTimes()>& once) {
                const double samplerBefore = samplerTime.load();
                const long samplerSwitchesBefore = samplerSwitches.load();
                const double peerBefore = processorTimeOf(appliances.pid());
                const long connectionsBefore = appliances.connectionCount();
                const RefreshTimes refresh = once();
                totals.times.push_back(refresh.seconds);
                totals.processors.push_back(refresh.processor - (samplerTime.load() - samplerBefore));
                totals.switches += ownThreadOnly ? refresh.ownSwitches
                                                 : refresh.switches - (samplerSwitches.load() - samplerSwitchesBefore);
                totals.faults += refresh.faults;
                totals.peer += processorTimeOf(appliances.pid()) - peerBefore;
                totals.connections += appliances.connectionCount() - connectionsBefore;
            };
            for (int run = 0; run < runs; ++run) {
                measure(console, false, [&] {
                    const double engineBefore = engine.empty() ? 0 : runTimeOfThread(engine);
                    const RefreshTimes times = refreshAll(client, first(count));
                    engineTime += engine.empty() ? 0 : runTimeOfThread(engine) - engineBefore;
                    consoleWall += times.seconds;
                    return times;
                });
                measure(peer, true, [&] { return baselineRefresh(count); });
            }
            sampling.store(false);
            sampler.join();
            const double perRun = 1.0 / runs / count;
            auto side = [&](Side& s, const Totals& totals) {
                s.seconds = median(totals.times);
                // The median refresh's, as for the wall time: the token writes, batched once a second,
                // and a new handshake land in one refresh of the many and say nothing of the others.
                s.cpuPerAppliance = median(totals.processors) / count;
                s.peerCpuPerAppliance = totals.peer * perRun;
                s.connectionsPerAppliance = static_cast<double>(totals.connections) * perRun;
                s.switchesPerAppliance = static_cast<double>(totals.switches) * perRun;
                s.faultsPerAppliance = static_cast<double>(totals.faults) * perRun;
            };
            side(result.console, console);
            side(result.baseline, peer);
            result.engineCpuPerAppliance = engineTime * perRun;
            result.engineBusy = engineTime / consoleWall;
            result.peakThreads = peak.load();
            result.peerPeakThreads = peerPeak.load();
            return result;
        };
        std::fprintf(
            report,
            "Refresh (token, six feeds, counting) against local appliances (%s) in a process of their own,\n"
            "beside the baseline: the same requests with libcurl's multi interface on one thread, each answer\n"
            "parsed into a libxml2 tree (kept connections, one share, the same caps); the two take turns:\n",
            keepAlive ? "connections kept alive" : "a connection per request");
        std::fflush(report);
        constexpr int Counts = 4;
        const int counts[Counts] = {1, 20, 100, Most};
        const int runsOf[Counts] = {101, 25, 9, 5};
        std::vector<Timed> all;
        std::fprintf(report, "  %-16s %27s   %26s   %26s   %s\n", "", "wall time (ms)", "processor time / appliance",
                     "context switches / app.", "new connections / app.");
        std::fprintf(report, "  %-16s %8s %8s %9s   %7s %7s %10s   %7s %7s %10s   %7s %8s\n", "", "console", "baseline",
                     "ratio", "console", "baseline", "ratio", "console", "baseline", "ratio", "console", "baseline");
        auto mark = [](bool met) { return met ? "    " : " (!)"; };
        for (int i = 0; i < Counts; ++i) {
            all.push_back(timed(counts[i], runsOf[i]));
            const Timed& t = all.back();
            const double wall = t.console.seconds / t.baseline.seconds;
            const double cpu = t.console.cpuPerAppliance / t.baseline.cpuPerAppliance;
            const double switches = t.console.switchesPerAppliance / t.baseline.switchesPerAppliance;
            std::fprintf(
                report,
                "  %3d appliance%s %8.2f %8.2f %5.2fx%s   %7.3f %7.3f %6.2fx%s   %7.1f %7.1f %6.2fx%s   %7.2f %8.2f\n",
                counts[i], counts[i] == 1 ? ": " : "s:", t.console.seconds * 1e3, t.baseline.seconds * 1e3, wall,
                mark(wall <= (counts[i] == 1 ? 1.15 : 1.2)), t.console.cpuPerAppliance * 1e3,
                t.baseline.cpuPerAppliance * 1e3, cpu, mark(cpu <= 1.15), t.console.switchesPerAppliance,
                t.baseline.switchesPerAppliance, switches, mark(switches <= 1.5), t.console.connectionsPerAppliance,
                t.baseline.connectionsPerAppliance);
            std::fflush(report);
        }
        std::fprintf(
            report,
            "  aims: processor time at most 1.15x the baseline's at every count; wall time at most 1.15x at one\n"
            "  appliance, 1.2x at the others; context switches at most 1.5x the baseline's; no new connection once\n"
            "  warm. (!) marks a figure that misses its aim. The console's switches are its whole process's, the\n"
            "  baseline's its one thread's.\n");
        auto each = [&](const char* what, double scale, const char* format, auto figure) {
            std::fprintf(report, "  %s:", what);
            for (int i = 0; i < Counts; ++i) {
                std::fprintf(report, " %d: ", counts[i]);
                std::fprintf(report, format, figure(all[i]) * scale);
                std::fprintf(report, i + 1 < Counts ? "," : "\n");
            }
        };
        std::fprintf(report, "  wall time ratios, console / baseline:");
        for (int i = 1; i < Counts; ++i)
            std::fprintf(report, " %d / %d: %.2fx / %.2fx%s", counts[i], counts[i - 1],
                         all[i].console.seconds / all[i - 1].console.seconds,
                         all[i].baseline.seconds / all[i - 1].baseline.seconds, i + 1 < Counts ? "," : "\n");
        each("of the console's processor time per appliance, the transfer engine's one thread (ms)", 1e3, "%.3f",
             [](const Timed& t) { return t.engineCpuPerAppliance; });
        each("the transfer engine's thread busy (% of the console's refresh)", 100, "%.0f%%",
             [](const Timed& t) { return t.engineBusy; });
        each("page faults per appliance, console", 1, "%.0f",
             [](const Timed& t) { return t.console.faultsPerAppliance; });
        each("page faults per appliance, baseline", 1, "%.0f",
             [](const Timed& t) { return t.baseline.faultsPerAppliance; });
        each("processor time per appliance of the appliances' process, console (ms)", 1e3, "%.3f",
             [](const Timed& t) { return t.console.peerCpuPerAppliance; });
        each("processor time per appliance of the appliances' process, baseline (ms)", 1e3, "%.3f",
             [](const Timed& t) { return t.baseline.peerCpuPerAppliance; });
        each("refreshes to warm up (until two in a row opened no new connection, at most 10), console", 1, "%.0f",
             [](const Timed& t) { return static_cast<double>(t.console.warmups); });
        each("refreshes to warm up, baseline", 1, "%.0f",
             [](const Timed& t) { return static_cast<double>(t.baseline.warmups); });
        std::fprintf(report, "  client threads: %ld before the refreshes;", threadsBefore);
        each(" peak", 1, "%.0f", [](const Timed& t) { return static_cast<double>(t.peakThreads); });
        std::fprintf(report, "  the appliances' process: %ld threads now;",
                     threadCount(std::to_string(appliances.pid())));
        each(" peak", 1, "%.0f", [](const Timed& t) { return static_cast<double>(t.peerPeakThreads); });
    }
    return 0;
}
