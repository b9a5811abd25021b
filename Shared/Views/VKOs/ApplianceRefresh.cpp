#include "Shared/Views/VKOs/ApplianceRefresh.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Services/Keychain.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace vko {

namespace {

// As `then`, but the step runs on the worker that settles `before` (an answer's, which has nothing
// more to do) instead of being handed to another: a step is a hand-off fewer per appliance. A
// promise settled already, or settled on the main thread, goes to the background queue as with
// `then`, so the step never runs on the caller's thread or the main one.
template <typename U, typename T, typename F>
promise::Promise<U> thenOnSettlingWorker(const promise::Promise<T>& before, F step) {
    promise::Promise<U> after;
    auto run = [after, step = std::move(step)](const promise::Promise<T>& settled) {
        if (!settled.isFulfilled()) {
            after.reject(*settled.reason());
            return;
        }
        step(*settled.value()).whenSettled([after](const promise::Promise<U>& done) {
            if (done.isFulfilled()) {
                after.fulfil(*done.value());
            } else {
                after.reject(*done.reason());
            }
        });
    };
    // Until whenSettled returns, a settlement is the caller's own (the promise was settled already).
    auto waiting = std::make_shared<std::atomic<bool>>(false);
    before.whenSettled([run, waiting](const promise::Promise<T>& settled) {
        if (!waiting->load() || base::Thread::isMainThread()) {
            base::dispatch::async(promise::backgroundQueue(), [run, settled] { run(settled); });
        } else {
            run(settled);
        }
    });
    waiting->store(true);
    return after;
}

}  // namespace

promise::Promise<std::string> startRefreshChain(const std::shared_ptr<RESTHandler>& client, const VKOPtr& record) {
    auto feeds = thenOnSettlingWorker<RestData>(client->login(record, true), [client, record](const Token& token) {
        record->setIsOnline(true);
        return client->fetchAllDataForVKO(record, token);
    });
    return thenOnSettlingWorker<std::string>(feeds, [client, record](const RestData& data) {
        record->setRestData(data);
        return client->processInformationForVKO(record);
    });
}

std::string versionFromManagementConsole(const VKO& record) {
    xml::Element info;
    if (auto feed = record.restDataEntry("ManagementConsole"); feed && !feed->isNA()) {
        info = feed->root()
                   .childNamed("entry")
                   .childNamed("content")
                   .childNamed("ManagementConsole")
                   .childNamed("VersionInfo");
    }
    auto part = [&info](const char* name) { return info.childNamed(name).text(); };
    return base::format("V%@R%@.%@.%@.%@", part("Version"), part("Release"), part("Maintenance"), part("Minor"),
                        part("ServicePackName"));
}

bool everyFeedFailed(const VKO& record) {
    return std::all_of(std::begin(FeedTypes), std::end(FeedTypes), [&record](const FeedKind& kind) {
        auto feed = record.restDataEntry(kind.type);
        return feed && feed->isNA();
    });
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
