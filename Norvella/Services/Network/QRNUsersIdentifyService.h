#pragma once
// The identify request of QA mode: its answer yields the first session descriptor and the users of
// the quick login.

#include "Norvella/Model/Session/QRNSessionDescriptor.h"
#include "Norvella/Model/Session/QRNUserDataModel.h"
#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/Services/Network/QRNMAPIRequest.h"
#include "Norvella/Services/Network/QRNNetworkService.h"
#include "Norvella/Services/Network/QRNUsersServiceCallbackProtocol.h"
#include "Norvella/Utility/QRNErrorFactory.h"
#include "Platform/Components/Injection/Injector.h"

#include <memory>
#include <optional>
#include <vector>

namespace qrn {

class QRNUsersIdentifyService : public base::Object, public QRNMAPIRequestDelegate {
public:
    static di::Requirements injectionRequires();

    // loginWithInfo:initialConditions: and loginWithInfo:
    void loginWithInfoInitialConditions(const std::shared_ptr<QRNPrivateSetting>& settings,
                                        const std::optional<base::Value>& initialConditions);
    void loginWithInfo(const std::shared_ptr<QRNPrivateSetting>& settings);

    void receivedResponse(const QRNMAPIResponsePtr& response, const QRNMAPIRequestPtr& request) override;

    std::shared_ptr<QRNUsersServiceCallbackProtocol> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QRNUsersServiceCallbackProtocol> delegate) { delegate_ = std::move(delegate); }
    // The list of the last successful answer.
    const std::optional<QRNUserList>& users() const { return users_; }

    // The users of an answer's "users" array, in order (entries that are not objects left out);
    // none when there is no such array.
    static std::optional<QRNUserList> usersFromContent(const std::optional<base::Value>& content);

    std::shared_ptr<QRNSessionDescriptorParser> sessionDescriptorParser;
    std::shared_ptr<QRNNetworkService> networkService;
    std::shared_ptr<QRNErrorFactory> errorFactory;

private:
    std::weak_ptr<QRNUsersServiceCallbackProtocol> delegate_;
    std::optional<QRNUserList> users_;
};

}  // namespace qrn
