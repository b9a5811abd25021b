/*
 * Sorts feed elements into groups by system name in three passes: collect the elements and their
 * distinct links, look up the names in one blocking call, then file each element under its name.
 * Two parallel lists, the elements and their link indexes, tie the passes together. Searching
 * works on finished groups and keeps their order.
 */
#include "Shared/Views/Lists/SystemGroups.h"

#include "Platform/Foundation/Text.h"
#include "Shared/Application/VKOLog.h"
#include "Shared/Controllers/REST/LookupCancellation.h"
#include "Shared/Controllers/REST/RESTHandler.h"
#include "Shared/Views/Lists/FeedEntries.h"

#include <unordered_map>

namespace vko {

namespace {

// New names go to the end, which keeps the groups in order of first appearance. The returned
// reference is good only until another group is added, as growth can move the groups.
std::vector<xml::Element>& groupFor(SystemGroups& groups, const std::string& name) {
    for (auto& group : groups) {
        if (group.first == name) return group.second;
    }
    return groups.emplace_back(name, std::vector<xml::Element>{}).second;
}

}  // namespace

std::optional<SystemGroups> groupBySystem(const xml::Element& feedRoot, std::string_view type, const VKOPtr& vko,
                                          const std::string& screenName,
                                          const std::shared_ptr<LookupCancellation>& cancellation) {
    VKOLog("%@: Seperating partitions", screenName);
    std::vector<xml::Element> elements;
    std::vector<std::string> links;
    std::vector<std::optional<size_t>> linkOf;
    // The many elements of one system share its link: its name is asked once.
    std::unordered_map<std::string, size_t> linkIndex;
    for (const auto& entry : feedRoot.childrenNamed("entry")) {
        VKOLog("%@: Fetching partition", screenName);
        auto element = entry.childNamed("content").childNamed(type);
        // Skipped before either list grows, so elements[i] and linkOf[i] keep describing the same
        // entry.
        if (!element) continue;
        VKOLog("%@: Fetching stored link", screenName);
        auto href = element.childNamed("AssociatedManagedSystem").attributeNamed("href");
        elements.push_back(element);
        if (href) {
            // The index offered is the place the link will take if it is new. Entries of systems
            // A, B, A give two links and the indexes 0, 1, 0.
            auto [at, added] = linkIndex.try_emplace(*href, links.size());
            if (added) links.push_back(base::format("%@/quick/SystemName", *href));
            linkOf.push_back(at->second);
        } else {
            // An element without a link still gets an empty slot, which keeps the lists aligned
            // and later sends it to the unknown group.
            linkOf.emplace_back();
        }
    }
    auto names = RESTHandler::sharedInstance()->fetchDataFromAtomLinks(links, vko, cancellation);
    // Tested before the names are used, since a cut-off lookup may lack some and their elements
    // would land in the unknown group.
    if (cancellation && cancellation->isCancelled()) return std::nullopt;
    SystemGroups groups;
    for (size_t i = 0; i < elements.size(); ++i) {
        const auto& name = linkOf[i] ? names[*linkOf[i]] : std::nullopt;
        // Groups are keyed by name, not by link, so two systems with the same name share one
        // section.
        groupFor(groups, name ? *name : UnknownSystemName).push_back(elements[i]);
    }
    return groups;
}

SystemGroups filterGroupsByPartitionName(const SystemGroups& groups, const std::string& text) {
    SystemGroups filtered;
    for (const auto& [name, elements] : groups) {
        std::vector<xml::Element> matches;
        for (const auto& element : elements) {
            if (base::contains(textAt(element, "PartitionName"), text, base::CaseSensitivity::Insensitive)) {
                matches.push_back(element);
            }
        }
        if (!matches.empty()) filtered.emplace_back(name, std::move(matches));
    }
    return filtered;
}

// The pointer leads into the caller's groups and holds only while they are unchanged.
const std::vector<xml::Element>* groupNamed(const SystemGroups& groups, const std::string& name) {
    for (const auto& group : groups) {
        if (group.first == name) return &group.second;
    }
    return nullptr;
}

}  // namespace vko
