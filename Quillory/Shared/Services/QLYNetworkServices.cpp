/*
 * Turns login, identify and photo calls into requests and brings their answers back to a delegate.
 * A service adds itself to its request as observer, passes it to the shared sending helper, and
 * takes itself off again in receivedResponse. Delegates are held weakly, so an answer that
 * outlives its receiver is dropped without a call. Photos take a shorter path when their file is
 * already in the cache folder: no request is made at all.
 */
#include "Quillory/Shared/Services/QLYNetworkServices.h"

#include "Platform/Foundation/FileManager.h"
#include "Quillory/Shared/Services/Network/QLYNetworkService.h"
#include "Quillory/Shared/Services/Network/QLYRequests.h"
#include "Quillory/Shared/Services/QLYFileManagerService.h"
#include "Quillory/Shared/Services/QLYServiceFactory.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"

namespace qly {

namespace {

// Without a registered network service nothing is sent and the caller is not told.
void sendThroughNetworkService(const QLYMAPIRequestPtr& request) {
    if (auto network =
            QLYServiceFactory::sharedInstance().service<QLYNetworkServiceProtocol>(QLYNetworkServiceProtocolName))
        network->sendRequest(request);
}

}  // namespace

void QLYAuthenticationService::loginWithInfo(const QLYSettings& settings, const std::optional<base::Value>& conditions,
                                             const std::string& timestamp) {
    loginWithInfo(settings, conditions, timestamp, QLYAnonymousUserEmail, "");
}

void QLYAuthenticationService::loginWithInfo(const QLYSettings& settings, const std::optional<base::Value>& conditions,
                                             const std::string& timestamp, const std::string& userEmail,
                                             const std::string& password) {
    auto request = std::make_shared<QLYLoginRequest>(userEmail, password, settings, conditions, timestamp);
    // Observing comes before sending, so even an answer given during the send would find this
    // service.
    request->addObserver(sharedAs<QLYAuthenticationService>());
    sendThroughNetworkService(request);
}

void QLYAuthenticationService::receivedResponse(const std::shared_ptr<QLYMAPIResponse>& response,
                                                const std::shared_ptr<QLYMAPIRequest>& request) {
    if (!request) return;
    // A missing response or another kind of request reaches no delegate, but the observer is still
    // removed below.
    if (std::dynamic_pointer_cast<QLYLoginRequest>(request) && response) {
        if (auto receiver = delegate()) {
            if (response->responseSuccessFull()) {
                receiver->sessionDescriptorAvailable(
                    std::make_shared<QLYSessionDescriptor>(response->responseContent()));
            } else {
                receiver->loginFailedWithError(response->errorMessage());
            }
        }
    }
    request->removeObserver(this);
}

void QLYUsersIdentifyService::loginWithInfo(const QLYSettings& settings) {
    auto request = std::make_shared<QLYIdentifyRequest>(settings);
    request->addObserver(sharedAs<QLYUsersIdentifyService>());
    sendThroughNetworkService(request);
}

void QLYUsersIdentifyService::receivedResponse(const std::shared_ptr<QLYMAPIResponse>& response,
                                               const std::shared_ptr<QLYMAPIRequest>& request) {
    if (!request) return;
    // Removed ahead of the early returns, so no outcome leaves this service observing.
    request->removeObserver(this);
    auto receiver = delegate();
    if (!receiver || !response) return;
    if (!response->responseSuccessFull()) {
        receiver->loginFailedWithError(response->errorMessage());
        return;
    }
    // The descriptor goes out before either login screen call, so the receiver already has the
    // session when it is told which screen to show.
    receiver->sessionDescriptorAvailable(std::make_shared<QLYSessionDescriptor>(response->responseContent()));
    const auto* users = base::arrayFor(*response->responseContent(), "users");
    if (users) {
        // Replaced only by an answer that has a users array; otherwise an earlier list stays in
        // users().
        users_ = *users;
        receiver->loginScreenWithUsersList(*users_);
    } else {
        receiver->loginScreenWithCredentials();
    }
}

QLYDownloadUsersPhotoService::QLYDownloadUsersPhotoService()
    : cacheFolder_(QLYFileManagerService::quilloryBasePath() + "/" + QLYFileManagerService::AvatarsFolderName) {
    auto fileManager = base::FileManager::defaultManager();
    if (!fileManager->isDirectoryAtPath(cacheFolder_)) QLYFileManagerService::makePrivateFolder(cacheFolder_);
}

std::string QLYDownloadUsersPhotoService::cachePathForURL(const std::string& photoURL) const {
    // The digest is always 32 hex digits, so an address with slashes or a query still gives one
    // plain file name.
    return cacheFolder_ + "/" + QLYUtilities::md5HexDigest(photoURL);
}

void QLYDownloadUsersPhotoService::downloadUserPhotoFrom(const std::string& photoURL, unsigned long userIndex) {
    const std::string path = cachePathForURL(photoURL);
    // Presence alone decides: a cached photo has no expiry. The delegate is then called before
    // this method returns, so it must be set beforehand.
    if (base::FileManager::defaultManager()->fileExistsAtPath(path)) {
        if (auto receiver = userPhotoDelegate())
            receiver->didDownloadPhoto(QLYUtilities::imageFromContentOfFile(path), userIndex);
        return;
    }
    auto request = std::make_shared<QLYUserPhotoRequest>(photoURL, userIndex);
    request->addObserver(sharedAs<QLYDownloadUsersPhotoService>());
    sendThroughNetworkService(request);
}

void QLYDownloadUsersPhotoService::receivedResponse(const std::shared_ptr<QLYMAPIResponse>& response,
                                                    const std::shared_ptr<QLYMAPIRequest>& request) {
    if (!request) return;
    request->removeObserver(this);
    auto photoRequest = std::dynamic_pointer_cast<QLYUserPhotoRequest>(request);
    // A failed download is not reported to the delegate; as nothing was cached, the next call for
    // that address asks again.
    if (!photoRequest || !response || !response->responseSuccessFull() || !response->rawData()) return;
    auto image = gfx::Image::fromData(*response->rawData());
    if (!image) return;  // bytes that are no picture are neither cached nor delivered
    const auto png = image->pngData();
    // The name must come from the same address string that downloadUserPhotoFrom looked up, or the
    // file is never found again. The write is atomic because that lookup would take a half-written
    // file for a finished photo. Its result is not checked, so the photo is delivered even when it
    // could not be stored.
    base::FileManager::defaultManager()->writeAtomically(
        cachePathForURL(request->urlRequest()->URL()),
        std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), nullptr,
        QLYFileManagerService::SessionFileMode);
    // The index travels in the request, so answers may arrive in any order: if user 3's photo
    // comes before user 0's, each still goes out with its own index.
    if (auto receiver = userPhotoDelegate()) receiver->didDownloadPhoto(image, photoRequest->index());
}

}  // namespace qly
