// The demo appliance's bundle files carry every element the console app's screens read, and
// exercise the screens' branches.

#include "Platform/Foundation/Date.h"
#include "tests/Shared/Controllers/REST/ConsoleTesting.h"

#include <set>

namespace {

using console_testing::ConsoleTest;

using DemoData = ConsoleTest;

// Turns a feed into the list of payload elements that the tests read, one for each direct entry
// child, in feed order. An entry whose content is not of the given kind still takes a place in the
// list, which is why expectPaths tests each element before it reads from it.
std::vector<xml::Element> items(const xml::Element& feed, const std::string& kind) {
    std::vector<xml::Element> out;
    for (const auto& entry : feed.childrenNamed("entry")) out.push_back(entry.childWithPath("content." + kind));
    return out;
}

// Every path is there, with text, in every item.
void expectPaths(const std::vector<xml::Element>& elements, const std::vector<std::string>& paths) {
    // Without this check an empty list would skip the loop and pass with nothing looked at. An
    // ASSERT leaves only this helper, so the calling test carries on after the failure is
    // recorded.
    ASSERT_FALSE(elements.empty());
    for (const auto& element : elements) {
        ASSERT_TRUE(element);
        // EXPECT keeps going after a miss, so one run names every absent path instead of just the
        // first.
        for (const auto& path : paths) EXPECT_TRUE(element.childWithPath(path).text()) << path;
    }
}

// A multiset keeps duplicates, so count(value) tells how many items hold that value. An item
// without text at the path is entered as "(none)", which makes absence countable too.
std::multiset<std::string> texts(const std::vector<xml::Element>& elements, const std::string& path) {
    std::multiset<std::string> out;
    for (const auto& element : elements) out.insert(element.childWithPath(path).text().value_or("(none)"));
    return out;
}

TEST_F(DemoData, EveryFeedHasAReadablePublishedTime) {
    base::DateFormatter atom;
    // The quoted T and Z are literal characters of the pattern, so a time must end in Z here. The
    // metrics document is read with XXX instead, which also takes an offset such as +02:00.
    atom.setDateFormat("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'");
    atom.setLocale("en_US_POSIX");
    for (const auto& kind : vko::FeedTypes) {
        auto feed = client->getDemoDataForContentType(kind.type);
        ASSERT_TRUE(feed) << kind.type;
        auto published = feed.childWithPath("entry.published").text();
        ASSERT_TRUE(published) << kind.type;
        EXPECT_TRUE(atom.dateFromString(*published)) << kind.type;
    }
}

TEST_F(DemoData, ManagedSystemsCoverEveryStateKind) {
    auto systems = items(client->getDemoDataForContentType("ManagedSystem"), "ManagedSystem");
    expectPaths(systems, {"State", "PhysicalSystemAttentionLEDState", "SystemName", "Metadata.Atom.AtomID",
                          "PrimaryIPAddress", "MachineTypeModelAndSerialNumber.SerialNumber",
                          "MachineTypeModelAndSerialNumber.MachineType", "MachineTypeModelAndSerialNumber.Model",
                          "AssociatedSystemProcessorConfiguration.ConfigurableSystemProcessorUnits",
                          "AssociatedSystemMemoryConfiguration.ConfigurableSystemMemory"});
    auto states = texts(systems, "State");
    // States are tested for presence and not for an exact number, so more systems can be added to
    // the bundle file without touching this test.
    for (const char* state : {"operating", "error", "incomplete", "standby"}) EXPECT_TRUE(states.count(state)) << state;
    auto leds = texts(systems, "PhysicalSystemAttentionLEDState");
    EXPECT_TRUE(leds.count("true"));
    EXPECT_TRUE(leds.count("false"));
    // One reference code is missing (a row without its action), the others are there.
    EXPECT_EQ(texts(systems, "ReferenceCode").count("(none)"), 1u);
    // Every partition and server names a system of the feed, so the groupings find their links.
    std::set<std::string> ids;
    // The dereference rests on the AtomID path that expectPaths checks above. These IDs are the
    // targets for the links read below.
    for (const auto& system : systems) ids.insert(*system.childWithPath("Metadata.Atom.AtomID").text());
    for (const char* kind : {"LogicalPartition", "VirtualIOServer"}) {
        for (const auto& item : items(client->getDemoDataForContentType(kind), kind)) {
            auto href = item.childNamed("AssociatedManagedSystem").attributeNamed("href");
            ASSERT_TRUE(href) << kind;
            // The system's ID is whatever follows the last slash, so a link ending in
            // "/ManagedSystem/abc" is looked up as "abc". With no slash at all, rfind gives npos,
            // npos + 1 wraps to 0 and the whole href is looked up.
            EXPECT_TRUE(ids.count(href->substr(href->rfind('/') + 1))) << *href;
            // rfind with position 0 can match only at the very start, so a result of 0 means that
            // the href begins with this prefix.
            EXPECT_EQ(href->rfind("https://127.0.0.1:12443/rest/api/uom/ManagedSystem/", 0), 0u) << *href;
        }
    }
}

TEST_F(DemoData, PartitionsAndServersCoverEveryStateColourAndSwipeKind) {
    auto partitions = items(client->getDemoDataForContentType("LogicalPartition"), "LogicalPartition");
    expectPaths(partitions, {"PartitionName", "PartitionType", "PartitionState", "PartitionID"});
    // The element has to exist but may be empty, so it is checked here and not through
    // expectPaths, which also demands text.
    for (const auto& partition : partitions) EXPECT_TRUE(partition.childNamed("ReferenceCode"));
    auto states = texts(partitions, "PartitionState");
    for (const char* state : {"running", "not activated", "error", "starting"})
        EXPECT_TRUE(states.count(state)) << state;

    auto servers = items(client->getDemoDataForContentType("VirtualIOServer"), "VirtualIOServer");
    expectPaths(servers, {"PartitionName", "PartitionState", "PartitionType", "PartitionID"});
    auto serverStates = texts(servers, "PartitionState");
    EXPECT_TRUE(serverStates.count("not activated"));                // one swipe button
    // A count below the number of servers proves that at least one server is in some other state.
    EXPECT_LT(serverStates.count("not activated"), servers.size());  // two swipe buttons
}

TEST_F(DemoData, EventsWithAndWithoutFieldReplaceableUnits) {
    auto events = items(client->getDemoDataForContentType("ServiceableEvent"), "ServiceableEvent");
    expectPaths(events, {"problemNumber",
                         "callHomeEnabled",
                         "problemManagementHardwareRecord",
                         "ApprovalState",
                         "referenceCode",
                         "referenceCodeExtension",
                         "systemReferenceCode",
                         "problemState",
                         "firmwareFix",
                         "firstReportedTimestamp",
                         "lastReportedTimestamp",
                         "primaryTimestamp",
                         "reportingConsoleNode.hostName",
                         "reportingConsoleNode.managedTypeModelSerial.Model",
                         "failingManagedSystemNode.managedTypeModelSerial.Model",
                         "shortDescription",
                         "eventSeverity",
                         "notificationType",
                         "duplicateCount",
                         "analyzingConsoleNode.hostName",
                         "analyzingConsoleNode.managedTypeModelSerial.Model"});
    // Collects the distinct numbers of units seen per event, so the checks after the loop can ask
    // whether a given number occurs at all.
    std::set<size_t> unitCounts;
    for (const auto& event : events) {
        // std::stod throws when no number can be read from the start of the text, and
        // EXPECT_NO_THROW turns that into a failure for this event.
        EXPECT_NO_THROW(std::stod(*event.childNamed("lastReportedTimestamp").text()));
        auto units = event.childNamed("fieldReplaceableUnits").childrenNamed("FieldReplaceableUnit");
        unitCounts.insert(units.size());
        // An event without units is legitimate, but expectPaths fails on an empty list. The size
        // has to be recorded before this skip, or the count of 0 checked below would never be
        // seen.
        if (units.empty()) continue;
        expectPaths(units, {"partNumber", "class", "fieldReplaceableUnitDescription", "locationCode",
                            "previouslyReplaced", "replacedTimestamp", "replacementGroup"});
    }
    EXPECT_TRUE(unitCounts.count(0));
    EXPECT_TRUE(unitCounts.count(2));
}

TEST_F(DemoData, GroupsOfEveryColourWithEveryKindOfMember) {
    auto groups = items(client->getDemoDataForContentType("Group"), "Group");
    expectPaths(groups, {"GroupName", "GroupColor"});
    auto colours = texts(groups, "GroupColor");
    for (const char* colour : {"Cyan", "Green", "Red", "Purple", "Blue", "Grey", "Yellow", "Orange", "Pink"})
        EXPECT_TRUE(colours.count(colour)) << colour;
    std::set<size_t> sizes;
    // One running total per kind of member, in the order of the kinds listed in the inner loop:
    // partitions, servers, systems. A new kind in that list needs a larger array.
    size_t members[3] = {0, 0, 0};
    for (const auto& group : groups) {
        size_t size = 0;
        int i = 0;
        for (const char* kind :
             {"AssociatedLogicalPartitions", "AssociatedVirtualIOServers", "AssociatedManagedSystems"}) {
            auto links = group.childNamed(kind).childrenNamed("link");
            for (const auto& link : links) EXPECT_TRUE(link.attributeNamed("href"));
            size += links.size();
            // The index restarts at 0 for each group and moves on once per kind, so a slot adds up
            // the same kind over all groups, while size adds up all kinds within one group.
            members[i++] += links.size();
        }
        sizes.insert(size);
    }
    EXPECT_TRUE(sizes.count(0));  // "0 Resources"
    EXPECT_TRUE(sizes.count(1));  // "1 Resource"
    // The totals run over all groups, so a single group need not hold members of all three kinds.
    for (size_t count : members) EXPECT_GT(count, 0u);
}

TEST_F(DemoData, TheConsoleVersionReadsAsAVersionText) {
    auto console =
        client->getDemoDataForContentType("ManagementConsole").childWithPath("entry.content.ManagementConsole");
    // Wrapping the one element in a list reuses the helper, which also fails if the path above led
    // to no element.
    expectPaths({console}, {"ManagementConsoleName", "MachineTypeModelAndSerialNumber.SerialNumber",
                            "MachineTypeModelAndSerialNumber.MachineType", "MachineTypeModelAndSerialNumber.Model",
                            "VersionInfo.BuildLevel"});
    auto info = console.childNamed("VersionInfo");
    EXPECT_EQ(base::format("V%@R%@.%@.%@.%@", info.childNamed("Version").text(), info.childNamed("Release").text(),
                           info.childNamed("Maintenance").text(), info.childNamed("Minor").text(),
                           info.childNamed("ServicePackName").text()),
              "V7R7.9.0.0");
}

TEST_F(DemoData, TheMetricsDocumentHasAReadableTimeRangeAndPlottableSamples) {
    auto demo = makeVKO("Demo VKO", "127.0.0.1", true);
    auto metrics = client->fetchKPXDataForManagedSystem("id", demo, std::string("OK"));
    // A demo record's metrics are settled by the time the call returns, so the promise is checked
    // without running the main loop.
    ASSERT_TRUE(metrics.isFulfilled());
    // The document is copied into a local because info and samples below are references into it
    // and need it to outlive them.
    const base::Value document = *metrics.value();
    const base::Value& info = document["systemUtil"]["utilInfo"];

    // ISO-8601 times with fractional seconds and a zone.
    base::DateFormatter iso;
    iso.setDateFormat("yyyy-MM-dd'T'HH:mm:ss.SSSXXX");
    iso.setLocale("en_US_POSIX");
    auto start = iso.dateFromString(info["startTimeStamp"].get<std::string>());
    auto end = iso.dateFromString(info["endTimeStamp"].get<std::string>());
    // Both times must have been parsed before the next line dereferences them.
    ASSERT_TRUE(start && end);
    EXPECT_LT(*start, *end);

    const base::Value& samples = document["systemUtil"]["utilSamples"];
    ASSERT_GT(samples.size(), 2u);
    size_t withNull = 0;
    for (const auto& sample : samples) {
        EXPECT_TRUE(iso.dateFromString(sample["sampleInfo"]["timeStamp"].get<std::string>()));
        for (const char* key : {"totalProcUnits", "availableProcUnits", "utilizedProcUnits"})
            EXPECT_TRUE(sample["serverUtil"]["processor"][key][0].is_number()) << key;
        // One null among the three memory series is enough to mark the sample. The flag then adds
        // 0 or 1 to withNull, so a sample with three nulls still counts once.
        bool hasNull = false;
        for (const char* key : {"totalMem", "availableMem", "assignedMemToLpars"})
            hasNull |= sample["serverUtil"]["memory"][key][0].is_null();
        withNull += hasNull;
    }
    EXPECT_EQ(withNull, 1u);  // one sample the memory plot skips
    // Pins the last sample to known figures. Exact comparison works for 16.0, 4.5 and 3.25 because
    // binary floating point holds these values without rounding.
    const base::Value& last = samples.back()["serverUtil"];
    EXPECT_EQ(last["processor"]["totalProcUnits"][0], 16.0);
    EXPECT_EQ(last["processor"]["availableProcUnits"][0], 4.5);
    EXPECT_EQ(last["processor"]["utilizedProcUnits"][0], 3.25);
    EXPECT_EQ(last["memory"]["totalMem"][0], 262144);
}

}  // namespace
