#pragma once
// The services that send the older edition's requests and read their answers: login, identify
// (which also brings the users list) and the user-photo download with its ".avatars" cache. Each
// sends through the service locator's network service; answers arrive on the main thread.

#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Image.h"
#include "Quillory/Shared/Model/QLYSessionDescriptor.h"
#include "Quillory/Shared/Services/Network/QLYMAPIRequest.h"

#include <memory>
#include <optional>
#include <string>

namespace qly {

class QLYSettings;

// The anonymous user the QA mode logs in as, with an empty password.
inline constexpr const char* QLYAnonymousUserEmail = "anonymous@quillory.invalid";

class QLYAuthenticationServiceCallbackProtocol {
public:
    virtual ~QLYAuthenticationServiceCallbackProtocol() = default;
    virtual void sessionDescriptorAvailable(const std::shared_ptr<QLYSessionDescriptor>& descriptor) = 0;
    virtual void loginFailedWithError(const std::optional<std::string>& error) = 0;
};

class QLYAuthenticationServiceProtocol {
public:
    virtual ~QLYAuthenticationServiceProtocol() = default;
    // loginWithInfo:forDeviceCondition:atDateTimestamp: — as the anonymous user.
    virtual void loginWithInfo(const QLYSettings& settings, const std::optional<base::Value>& conditions,
                               const std::string& timestamp) = 0;
    // loginWithInfo:deviceConditions:dateTimestamp:userEmail:password:
    virtual void loginWithInfo(const QLYSettings& settings, const std::optional<base::Value>& conditions,
                               const std::string& timestamp, const std::string& userEmail,
                               const std::string& password) = 0;
    std::shared_ptr<QLYAuthenticationServiceCallbackProtocol> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QLYAuthenticationServiceCallbackProtocol> delegate) {
        delegate_ = std::move(delegate);
    }

private:
    std::weak_ptr<QLYAuthenticationServiceCallbackProtocol> delegate_;
};

class QLYAuthenticationService : public base::Object,
                                 public QLYAuthenticationServiceProtocol,
                                 public QLYMAPIRequestObserver {
public:
    using QLYAuthenticationServiceProtocol::loginWithInfo;
    void loginWithInfo(const QLYSettings& settings, const std::optional<base::Value>& conditions,
                       const std::string& timestamp) override;
    void loginWithInfo(const QLYSettings& settings, const std::optional<base::Value>& conditions,
                       const std::string& timestamp, const std::string& userEmail,
                       const std::string& password) override;
    void receivedResponse(const std::shared_ptr<QLYMAPIResponse>& response,
                          const std::shared_ptr<QLYMAPIRequest>& request) override;
};

class QLYUsersServiceCallbackProtocol {
public:
    virtual ~QLYUsersServiceCallbackProtocol() = default;
    virtual void sessionDescriptorAvailable(const std::shared_ptr<QLYSessionDescriptor>& descriptor) = 0;
    // The users of the answer, each a dictionary.
    virtual void loginScreenWithUsersList(const base::Value& users) = 0;
    virtual void loginScreenWithCredentials() = 0;
    virtual void loginFailedWithError(const std::optional<std::string>& error) = 0;
};

class QLYUsersIdentifyService : public base::Object, public QLYMAPIRequestObserver {
public:
    void loginWithInfo(const QLYSettings& settings);
    void receivedResponse(const std::shared_ptr<QLYMAPIResponse>& response,
                          const std::shared_ptr<QLYMAPIRequest>& request) override;

    std::shared_ptr<QLYUsersServiceCallbackProtocol> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QLYUsersServiceCallbackProtocol> delegate) { delegate_ = std::move(delegate); }
    const std::optional<base::Value>& users() const { return users_; }

private:
    std::weak_ptr<QLYUsersServiceCallbackProtocol> delegate_;
    std::optional<base::Value> users_;
};

class QLYDownloadPhotoProtocol {
public:
    virtual ~QLYDownloadPhotoProtocol() = default;
    virtual void didDownloadPhoto(const gfx::ImagePtr& photo, unsigned long userIndex) = 0;
};

class QLYDownloadUsersPhotoService : public base::Object, public QLYMAPIRequestObserver {
public:
    // Creates the ".avatars" folder of the SDK's base folder when it is missing.
    QLYDownloadUsersPhotoService();

    // From the cache at once when the photo is there, else through a download.
    void downloadUserPhotoFrom(const std::string& photoURL, unsigned long userIndex);
    void receivedResponse(const std::shared_ptr<QLYMAPIResponse>& response,
                          const std::shared_ptr<QLYMAPIRequest>& request) override;

    std::shared_ptr<QLYDownloadPhotoProtocol> userPhotoDelegate() const { return userPhotoDelegate_.lock(); }
    void setUserPhotoDelegate(std::weak_ptr<QLYDownloadPhotoProtocol> delegate) {
        userPhotoDelegate_ = std::move(delegate);
    }
    // The cache file of a photo address: its MD5 hex digest in the ".avatars" folder.
    std::string cachePathForURL(const std::string& photoURL) const;

private:
    std::string cacheFolder_;
    std::weak_ptr<QLYDownloadPhotoProtocol> userPhotoDelegate_;
};

}  // namespace qly
