#pragma once
// The time an appliance published a feed, as the data screens show it under their title: the
// first entry's `published` text ("2024-03-05T10:15:30.123Z") read with a fixed pattern and
// written with the device locale's medium date and short time styles, in the device's time zone.
// Safe on any thread.

#include "Platform/Components/XML/Element.h"

#include <optional>
#include <string>

namespace vko {

// How the text is read: the console screens take the trailing Z as a mere letter and read the
// clock time as the device's local time; the server and group lists read it as UTC.
enum class PublishedZone { Device, UTC };

// The empty text for a missing or unreadable time.
std::string formatPublishedTime(const std::optional<std::string>& published, PublishedZone zone);
// The first entry's `published` time of a feed root, formatted as above.
std::string publishedTimeOfFeed(const xml::Element& feedRoot, PublishedZone zone);

}  // namespace vko
