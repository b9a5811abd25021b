/*
 * Parses a feed's published text with a fixed-pattern reader and renders it with a second,
 * display-style formatter; both are made afresh per call, so no state is shared.
 */
#include "Shared/Views/Lists/FeedTimestamp.h"

#include "Platform/Foundation/Date.h"

namespace vko {

std::string formatPublishedTime(const std::optional<std::string>& published, PublishedZone zone) {
    if (!published) return "";
    base::DateFormatter reader;
    reader.setDateFormat("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'");
    reader.setLocale("en_US_POSIX");
    // With UTC, 10:15 in the text shows as 11:15 on a device one hour ahead; without it, 10:15
    // stays 10:15.
    if (zone == PublishedZone::UTC) reader.setTimeZone("UTC");
    auto date = reader.dateFromString(*published);
    if (!date) return "";
    base::DateFormatter writer;
    writer.setDateStyle(base::DateFormatterStyle::Medium);
    writer.setTimeStyle(base::DateFormatterStyle::Short);
    return writer.stringFromDate(*date);
}

std::string publishedTimeOfFeed(const xml::Element& feedRoot, PublishedZone zone) {
    return formatPublishedTime(feedRoot.childWithPath("entry.published").text(), zone);
}

}  // namespace vko
