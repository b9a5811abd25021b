#pragma once
// The users' avatar images for the quick-login screen, fetched once per device and kept rounded in
// the cache folder ".avatars" of the SDK's base folder, one PNG file per URL named by the URL's MD5.

#include "Norvella/Services/Network/QRNDownloadPhotoProtocol.h"
#include "Norvella/Services/Network/QRNMAPIRequest.h"
#include "Norvella/Services/Network/QRNNetworkService.h"
#include "Norvella/Services/Network/QRNUserPhotoImaging.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/FileManager.h"

#include <memory>
#include <string>

namespace qrn {

class QRNDownloadUsersPhotoService : public base::Object, public QRNMAPIRequestDelegate {
public:
    static constexpr const char* AvatarFolderName = ".avatars";

    static di::Requirements injectionRequires();
    // Sets up the cache folder.
    void awakeFromInjection();

    // downloadUserPhotoFrom:userIndex: — a cached avatar reaches the delegate before this returns;
    // otherwise the download is sent and its answer arrives later.
    virtual void downloadUserPhotoFrom(const std::string& photoURL, unsigned long index);
    void receivedResponse(const QRNMAPIResponsePtr& response, const QRNMAPIRequestPtr& request) override;

    std::shared_ptr<QRNDownloadPhotoProtocol> userPhotoDelegate() const { return userPhotoDelegate_.lock(); }
    void setUserPhotoDelegate(std::weak_ptr<QRNDownloadPhotoProtocol> delegate) {
        userPhotoDelegate_ = std::move(delegate);
    }
    // The cache folder's path.
    const std::string& userImages() const { return userImages_; }
    // The cache file for an avatar URL.
    std::string cachePathForURL(const std::string& photoURL) const;

    std::shared_ptr<base::FileManager> fileManager;
    std::shared_ptr<QRNFileManagerService> fileManagerService;
    std::shared_ptr<QRNNetworkService> networkService;
    std::shared_ptr<QRNUserPhotoImaging> imaging;

private:
    std::weak_ptr<QRNDownloadPhotoProtocol> userPhotoDelegate_;
    std::string userImages_;
};

}  // namespace qrn
