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

FeedFigures figuresOfFeed(const std::string& type, const xml::Element& root) {
    FeedFigures figures;
    const bool systems = type == "ManagedSystem";
    const char* stateName = systems                                                   ? "State"
                            : type == "LogicalPartition" || type == "VirtualIOServer" ? "PartitionState"
                                                                                      : nullptr;
    for (const auto& entry : root.childrenNamed("entry")) {
        ++figures.entries;
        if (!stateName) continue;
        auto element = entry.childNamed("content").childNamed(type);
        auto state = element.childNamed(stateName).text();
        if (state) addStateCount(figures.states, *state);
        if (!systems) continue;
        if (!state || state->find("error") != std::string::npos || state->find("incomplete") != std::string::npos)
            ++figures.errors;
        if (element.childNamed("PhysicalSystemAttentionLEDState").text() == "true") ++figures.leds;
    }
    xml::Element info;
    if (type == "ManagementConsole")
        info = root.childNamed("entry").childNamed("content").childNamed("ManagementConsole").childNamed("VersionInfo");
    auto part = [&info](const char* name) { return info.childNamed(name).text(); };
    figures.version = base::format("V%@R%@.%@.%@.%@", part("Version"), part("Release"), part("Maintenance"),
                                   part("Minor"), part("ServicePackName"));
    return figures;
}

}  // namespace vko
