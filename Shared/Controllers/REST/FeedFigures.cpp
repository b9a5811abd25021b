/*
 * Reduces a feed to its entry count, counts by state, error and LED totals and console version.
 * Entries pass one by one through a tally, so a whole tree and a streamed parse give the same
 * figures.
 */
#include "Shared/Controllers/REST/FeedFigures.h"

#include "Platform/Foundation/Format.h"

namespace vko {

void addStateCount(StateTally& tally, const std::string& state, int count) {
    for (auto& [text, counted] : tally) {
        if (text == state) {
            counted += count;
            return;
        }
    }
    tally.emplace_back(state, count);
}

namespace {

// "V%@R%@.%@.%@.%@" of a management console's VersionInfo, "(null)" for each part it lacks.
std::string versionOf(const xml::Element& info) {
    auto part = [&info](const char* name) { return info.childNamed(name).text(); };
    return base::format("V%@R%@.%@.%@.%@", part("Version"), part("Release"), part("Maintenance"), part("Minor"),
                        part("ServicePackName"));
}

}  // namespace

FeedFiguresTally::FeedFiguresTally(std::string type) : type_(std::move(type)) {
    // Stands for feeds of other types and for a console feed without entries:
    // "V(null)R(null).(null).(null).(null)".
    figures_.version = versionOf(xml::Element());
}

void FeedFiguresTally::addEntry(const xml::Element& entry) {
    // The old count is tested while the new one is stored, so every entry counts but only the
    // first sets the version.
    if (figures_.entries++ == 0 && type_ == "ManagementConsole")
        figures_.version =
            versionOf(entry.childNamed("content").childNamed("ManagementConsole").childNamed("VersionInfo"));
    const bool systems = type_ == "ManagedSystem";
    const char* stateName = systems                                                     ? "State"
                            : type_ == "LogicalPartition" || type_ == "VirtualIOServer" ? "PartitionState"
                                                                                        : nullptr;
    // Types without a state name have only their entries counted.
    if (!stateName) return;
    auto element = entry.childNamed("content").childNamed(type_);
    auto state = element.childNamed(stateName).text();
    if (state) addStateCount(figures_.states, *state);
    if (!systems) return;
    // A system in state "incomplete" adds to both its state and the errors; one without a state
    // adds to the errors alone.
    if (!state || state->find("error") != std::string::npos || state->find("incomplete") != std::string::npos)
        ++figures_.errors;
    if (element.childNamed("PhysicalSystemAttentionLEDState").text() == "true") ++figures_.leds;
}

FeedFigures figuresOfFeed(const std::string& type, const xml::Element& root) {
    FeedFiguresTally tally(type);
    for (const auto& entry : root.childrenNamed("entry")) tally.addEntry(entry);
    return tally.figures();
}

}  // namespace vko
