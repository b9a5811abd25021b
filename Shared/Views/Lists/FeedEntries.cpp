/*
 * Picks the typed elements out of a feed and reads texts by path; a missing step yields an empty
 * element, tested before it is kept, or the empty text.
 */
#include "Shared/Views/Lists/FeedEntries.h"

namespace vko {

std::vector<xml::Element> contentElementsOfFeed(const xml::Element& feedRoot, std::string_view type) {
    std::vector<xml::Element> elements;
    for (const auto& entry : feedRoot.childrenNamed("entry")) {
        auto element = entry.childNamed("content").childNamed(type);
        if (element) elements.push_back(element);
    }
    return elements;
}

std::string textAt(const xml::Element& element, std::string_view path) {
    return element.childWithPath(path).text().value_or("");
}

}  // namespace vko
