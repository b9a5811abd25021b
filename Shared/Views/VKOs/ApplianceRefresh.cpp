#include "Shared/Views/VKOs/ApplianceRefresh.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/Keychain.h"

#include <algorithm>
#include <iterator>

namespace vko {

promise::Promise<std::string> startRefreshChain(const std::shared_ptr<RESTHandler>& client, const VKOPtr& record) {
    // Each step is short and runs on the thread whose answer ended the one before (the transfer
    // thread, for feeds of the usual size): no hand-off.
    return client->login(record, true)
        .thenOnSettlingWorker([client, record](const Token& token) {
            record->setIsOnline(true);
            // Every appliance's figures, none of its trees: the screens of the one shown fetch theirs.
            return client->fetchAllDataForVKO(record, token, true);
        })
        .thenOnSettlingWorker([client, record](const RestData& feeds) {
            record->setRestData(feeds);
            return client->processInformationForVKO(record);
        });
}

std::string versionFromManagementConsole(const VKO& record) {
    auto feed = record.restDataEntry("ManagementConsole");
    return (feed && !feed->isNA() ? *feed : Feed(xml::Element())).figures("ManagementConsole").version;
}

bool everyFeedFailed(const VKO& record) {
    return std::all_of(std::begin(FeedTypes), std::end(FeedTypes), [&record](const FeedKind& kind) {
        auto feed = record.restDataEntry(kind.type);
        return feed && feed->isNA();
    });
}

bool answeredLastRefresh(const VKO& record) { return record.isOnline() && !everyFeedFailed(record); }

void forgetFetchedFigures(VKO& record) {
    record.setRestData(std::nullopt);
    record.setNumMSErrors(0);
    record.setNumMSLEDs(0);
    record.setIsOnline(false);
}

bool addressInUseByOther(const std::string& address, const VKOPtr& except) {
    for (const auto& other : RESTHandler::sharedInstance()->vkoList()) {
        if (other != except && other->address() == address) return true;
    }
    return false;
}

void removeKeychainItemsUnlessShared(const std::string& address, const VKOPtr& except) {
    if (addressInUseByOther(address, except)) return;
    sys::Keychain::deletePasswordForService(AppliancePasswordService, address);
    // Gone from the disk before this returns, unlike a refresh's token.
    sys::Keychain::deletePasswordForService(ApplianceTokenService, address);
}

void postFetchDidEnd() { base::NotificationCenter::defaultCenter().post(VKOFetchDidEndNotification); }

}  // namespace vko
