#pragma once
// Partitions and virtual I/O servers grouped by the managed system each belongs to. The feed does
// not name the system: each system's link is followed once to its quick property "SystemName",
// several side by side, and the grouping waits for them, so it runs off the main thread.

#include "Platform/Components/XML/Element.h"
#include "Shared/Controllers/REST/VKO.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vko {

// The section of the elements whose system's name could not be looked up.
inline constexpr const char* UnknownSystemName = "Unknown system";

// System name to its elements in feed order; the groups in the order their names first appear.
using SystemGroups = std::vector<std::pair<std::string, std::vector<xml::Element>>>;

class LookupCancellation;

// Groups the `content` / <type> elements of the feed's entries; `screenName` prefixes the log lines.
// None once `cancellation` is cancelled (its screen has gone) before every name was looked up.
std::optional<SystemGroups> groupBySystem(const xml::Element& feedRoot, std::string_view type, const VKOPtr& vko,
                                          const std::string& screenName,
                                          const std::shared_ptr<LookupCancellation>& cancellation = nullptr);
// The groups with only their elements whose `PartitionName` contains the text (ignoring case);
// groups without a match are left out.
SystemGroups filterGroupsByPartitionName(const SystemGroups& groups, const std::string& text);
// The elements of the named group; none when there is no such group.
const std::vector<xml::Element>* groupNamed(const SystemGroups& groups, const std::string& name);

}  // namespace vko
