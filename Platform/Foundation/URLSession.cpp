#include "Platform/Foundation/URLSession.h"

#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/TrustAnchors.h"

#include <atomic>
#include <mutex>

namespace base {

namespace {

struct SessionSettings {
    std::mutex mutex;
    std::optional<std::string> extraAnchors;
    std::atomic<bool> loopbackOnly{false};
    unsigned long anchorsGeneration = 0;
    std::atomic<long> connectionsPerHost{URLSession::DefaultMaximumConnectionsPerHost};
    std::atomic<long> connections{URLSession::DefaultMaximumConnections};
};

SessionSettings& sessionSettings() {
    static auto* settings = new SessionSettings;  // read by detached threads until the process ends
    return *settings;
}

}  // namespace

void URLSession::setExtraTrustAnchorsFile(std::optional<std::string> path) {
    std::lock_guard lock(sessionSettings().mutex);
    sessionSettings().extraAnchors = std::move(path);
    ++sessionSettings().anchorsGeneration;  // the file may have been rewritten under the same name
}

std::optional<std::string> URLSession::extraTrustAnchorsFile() {
    {
        std::lock_guard lock(sessionSettings().mutex);
        if (sessionSettings().extraAnchors) return sessionSettings().extraAnchors;
    }
    auto fromEnvironment = environmentVariable(ExtraTrustAnchorsEnvironmentVariable);
    if (fromEnvironment && !fromEnvironment->empty()) return fromEnvironment;
    return std::nullopt;
}

void URLSession::restrictToLoopbackForTesting() { sessionSettings().loopbackOnly.store(true); }

bool URLSession::isRestrictedToLoopback() { return sessionSettings().loopbackOnly.load(); }

void URLSession::setMaximumConnectionsPerHost(long count) {
    sessionSettings().connectionsPerHost.store(count > 0 ? count : DefaultMaximumConnectionsPerHost);
}

long URLSession::maximumConnectionsPerHost() { return sessionSettings().connectionsPerHost.load(); }

void URLSession::setMaximumConnections(long count) {
    sessionSettings().connections.store(count > 0 ? count : DefaultMaximumConnections);
}

long URLSession::maximumConnections() { return sessionSettings().connections.load(); }

namespace detail {

AnchorsSetting currentAnchorsSetting() {
    AnchorsSetting setting;
    setting.path = URLSession::extraTrustAnchorsFile();
    std::lock_guard lock(sessionSettings().mutex);
    setting.generation = sessionSettings().anchorsGeneration;
    return setting;
}

}  // namespace detail

}  // namespace base
