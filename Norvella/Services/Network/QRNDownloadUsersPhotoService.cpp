/*
 * Serves avatars from a disk cache and downloads those not yet in it. A hit is answered at once; a
 * miss sends a request whose answer is rounded, written to the cache and then reported. The
 * request carries the user's index, so answers may arrive in any order. The cache path must be set
 * up before the first lookup.
 */
#include "Norvella/Services/Network/QRNDownloadUsersPhotoService.h"

#include "Norvella/Services/Network/QRNDataPackage.h"
#include "Platform/Foundation/Digest.h"

namespace qrn {

di::Requirements QRNDownloadUsersPhotoService::injectionRequires() {
    using C = QRNDownloadUsersPhotoService;
    return {di::property("fileManager", &C::fileManager), di::property("fileManagerService", &C::fileManagerService),
            di::property("networkService", &C::networkService), di::property("imaging", &C::imaging)};
}

void QRNDownloadUsersPhotoService::awakeFromInjection() {
    if (!fileManager) fileManager = base::FileManager::defaultManager();
    userImages_ = QRNFileManagerService::qrnBasePath() + "/" + AvatarFolderName;
    if (!fileManager->fileExistsAtPath(userImages_)) fileManager->createDirectoryAtPath(userImages_, true);
}

// Hashing turns slashes and query characters in a URL into a flat file name of fixed length.
std::string QRNDownloadUsersPhotoService::cachePathForURL(const std::string& photoURL) const {
    return userImages_ + "/" + base::md5Hex(std::string_view(photoURL));
}

void QRNDownloadUsersPhotoService::downloadUserPhotoFrom(const std::string& photoURL, unsigned long index) {
    // A missing file manager is the sign that setup has not run yet.
    if (!fileManager) awakeFromInjection();
    const std::string path = cachePathForURL(photoURL);
    if (fileManager->fileExistsAtPath(path)) {
        base::ObjectPtr image;
        // Cached files were rounded before they were written, so they are only decoded here.
        if (auto bytes = fileManager->contentsAtPath(path); bytes && imaging) image = imaging->imageWithData(*bytes);
        if (auto receiver = userPhotoDelegate()) receiver->didDownloadPhoto(image, index);
        return;
    }
    auto request = std::make_shared<QRNUserPhotoRequest>(photoURL, index);
    request->setDelegate(sharedAs<QRNDownloadUsersPhotoService>());
    if (networkService) networkService->sendRequest(request);
}

void QRNDownloadUsersPhotoService::receivedResponse(const QRNMAPIResponsePtr& response,
                                                    const QRNMAPIRequestPtr& request) {
    auto photoRequest = std::dynamic_pointer_cast<QRNUserPhotoRequest>(request);
    if (!photoRequest || !response || !response->responseSuccessFull())
        return;  // a failure is dropped; a later call retries
    base::ObjectPtr rounded;
    if (imaging && response->rawData()) {
        if (auto image = imaging->imageWithData(*response->rawData())) rounded = imaging->roundedImage(image);
    }
    // An answer that held no image leaves no cache file, so the next call for that URL downloads
    // again.
    if (rounded) {
        if (auto png = imaging->pngData(rounded))
            fileManager->writeAtomically(cachePathForURL(request->urlRequest()->URL()), *png);
    }
    if (auto receiver = userPhotoDelegate()) receiver->didDownloadPhoto(rounded, photoRequest->index());
}

}  // namespace qrn
