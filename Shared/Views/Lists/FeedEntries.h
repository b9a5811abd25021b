#pragma once
// Reading the entries of an appliance feed: a feed root, its `entry` children, each with
// `content` and inside it the element of the feed's type.

#include "Platform/Components/XML/Element.h"

#include <string>
#include <string_view>
#include <vector>

namespace vko {

// The `content` / <type> element of every entry, in feed order; an entry without one is skipped.
std::vector<xml::Element> contentElementsOfFeed(const xml::Element& feedRoot, std::string_view type);
// The text at a dotted path under the element; the empty text when there is none.
std::string textAt(const xml::Element& element, std::string_view path);

}  // namespace vko
