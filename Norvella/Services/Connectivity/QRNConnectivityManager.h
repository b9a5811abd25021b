#pragma once
// QA mode's guard of the identify request: it is sent only while the device has a connection.
// Without one (or when it fails with "NO_CONNECTION") the user is told, the request is sent again
// as soon as the connection returns, and from then on every loss and return of the connection is
// announced with a toast. Any other failure that may pass by itself (a server error, a time-out,
// no server) is tried again on a timer, as the login is: after 60 s, the delay doubling up to
// 10 min, until an answer comes. It passes the identify service's answers on to its delegate.
//
// Main thread only: the reachability monitor's changes arrive on the main run loop.

#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/Services/Network/QRNUsersServiceCallbackProtocol.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace base {
class Notification;
class NotificationCenter;
class Timer;
}  // namespace base

namespace sys {
class Reachability;
}  // namespace sys

namespace qrn {

class QRNUsersIdentifyService;
class QRNWeakTimerFactory;

class QRNConnectivityDelegate {
public:
    virtual ~QRNConnectivityDelegate() = default;
    virtual void showToastMessage(const std::string& message) = 0;
    virtual void showErrorToastMessage(const std::string& message) = 0;
};

// What the manager's delegate adopts: the identify answers and the two toasts.
class QRNConnectivityManagerDelegate : public QRNUsersServiceCallbackProtocol, public QRNConnectivityDelegate {};

class QRNConnectivityManager : public base::Object, public QRNUsersServiceCallbackProtocol {
public:
    static constexpr double IdentifyRetryFirstDelay = 60.0;
    static constexpr double IdentifyRetryMaxDelay = 600.0;

    // A closure to run once at the next change of one kind; compared by identity.
    using Block = std::shared_ptr<const std::function<void()>>;

    // initWithUsersService:initialConditions:
    using injectionInitializer = di::Initializer<std::shared_ptr<QRNUsersIdentifyService>, std::optional<base::Value>>;
    QRNConnectivityManager(std::shared_ptr<QRNUsersIdentifyService> usersService,
                           std::optional<base::Value> initialConditions);
    ~QRNConnectivityManager() override;

    static di::Requirements injectionRequires();
    // Becomes the users service's delegate, observes the monitor's changes and starts its notifier.
    void awakeFromInjection();

    // The identify request when there is a connection; otherwise an error toast, a retry when the
    // connection returns, and the announcements from then on. A pending timed retry is dropped.
    void performLogin();
    void scheduleLoginRetryOnConnectivityChange();
    void scheduleNotificationWhenConnected();
    void scheduleNotificationWhenDisconnected();
    // Runs the list's closures once each, in order; closures added meanwhile wait for the next change.
    void performEnqueuedBlocks(std::vector<Block>& blocks);
    void handleReachabilityDidChange(const base::Notification& notification);

    // Reachable, and no connection has to be brought up first.
    bool connectionAvailable() const;
    bool connectionUnavailable() const;

    // QRNUsersServiceCallbackProtocol: passed on. A "NO_CONNECTION" failure also schedules a retry
    // on the connection's return, another passing failure one on the timer; an answer starts the
    // delays over.
    void sessionDescriptorAvailable(const std::shared_ptr<QRNSessionDescriptor>& descriptor) override;
    void loginFailedWithError(const base::ErrorPtr& error) override;
    void loginScreenWithUsersList(const std::optional<QRNUserList>& users) override;
    // The delay before the pending timed retry; none without one.
    std::optional<double> identifyRetryDelay() const;

    std::shared_ptr<QRNConnectivityManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QRNConnectivityManagerDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::vector<Block>& internetConnectedBlocks() const { return internetConnectedBlocks_; }
    const std::vector<Block>& internetDisconnectedBlocks() const { return internetDisconnectedBlocks_; }
    const std::shared_ptr<QRNUsersIdentifyService>& usersService() const { return usersService_; }
    const std::optional<base::Value>& initialConditions() const { return initialConditions_; }

    // The monitor of the Internet route; the machine's own when the injector gives none.
    std::shared_ptr<sys::Reachability> reachability;
    std::shared_ptr<base::NotificationCenter> notificationCenter;
    std::shared_ptr<QRNPrivateSetting> settings;
    std::shared_ptr<QRNWeakTimerFactory> timerFactory;

private:
    std::weak_ptr<QRNConnectivityManager> weakSelf() { return weakAs<QRNConnectivityManager>(); }
    void scheduleIdentifyRetry();
    void retryIdentify();
    void cancelIdentifyRetry();

    double identifyRetryDelay_ = 0;
    std::shared_ptr<base::Timer> identifyRetryTimer_;

    std::weak_ptr<QRNConnectivityManagerDelegate> delegate_;
    std::shared_ptr<QRNUsersIdentifyService> usersService_;
    std::optional<base::Value> initialConditions_;
    std::vector<Block> internetConnectedBlocks_;
    std::vector<Block> internetDisconnectedBlocks_;
    Block connectedNotificationBlock_;
    Block disconnectedNotificationBlock_;
};

}  // namespace qrn
