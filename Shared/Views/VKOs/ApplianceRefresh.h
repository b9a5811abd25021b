#pragma once
// The refresh of one appliance, as the appliance list and the editor run it: a checked logon, the
// six feeds, the counting; then, on the main thread, the version from the management console's
// feed. The first steps write the record's isOnline and restData on a background worker (the one
// whose answer ended the step before); the caller's main-thread step ends the chain.

#include "Platform/Components/Promise/Promise.h"
#include "Shared/Controllers/REST/RESTHandler.h"

#include <memory>
#include <string>

namespace vko {

// Posted (default centre, main thread) whenever a refresh chain has ended for a listed record, or
// the list lost a record: what the dashboard's wait listens for.
inline constexpr const char* VKOFetchDidEndNotification = "VKOFetchDidEnd";
// The version of an appliance that gave none.
inline constexpr const char* NoVersionText = "V(null)R(null).(null).(null).(null)";

// Logon (checked), then on the background queue isOnline YES and the feeds, then restData and the
// counts. restData keeps each feed's figures, not its tree. Rejected only when the logon fails.
promise::Promise<std::string> startRefreshChain(const std::shared_ptr<RESTHandler>& client, const VKOPtr& record);

// "V%@R%@.%@.%@.%@" from entry/content/ManagementConsole/VersionInfo of the record's
// "ManagementConsole" feed: Version, Release, Maintenance, Minor, ServicePackName, "(null)" for each
// one missing (all of them for a feed that is "NA" or absent).
std::string versionFromManagementConsole(const VKO& record);

// Whether the record's refresh brought every feed of FeedTypes as "NA": an appliance that took the
// logon and answered nothing else.
bool everyFeedFailed(const VKO& record);

// Whether the record's figures can be shown as the appliance's own: its last refresh took the logon
// and brought at least one feed.
bool answeredLastRefresh(const VKO& record);

// Forgets what a refresh left in the record (feeds, counts, online), so that nothing of an earlier
// refresh is shown as if it were the appliance's state now.
void forgetFetchedFigures(VKO& record);

// Whether another record of the list than `except` has this address.
bool addressInUseByOther(const std::string& address, const VKOPtr& except);

// The keychain items (password and token) of an address, unless another record than `except`
// still has that address.
void removeKeychainItemsUnlessShared(const std::string& address, const VKOPtr& except);

void postFetchDidEnd();

}  // namespace vko
